#!/usr/bin/env bash
# guest_cases.sh BIN TESTBIN CASE...: inside the ALSA guest, runs each case script
# (cases/CASE.sh beside this file) in a scratch folder of its own and leaves
# its output in CASE.log and its exit status in CASE.status in the working
# directory (the guest's results folder), which alsa_case_result.sh reports
# from outside. A case named with a trailing & runs beside the others (on
# its own VirMIDI port), so that the long one does not add its time to
# theirs; a case named `!CASE` runs after every other has ended.
set -u
export BIN=$1 TESTBIN=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
results=$PWD
export QT_QPA_PLATFORM=offscreen

run_case() {
    local name=$1
    rm -rf "$results/cases/$name" && mkdir -p "$results/cases/$name"
    (
        cd "$results/cases/$name" && source "$here/guest_lib.sh" &&
            timeout --kill-after=5 600 bash -c "source '$here/guest_lib.sh'; source '$here/cases/$name.sh'"
    ) >"$results/$name.log" 2>&1
    echo $? >"$results/$name.status"
    echo "guest: $name: status $(cat "$results/$name.status")"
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
