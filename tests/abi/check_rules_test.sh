#!/usr/bin/env bash
# The ABI check's rules on a small library built in variants: an incompatible change fails
# unless the soname changes with it; hidden fields growing and calls added pass.
# Usage: check_rules_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
toy=$source_dir/tests/abi/toy
check=$source_dir/scripts/check-abi.sh

build() {  # NAME SONAME DEFINES...
    local name=$1 soname=$2
    shift 2
    c++ -std=c++20 -g -O1 -shared -fPIC -fvisibility=hidden "$@" -I"$toy" \
        -Wl,-soname,"$soname" "$toy/toy.cpp" -o "$work/$name.so"
}

build base libtoy.so.1
bash "$check" dump "$work/base.so" "$toy" > "$work/base.abi"
grep -q "soname='libtoy.so.1'" "$work/base.abi" || { echo "the dump names no soname"; exit 1; }

failed=0
while read -r name soname expected defines; do
    build "$name" "$soname" $defines
    if bash "$check" check "$work/base.abi" "$work/$name.so" "$toy" > "$work/$name.out" 2>&1; then
        got=pass
    else
        got=fail
    fi
    if [ "$got" != "$expected" ]; then
        echo "$name: expected $expected, got $got:"
        cat "$work/$name.out"
        failed=1
    fi
done <<'CASES'
same libtoy.so.1 pass
grow_plain libtoy.so.1 fail -DTOY_GROW_PLAIN
grow_plain_new_soname libtoy.so.2 pass -DTOY_GROW_PLAIN
remove_call libtoy.so.1 fail -DTOY_REMOVE_CALL
grow_hidden libtoy.so.1 pass -DTOY_GROW_HIDDEN
add_call libtoy.so.1 pass -DTOY_ADD_CALL
CASES
exit $failed
