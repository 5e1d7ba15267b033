# Tests: every tests/**/*_test.cpp is one executable. Files under tests/app link the
# controller, files under tests/qt the Qt window; the rest link the core. Tests that run
# glyphor-cli or need the dialog are left out when the programs are not built, and those
# reading with the peer libraries when zbar or zxing-cpp is missing.
include(GoogleTest)
file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS tests/*_test.cpp)
# GoogleTest's headers are most of an unoptimised test file's compile (the sanitizer build):
# precompiled there once, by the first test program, for all of them. Not in optimised builds,
# where GCC 12 then warns of array bounds inside the standard headers.
set(GLYPHOR_TEST_PCH_OWNER)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(GLYPHOR_TEST_PCH ON)
else()
    set(GLYPHOR_TEST_PCH OFF)
endif()
foreach(src ${TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    file(STRINGS ${src} runs_cli REGEX "GLYPHOR_CLI" LIMIT_COUNT 1)
    if(NOT GLYPHOR_BUILD_APP AND (runs_cli OR src MATCHES "/tests/(app|qt)/"))
        continue()
    endif()
    set(uses_video OFF)
    if(src MATCHES "/tests/video/" OR name STREQUAL "scan_command_test")
        set(uses_video ON)
    endif()
    if(uses_video AND NOT TARGET glyphor_video)
        continue()
    endif()
    set(reads_with_peers OFF)
    if(name MATCHES "^(corpus|reading_table|segments)_test$")
        set(reads_with_peers ON)
    endif()
    if(reads_with_peers AND NOT (ZBAR_LIB_FOUND AND ZXing_FOUND))
        message(STATUS "${name} not built: zbar and zxing-cpp are needed")
        continue()
    endif()
    if(src MATCHES "/tests/api/")
        # Through the shared library, as a program using it sees it: only what it exports.
        add_executable(${name} ${src} tests/support/process.cpp)
        target_include_directories(${name} PRIVATE tests)
        target_link_libraries(${name} PRIVATE glyphor_shared GTest::gmock_main)
    else()
        add_executable(${name} ${src})
        target_include_directories(${name} PRIVATE tests)
        target_link_libraries(${name} PRIVATE glyphor_core glyphor_test_support GTest::gmock_main)
    endif()
    # Qt's programs are compiled position-independent as libraries are: the others' header
    # does not fit them.
    if(GLYPHOR_TEST_PCH AND NOT src MATCHES "/tests/qt/")
        if(GLYPHOR_TEST_PCH_OWNER)
            target_precompile_headers(${name} REUSE_FROM ${GLYPHOR_TEST_PCH_OWNER})
        else()
            target_precompile_headers(${name} PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
            set(GLYPHOR_TEST_PCH_OWNER ${name})
        endif()
    endif()
    if(uses_video)
        target_link_libraries(${name} PRIVATE glyphor_video glyphor_core)
    endif()
    if(src MATCHES "/tests/app/")
        target_link_libraries(${name} PRIVATE glyphor_app)
    elseif(src MATCHES "/tests/qt/")
        target_link_libraries(${name} PRIVATE glyphor_qt)
    endif()
    # Only the corpus test and the reading table read with the peer libraries.
    if(reads_with_peers)
        target_link_libraries(${name} PRIVATE PkgConfig::ZBAR_LIB ZXing::ZXing)
        # Only bytes() is used; this keeps the library's deprecation notice out of the build.
        target_compile_definitions(${name} PRIVATE ZX_USE_UTF8)
    endif()
    if(GLYPHOR_SANITIZE)
        target_compile_definitions(${name} PRIVATE GLYPHOR_SANITIZE)
    endif()
    target_compile_definitions(${name} PRIVATE
        GLYPHOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        GLYPHOR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        GLYPHOR_BINARY_DIR="${PROJECT_BINARY_DIR}"
        ZBARIMG="${ZBARIMG}" ZXINGREADER="${ZXINGREADER}" QRENCODE="${QRENCODE}"
        ZINT="${ZINT}" PEER_PYTHON="${PEER_PYTHON}" RSVG_CONVERT="${RSVG_CONVERT}")
    if(runs_cli)
        target_compile_definitions(${name} PRIVATE GLYPHOR_CLI="$<TARGET_FILE:glyphor-cli>")
        add_dependencies(${name} glyphor-cli)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()

# The library built on its own and inside another project's build.
if(NOT GLYPHOR_SANITIZE)
    # These and pip's wheels build the library anew from the source tree, all alike (Release):
    # compiled once into a compiler cache that lasts the run, so that the others' compile
    # commands find their output there. Each still configures and builds the library itself.
    # Their scratch folders lie below the cache's base folder, which makes the build folder's
    # paths in the commands relative and so the same for all.
    find_program(CCACHE_PROGRAM ccache)
    set(GLYPHOR_LIBRARY_BUILDS ${PROJECT_BINARY_DIR}/library-builds)
    set(GLYPHOR_LIBRARY_BUILD_ENVIRONMENT TMPDIR=${GLYPHOR_LIBRARY_BUILDS}/tmp)
    if(CCACHE_PROGRAM)
        list(APPEND GLYPHOR_LIBRARY_BUILD_ENVIRONMENT CCACHE_DIR=${GLYPHOR_LIBRARY_BUILDS}/ccache
             CCACHE_BASEDIR=${GLYPHOR_LIBRARY_BUILDS} CCACHE_NOHASHDIR=true
             CMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
             CMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
    endif()
    add_test(NAME library_build_cache
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/library_build_cache.sh
                     ${PROJECT_SOURCE_DIR} ${GLYPHOR_LIBRARY_BUILDS})
    # First of all, on its two compile jobs: the three wait for it.
    set_tests_properties(library_build_cache PROPERTIES FIXTURES_SETUP library_build
        ENVIRONMENT "GLYPHOR_BUILD_JOBS=2;${GLYPHOR_LIBRARY_BUILD_ENVIRONMENT}" PROCESSORS 2
        TIMEOUT 900 COST 1000)
    add_test(NAME subdirectory_consumer
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/subdirectory_consumer_test.sh
                     ${PROJECT_SOURCE_DIR})
    add_test(NAME library_alone
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/library_alone_test.sh
                     ${PROJECT_SOURCE_DIR})
    # Each builds the library anew: started early, so that they do not come last.
    set_tests_properties(subdirectory_consumer library_alone PROPERTIES TIMEOUT 900 COST 80
        FIXTURES_REQUIRED library_build ENVIRONMENT "${GLYPHOR_LIBRARY_BUILD_ENVIRONMENT}")
endif()
