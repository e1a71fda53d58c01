# A System Exclusive message that never ends, 100 KB every 0.1 s (about 320
# times the cable's rate, the same on any machine) once the run has its
# ports: the run ends clearly, and its memory stays bounded. The driver keeps
# nothing of a message, and the service keeps at most its backlog's bound of
# an unfinished one, so memory stays near its size at the start. How the
# run ends depends on what comes first at that rate: the reply waits (no
# response), the kernel's input pool running over (the program's data
# lost), or a buffer filled with the message's bytes, which are no dump
# (invalid data); in each the program is not saved.
# Measured: the run's resident memory every 0.2 s.
mkdir out
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-1' --out 'VirMIDI 0-1' -s 1 -e 1 -d out/ >run.out 2>run.err &
run=$!
until grep -q 'MIDI ports (ALSA)' run.err 2>/dev/null; do sleep 0.02; done
writer() {
    printf '\360'
    while head -c 102400 /dev/zero; do sleep 0.1; done
}
writer >/dev/snd/midiC0D1 &
w=$!
peak=0 samples=""
while kill -0 $run 2>/dev/null; do
    rss=$(awk '/VmRSS/ {print $2}' /proc/$run/status 2>/dev/null)
    [ -n "$rss" ] && { [ "$rss" -gt "$peak" ] && peak=$rss; samples="$samples $rss"; }
    sleep 0.2
done
wait $run
status=$?
written=$(awk '/wchar/ {print $2}' /proc/$w/io 2>/dev/null)
kill $w
cat run.err
tail -n 3 run.out
echo "resident memory (KiB), every 0.2 s:$samples"
echo "peak resident memory: $peak KiB; bytes written to the node: $written"
[ $status = 1 ] || fail "expected exit status 1, got $status"
grep -qx 'No response from MIDI device\|Program #1 not saved: MIDI data lost\|Invalid data received\.' run.out ||
    fail "expected 'No response from MIDI device', 'Program #1 not saved: MIDI data lost' or 'Invalid data received.' as a line of its own; the run's last lines are above"
# Nothing but the program's own lines reaches the terminal.
grep -v '^kelvara-retrieve: ' run.err && fail "expected only kelvara-retrieve's own lines on standard error, got the lines above"
[ -z "$(ls out)" ] || fail "expected no program saved, got: $(ls out)"
[ "$peak" -lt 65536 ] || fail "expected a peak resident memory under 65536 KiB, got $peak KiB"
