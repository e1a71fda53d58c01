# A bank over ALSA: programs 1 to 3 (2 with a packet) retrieved with
# --bank, the bank sent with --as into slots 150 to 152 and retrieved from
# there: byte for byte what was sent. --list and --extract on the bank.
mkdir expected back files extracted
for p in 1 2 3; do
    KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" -s $p -e $p -a $((149 + p)) -d expected/ >/dev/null 2>&1
done
reference 1 3 reference
start_device /dev/snd/midiC0D0
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -e 3 -d files/ --bank bank.syx >run.out 2>run.err ||
    fail "retrieval with --bank: $(cat run.err)"
tail -n 1 run.err
cat files/*"(1).gsp-2101" files/*"(2).gsp-2101" files/*"(3).gsp-2101" | cmp - bank.syx ||
    fail "the bank is not the three program files back to back"
"$BIN/kelvara-send" --list bank.syx
KELVARA_MIDI=alsa "$BIN/kelvara-send" --as 150 bank.syx >send.out 2>send.err ||
    fail "send of the bank: $(cat send.err)"
tail -n 1 send.err
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -s 150 -e 152 -d back/ >run.out 2>run.err || fail "read-back: $(cat run.err)"
grep '^stored' device.log
same_files expected back
"$BIN/kelvara-send" --extract extracted bank.syx >/dev/null || fail "--extract"
same_files reference extracted
stop_device
