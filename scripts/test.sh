#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build (with the Python
# module's pytest, the installed tree, the desktop files' checkers and the Debian package with
# lintian), the build under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz
# target for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# These run inside ctest above; said again so that a missing one cannot pass unnoticed. (-FA:
# counted without the setup tests that they require.)
for t in python_module installed_tree data_files debian_package subdirectory_consumer library_alone \
    abi_baseline abi_check_rules abi_old_consumer; do
    ctest --test-dir build -N -R "^$t\$" -FA '.*' | grep -q "Total Tests: 1" || {
        echo "test $t is not in the plain build: a package from scripts/install-deps.sh missing?"
        exit 1
    }
done

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLYPHOR_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "== fuzz"
cmake -S . -B build-fuzz -DGLYPHOR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$jobs"
bash scripts/fuzz.sh build-fuzz 30
