# A list of programs in place of the range, through ALSA: those programs
# alone, in increasing order, byte for byte what the device holds.
mkdir expected out
KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" --programs=150,4-6,2 -d expected/ \
    >/dev/null 2>reference.err || fail "reference run: $(cat reference.err)"
start_device /dev/snd/midiC0D0
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --programs=150,4-6,2 -d out/ \
    >run.out 2>run.err || fail "run: $(tail -n 5 run.err)"
tail -n 1 run.err
asked=$(sed -n 's/^Retrieving data for program #//p' run.out | tr '\n' ' ')
[ "$asked" = "2 4 5 6 150 " ] || fail "expected programs 2 4 5 6 150 asked for, in that order, got: $asked"
grep -q 'saved 5 of 5 programs$' run.err || fail "expected 'saved 5 of 5 programs', got: $(tail -n 1 run.err)"
same_files expected out
stop_device
