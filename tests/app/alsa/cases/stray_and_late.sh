# Another maker's message before the dump, and an answer that starts after
# the first wait has ended and is still on the cable when the next wait
# begins: both are dropped where they are not awaited, every program saved.
# On VirMIDI 0-1, so that it may run beside the cases on VirMIDI 0-0.
reference 1 6 expected
start_device /dev/snd/midiC0D1 unrelated=2,late=6000@3
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-1' --out 'VirMIDI 0-1' -s 1 -e 6 -d out/ \
    >run.out 2>run.err || fail "run: $(cat run.err)"
tail -n 1 run.err
same_files expected out
grep -q '^ignored' device.log && fail "expected the device to take everything it was sent, it ignored: $(grep '^ignored' device.log)"
stop_device
