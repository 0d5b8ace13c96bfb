# Warnings for our own targets; call kiv_set_warnings(target) on each.
function(kiv_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Debug information stays in one .dwo file beside each object instead of being
# copied into every program and test that links the scanner core, and what
# stays in the binaries is compressed: the test build takes about 2 GB of disk
# instead of 9.5. A sanitizer's reports read the debug information from the
# binary, so those builds keep it there.
option(KIV_SPLIT_DEBUG "Keep debug information in .dwo files beside the objects" ON)
if(KIV_SPLIT_DEBUG AND NOT KIV_SANITIZE AND NOT KIV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(kiv_debug_build $<CONFIG:Debug,RelWithDebInfo>)
    add_compile_options($<${kiv_debug_build}:-gsplit-dwarf> $<${kiv_debug_build}:-gno-pubnames>
                        $<${kiv_debug_build}:-gz>)
    add_link_options($<${kiv_debug_build}:-gz>)
endif()

if(KIV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Only what is marked for export leaves the shared library.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
