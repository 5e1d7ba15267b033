#!/usr/bin/env bash
# Makes the README's pictures of the dialog in docs/, drawn by the window test under the
# offscreen platform (the Chinese texts need fonts-wqy-microhei).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target glyphor_window_test
mkdir -p docs
QT_QPA_PLATFORM=offscreen GLYPHOR_SCREENSHOT_DIR="$PWD/docs" \
    build/glyphor_window_test --gtest_filter=WindowTest.ScreenshotForReview
