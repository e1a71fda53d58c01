# Another client subscribed to the run's input, as `aconnect` would connect
# a keyboard or a sequencer: while the device answers programs 1 to 8, it
# sends a note on or off, an MTC quarter frame and a program change every
# 10 ms (alsa-seq-notes). Only the device's events are heard: every program
# is saved at the first asking, byte for byte as the device holds it, and
# none of the other client's bytes is in a file.
reference 1 8 expected
start_device /dev/snd/midiC0D0
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-0' --out 'VirMIDI 0-0' -s 1 -e 8 -d out/ \
    >run.out 2>run.err &
run=$!
"$TESTBIN/alsa-seq-notes" 16:0 >notes.out 2>notes.err &
notes=$!
until grep -q '^connected' notes.out 2>/dev/null; do
    kill -0 $notes 2>/dev/null || fail "alsa-seq-notes did not connect: $(cat notes.err)"
    sleep 0.05
done
echo "alsa-seq-notes $(cat notes.out), while the run was at: $(tail -n 1 run.out)"
wait $run
status=$?
kill -TERM $notes
wait $notes
cat notes.err
cat run.err
[ $status = 0 ] || fail "exit status $status"
sent=$(sed -n 's/^alsa-seq-notes: sent \([0-9]*\) events$/\1/p' notes.err)
[ "${sent:-0}" -gt 0 ] || fail "alsa-seq-notes sent nothing during the run"
grep 'Retrying' run.out && fail "a program was asked for again: the other client's events reached the run"
same_files expected out
stop_device
