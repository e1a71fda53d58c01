# Program 2 (it has a user-algorithm packet) sent into slot 150 with
# kelvara-send --verify, which reads the slot back: the device stores it,
# and the send finds it byte for byte as sent. On VirMIDI 0-2.
mkdir sent
KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" -s 2 -e 2 -d sent/ >/dev/null 2>&1 ||
    fail "cannot make the file to send"
start_device /dev/snd/midiC0D2
win_run send.out send.err kelvara-send --in 'VirMIDI 0-2' --out 'VirMIDI 0-2' --verify --as 150 \
    sent/*"(2).gsp-2101"
status=$?
cat send.out
cat send.err
expect_status $status 0 kelvara-send
grep -q '^Verified program #150: the device holds .* as sent' send.out ||
    fail "expected the read-back to find program #150 as sent"
grep -q '^stored program 150' device.log || fail "expected the device to store program 150: $(grep -v '^[0-9A-F ]*$' device.log)"
stop_device
