#!/usr/bin/env bash
# Stands in for a libFuzzer target in the test of the fuzz step: prints the
# lines of libFuzzer's log that the step reads and writes the digest of the
# inputs it "ran" where KIV_FUZZ_INPUT_DIGEST says. The digest is the same in
# every run, unless KIV_STANDIN_RUNS names a file: then it counts the runs
# there and the digest differs from run to run.
set -eu
runs=0
for arg in "$@"; do
    case "$arg" in
        -runs=*) runs="${arg#-runs=}" ;;
    esac
done
digest=0123456789abcdef
if [ -n "${KIV_STANDIN_RUNS:-}" ]; then
    count=$(( $(cat "$KIV_STANDIN_RUNS" 2>/dev/null || echo 0) + 1 ))
    echo "$count" >"$KIV_STANDIN_RUNS"
    digest=$(printf '%016x' "$count")
fi
echo "INFO: seed corpus: files: 2 min: 1b max: 1b total: 2b rss: 10Mb"
printf '#2\tINITED cov: 1 ft: 1 corp: 1/1b exec/s: 0 rss: 10Mb\n'
echo "Done $runs runs in 0 second(s)"
if [ -n "${KIV_FUZZ_INPUT_DIGEST:-}" ]; then
    echo "$digest $runs" >"$KIV_FUZZ_INPUT_DIGEST"
fi
