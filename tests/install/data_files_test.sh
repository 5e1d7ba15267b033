#!/usr/bin/env bash
# The installed program's files pass their checkers without a warning: the desktop entry, the
# AppStream metadata, the manual pages and the completion script; the icons are real pictures
# of a symbol that reads.
# Usage: data_files_test.sh SOURCE_DIR ICON_DIR
set -euo pipefail
data=$1/data
icons=$2
failed=0
fail() { echo "FAILED: $*"; failed=1; }
need() { command -v "$1" >/dev/null || { echo "missing $1 (scripts/install-deps.sh)"; exit 1; }; }
need desktop-file-validate
need appstreamcli
need man
need groff

out=$(desktop-file-validate "$data/org.glyphor.Glyphor.desktop" 2>&1) || fail "desktop-file-validate"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
grep -q '^Exec=glyphor %f$' "$data/org.glyphor.Glyphor.desktop" || fail "Exec line"
grep -q '^Name\[zh_CN\]=' "$data/org.glyphor.Glyphor.desktop" || fail "no Chinese name"

appstreamcli validate --no-net "$data/org.glyphor.Glyphor.metainfo.xml" ||
    fail "appstreamcli validate"

for page in "$data"/*.1; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
        fail "man $page"
    [ -z "$out" ] || fail "man warns on $page: $out"
    out=$(groff -man -ww -z -K utf8 "$page" 2>&1) || fail "groff $page"
    [ -z "$out" ] || fail "groff warns on $page: $out"
done

bash -n "$data/glyphor-cli.bash" || fail "completion script syntax"
words=$(bash -c 'source "$1"; COMP_WORDS=(glyphor-cli encode --ty); COMP_CWORD=2
                 _glyphor_cli; echo "${COMPREPLY[*]}"' _ "$data/glyphor-cli.bash")
[ "$words" = "--type" ] || fail "completion of --ty gives '$words'"
words=$(bash -c 'source "$1"; COMP_WORDS=(glyphor-cli scan --all); COMP_CWORD=2
                 _glyphor_cli; echo "${COMPREPLY[*]}"' _ "$data/glyphor-cli.bash")
[ "$words" = "--all-frames" ] || fail "completion of scan --all gives '$words'"

for png in "$icons"/glyphor-*.png; do
    size=${png##*-}
    size=${size%.png}
    head -c 24 "$png" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a' ||
        fail "$png is no PNG"
    # The width and height in the header are the size the file is named after.
    dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    read -r w0 w1 w2 w3 h0 h1 h2 h3 <<<"$dims"
    [ $(( (w2 << 8) | w3 )) -eq "$size" ] && [ $(( (h2 << 8) | h3 )) -eq "$size" ] ||
        fail "$png is not $size x $size"
done
grep -q '<svg' "$icons/glyphor.svg" || fail "no SVG icon"
if command -v zbarimg >/dev/null; then
    text=$(zbarimg -q --raw "$icons/glyphor-256.png") || fail "zbarimg cannot read the icon"
    [ "$text" = Glyphor ] || fail "the icon reads '$text'"
fi
[ $failed -eq 0 ] && echo "data files: all checks pass"
exit $failed
