# A stopped process (Ctrl-Z, then fg) is not a silent device: programs 1 to 8
# with the run stopped while answers come, briefly and for 6 s (longer than
# the reply wait); every program saved, byte for byte. The device holds its
# answers where the stops are meant to land, so every stop lands there
# however slowly this machine goes: the run cannot be past an answer the
# device has not finished.
reference 1 8 expected
# Program 2 has a packet of a few KB, the last bytes of its answer (an
# acknowledgement of 10 bytes, the dump, the packet): it is held 600 bytes
# before its end, and again 300 bytes before. Program 5 is held before its
# first byte, while the run waits for its answer.
answer2=$((10 + $(stat -c %s expected/*"(2).gsp-2101")))
start_device /dev/snd/midiC0D0 --hold 2:$((answer2 - 600)) --hold 2:$((answer2 - 300)) --hold 5:0
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" -s 1 -e 8 -d out/ >run.out 2>run.err &
run=$!
# stopped: the run stopped, which must be going (it waits for the device).
stopped() {
    kill -STOP $run 2>/dev/null || fail "the run had ended before a stop: $(cat run.err)"
}
# Stopped in the middle of program 2's packet while 300 bytes of it come,
# then for 6 s while the rest comes.
device_says "holding 2 at $((answer2 - 600))"
stopped
device_release
device_says "holding 2 at $((answer2 - 300))"
kill -CONT $run
echo "stopped while 300 bytes of program 2's packet came"
stopped
device_release
device_says "answered 2"
sleep 6
kill -CONT $run
echo "stopped for 6 s while the rest of program 2's packet came"
# Program 5, the next with a packet: stopped twice briefly in the wait for
# its answer, then for 6 s, in which the device sends its dump and packet.
device_says "holding 5 at 0"
stopped; sleep 0.03; kill -CONT $run
stopped; sleep 0.03; kill -CONT $run
echo "stopped twice for 0.03 s in the wait for program 5"
stopped
device_release
device_says "answered 5"
sleep 6
kill -CONT $run
echo "stopped for 6 s while program 5's answer came"
wait $run
status=$?
cat run.err
[ $status = 0 ] || fail "expected exit status 0, got $status (standard error above)"
same_files expected out
# A stop loses nothing over ALSA (the kernel queues what comes): no
# program was asked for again.
! grep -q '^Retrying' run.out || fail "a stop was taken for lost data: $(grep '^Retrying' run.out)"
stop_device
