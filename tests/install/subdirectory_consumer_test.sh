#!/usr/bin/env bash
# Builds tests/install/subdirectory, a program that adds Glyphor as a subdirectory of its own
# build: only the library comes in (no programs, tests, benchmarks or module, and none of
# what they need), its files stay in its own build folder, and the program, shared and
# static, reads its own symbol.
# Usage: subdirectory_consumer_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build

# A lookup of any of these would fail the configure step: the library must not need them.
cmake -S "$source_dir/tests/install/subdirectory" -B "$build" -DGLYPHOR_SOURCE_DIR="$source_dir" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZXing=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
targets=$(cmake --build "$build" --target help)
for t in glyphor-cli glyphor glyphor_python glyphor_app make_icons api_calls; do
    if grep -qx "\.\.\. $t" <<<"$targets"; then
        echo "the subdirectory build has the target $t"
        exit 1
    fi
done
[ -f "$build/glyphor/include/glyphor/version.h" ] || {
    echo "version.h is not in the subdirectory's own build folder"
    exit 1
}
[ ! -e "$build/include" ] || { echo "the subdirectory wrote into the consumer's build folder"; exit 1; }
cmake --build "$build" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
for program in make_and_read make_and_read_static; do
    got=$("$build/$program" "$work/$program.png" "as a subdirectory")
    case $got in
        "version "*", mask "*": as a subdirectory") ;;
        *) echo "$program printed '$got'"; exit 1 ;;
    esac
done
echo "subdirectory consumer: the library alone builds, and both programs read their symbols"
