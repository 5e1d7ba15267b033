# Benchmarks against the peers, built when Google Benchmark and the peer libraries are there.
# The module's overhead and its Python peers: bench/python_bench.py runs this for the C++ side.
add_executable(api_calls bench/api_calls.cpp)
target_link_libraries(api_calls PRIVATE glyphor_shared)

find_package(benchmark QUIET)
if(NOT benchmark_FOUND OR NOT QRENCODE_LIB_FOUND OR NOT ZBAR_LIB_FOUND OR NOT ZXing_FOUND)
    message(STATUS "Benchmarks not built: Google Benchmark, libqrencode, zbar and zxing-cpp are needed")
    return()
endif()
# Micro QR's making is timed beside libzint as well.
find_library(ZINT_LIBRARY zint)
find_path(ZINT_INCLUDE_DIR zint.h)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS bench/*_bench.cpp)
foreach(src ${BENCH_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    # The benchmarks make their pictures with the tests' support code.
    target_link_libraries(${name} PRIVATE glyphor_core glyphor_test_support benchmark::benchmark
                          PkgConfig::QRENCODE_LIB PkgConfig::ZBAR_LIB ZXing::ZXing)
    target_compile_definitions(${name} PRIVATE QRENCODE="${QRENCODE}" ZX_USE_UTF8)
    if(name STREQUAL "micro_bench")
        if(NOT ZINT_LIBRARY OR NOT ZINT_INCLUDE_DIR)
            message(STATUS "micro_bench without libzint: libzint-dev is needed")
            set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
            continue()
        endif()
        target_include_directories(${name} PRIVATE ${ZINT_INCLUDE_DIR})
        target_link_libraries(${name} PRIVATE ${ZINT_LIBRARY})
    endif()
    if(name STREQUAL "video_bench")
        target_link_libraries(${name} PRIVATE glyphor_video glyphor_core)
    endif()
endforeach()
