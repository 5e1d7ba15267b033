#!/usr/bin/env bash
# Builds the Debian package with cpack, checks its contents and dependencies, unpacks it into
# a scratch root and runs the programs and the Python module from there, and runs lintian on
# it where Debian's lintian is installed: no errors.
# Usage: debian_package_test.sh BUILD_DIR
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(find "$work/out" -maxdepth 1 -name 'glyphor_*.deb' -print -quit)
[ -n "$deb" ] || { echo "cpack made no package"; cat "$work/cpack.log"; exit 1; }
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/glyphor /usr/bin/glyphor-cli /usr/lib/libglyphor.so.1 /usr/lib/libglyphor.a \
    /usr/include/glyphor/glyphor.h /usr/lib/cmake/Glyphor/GlyphorConfig.cmake \
    /usr/lib/pkgconfig/glyphor.pc /usr/share/applications/org.glyphor.Glyphor.desktop \
    /usr/share/metainfo/org.glyphor.Glyphor.metainfo.xml /usr/share/man/man1/glyphor.1.gz \
    /usr/share/man/man1/glyphor-cli.1.gz /usr/share/bash-completion/completions/glyphor-cli \
    /usr/share/icons/hicolor/48x48/apps/glyphor.png \
    /usr/share/icons/hicolor/scalable/apps/glyphor.svg /usr/share/doc/glyphor/copyright; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
grep -q '^/usr/lib/python3/dist-packages/glyphor\.cpython-.*\.so$' <<<"$contents" ||
    fail "the package lacks the Python module"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for d in libc6 libstdc++6 libpng16-16 libjpeg62-turbo libqt6widgets6 python3 python3-numpy; do
    grep -qxF "$d" <<<"$names" || fail "Depends lacks $d: $depends"
done
dpkg-deb --info "$deb" shlibs | grep -q '^libglyphor 1 glyphor' || fail "no shlibs entry"

root=$work/root
dpkg-deb -x "$deb" "$root"
export LD_LIBRARY_PATH=$root/usr/lib
"$root/usr/bin/glyphor-cli" encode -o "$work/p.png" "from the package" 2>/dev/null
[ "$("$root/usr/bin/glyphor-cli" decode "$work/p.png")" = "from the package" ] ||
    fail "the packaged glyphor-cli does not read its own symbol"
grep -q "prefix=/usr$" "$root/usr/lib/pkgconfig/glyphor.pc" || fail "glyphor.pc prefix"
(cd "$work" && PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c "
import glyphor
assert glyphor.read('p.png')[0].text == 'from the package'
") || fail "the packaged Python module"

if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 --fail-on error "$deb" 2>&1 | grep -v 'root privileges' ||
        true
    lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
else
    echo "lintian not installed: not run"
fi
[ $failed -eq 0 ] && echo "Debian package: contents, dependencies, scratch root and lintian pass"
exit $failed
