#!/usr/bin/env bash
# Writes abi/libglyphor.abi from the shared library of a build tree (default: build, built
# with debug information, e.g. RelWithDebInfo). Run it when the soname is raised.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
library=$(find "$build" -maxdepth 1 -name 'libglyphor.so.*' -type f | sort | tail -n 1)
[ -n "$library" ] || { echo "no libglyphor.so.* in $build"; exit 1; }
bash scripts/check-abi.sh dump "$library" include "$build/include" > abi/libglyphor.abi
echo "abi/libglyphor.abi: $(basename "$library")"
