# The device goes away in the middle of a run: first its node closed (the
# device stops answering: its port stays), then its port vanishing (the
# device is a program's sequencer client, alsa-seq-relay, killed: as an
# interface unplugged). A clear message, no hang, and the programs saved
# before are whole; nothing is reported saved that was not, and the program
# in hand is named in the summary. (Removing the snd-virmidi module is no
# third way: the kernel refuses it while the run is subscribed to its port.)
reference 1 20 expected
for how in node port; do
    echo "== $how"
    rm -rf out && mkdir out
    start_device /dev/snd/midiC0D0
    ports=()
    if [ $how = port ]; then
        "$TESTBIN/alsa-seq-relay" relay 16:0 >relay.out 2>relay.err &
        relay=$!
        until grep -q ready relay.out 2>/dev/null; do
            kill -0 $relay 2>/dev/null || fail "alsa-seq-relay did not start: $(cat relay.err)"
            sleep 0.02
        done
        ports=(--in relay --out relay)
    fi
    KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" "${ports[@]}" -s 1 -e 20 -d out/ >run.out 2>run.err &
    run=$!
    until grep -q 'Retrieving data for program #3' run.out 2>/dev/null; do sleep 0.02; done
    if [ $how = port ]; then
        kill -KILL $relay && wait $relay 2>/dev/null
    fi
    stop_device
    # The run must end of itself: after the reply waits, well within a minute.
    for i in $(seq 1 600); do kill -0 $run 2>/dev/null || break; sleep 0.1; done
    kill -0 $run 2>/dev/null && { kill -KILL $run; fail "$how: expected the run to end of itself within a minute, it was still going: $(tail -n 2 run.out)"; }
    wait $run
    status=$?
    tail -n 2 run.out
    cat run.err
    [ $status = 1 ] || fail "$how: expected exit status 1, got $status"
    if [ $how = port ]; then
        tail -n 1 run.out | grep -q '^MIDI device disconnected: ALSA: relay:relay [0-9]*:0 is gone$' ||
            fail "$how: expected the last line to say 'MIDI device disconnected: ALSA: relay:relay N:0 is gone', got: $(tail -n 1 run.out)"
        grep -q 'No response from MIDI device' run.out && fail "$how: expected the run to end on the port's going, it waited for a reply (No response from MIDI device)"
    else
        grep -q 'No response from MIDI device' run.out || fail "$how: expected 'No response from MIDI device', the run's last lines are above"
    fi
    saved=$(ls out | wc -l)
    grep -q "saved $saved of 20 programs; not saved: $((saved + 1))" run.err || fail "$how: expected the summary 'saved $saved of 20 programs; not saved: $((saved + 1))...' for the $saved files saved, got: $(tail -n 1 run.err)"
    for f in out/*; do cmp -s "$f" "expected/${f#out/}" || fail "$how: expected $f as the device holds it, it differs: $(cmp "$f" "expected/${f#out/}" 2>&1)"; done
    if ls -a out | grep -v '^\.\.\?$' | grep '^\.'; then fail "$how: expected no temporary file left, got the ones above"; fi
done
