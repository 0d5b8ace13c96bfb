#!/usr/bin/env bash
# A check run by hand: no test writes into the source tree or the test build.
# Lists both (names, sizes, modification times; without .git, the build
# folders inside the source tree and CTest's own Testing/), runs the whole
# suite in the test build, lists them again and prints what changed.
#   tests/checkTreeWrites.sh [BUILD_DIR] [CTEST ARGUMENTS...]
# BUILD_DIR defaults to build-tests beside this folder; it must be built.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build-tests}" && pwd)" || exit 2
shift || true

listing() {
    (cd "$here" && find . \( -path ./.git -o -path './build' -o -path './build-*' \) -prune -o \
        -printf 'source %p\t%s\t%T@\n')
    (cd "$build" && find . -path ./Testing -prune -o -printf 'build %p\t%s\t%T@\n')
}

before="$(mktemp)"
after="$(mktemp)"
trap 'rm -f "$before" "$after"' EXIT
listing | LC_ALL=C sort >"$before"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest -j "$(nproc 2>/dev/null || echo 2)" "$@")
status=$?
listing | LC_ALL=C sort >"$after"
# The build folder's own line changes when CTest makes Testing/ in it.
changes="$(diff "$before" "$after" | grep -v -e '^---' -e '^[0-9]' -e $'^[<>] build \\.\t')"
if [ -n "$changes" ]; then
    echo "$changes"
    echo "the suite wrote into the trees (< before, > after)" >&2
    exit 1
fi
echo "nothing written into $here or $build (ctest status $status)"
exit "$status"
