#!/usr/bin/env bash
# Builds the Debian packages with cpack and checks each: its files (and none of another's),
# its dependencies, the hardening of its programs and libraries, and what it does unpacked
# into a scratch root with only the packages it depends on: the programs read their own
# symbol, the development files build the example with CMake (shared and static) and
# pkg-config, the Python module reads. lintian, where Debian's lintian is installed, gives
# no error and no warning.
# Usage: debian_package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=/usr/lib/$multiarch
deb() { echo "$work/out/$1_2.0_$arch.deb"; }
for p in libglyphor2 libglyphor-dev glyphor python3-glyphor; do
    [ -f "$(deb "$p")" ] || { echo "cpack made no package $p"; ls "$work/out"; exit 1; }
done
echo "packages: $(cd "$work/out" && echo *.deb)"

contents() { dpkg-deb -c "$(deb "$1")" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$'; }
expect_files() {  # PACKAGE FILE...
    local p=$1 c
    shift
    c=$(contents "$p")
    for f in "$@"; do
        grep -qxF "$f" <<<"$c" || fail "$p lacks $f"
    done
}
expect_only() {  # PACKAGE REGEX: every file of the package matches
    local extra
    extra=$(contents "$1" | grep -vE "$2" || true)
    [ -z "$extra" ] || fail "$1 holds files of another package: $extra"
}
expect_files libglyphor2 "$lib/libglyphor.so.2" /usr/share/doc/libglyphor2/copyright \
    /usr/share/doc/libglyphor2/changelog.gz
expect_only libglyphor2 "^($lib/libglyphor\.so\.2(\.[0-9]+)*|/usr/share/doc/libglyphor2/.*|/usr/share/lintian/overrides/libglyphor2)$"
expect_files libglyphor-dev "$lib/libglyphor.so" "$lib/libglyphor.a" /usr/include/glyphor/glyphor.h \
    /usr/include/glyphor/version.h "$lib/cmake/Glyphor/GlyphorConfig.cmake" \
    "$lib/pkgconfig/glyphor.pc" /usr/share/doc/libglyphor-dev/copyright
expect_only libglyphor-dev "^(/usr/include/glyphor/.*|$lib/(libglyphor\.(so|a)|cmake/Glyphor/.*|pkgconfig/glyphor\.pc)|/usr/share/doc/libglyphor-dev/.*)$"
expect_files glyphor /usr/bin/glyphor /usr/bin/glyphor-cli \
    /usr/share/applications/org.glyphor.Glyphor.desktop \
    /usr/share/metainfo/org.glyphor.Glyphor.metainfo.xml /usr/share/man/man1/glyphor.1.gz \
    /usr/share/man/man1/glyphor-cli.1.gz /usr/share/bash-completion/completions/glyphor-cli \
    /usr/share/icons/hicolor/48x48/apps/glyphor.png \
    /usr/share/icons/hicolor/scalable/apps/glyphor.svg /usr/share/doc/glyphor/copyright
expect_only glyphor "^(/usr/bin/.*|/usr/share/.*)$"
expect_only python3-glyphor "^(/usr/lib/python3/dist-packages/glyphor/(__init__\.cpython-.*\.so|__init__\.pyi|py\.typed)|/usr/share/doc/python3-glyphor/.*)$"
grep -q '^/usr/lib/python3/dist-packages/glyphor/__init__\.cpython-.*\.so$' <<<"$(contents python3-glyphor)" ||
    fail "python3-glyphor lacks the module"

expect_depends() {  # PACKAGE NAME...
    local p=$1 depends names
    shift
    depends=$(dpkg-deb -f "$(deb "$p")" Depends)
    names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
    for d in "$@"; do
        grep -qxF "$d" <<<"$names" || fail "$p: Depends lacks $d: $depends"
    done
    # The library's users must not pull in the window system.
    if [ "$p" != glyphor ] && grep -q '^libqt' <<<"$names"; then
        fail "$p depends on Qt: $depends"
    fi
}
expect_depends libglyphor2 libc6 libstdc++6 libpng16-16 libjpeg62-turbo libgif7 libwebp7 libtiff6
expect_depends libglyphor-dev libglyphor2 libpng-dev libjpeg-dev libgif-dev libwebp-dev libtiff-dev
expect_depends glyphor libglyphor2 libqt6widgets6
expect_depends python3-glyphor python3 python3-numpy
dpkg-deb -f "$(deb libglyphor-dev)" Depends | grep -q 'libglyphor2 (= 2\.0)' ||
    fail "libglyphor-dev does not depend on its own version of libglyphor2"
dpkg-deb --info "$(deb libglyphor2)" shlibs | grep -q '^libglyphor 2 libglyphor2' ||
    fail "no shlibs entry"

# Each package in a scratch root of its own, with the packages it depends on.
unpack() {  # ROOT PACKAGE...
    local root=$1
    shift
    mkdir -p "$root"
    for p in "$@"; do dpkg-deb -x "$(deb "$p")" "$root"; done
}
unpack "$work/lib" libglyphor2
unpack "$work/programs" libglyphor2 glyphor
unpack "$work/dev" libglyphor2 libglyphor-dev
unpack "$work/python" python3-glyphor

# Debian's hardening flags, as hardening-check looks for them.
# (Each tool's output is taken whole: grep -q stopping early would fail the pipe.)
hardened() {  # FILE
    local f=$1 segments dynamic symbols
    segments=$(readelf -lW "$f")
    dynamic=$(readelf -dW "$f")
    symbols=$(nm -D "$f")
    grep -q GNU_RELRO <<<"$segments" || fail "$f: no RELRO"
    grep -q BIND_NOW <<<"$dynamic" || fail "$f: not bound now"
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$f: no stack protector"
    grep -q '_chk@' <<<"$symbols" || fail "$f: no fortified functions"
}
for f in "$work/programs/usr/bin/glyphor" "$work/programs/usr/bin/glyphor-cli"; do
    hardened "$f"
    [[ $(readelf -hW "$f") == *"DYN (Position-Independent Executable"* ]] || fail "$f is no PIE"
done
hardened "$work/lib$lib/libglyphor.so.2"
hardened "$(find "$work/python" -name '__init__.cpython-*.so')"
if [[ $(readelf -SW "$work/dev$lib/libglyphor.a") == *.debug_* ]]; then
    fail "the static library carries debug information"
fi

(
    export LD_LIBRARY_PATH=$work/programs$lib
    cli=$work/programs/usr/bin/glyphor-cli
    "$cli" encode -o "$work/p.png" "from the package" 2>/dev/null
    [ "$("$cli" decode "$work/p.png")" = "from the package" ] ||
        fail "the packaged glyphor-cli does not read its own symbol"
)

dev=$work/dev
grep -q "prefix=/usr$" "$dev$lib/pkgconfig/glyphor.pc" || fail "glyphor.pc prefix"
expect_read() {  # PROGRAM OUTPUT_FILE
    local got
    got=$(LD_LIBRARY_PATH=$dev$lib "$1" "$2" "from the development package")
    case $got in
        "version "*", mask "*": from the development package") ;;
        *) fail "$1 printed '$got'" ;;
    esac
}
if cmake -S "$source_dir/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$dev/usr" \
    >"$work/example.log" 2>&1 && cmake --build "$work/example" >>"$work/example.log" 2>&1; then
    expect_read "$work/example/make_and_read" "$work/a.png"
    expect_read "$work/example/make_and_read_static" "$work/b.png"
else
    cat "$work/example.log"
    fail "the example does not build against libglyphor-dev"
fi
read -r -a flags <<<"$(PKG_CONFIG_PATH=$dev$lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$dev \
    pkg-config --cflags --libs glyphor)"
if c++ -std=c++20 -o "$work/pc" "$source_dir/examples/make_and_read.cpp" "${flags[@]}"; then
    expect_read "$work/pc" "$work/c.png"
else
    fail "the example does not build with glyphor.pc"
fi

(cd "$work" && PYTHONPATH=$work/python/usr/lib/python3/dist-packages /usr/bin/python3 -c "
import glyphor
assert glyphor.read('p.png')[0].text == 'from the package'
") || fail "the packaged Python module"

if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$work"/out/*.deb 2>&1 | grep -v 'root privileges' || true
    lintian --fail-on error,warning "$work"/out/*.deb >/dev/null 2>&1 ||
        fail "lintian reports errors or warnings"
else
    echo "lintian not installed: not run"
fi
[ $failed -eq 0 ] && echo "Debian packages: contents, dependencies, hardening, scratch roots and lintian pass"
exit $failed
