#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds the example against the installed tree
# alone: with CMake (shared and static library) and with pkg-config. Also holds the shared
# library to exporting the API and nothing else.
# Usage: installed_tree_test.sh SOURCE_DIR BUILD_DIR [PYTHON]
# With PYTHON, the Python module must be installed where that interpreter finds it below the
# prefix.
set -euo pipefail
source_dir=$1
build_dir=$2
python=${3:-${GLYPHOR_PYTHON:-}}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libglyphor.so.2 -print -quit)")
[ -n "$libdir" ] || { echo "libglyphor.so.2 not installed"; exit 1; }
for f in include/glyphor/glyphor.h include/glyphor/version.h bin/glyphor-cli; do
    [ -e "$prefix/$f" ] || { echo "missing $f"; exit 1; }
done
soname=$(objdump -p "$libdir/libglyphor.so.2" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libglyphor.so.2 ] || { echo "SONAME is '$soname'"; exit 1; }
foreign=$(nm -DC --defined-only "$libdir/libglyphor.so.2" | cut -d' ' -f3- |
          grep -v -e '^glyphor::' -e 'for glyphor::' -e '^GLYPHOR_' || true)
[ -z "$foreign" ] || { echo "exported beyond the API:"; echo "$foreign"; exit 1; }

expect_read() {  # PROGRAM OUTPUT_FILE [ENV...]
    local program=$1 out=$2
    shift 2
    local got
    got=$(env "$@" "$program" "$out" "installed tree")
    case $got in
        "version "*", mask "*": installed tree") ;;
        *) echo "$program printed '$got'"; exit 1 ;;
    esac
}

echo "-- CMake"
cmake -S "$source_dir/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" >/dev/null
expect_read "$work/cmake/make_and_read" "$work/a.png" LD_LIBRARY_PATH="$libdir"
expect_read "$work/cmake/make_and_read_static" "$work/b.png"
if ldd "$work/cmake/make_and_read_static" | grep -q libglyphor; then
    echo "the static example links the shared library"
    exit 1
fi

echo "-- pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs glyphor)"
c++ -std=c++20 -o "$work/pc" "$source_dir/examples/make_and_read.cpp" "${flags[@]}"
expect_read "$work/pc" "$work/c.png" LD_LIBRARY_PATH="$libdir"
cmp -s "$work/a.png" "$work/c.png" || { echo "the two builds wrote different files"; exit 1; }
if [ -n "$python" ]; then
    echo "-- Python"
    version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
    site=$prefix/lib/python$version/dist-packages
    (cd "$work" && PYTHONPATH=$site "$python" -c "
import glyphor, sys
assert glyphor.__file__.startswith(sys.argv[1]), glyphor.__file__
glyphor.make('from the installed module').save('d.png')
assert glyphor.read('d.png')[0].text == 'from the installed module'
" "$site")
fi
echo "installed tree: CMake and pkg-config builds read their own symbols"
