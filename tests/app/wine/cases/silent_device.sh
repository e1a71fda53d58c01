# A device that never answers: the run says so, saves nothing, and ends
# with status 1. On VirMIDI 0-3.
start_device /dev/snd/midiC0D3 silent
mkdir out
win_run run.out run.err kelvara-retrieve --in 'VirMIDI 0-3' --out 'VirMIDI 0-3' -s 1 -e 1 -d out/
status=$?
cat run.out
cat run.err
expect_status $status 1 kelvara-retrieve
grep -qx 'No response from MIDI device' run.out || fail "expected 'No response from MIDI device' above"
grep -qx 'kelvara-retrieve: saved 0 of 1 program; not saved: 1' run.err || fail "expected the summary to say program 1 was not saved"
[ -z "$(ls out)" ] || fail "expected no file, found: $(ls out)"
stop_device
