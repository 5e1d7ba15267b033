#!/usr/bin/env bash
# Compiles the library once, as pip's wheels build it (Release, only the Python module on),
# into a compiler cache that the tests building the library anew from the source tree share
# within one test run: alone, as another project's subdirectory, and pip's wheels. Each of
# them still configures and builds the whole library itself; for a compile command the cache
# has seen with the same input, the compiler's output comes from the cache. Without ccache,
# each compiles on its own and this only makes the folder they work in.
# Usage: library_build_cache.sh SOURCE_DIR ROOT
# ROOT is wiped: the cache lasts one run.
set -euo pipefail
source_dir=$1
root=$2
rm -rf "$root"
mkdir -p "$root/tmp"
command -v ccache >/dev/null || { echo "ccache not installed: each build compiles on its own"; exit 0; }
[ -n "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] || { echo "no compiler launcher set: nothing to share"; exit 0; }

build=$root/warm
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DGLYPHOR_BUILD_APP=OFF -DGLYPHOR_BUILD_TESTS=OFF -DGLYPHOR_BUILD_BENCHMARKS=OFF \
    -DGLYPHOR_BUILD_PYTHON=ON -DGLYPHOR_INSTALL=OFF -DBUILD_TESTING=OFF \
    >"$root/configure.log" 2>&1 || { cat "$root/configure.log"; exit 1; }
cmake --build "$build" -j"${GLYPHOR_BUILD_JOBS:-2}" >"$root/build.log" 2>&1 ||
    { cat "$root/build.log"; exit 1; }
rm -rf "$build"
ccache --show-stats
