# The device behind the second interface (VirMIDI 0-1), nothing behind the
# first (VirMIDI 0-0, the default choice) and "Midi Through" listed first:
# --find-device marks VirMIDI 0-1 and never the loopback, the options it
# prints reach the device, and a run on the default ports that gets no
# response points to --find-device.
start_device /dev/snd/midiC0D1
"$BIN/kelvara-retrieve" --find-device >found.txt 2>found.err || fail "--find-device: $(cat found.err) $(cat found.txt)"
cat found.err found.txt
grep -qx '  input    Midi Through:Midi Through Port-0 14:0 \[loopback\]' found.txt || fail "expected Midi Through listed as a loopback input, unmarked, above"
grep -qx '  input  \* Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0' found.txt || fail "expected VirMIDI 0-1 as the marked input above"
grep -qx '  output \* Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0' found.txt || fail "expected VirMIDI 0-1 as the marked output above"
[ "$(grep -c '^  [a-z]* *\* ' found.txt)" = 2 ] || fail "expected one input and one output marked above"
grep -qx "GSP-2101: --in 'Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0' --out 'Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0'" found.txt ||
    fail "expected the pair's options above"
! grep -q 'asking on Midi Through' found.err || fail "the loopback was asked"

reference 2 2 expected
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -q --in 'Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0' \
    --out 'Virtual Raw MIDI 0-1:VirMIDI 0-1 17:0' -s 2 -e 2 -d out/ 2>run.err || fail "run: $(cat run.err)"
same_files expected out

KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -q -s 1 -e 1 -d out/ 2>silent.err && fail "a run on the silent default ports succeeded"
cat silent.err
grep -qx 'kelvara-retrieve: No response from MIDI device. Other MIDI ports are there: kelvara-retrieve --find-device asks on each of them and names the ones the device answers on' silent.err ||
    fail "expected the pointer to --find-device above"
stop_device
