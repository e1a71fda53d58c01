# Wine's WinMM lists the sequencer's ports as WinMM devices, named as their
# caps name them; --list-ports marks VirMIDI 0-0 as a run's, since Midi
# Through, listed first, is a loopback. It ends with status 0.
win_run ports.txt ports.err kelvara-retrieve --list-ports
status=$?
cat ports.txt
# Its status is to be trusted: a program that ends as ours do under Wine
# (system_winmm.h) and has opened no device has never been seen to end
# with Wine's 139.
[ $status = 0 ] || fail "expected status 0 from --list-ports, got $status"
grep -qx 'WinMM (KELVARA_MIDI=winmm)' ports.txt || fail "expected WinMM among the drivers above"
grep -qx '  input    Midi Through Port-0 \[loopback\]' ports.txt || fail "expected Midi Through listed as a loopback input above"
grep -qx '  output   Midi Through Port-0 \[loopback\]' ports.txt || fail "expected Midi Through listed as a loopback output above"
grep -qx '  input  \* VirMIDI 0-0' ports.txt || fail "expected VirMIDI 0-0 as the marked input above"
grep -qx '  output \* VirMIDI 0-0' ports.txt || fail "expected VirMIDI 0-0 as the marked output above"
grep -qx '  output   VirMIDI 0-3' ports.txt || fail "expected VirMIDI 0-3 listed above"
