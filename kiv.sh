#!/usr/bin/env bash
# Set-up, build, run and test KivScanner on Debian 12.
#   ./kiv.sh run    install the packages, build, start KivScanner
#   ./kiv.sh test   install the packages, build, run every test
# Extra CMake arguments can be given in KIV_CMAKE_ARGS (for example -DKIV_SANITIZE=ON).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
    cmake g++ make pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    rapidjson-dev libspdlog-dev libfmt-dev
    libusb-1.0-0-dev libopencv-dev qt5-image-formats-plugins
    libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-chi-sim
    zlib1g-dev libminizip-dev
    python3 poppler-utils ghostscript libxml2-utils zip unzip
    libtiff-dev libqpdf-dev libjpeg-dev
    img2pdf libtiff-tools libjpeg-turbo-progs
    libgtest-dev libgmock-dev libbenchmark-dev
    iputils-ping fonts-wqy-microhei
    xvfb imagemagick x11-utils
    clang libclang-rt-14-dev
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    # As root (a fresh CI machine) apt-get runs directly; otherwise through sudo.
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # A fresh machine has no package lists yet.
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
    local dir="$1"; shift
    cmake -S "$here" -B "$dir" "$@" ${KIV_CMAKE_ARGS:-}
    cmake --build "$dir" -j "$(jobs)"
}

# Runs each fuzz target for a bounded time (libFuzzer needs clang):
# KIV_FUZZ_SECONDS per target, 20 by default.
fuzz_targets=(fuzz_frame_reader fuzz_reply_readers fuzz_r7700_series fuzz_usb_reader
              fuzz_push_reader fuzz_heart_reader fuzz_jpeg_structure fuzz_tiff_header)
fuzz() {
    local dir="$here/build-fuzz"
    local seconds="${KIV_FUZZ_SECONDS:-20}"
    cmake -S "$here" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKIV_FUZZ=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF -DKIV_BUILD_TOOLS=OFF >/dev/null
    # One target at a time: make builds the targets given together in
    # parallel, and two of them would race on the libraries they share.
    local target corpus work
    for target in "${fuzz_targets[@]}"; do
        cmake --build "$dir" -j "$(jobs)" --target "$target"
    done
    work="$(mktemp -d)"
    for target in "${fuzz_targets[@]}"; do
        corpus="$work/${target#fuzz_}"
        mkdir -p "$corpus"
        cp "$here/tests/fuzz/corpus/${target#fuzz_}"/* "$corpus"/
        # Findings land in the work folder, not in the source tree.
        (cd "$work" && "$dir/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus")
        echo "$target: no crash in $seconds s"
    done
    rm -rf "$work"
}

case "${1:-}" in
    run)
        install_packages
        build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
        exec "$here/build/bin/KivScanner"
        ;;
    test)
        install_packages
        build "$here/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=ON
        fuzz
        cd "$here/build-tests"
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(jobs)"
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
