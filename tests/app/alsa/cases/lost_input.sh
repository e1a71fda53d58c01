# Lost input: the run stopped while a long answer comes, until the
# sequencer's input pool for its client (200 cells) overflows. The kernel
# then drops what its queue held and says so on the next read (-ENOSPC;
# RtMidi's look for pending input takes that, and what it prints is
# "unknown MIDI input error" and EAGAIN); the program whose exchange
# overlapped it is asked for again and saved whole. Measured: the cells in
# use while the run is stopped.
# Program 32 has the longest packet of the first programs (5 KB, 1.7 s).
reference 32 32 expected
start_device /dev/snd/midiC0D0
mkdir out
KELVARA_MIDI=alsa KELVARA_DEBUG=1 "$BIN/kelvara-retrieve" -s 32 -e 32 -d out/ >run.out 2>run.err &
run=$!
# Stopped as the request goes out: the whole answer (5.4 KB) comes while
# the run cannot read it.
until grep -q 'Retrieving data for program #32' run.out 2>/dev/null; do sleep 0.01; done
kill -STOP $run
# The pool fills as the packet's bytes come; the cells in use, every 0.1 s.
used() { awk '/^Client/ {c=$4} /Input pool/ {p=1} p && /Cells in use/ {print c " input pool: " $5 " cells in use"; p=0}' /proc/asound/seq/clients | grep kelvara | tr '\n' ' '; }
for i in $(seq 1 30); do echo "stopped $((i * 100)) ms: $(used)"; sleep 0.1; done
grep -A4 'Input pool' /proc/asound/seq/clients | tail -n 4
kill -CONT $run
wait $run
status=$?
grep -i 'overrun\|Retrying\|saved' run.err run.out
[ $status = 0 ] || fail "exit status $status: $(tail -n 3 run.err)"
grep -q 'Retrying program #32: MIDI data lost' run.out || echo "no loss: the pool held the answer"
same_files expected out
stop_device
