# A list of programs in place of the range, through ALSA: those programs
# alone, in increasing order, byte for byte what the device holds; the MIDI
# log holds each request that went out and the answers that came in.
mkdir expected out
KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" --programs=150,4-6,2 -d expected/ \
    >/dev/null 2>reference.err || fail "reference run: $(cat reference.err)"
start_device /dev/snd/midiC0D0
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --programs=150,4-6,2 -d out/ --log=run.log \
    >run.out 2>run.err || fail "run: $(tail -n 5 run.err)"
tail -n 1 run.err
asked=$(sed -n 's/^Retrieving data for program #//p' run.out | tr '\n' ' ')
[ "$asked" = "2 4 5 6 150 " ] || fail "expected programs 2 4 5 6 150 asked for, in that order, got: $asked"
grep -q 'saved 5 of 5 programs$' run.err || fail "expected 'saved 5 of 5 programs', got: $(tail -n 1 run.err)"
same_files expected out
grep -q ' port opened (ALSA): input ' run.log || fail "expected the input's opening in the log, got: $(head -n 3 run.log)"
# Programs 2, 4, 5, 6 and 150 by their requests' bank and number bytes.
for address in "00 01" "00 03" "00 04" "00 05" "01 15"; do
  grep -q " out F0 00 00 10 00 41 01 $address F7\$" run.log ||
    fail "expected the request with bank and number bytes $address in the log, got: $(grep -c ' out ' run.log) requests"
done
dumps=$(grep -cE ' in F0 00 00 10 [0-9A-F]{2} [0-9A-F]{2} 42 ' run.log || true)
[ "$dumps" -ge 5 ] || fail "expected the 5 dumps in the log, got $dumps"
stop_device
