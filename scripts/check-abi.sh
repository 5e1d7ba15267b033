#!/usr/bin/env bash
# Compares a shared library's exported ABI with a baseline made by this script.
#   check-abi.sh dump LIBRARY HEADERS_DIR... > BASELINE
#   check-abi.sh check BASELINE LIBRARY HEADERS_DIR...
# check fails when the library's ABI is incompatible with the baseline's (a change of an
# exported type's layout, a call removed or changed) and its soname is still the baseline's;
# a new soname passes, with a reminder to refresh the baseline. Added calls pass.
# Types not defined in the headers (the classes' hidden fields) are left out, as are source
# locations and paths, so that the dump is the same on every machine and in every build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dump() {  # LIBRARY HEADERS_DIR...
    local library=$1
    shift
    local headers=()
    for h in "$@"; do
        headers+=(--headers-dir "$h")
    done
    abidw --no-corpus-path --no-show-locs --no-comp-dir-path --no-architecture --no-elf-needed \
        --drop-private-types --exported-interfaces-only --type-id-style hash "${headers[@]}" \
        "$library" | sed "s|path='$root/|path='|"
}

soname_of() {  # ABI_DUMP
    grep -o -m1 "soname='[^']*'" "$1" | sed "s/soname='\(.*\)'/\1/"
}

case ${1:-} in
    dump)
        shift
        dump "$@"
        ;;
    check)
        baseline=$2
        shift 2
        [ -s "$baseline" ] || { echo "no baseline at $baseline"; exit 1; }
        current=$(mktemp)
        report=$(mktemp)
        trap 'rm -f "$current" "$report"' EXIT
        dump "$@" > "$current"
        status=0
        abidiff --no-added-syms "$baseline" "$current" > "$report" || status=$?
        if [ $((status & 3)) -ne 0 ]; then
            cat "$report"
            echo "abidiff could not compare (status $status)"
            exit 1
        fi
        if [ $((status & 12)) -eq 0 ]; then
            exit 0
        fi
        old=$(soname_of "$baseline")
        new=$(soname_of "$current")
        if [ "$old" != "$new" ]; then
            echo "the ABI changed with the soname ($old -> $new): refresh the baseline" \
                "(scripts/update-abi-baseline.sh)"
            exit 0
        fi
        cat "$report"
        echo "the ABI changed incompatibly while the soname stays $new: keep the old layout," \
            "or raise the soname and refresh the baseline"
        exit 1
        ;;
    *)
        echo "usage: $0 dump LIBRARY HEADERS_DIR... | check BASELINE LIBRARY HEADERS_DIR..." >&2
        exit 2
        ;;
esac
