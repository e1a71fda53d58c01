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

# device_says LINE [SECONDS]: reads the device's standard output until
# LINE comes (what --hold says: "holding N at BYTES", "answered N"); fails
# the case when it does not within SECONDS (30).
device_says() {
    local line=""
    while read -r -t "${2:-30}" line <&"${DEVICE[0]}"; do
        [ "$line" = "$1" ] && return
    done
    fail "the device never said '$1' (it said '$line' last; its errors: $(cat device.err))"
}

# device_release: lets the answer the device holds go on.
device_release() {
    kill -USR1 "$DEVICE_PID"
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
    diff -r "$1" "$2" >/dev/null && return
    diff -rq "$1" "$2" | head -n 10
    local f
    for f in "$1"/*; do
        local g="$2/${f##*/}"
        [ -f "$g" ] && ! cmp -s "$f" "$g" &&
            echo "${f##*/}: $(stat -c %s "$f") bytes expected, $(stat -c %s "$g") saved; first differences (offset, expected, saved, octal):" &&
            cmp -l "$f" "$g" 2>&1 | head -n 8
    done
    fail "expected the files of $1 in $2, byte for byte; they differ (above)"
}
