# Programs 1 to 20 at cable pace through WinMM on the default ports,
# VirMIDI 0-0: byte for byte what the device holds.
reference 1 20 expected
start_device /dev/snd/midiC0D0
mkdir out
start=$(date +%s%N)
win_run run.out run.err kelvara-retrieve -s 1 -e 20 -d out/
status=$?
echo "programs 1 to 20 through WinMM: $(( ($(date +%s%N) - start) / 1000000 )) ms, Wine's start included"
cat run.err
expect_status $status 0 kelvara-retrieve
grep -qx 'kelvara-retrieve: MIDI ports (WinMM): input VirMIDI 0-0, output VirMIDI 0-0' run.err ||
    fail "expected the run to name VirMIDI 0-0 as its ports"
grep -qx 'kelvara-retrieve: saved 20 of 20 programs' run.err || fail "expected all 20 programs saved"
same_files expected out
stop_device
cat device.stats
