# With "Midi Through" listed first, the default ports are the first device
# that has both an input and an output: VirMIDI 0-0; --list-ports marks them.
start_device /dev/snd/midiC0D0
"$BIN/kelvara-retrieve" --list-ports >ports.txt 2>&1 || fail "--list-ports: $(cat ports.txt)"
cat ports.txt
grep -qx '  input    Midi Through:Midi Through Port-0 14:0 \[loopback\]' ports.txt || fail "expected Midi Through listed as a loopback input in the list above"
grep -qx '  output   Midi Through:Midi Through Port-0 14:0 \[loopback\]' ports.txt || fail "expected Midi Through listed as a loopback output in the list above"
grep -qx '  input  \* Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0' ports.txt || fail "expected VirMIDI 0-0 as the marked input in the list above"
grep -qx '  output \* Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0' ports.txt || fail "expected VirMIDI 0-0 as the marked output in the list above"
[ "$(grep -c '^  [a-z]* *\* ' ports.txt)" = 2 ] || fail "expected one input and one output marked in the list above, got $(grep -c '^  [a-z]* *\* ' ports.txt)"

reference 1 3 expected
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -s 1 -e 3 -d out/ >run.out 2>run.err || fail "run: $(cat run.err)"
cat run.err
grep -q 'MIDI ports (ALSA): input Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0, output Virtual Raw MIDI 0-0:VirMIDI 0-0 16:0' run.err ||
    fail "expected the run to name VirMIDI 0-0 as its ports, got: $(grep 'MIDI ports' run.err)"
same_files expected out
stop_device
