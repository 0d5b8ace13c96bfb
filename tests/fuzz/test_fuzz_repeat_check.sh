#!/usr/bin/env bash
# The test command's fuzz step runs each target's short fixed run twice and
# must fail when the two ran other inputs. kiv.sh's own functions run here
# against a stand-in target (standInTarget.sh) in a temporary folder: once
# giving the same digest in every run (the step passes and prints it), once
# a digest that differs from run to run (the step fails and says why).
#   test_fuzz_repeat_check.sh KIV_SH STAND_IN
set -u
kiv_sh="$1"
stand_in="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# shellcheck source=../../kiv.sh
source "$kiv_sh"
set +e
# The step's folders and programs, in the temporary folder.
here="$work/tree"
mkdir -p "$here/tests/fuzz/corpus/standin"
echo first >"$here/tests/fuzz/corpus/standin/a"
echo second >"$here/tests/fuzz/corpus/standin/b"
fuzz_bin="$work/bin"
mkdir -p "$fuzz_bin"
cp "$stand_in" "$fuzz_bin/fuzz_standin"
chmod +x "$fuzz_bin/fuzz_standin"
fuzz_mutations[fuzz_standin]=50
fixed_addresses=()

if ! (fuzz_check_one fuzz_standin "$work/same"); then
    fail "the step failed on runs of the same inputs"
fi
summary="$(cat "$work/same/summary" 2>/dev/null)"
[ "$summary" = "fuzz_standin: 2 inputs replayed, 50 mutations run, inputs digest 0123456789abcdef" ] ||
    fail "summary of runs of the same inputs: '$summary'"

if (KIV_STANDIN_RUNS="$work/runs" fuzz_check_one fuzz_standin "$work/differ"); then
    fail "the step passed two runs of other inputs"
fi
[ ! -e "$work/differ/summary" ] || fail "a summary for runs of other inputs"
grep -q "(digests 0000000000000002 and 0000000000000003): the fixed run is not fixed" "$work/differ/repeat.log" ||
    fail "no reason given: $(cat "$work/differ/repeat.log" 2>/dev/null)"
exit "$failed"
