#!/usr/bin/env bash
# pipewire_session.sh start|stop STATE_DIR RUNTIME_DIR
# pipewire_session.sh run STATE_DIR RUNTIME_DIR PROGRAM [ARGS...]
# pipewire_session.sh env STATE_DIR RUNTIME_DIR
#
# A private PipeWire session for the tests of one build tree, so that our
# JACK programs can be tried on PipeWire's JACK as well as on jackd: its own
# session bus (dbus-daemon), pipewire and wireplumber, all reached through
# RUNTIME_DIR (mode 0700; kept short, as the sockets in it must fit a unix
# socket address). STATE_DIR keeps their pids and logs. Nothing of the
# user's own session is read or touched: no systemd user session, no display
# and no sound hardware are needed, and wireplumber is told to open no
# devices, so on a desktop it never competes for the real sound card.
#
# start   starts the session and waits until its JACK graph answers. When
#         PipeWire cannot start here it says why, leaves the reason in
#         STATE_DIR and exits 77, the tests' skip code.
# stop    ends exactly the processes start recorded and removes RUNTIME_DIR.
# run     runs PROGRAM as a JACK client of the session (through pw-jack, with
#         the session's environment); exits 77 with the reason when the
#         session is not running.
# env     prints that environment as shell assignments, for use by hand.
set -u
. "$(dirname "$0")/late_client.sh"

skip_code=77
command=${1:?start, stop, run or env}
state_dir=${2:?state directory}
runtime_dir=${3:?runtime directory}
shift 3

reason_file="$state_dir/not-running"
up_file="$state_dir/up"
daemons=(wireplumber pipewire dbus-daemon)  # in the order they are stopped

pid_file() { echo "$state_dir/$1.pid"; }

# Everything a client needs to reach this session and no other: the user's
# own PipeWire (PIPEWIRE_REMOTE, a desktop's PIPEWIRE_RUNTIME_DIR) and jackd
# (JACK_DEFAULT_SERVER) are cut off.
session_environment() {
    unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR PIPEWIRE_LATENCY PIPEWIRE_QUANTUM JACK_DEFAULT_SERVER
    export XDG_RUNTIME_DIR="$runtime_dir"
    export PIPEWIRE_RUNTIME_DIR="$runtime_dir"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime_dir/bus"
    export XDG_CONFIG_HOME="$runtime_dir/config"
    export XDG_STATE_HOME="$runtime_dir/state"
}

# PID is the daemon NAME of this session (not a process that took the
# number over since, nor the same daemon of another session).
is_ours() {
    local pid=$1 name=$2
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] &&
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$runtime_dir"
}

recorded_pid() {
    local file
    file=$(pid_file "$1")
    [ -f "$file" ] && cat "$file"
}

stop_daemon() {
    local name=$1 pid
    pid=$(recorded_pid "$name")
    if is_ours "$pid" "$name"; then
        kill -TERM "$pid"
        for _ in $(seq 1 200); do
            is_ours "$pid" "$name" || break
            sleep 0.025
        done
        if is_ours "$pid" "$name"; then
            echo "pipewire_session.sh: $name ($pid) did not stop; killing it" >&2
            kill -KILL "$pid"
            sleep 0.1
        fi
    fi
    rm -f "$(pid_file "$name")"
}

stop_session() {
    rm -f "$up_file"
    stop_late_client "$state_dir"
    for name in "${daemons[@]}"; do
        stop_daemon "$name"
    done
    # Only a directory of our own: never follow a link someone put there.
    if [ -d "$runtime_dir" ] && [ ! -L "$runtime_dir" ] && [ -O "$runtime_dir" ]; then
        rm -rf "$runtime_dir"
    fi
}

cannot_start() {
    echo "PipeWire session not started: $1" | tee "$reason_file" >&2
    stop_session
    exit "$skip_code"
}

# Says why not, when the session is not there to run a client on.
session_is_up() {
    if [ ! -f "$up_file" ]; then
        if [ -f "$reason_file" ]; then
            cat "$reason_file" >&2
        else
            echo "PipeWire session in $runtime_dir is not running" >&2
        fi
        return 1
    fi
    for name in "${daemons[@]}"; do
        if ! is_ours "$(recorded_pid "$name")" "$name"; then
            echo "PipeWire session in $runtime_dir: its $name is gone; see $state_dir/$name.log" >&2
            return 1
        fi
    done
}

# Hardware monitors off: the session needs only PipeWire's dummy driver.
write_wireplumber_config() {
    mkdir -p "$XDG_CONFIG_HOME/wireplumber/main.lua.d" "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
    cat >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
    echo "bluez_monitor.enabled = false" >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-no-devices.lua"
}

start_daemon() {
    local name=$1
    shift
    setsid "$@" >"$state_dir/$name.log" 2>&1 </dev/null &
    echo $! >"$(pid_file "$name")"
}

start_session() {
    mkdir -p "$state_dir"
    stop_session  # one left behind by an interrupted run
    rm -f "$reason_file"
    for program in dbus-daemon pipewire wireplumber pw-jack jack_lsp; do
        command -v "$program" >/dev/null 2>&1 ||
            cannot_start "$program is not installed (scripts/install-deps installs it)"
    done
    if [ -e "$runtime_dir" ]; then
        cannot_start "$runtime_dir exists and is not ours to remove"
    fi
    mkdir -m 0700 "$runtime_dir" || cannot_start "cannot create $runtime_dir"
    session_environment
    write_wireplumber_config

    local bus_pid
    bus_pid=$(dbus-daemon --session --fork --print-pid --address="$DBUS_SESSION_BUS_ADDRESS" \
        2>"$state_dir/dbus-daemon.log" </dev/null) ||
        cannot_start "dbus-daemon did not start: $(cat "$state_dir/dbus-daemon.log")"
    echo "$bus_pid" >"$(pid_file dbus-daemon)"
    start_daemon pipewire pipewire
    start_daemon wireplumber wireplumber

    for _ in $(seq 1 400); do
        if pw-jack jack_lsp >/dev/null 2>&1; then
            touch "$up_file"
            echo "PipeWire session in $runtime_dir is up (pipewire $(recorded_pid pipewire)," \
                "wireplumber $(recorded_pid wireplumber), dbus-daemon $bus_pid)"
            # PipeWire's JACK runs at a quantum of 1,024 frames by default.
            start_late_client "$state_dir" 1024 pw-jack || cannot_start "its late client did not start"
            return 0
        fi
        for name in "${daemons[@]}"; do
            is_ours "$(recorded_pid "$name")" "$name" ||
                cannot_start "$name exited; its log: $(tail -n 20 "$state_dir/$name.log" 2>/dev/null)"
        done
        sleep 0.025
    done
    cannot_start "its JACK graph did not answer within 10 s; pipewire's log: $(tail -n 20 "$state_dir/pipewire.log")"
}

case "$command" in
start)
    start_session
    ;;
stop)
    stop_session
    echo "PipeWire session in $runtime_dir stopped"
    ;;
run)
    session_is_up || exit "$skip_code"
    session_environment
    exec pw-jack "$@"
    ;;
env)
    session_environment
    for name in XDG_RUNTIME_DIR PIPEWIRE_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_STATE_HOME; do
        echo "$name=${!name}"
    done
    echo "LD_LIBRARY_PATH=$(pw-jack sh -c 'echo "$LD_LIBRARY_PATH"')"
    ;;
*)
    echo "usage: pipewire_session.sh start|stop|run|env STATE_DIR RUNTIME_DIR [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
