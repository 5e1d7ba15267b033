#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only those missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    # Video: FFmpeg's libraries for the frame source, its tool for the test clips.
    libavformat-dev libavcodec-dev libavdevice-dev libavutil-dev libswscale-dev ffmpeg
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libjpeg-dev libgif-dev libwebp-dev libtiff-dev
    qt6-base-dev qt6-multimedia-dev qt6-translations-l10n fonts-wqy-microhei xvfb
    zbar-tools zxing-cpp-tools qrencode librsvg2-bin openbox
    libqrencode-dev libzbar-dev libzxing-dev
    # The peer maker of Micro QR and rMQR: its program for the tests, its library for the
    # benchmark.
    zint libzint-dev
    clang libclang-rt-14-dev
    # The Python module, its tests and the peers its benchmark runs against.
    python3 python3-dev python3-pybind11 pybind11-dev python3-pytest python3-numpy python3-pil
    python3-zxing-cpp python3-pyzbar python3-qrcode python3-qrcodegen python3-segno python3-venv
    # Packaging and the checks of the installed program's files.
    dpkg-dev lintian desktop-file-utils appstream man-db groff-base gzip binutils
    # The exported ABI against its baseline (abidw, abidiff).
    abigail-tools
    # The tests that build the library anew from the source tree share one compile of it.
    ccache
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
