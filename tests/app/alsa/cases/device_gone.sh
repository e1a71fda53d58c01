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
    kill -0 $run 2>/dev/null && { kill -KILL $run; fail "$how: the run did not end"; }
    wait $run
    status=$?
    tail -n 2 run.out
    cat run.err
    [ $status = 1 ] || fail "$how: exit status $status, not 1"
    if [ $how = port ]; then
        tail -n 1 run.out | grep -q '^MIDI device disconnected: ALSA: relay:relay [0-9]*:0 is gone$' ||
            fail "$how: the last line does not say the port is gone"
        grep -q 'No response from MIDI device' run.out && fail "$how: waited for a reply of a port that was gone"
    else
        grep -q 'No response from MIDI device' run.out || fail "$how: no clear message"
    fi
    saved=$(ls out | wc -l)
    grep -q "saved $saved of 20 programs; not saved: $((saved + 1))" run.err || fail "$how: $saved files, and the summary says otherwise"
    for f in out/*; do cmp -s "$f" "expected/${f#out/}" || fail "$how: $f damaged"; done
    if ls -a out | grep -v '^\.\.\?$' | grep '^\.'; then fail "$how: a temporary file was left"; fi
done
