#!/usr/bin/env bash
# Set-up, build, run and test KivScanner on Debian 12.
#   ./kiv.sh run    install the packages, build, start KivScanner
#   ./kiv.sh test   install the packages, build, run every test
#   ./kiv.sh fuzz   install the packages, fuzz each fuzz target for
#                   KIV_FUZZ_SECONDS (600 by default) from its kept corpus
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
    libtiff-dev libqpdf-dev libjpeg-dev libpng-dev libwebp-dev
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

# The fuzz targets (libFuzzer, so built with clang), and the mutations each
# runs in the test command: a fixed count from a fixed seed, so that every run
# of a commit does the same work (from 5 s to 2 minutes a target on one core).
fuzz_targets=(fuzz_frame_reader fuzz_reply_readers fuzz_r7700_series fuzz_usb_reader
              fuzz_push_reader fuzz_heart_reader fuzz_jpeg_structure fuzz_tiff_header fuzz_picture_header
              fuzz_picture_reader)
declare -A fuzz_mutations=(
    [fuzz_frame_reader]=400000 [fuzz_reply_readers]=90000 [fuzz_r7700_series]=50000
    [fuzz_usb_reader]=70000 [fuzz_push_reader]=300000 [fuzz_heart_reader]=4000
    [fuzz_jpeg_structure]=600000 [fuzz_tiff_header]=250000 [fuzz_picture_header]=300000
    [fuzz_picture_reader]=20000
)
# The mutations of the short run that each target runs twice first: both must
# run the same inputs.
fuzz_repeat_mutations=1000
fuzz_bin="$here/build-fuzz/bin"

# The picture readers' targets decode at most a megapixel of a fuzz input, so
# a single allocation of hundreds of megabytes is a header's claim taken on
# trust; the whole-picture target decodes large pages only reduced, as the
# program's paths do, so what it may hold at once is what they may.
fuzz_malloc_limit() {
    case "$1" in
        fuzz_tiff_header|fuzz_jpeg_structure|fuzz_picture_header) echo "-malloc_limit_mb=256" ;;
        fuzz_picture_reader) echo "-malloc_limit_mb=512" ;;
    esac
}

build_fuzz() {
    local dir="$here/build-fuzz" target
    cmake -S "$here" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKIV_FUZZ=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF -DKIV_BUILD_TOOLS=OFF >/dev/null
    # One target at a time: make builds the targets given together in
    # parallel, and two of them would race on the libraries they share.
    for target in "${fuzz_targets[@]}"; do
        cmake --build "$dir" -j "$(jobs)" --target "$target"
    done
}

# A target's work folder: a corpus folder the run grows, a folder for what it
# finds, and the list of the kept inputs in name order ("seeds"), which
# libFuzzer reads in that order, not in the order the file system lists a
# folder. The source tree is never written.
fuzz_folder() {
    local target="$1" dir="$2"
    mkdir -p "$dir/corpus" "$dir/findings"
    find "$here/tests/fuzz/corpus/${target#fuzz_}" -type f | LC_ALL=C sort | paste -sd, | tr -d '\n' >"$dir/seeds"
}

# The test command's runs of one target, in fuzz_run. The per-input time
# limit is only for a hang (the targets count the work an input causes). What
# keeps the runs the same on every machine: seed 1, the inputs in a fixed
# order, no re-reading of the corpus on a timer, Qt's hashing unseeded, and
# addresses kept out of it: the address space is not randomised (some code the
# targets run takes other branches at other addresses, which changes the
# coverage that guides the mutations) and no mutation takes its bytes from
# compared values (-use_cmp=0), some of which are addresses. Each target
# writes a digest of the inputs it ran into the folder's "digest" file.
fuzz_fixed_run() {
    local target="$1" dir="$2"
    fuzz_run=(env QT_HASH_SEED=0 KIV_FUZZ_INPUT_DIGEST="$dir/digest" "${fixed_addresses[@]}" "$fuzz_bin/$target"
              -timeout=60 -rss_limit_mb=2048 $(fuzz_malloc_limit "$target")
              -artifact_prefix="$dir/findings/" -seed_inputs=@seeds -seed=1 -reload=0 -use_cmp=0)
}

# One run of fuzz_run in folder $1 of $3 inputs in all (the kept ones, then
# mutations), growing the corpus folder $2, logged to $4; prints the digest of
# the inputs it ran.
fuzz_digest_run() {
    local dir="$1" corpus="$2" runs="$3" log="$4"
    rm -f "$dir/digest"
    mkdir -p "$dir/$corpus"
    (cd "$dir" && "${fuzz_run[@]}" -runs="$runs" "$corpus") >"$log" 2>&1 || return 1
    cut -d' ' -f1 "$dir/digest"
}

# The test command's run of one target: every kept input once; a short run
# twice, each from an empty corpus folder, which must run the same inputs (a
# seed taken from the clock, or inputs taken in another order, would not);
# then the fixed mutation run from the kept inputs.
fuzz_check_one() {
    local target="$1" dir="$2" replayed seeded total inited first second digest
    fuzz_folder "$target" "$dir"
    fuzz_fixed_run "$target" "$dir"
    (cd "$dir" && "${fuzz_run[@]}" -runs=0 corpus) >"$dir/replay.log" 2>&1 || return 1
    replayed=$(sed -n 's/^INFO: seed corpus: files: \([0-9]*\).*/\1/p' "$dir/replay.log")
    seeded=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' "$dir/replay.log")
    first=$(fuzz_digest_run "$dir" repeat1 $((seeded + fuzz_repeat_mutations)) "$dir/repeat1.log") || return 1
    second=$(fuzz_digest_run "$dir" repeat2 $((seeded + fuzz_repeat_mutations)) "$dir/repeat2.log") || return 1
    if [ "$first" != "$second" ]; then
        echo "two runs of $fuzz_repeat_mutations mutations from the same seed ran other inputs" \
             "(digests $first and $second): the fixed run is not fixed" >"$dir/repeat.log"
        return 1
    fi
    digest=$(fuzz_digest_run "$dir" corpus $((seeded + fuzz_mutations[$target])) "$dir/mutate.log") || return 1
    inited=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' "$dir/mutate.log")
    total=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$dir/mutate.log")
    echo "$target: $replayed inputs replayed, $((total - inited)) mutations run, inputs digest $digest" >"$dir/summary"
}

# Open-ended fuzzing of one target for KIV_FUZZ_SECONDS.
fuzz_open_one() {
    local target="$1" dir="$2" seconds="${KIV_FUZZ_SECONDS:-600}"
    fuzz_folder "$target" "$dir"
    (cd "$dir" && "$fuzz_bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 $(fuzz_malloc_limit "$target") \
        -artifact_prefix="$dir/findings/" -seed_inputs=@seeds corpus) >"$dir/fuzz.log" 2>&1 || return 1
    echo "$target: nothing found in $seconds s; $(ls "$dir/corpus" | wc -l) new inputs" >"$dir/summary"
}

# Runs "$1 <target> <folder>" for every target, as many at once as there are
# cores, then prints each target's line in the order of the list; a target
# that failed shows the end of its log instead. False when any failed.
fuzz_each() {
    local run="$1" work="$2" target running=0 failed=0 log
    for target in "${fuzz_targets[@]}"; do
        if [ "$running" -ge "$(jobs)" ]; then
            wait -n || true
            running=$((running - 1))
        fi
        ( "$run" "$target" "$work/$target" ) &
        running=$((running + 1))
    done
    wait || true
    for target in "${fuzz_targets[@]}"; do
        if [ -f "$work/$target/summary" ]; then
            cat "$work/$target/summary"
            continue
        fi
        failed=1
        log="$(ls -t "$work/$target"/*.log 2>/dev/null | head -n 1)"
        echo "$target: FAILED (log: $log, findings: $work/$target/findings)"
        [ -n "$log" ] && tail -n 40 "$log"
    done
    return "$failed"
}

fuzz_check() {
    local work
    # Some containers refuse the personality call that turns randomisation off.
    fixed_addresses=(setarch "$(uname -m)" --addr-no-randomize)
    if ! "${fixed_addresses[@]}" true 2>/dev/null; then
        echo "warning: address randomisation cannot be turned off here; the fuzz step's mutations" \
             "may differ from those of other machines" >&2
        fixed_addresses=()
    fi
    work="$(mktemp -d)"
    if ! fuzz_each fuzz_check_one "$work"; then
        echo "fuzzing found a fault, or two runs of a target differ; inputs and logs are in $work" >&2
        return 1
    fi
    echo "each fuzz target ran the same inputs in two runs of $fuzz_repeat_mutations mutations"
    rm -rf "$work"
}

fuzz_open() {
    local work status=0
    work="$(mktemp -d "${TMPDIR:-/tmp}/kiv-fuzz.XXXXXX")"
    fuzz_each fuzz_open_one "$work" || status=1
    echo "grown corpora and findings: $work (copy an input that found a fault into tests/fuzz/corpus/<target>)"
    return "$status"
}

# Sourced (as the test of the fuzz step does), it only defines the above.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then
    return 0
fi

case "${1:-}" in
    run)
        install_packages
        build "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
        exec "$here/build/bin/KivScanner"
        ;;
    test)
        install_packages
        build "$here/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_BUILD_TESTS=ON
        build_fuzz
        fuzz_check
        cd "$here/build-tests"
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(jobs)"
        ;;
    fuzz)
        install_packages
        build_fuzz
        fuzz_open
        ;;
    *)
        echo "usage: $0 run|test|fuzz" >&2
        echo "  run   install the packages, build, start KivScanner" >&2
        echo "  test  install the packages, build, run every test" >&2
        echo "  fuzz  install the packages, fuzz each fuzz target for KIV_FUZZ_SECONDS (600 by default)" >&2
        exit 2
        ;;
esac
