# Programs 1 to 3 (2 with a packet) sent into slots 150 to 152 with
# kelvara-send, and retrieved from there: byte for byte what was sent.
mkdir sent expected back
for p in 1 2 3; do
    KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" -s $p -e $p -d sent/ >/dev/null 2>&1
    KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" -s $p -e $p -a $((149 + p)) -d expected/ >/dev/null 2>&1
done
start_device /dev/snd/midiC0D0
for p in 1 2 3; do
    KELVARA_MIDI=alsa "$BIN/kelvara-send" --as $((149 + p)) sent/*"($p).gsp-2101" >send.out 2>send.err ||
        fail "send of program $p: $(cat send.err)"
done
tail -n 1 send.err
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -s 150 -e 152 -d back/ >run.out 2>run.err || fail "read-back: $(cat run.err)"
grep '^stored' device.log
same_files expected back
stop_device
