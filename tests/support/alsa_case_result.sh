#!/usr/bin/env bash
# alsa_case_result.sh RESULTS CASE: what the ALSA case CASE did in the guest
# that alsa_guest.sh ran with the results folder RESULTS: its output, and
# its exit status as ours; 77 (skipped) with the reason when the guest
# could not boot.
set -u
results=${1:?results folder} case=${2:?case name}
if [ -f "$results/guest-skipped" ]; then
    cat "$results/guest-skipped"
    exit 77
fi
if [ ! -f "$results/$case.status" ]; then
    echo "alsa_case_result.sh: the case $case did not run in the guest (see $results/guest-output.log)"
    exit 1
fi
cat "$results/$case.log"
exit "$(cat "$results/$case.status")"
