#!/usr/bin/env bash
# The library built with every option off needs nothing but a compiler, CMake, libpng,
# libjpeg, giflib, libwebp, libtiff and iconv; installed, it has the library's files and nothing else, and the example
# builds against it. BUILD_TESTING=OFF leaves every test out.
# Usage: library_alone_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake -S "$source_dir" -B "$work/no-tests" -DBUILD_TESTING=OFF >"$work/no-tests.log" 2>&1 ||
    { cat "$work/no-tests.log"; exit 1; }
count=$(ctest --test-dir "$work/no-tests" -N | sed -n 's/^Total Tests: //p')
[ "$count" = 0 ] || { echo "BUILD_TESTING=OFF still registers $count tests"; exit 1; }

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DGLYPHOR_BUILD_APP=OFF -DGLYPHOR_BUILD_TESTS=OFF -DGLYPHOR_BUILD_BENCHMARKS=OFF \
    -DGLYPHOR_BUILD_PYTHON=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZXing=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j2 >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
cmake --install "$work/build" --prefix "$prefix" >/dev/null

libdir=$(dirname "$(find "$prefix" -name libglyphor.so.2 -print -quit)")
for f in include/glyphor/glyphor.h include/glyphor/version.h; do
    [ -e "$prefix/$f" ] || { echo "missing $f"; exit 1; }
done
for f in libglyphor.a pkgconfig/glyphor.pc cmake/Glyphor/GlyphorConfig.cmake; do
    [ -e "$libdir/$f" ] || { echo "missing $f"; exit 1; }
done
extra=$(cd "$prefix" && find . -type f |
        grep -v -e '^\./include/glyphor/' -e '^\./lib[^/]*/' -e '^\./share/doc/glyphor/' || true)
[ -z "$extra" ] || { echo "installed beyond the library:"; echo "$extra"; exit 1; }

cmake -S "$source_dir/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$prefix" \
    >"$work/example.log" 2>&1 || { cat "$work/example.log"; exit 1; }
cmake --build "$work/example" >>"$work/example.log" 2>&1 || { cat "$work/example.log"; exit 1; }
got=$(LD_LIBRARY_PATH=$libdir "$work/example/make_and_read" "$work/a.png" "library alone")
case $got in
    "version "*", mask "*": library alone") ;;
    *) echo "make_and_read printed '$got'"; exit 1 ;;
esac
echo "library alone: built without the optional parts, installed, and used"
