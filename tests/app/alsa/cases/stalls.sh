# A stopped process (Ctrl-Z, then fg) is not a silent device: programs 1 to 8
# with the run stopped for 30 ms and for 6 s while answers come; every
# program saved, byte for byte.
reference 1 8 expected
start_device /dev/snd/midiC0D0
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -s 1 -e 8 -d out/ >run.out 2>run.err &
run=$!
stop_for() {
    kill -STOP $run && sleep "$1" && kill -CONT $run
}
# Program 2 has a packet of a few KB: stopped in the middle of it, once
# briefly and once for longer than the reply wait.
until grep -q 'Waiting for user algorithm data packet' run.out 2>/dev/null; do sleep 0.05; done
sleep 0.3; stop_for 0.03
sleep 0.3; stop_for 6
# Program 5, the next with a packet: stopped before and during its dump.
until grep -q 'program #5' run.out 2>/dev/null; do sleep 0.05; done
stop_for 6
sleep 0.1; stop_for 0.03; sleep 0.05; stop_for 0.03
wait $run
status=$?
cat run.err
[ $status = 0 ] || fail "exit status $status"
same_files expected out
stop_device
