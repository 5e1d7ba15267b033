# What the tests and the benchmarks share: GoogleTest, the peer programs and libraries, and
# the support code that makes pictures and runs the peers.
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
find_program(ZBARIMG zbarimg)
find_program(ZXINGREADER ZXingReader)
find_program(QRENCODE qrencode)
find_program(ZINT zint)
# segno and zxing-cpp's Python binding come with Debian's own interpreter.
find_program(PEER_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
# Draws saved SVG files into pictures for the peer readers.
find_program(RSVG_CONVERT rsvg-convert)
# The peer libraries: zbar and zxing-cpp for the corpus test and the benchmarks, libqrencode
# for the benchmarks. Without them, what needs them is left out.
pkg_check_modules(QRENCODE_LIB IMPORTED_TARGET libqrencode)
pkg_check_modules(ZBAR_LIB IMPORTED_TARGET zbar)
find_package(ZXing QUIET)

file(GLOB TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
# The picture generator is optimised in every build: unoptimised, making the corpus would be
# most of the sanitizer build's test time.
set_source_files_properties(tests/support/picture_generator.cpp tests/support/video_clips.cpp
                            PROPERTIES COMPILE_OPTIONS -O2)
# The test clips are encoded by the ffmpeg program into the build tree.
find_program(FFMPEG_PROGRAM ffmpeg)
add_library(glyphor_test_support STATIC ${TEST_SUPPORT})
target_link_libraries(glyphor_test_support PUBLIC glyphor_core GTest::gtest GTest::gmock)
target_include_directories(glyphor_test_support PUBLIC tests)
# The shared photographs lie beside the source tree.
target_compile_definitions(glyphor_test_support PRIVATE GLYPHOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GLYPHOR_BINARY_DIR="${PROJECT_BINARY_DIR}" FFMPEG="${FFMPEG_PROGRAM}")
