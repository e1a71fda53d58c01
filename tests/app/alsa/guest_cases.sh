#!/usr/bin/env bash
# guest_cases.sh BIN TESTBIN CASE...: inside the ALSA guest, runs each case script
# (cases/CASE.sh beside this file) in a scratch folder of its own and leaves
# its output in CASE.log and its exit status in CASE.status in the working
# directory (the guest's results folder), which alsa_case_result.sh reports
# from outside. Status 77 is a case that could not show what it is for on
# this machine, and says why: CTest counts it as skipped. A case named with a trailing & runs beside the others (on
# its own VirMIDI port), so that the long one does not add its time to
# theirs; a case named `!CASE` runs after every other has ended. A case
# that fails before it stops its device has it stopped all the same, so that
# the next case on that node finds it free.
#
# A sanitized tree's programs (the sanitizers' options set, alsa_guest.sh
# passes them in) write each report to a file in the case's folder, not to
# standard error: a program the case runs in the background, or whose
# status it does not look at (the device), would leave it unseen there. A
# report fails the case, whatever its status, and ends up in its log.
# SANITIZED, for the cases, names the options set (empty in a plain tree).
#
# Other guest cases run the same way from a folder of their own:
# GUEST_CASES names it (cases/ beside this file when unset) and
# GUEST_CASES_LIB a script of their helpers, sourced after guest_lib.sh.
set -u
export BIN=$1 TESTBIN=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
results=$PWD
cases=${GUEST_CASES:-$here/cases} cases_lib=${GUEST_CASES_LIB:-}
case_limit=${GUEST_CASE_LIMIT:-600}  # seconds a case may take, however slow the guest
export QT_QPA_PLATFORM=offscreen

sanitized=()
for option in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    [ -n "${!option+set}" ] && sanitized+=("$option")
done
export SANITIZED="${sanitized[*]}"

run_case() {
    local name=$1
    local report="$results/cases/$name/sanitizer-report" start=$SECONDS
    rm -rf "$results/cases/$name" && mkdir -p "$results/cases/$name"
    (
        for option in "${sanitized[@]}"; do export "$option=${!option}:log_path=$report"; done
        cd "$results/cases/$name" && source "$here/guest_lib.sh" &&
            timeout --kill-after=5 $case_limit bash -c "source '$here/guest_lib.sh'; ${cases_lib:+source '$cases_lib';} trap stop_device EXIT; source '$cases/$name.sh'"
    ) >"$results/$name.log" 2>&1
    local status=$?
    # A case that fails says what it expected and what it saw (fail in
    # guest_lib.sh); one that was ended, or failed without a word, is
    # said here, with its last lines above.
    case $status in
    0 | 77) ;;
    124 | 137) echo "FAIL: the case did not end within $case_limit s and was ended; it was still waiting where its last lines above leave off" ;;
    *) grep -q '^FAIL: ' "$results/$name.log" ||
        echo "FAIL: the case ended with exit status $status without saying why (its last command failed; its last lines are above)" ;;
    esac >>"$results/$name.log"
    local file
    for file in "$report".*; do
        [ -f "$file" ] || continue
        echo "FAIL: a sanitizer's report (${file##*/}):"
        cat "$file"
        status=1
    done >>"$results/$name.log"
    echo $status >"$results/$name.status"
    echo "guest: $name: status $status, $((SECONDS - start)) s"
}

beside=()
last=()
for c in "$@"; do
    case "$c" in
    *'&') run_case "${c%&}" & beside+=($!) ;;
    '!'*) last+=("${c#!}") ;;
    *) run_case "$c" ;;
    esac
done
for pid in "${beside[@]}"; do wait "$pid"; done
for c in "${last[@]}"; do run_case "$c"; done
exit 0
