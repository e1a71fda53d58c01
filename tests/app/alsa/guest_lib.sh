# Helpers the ALSA cases share, sourced by guest_cases.sh inside the guest.
# BIN: the folder of the programs just built. Each case runs in a scratch
# folder of its own, its working directory.

fail() {
    echo "FAIL: $*"
    exit 1
}

# start_device NODE [OPTIONS]: gsp2101-sim on the raw node NODE (the far end
# of a "VirMIDI 0-N" port), once it says it is ready. Sets DEVICE_PID.
start_device() {
    local node=$1
    shift
    coproc DEVICE { exec "$BIN/gsp2101-sim" --raw "$node" --log device.log --stats device.stats "$@" 2>device.err; }
    DEVICE_PID=$DEVICE_PID
    local line=""
    read -r -t 30 line <&"${DEVICE[0]}"
    [ "$line" = ready ] || fail "gsp2101-sim did not start: $(cat device.err)"
}

stop_device() {
    kill -TERM "$DEVICE_PID" 2>/dev/null
    wait "$DEVICE_PID" 2>/dev/null
}

# reference FIRST LAST DIR: the device's programs as the same model in the
# process gives them, saved by the real program: the files a run must match.
reference() {
    mkdir -p "$3"
    KELVARA_MIDI=sim KELVARA_SIM=instant "$BIN/kelvara-retrieve" -s "$1" -e "$2" -d "$3/" \
        >/dev/null 2>"$3.err" || fail "reference run: $(cat "$3.err")"
}

# same_files DIR1 DIR2: the same file names, byte for byte the same content.
same_files() {
    diff -r "$1" "$2" >/dev/null || { diff -rq "$1" "$2" | head -n 10; fail "$1 and $2 differ"; }
}
