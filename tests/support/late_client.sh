# Sourced by the scripts that start the tests' JACK servers (jack_server.sh,
# pipewire_session.sh, the screenshots): with KELVARA_TEST_XRUNS set, a
# client that runs late twice a second (jack_late_client, which
# KELVARA_LATE_CLIENT names) is started beside each server, so that the
# whole suite can be run on a server that reports xruns several times a
# second, as a busy desktop's does. Without it nothing is started.

# start_late_client STATE_DIR PERIOD_FRAMES [PREFIX...]: PREFIX runs the
# client (pw-jack for PipeWire's JACK). Late by one and a half periods.
start_late_client() {
    [ -n "${KELVARA_TEST_XRUNS:-}" ] || return 0
    local dir=$1 period=$2
    shift 2
    if [ ! -x "${KELVARA_LATE_CLIENT:-}" ]; then
        echo "KELVARA_TEST_XRUNS is set, but KELVARA_LATE_CLIENT names no program" >&2
        return 1
    fi
    local late_ms=$(( (period * 3000 + 2 * 48000 - 1) / (2 * 48000) ))
    local log="$dir/late-client.log"
    setsid "$@" "$KELVARA_LATE_CLIENT" --every 500 --late "$late_ms" --detached \
        >"$log" 2>&1 </dev/null &
    local pid=$!
    echo "$pid" >"$dir/late-client.pid"
    for _ in $(seq 1 400); do
        if grep -q '^ready' "$log" 2>/dev/null; then
            echo "late client $pid runs $late_ms ms late every 500 ms"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.025
    done
    echo "the late client did not come up: $(cat "$log" 2>/dev/null)" >&2
    return 1
}

# stop_late_client STATE_DIR: before its server stops (a client whose
# server went can hang).
stop_late_client() {
    local file="$1/late-client.pid" pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "jack_late_clien" ]; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 1 200); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.025
        done
        kill -KILL "$pid" 2>/dev/null
    fi
    rm -f "$file"
}
