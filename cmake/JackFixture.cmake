# kelvara_add_jack_test(NAME COMMAND ...): a test that runs against a real
# JACK server started once per build tree by a CTest fixture.
# (Filled in with the MIDI layer.)
function(kelvara_add_jack_test name)
endfunction()
