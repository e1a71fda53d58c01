#!/usr/bin/env bash
# guest_cases.sh's report of each case, on this machine (no guest): a case
# that fails with a reason keeps it; one that fails without a word, or that
# was ended for taking too long, is said to have done so; one that cannot
# show what it is for here (77) stays a skip. Fake cases beside copies of
# guest_cases.sh and guest_lib.sh.
# guest_cases_test.sh SOURCE_DIR
set -u
source_dir=${1:?source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/alsa/cases" "$work/results"
cp "$source_dir/tests/app/alsa/guest_cases.sh" "$source_dir/tests/app/alsa/guest_lib.sh" "$work/alsa/"
cat >"$work/alsa/cases/says_why.sh" <<'CASE'
echo "a line of the case"
fail "expected 1, got 2"
CASE
cat >"$work/alsa/cases/silent.sh" <<'CASE'
echo "a line of the case"
false
CASE
cat >"$work/alsa/cases/hangs.sh" <<'CASE'
echo "waiting for what never comes"
while :; do sleep 0.1; done
CASE
cat >"$work/alsa/cases/too_slow.sh" <<'CASE'
echo "SKIP: the machine was too slow for this case"
exit 77
CASE
printf 'echo fine\n' >"$work/alsa/cases/passes.sh"
(cd "$work/results" && GUEST_CASE_LIMIT=2 bash "$work/alsa/guest_cases.sh" /nonexistent /nonexistent \
    says_why silent hangs too_slow passes >/dev/null 2>&1)

failures=0
expect() {  # CASE STATUS LAST_LINE: the case's status and the last line of its log
    local status log
    status=$(cat "$work/results/$1.status" 2>/dev/null)
    log=$(cat "$work/results/$1.log" 2>/dev/null)
    [ "$status" = "$2" ] || { echo "FAIL: $1: expected status $2, got '${status}'"; failures=$((failures + 1)); }
    [ "$(tail -n 1 <<<"$log")" = "$3" ] ||
        { echo "FAIL: $1: expected its log to end with '$3', got:"; echo "$log"; failures=$((failures + 1)); }
    [ "$(grep -c '^FAIL: ' <<<"$log")" -le 1 ] || { echo "FAIL: $1: more than one FAIL line: $log"; failures=$((failures + 1)); }
}
expect says_why 1 "FAIL: expected 1, got 2"
expect silent 1 "FAIL: the case ended with exit status 1 without saying why (its last command failed; its last lines are above)"
expect hangs 124 "FAIL: the case did not end within 2 s and was ended; it was still waiting where its last lines above leave off"
expect too_slow 77 "SKIP: the machine was too slow for this case"
expect passes 0 "fine"
[ $failures = 0 ] && echo "guest_cases.sh: every case reported as expected"
exit $((failures > 0))
