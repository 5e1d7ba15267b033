#!/usr/bin/env bash
# A program built against the first public headers (plain structs, libglyphor.so.1) and the
# library of today: the loader refuses to start it, instead of letting it run on a layout it
# does not know. Also when libglyphor.so.1 is made to point at today's library: its symbols
# are of another version node.
# Usage: old_consumer_test.sh SOURCE_DIR SHARED_LIBRARY
set -euo pipefail
source_dir=$1
library=$2
abi=$source_dir/tests/abi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/old" "$work/new"

c++ -std=c++20 -shared -fPIC -fvisibility=hidden -I"$abi/v1" \
    -Wl,-soname,libglyphor.so.1 -Wl,--version-script="$abi/old_library.map" \
    "$abi/old_library.cpp" -o "$work/old/libglyphor.so.1"
ln -s libglyphor.so.1 "$work/old/libglyphor.so"
c++ -std=c++20 -I"$abi/v1" "$abi/old_consumer.cpp" -L"$work/old" -lglyphor -o "$work/consumer"
readelf -d "$work/consumer" | grep -q 'Shared library: \[libglyphor.so.1\]' ||
    { echo "the old program does not ask for libglyphor.so.1"; exit 1; }

# Today's library alone, as a system that has only the new package has it.
cp -P "$(dirname "$library")"/libglyphor.so.[0-9]* "$work/new/"
expect_refused() {  # WHAT MESSAGE
    local status=0
    LD_LIBRARY_PATH=$work/new "$work/consumer" > "$work/out" 2> "$work/err" || status=$?
    # The loader says why and exits; a status above 128 would be the crash it prevents.
    if [ $status -eq 0 ] || [ $status -gt 127 ] || ! grep -qF "$2" "$work/err"; then
        echo "$1: status $status, expected the loader's refusal ($2):"
        cat "$work/out" "$work/err"
        exit 1
    fi
}
expect_refused "today's library" "libglyphor.so.1: cannot open shared object file"
ln -s "$(basename "$library")" "$work/new/libglyphor.so.1"
expect_refused "today's library under the old name" "version \`GLYPHOR_1.0' not found"
