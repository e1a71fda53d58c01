# A System Exclusive message that never ends, 100 KB every 0.1 s (about 320
# times the cable's rate, the same on any machine) once the run has its ports: the run ends with no response, and
# its memory stays bounded. RtMidi keeps an unfinished message whole, so the
# bound is the run's end: its flush (10 s of input that keeps coming) and
# the reply waits. Measured: the run's resident memory every 0.2 s.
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
grep -v '^System reports' run.err
echo "lines of RtMidi's own on standard error: $(grep -c '^System reports' run.err)"
echo "resident memory (KiB), every 0.2 s:$samples"
echo "peak resident memory: $peak KiB; bytes written to the node: $written"
[ $status = 1 ] || fail "exit status $status"
grep -q 'No response from MIDI device' run.out || fail "no clear message"
[ "$peak" -lt 131072 ] || fail "peak resident memory $peak KiB"
