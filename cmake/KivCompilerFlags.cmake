# Warnings for our own targets; call kiv_set_warnings(target) on each.
function(kiv_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(KIV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Only what is marked for export leaves the shared library.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
