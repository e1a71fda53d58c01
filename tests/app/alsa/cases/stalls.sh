# A stopped process (Ctrl-Z, then fg) is not a silent device: programs 1 to 8
# with the run stopped for 30 ms and for 6 s while answers come; every
# program saved, byte for byte.
reference 1 8 expected
# Program 5 is answered 5 s late, so that its stops land in its wait
# however slowly this machine notices the program's line.
start_device /dev/snd/midiC0D0 late=5000@5
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -s 1 -e 8 -d out/ >run.out 2>run.err &
run=$!
# stop_for SECONDS: the run stopped for that long, if it is still going.
# The case cannot hold the run at a given byte, so on a slow guest a stop
# may come after the answer it was meant for, or after the run: the log
# says which stops landed, and every program must be saved whole either way.
stop_for() {
    if kill -STOP $run 2>/dev/null; then
        sleep "$1"
        kill -CONT $run
        echo "stopped for $1 s"
    else
        echo "the run was past the stop of $1 s"
    fi
}
# Program 2 has a packet of a few KB: stopped in the middle of it, once
# briefly and once for longer than the reply wait.
until grep -q 'Waiting for user algorithm data packet' run.out 2>/dev/null; do sleep 0.05; done
sleep 0.3; stop_for 0.03
sleep 0.3; stop_for 6
# Program 5, the next with a packet: stopped twice briefly in the wait for
# its answer, then for 6 s, in which the device sends its dump and packet.
until grep -q 'program #5' run.out 2>/dev/null; do sleep 0.05; done
stop_for 0.03; sleep 0.05; stop_for 0.03; sleep 0.05
stop_for 6
wait $run
status=$?
cat run.err
[ $status = 0 ] || fail "expected exit status 0, got $status (standard error above)"
same_files expected out
stop_device
