# Third-party packages, all from the distribution.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Concurrent)
find_package(PkgConfig REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc imgcodecs highgui)
find_package(ZLIB REQUIRED)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
# OCR reads the pages of a picture itself, with tesseract's picture library.
pkg_check_modules(LEPTONICA REQUIRED IMPORTED_TARGET lept)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Picture converter: multi-page TIFF writing and PDF documents that carry
# JPEG data unchanged.
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
# The picture reader decodes PNG a row at a time and WebP at a reduced size
# with the formats' own libraries.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp)

# RapidJSON's CMake config only exports variables; wrap them in a target.
if(NOT TARGET kiv::rapidjson)
    add_library(kiv_rapidjson INTERFACE)
    target_include_directories(kiv_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
    target_compile_definitions(kiv_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
    add_library(kiv::rapidjson ALIAS kiv_rapidjson)
endif()
