# Helpers the Wine cases share, beside guest_lib.sh's. WINBIN: the folder
# of the Windows programs in the guest.

# win_run OUT ERR PROGRAM ARG...: PROGRAM.exe under Wine, on WinMM, its
# standard output in OUT and its standard error in ERR, as Unix text (a
# Windows program ends its lines with CR LF), without the lines Wine's
# sound driver has the ALSA library print about the guest's cards, which
# have no audio. Its exit status is ours.
win_run() {
    local out=$1 err=$2 program=$3
    shift 3
    KELVARA_MIDI=winmm wine "$WINBIN/$program.exe" "$@" >"$out" 2>"$err"
    local status=$?
    as_unix_text "$out" "$err"
    return $status
}

# as_unix_text FILE...: each FILE without its CRs and the ALSA library's lines.
as_unix_text() {
    local file
    for file in "$@"; do
        sed -i -e 's/\r$//' -e '/^ALSA lib /d' "$file"
    done
}

# expect_status STATUS EXPECTED WHAT: fails the case unless the program
# ended with EXPECTED. Wine 8 in the guest may end a program that used
# WinMM with SIGSEGV (status 139) after the program's last line, whatever
# it returned. At a normal exit it always does (a fault in its ALSA MIDI
# driver's unloading), which is why our programs end there without
# unloading (system_winmm.h); they still do in many runs (a third to
# four fifths of a guest boot's), after both devices were closed, once the
# process is being ended: a cause not found yet. So 139 is said, not failed, and the case judges by what
# the program wrote and the files it left.
expect_status() {
    local status=$1 expected=$2 what=$3
    [ "$status" = "$expected" ] && return
    if [ "$status" = 139 ]; then
        echo "note: Wine ended $what with SIGSEGV after its last line (status 139); its own status ($expected expected) is not known"
        return
    fi
    fail "expected status $expected from $what, got $status"
}
