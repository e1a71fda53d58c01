# Another maker's message before the dump, and an answer that starts after
# the first wait has ended: both dropped where they are not awaited, every
# program saved. On VirMIDI 0-1, named.
reference 1 4 expected
start_device /dev/snd/midiC0D1 unrelated=2,late=6000@3
mkdir out
win_run run.out run.err kelvara-retrieve --in 'VirMIDI 0-1' --out 'VirMIDI 0-1' -s 1 -e 4 -d out/
status=$?
cat run.err
expect_status $status 0 kelvara-retrieve
grep -qx 'kelvara-retrieve: saved 4 of 4 programs' run.err || fail "expected all 4 programs saved"
same_files expected out
stop_device
