# Ctrl+C, which Wine gives a console program as its console's Ctrl+C event
# (SIGINT here), while program 3's answer is on the cable: the run ends
# after it, with programs 1 to 3 saved, and status 130.
reference 1 3 expected
start_device /dev/snd/midiC0D0 --hold 3:100
mkdir out
KELVARA_MIDI=winmm wine "$WINBIN/kelvara-retrieve.exe" -s 1 -e 20 -d out/ >run.out 2>run.err &
program=$!
device_says "holding 3 at 100" 300
kill -INT $program
device_release
device_says "answered 3"
wait $program
status=$?
as_unix_text run.out run.err
cat run.out
cat run.err
expect_status $status 130 kelvara-retrieve
grep -qx 'Processing aborted by user at program#3' run.out || fail "expected the run to stop at program #3 above"
grep -qx 'kelvara-retrieve: saved 3 of 20 programs; not reached: 4-20' run.err || fail "expected the summary to say programs 4 to 20 were not reached"
same_files expected out
stop_device
