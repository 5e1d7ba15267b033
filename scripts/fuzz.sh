#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given seconds, all at once, each on a copy of
# its seed corpus (fuzz/corpus/NAME). Fails on any finding.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for target in "$build"/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -r "fuzz/corpus/$name/." "$work/$name/corpus/"
    fi
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" \
        >"$work/$name/log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: no finding"
    else
        echo "fuzz ${names[$i]}: FINDING"
        tail -n 60 "$work/${names[$i]}/log"
        for a in "$work/${names[$i]}"/artifacts/*; do
            [ -e "$a" ] && { echo "input: $(basename "$a")"; od -A x -t x1z "$a" | head -20; }
        done
        status=1
    fi
done
[ ${#pids[@]} -gt 0 ] || echo "fuzz: no targets"
exit $status
