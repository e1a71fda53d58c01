#!/usr/bin/env bash
# jack_server.sh start|stop NAME STATE_DIR [PERIOD]
#
# Starts or stops the JACK server NAME (dummy driver, no sound hardware
# needed) for the integration tests of one build tree. STATE_DIR keeps its
# pid and log. Leftovers of a crashed server in /dev/shm make the next one
# fail, so: a server's own files are removed when it stops, and the state
# that all servers share is cleared only when no JACK server runs at all.
# With KELVARA_TEST_XRUNS set, a client that runs late twice a second
# starts beside the server (late_client.sh).
set -u
. "$(dirname "$0")/late_client.sh"

command=${1:?start or stop}
name=${2:?server name}
state_dir=${3:?state directory}
period=${4:-256}  # frames a cycle at 48 kHz
pid_file="$state_dir/jackd.pid"
log_file="$state_dir/jackd.log"

is_our_server() {
    [ -n "$1" ] && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "jackd" ]
}

stop_server() {
    local pid=""
    stop_late_client "$state_dir"
    [ -f "$pid_file" ] && pid=$(cat "$pid_file")
    if is_our_server "$pid"; then
        kill -TERM "$pid"
        for _ in $(seq 1 200); do
            is_our_server "$pid" || break
            sleep 0.025
        done
        if is_our_server "$pid"; then
            echo "jack_server.sh: $name did not stop; killing it" >&2
            kill -KILL "$pid"
            sleep 0.1
        fi
    fi
    rm -f "$pid_file"
    rm -rf /dev/shm/jack_"$name"_* /dev/shm/jack_sem.*_"$name"_*
}

clear_shared_leftovers() {
    if ! pgrep -x jackd >/dev/null 2>&1 && ! pgrep -x jackdbus >/dev/null 2>&1; then
        rm -rf /dev/shm/jack*
    fi
}

case "$command" in
start)
    mkdir -p "$state_dir"
    stop_server  # one left behind by an interrupted run
    clear_shared_leftovers
    # -p 256 before -d: at most 256 ports, which keeps shared memory small.
    setsid nohup jackd -n "$name" -R -p 256 -d dummy -r 48000 -p "$period" \
        >"$log_file" 2>&1 </dev/null &
    echo $! >"$pid_file"
    for _ in $(seq 1 400); do
        if jack_lsp -s "$name" >/dev/null 2>&1; then
            echo "JACK server $name is up (pid $(cat "$pid_file"))"
            if ! JACK_DEFAULT_SERVER=$name start_late_client "$state_dir" "$period"; then
                stop_server
                exit 1
            fi
            exit 0
        fi
        is_our_server "$(cat "$pid_file")" || break
        sleep 0.025
    done
    echo "jack_server.sh: JACK server $name did not come up; its log:" >&2
    cat "$log_file" >&2
    stop_server
    exit 1
    ;;
stop)
    stop_server
    echo "JACK server $name stopped"
    ;;
*)
    echo "usage: jack_server.sh start|stop NAME STATE_DIR" >&2
    exit 2
    ;;
esac
