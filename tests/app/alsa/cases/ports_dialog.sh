# The ports dialog, offscreen, lists the ALSA ports, keeps a choice of
# VirMIDI 0-2 and the next Go retrieves through it (tests/ui/ports_dlg_alsa_test.cpp).
start_device /dev/snd/midiC0D2
"$TESTBIN/kelvara_ui_ports_dialog_alsa_test" >qt.out 2>&1
status=$?
cat qt.out
[ $status = 0 ] || fail "expected exit status 0, got $status (its output above)"
grep -q '^SKIP' qt.out && fail "expected the test to run in the guest, it skipped: $(grep '^SKIP' qt.out)"
stop_device
