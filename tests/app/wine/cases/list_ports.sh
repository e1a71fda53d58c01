# Wine's WinMM lists the sequencer's ports as WinMM devices, named as their
# caps name them; --list-ports marks VirMIDI 0-0 as a run's, since Midi
# Through, listed first, is a loopback.
win_run ports.txt ports.err kelvara-retrieve --list-ports
status=$?
cat ports.txt
expect_status $status 0 "kelvara-retrieve --list-ports"
grep -qx 'WinMM (KELVARA_MIDI=winmm)' ports.txt || fail "expected WinMM among the drivers above"
grep -qx '  input    Midi Through Port-0 \[loopback\]' ports.txt || fail "expected Midi Through listed as a loopback input above"
grep -qx '  output   Midi Through Port-0 \[loopback\]' ports.txt || fail "expected Midi Through listed as a loopback output above"
grep -qx '  input  \* VirMIDI 0-0' ports.txt || fail "expected VirMIDI 0-0 as the marked input above"
grep -qx '  output \* VirMIDI 0-0' ports.txt || fail "expected VirMIDI 0-0 as the marked output above"
grep -qx '  output   VirMIDI 0-3' ports.txt || fail "expected VirMIDI 0-3 listed above"
