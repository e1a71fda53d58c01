#!/usr/bin/env bash
# Starts the program as a real window on a virtual X screen, in the desktop's
# default font, at 8, 10 and 14 points set as a desktop sets them (a Plasma
# kdeglobals file) and at twice the scale. In each it photographs the main
# dialog, the About box and the ports dialog (from the right-click menu),
# runs a retrieval of programs 1 to 5 on the simulated device (the driver
# the settings file remembers) typed in as a user would, photographs the
# dialog after it and closes it with the keyboard, checking that the
# program ends. In the default font it also photographs the folder chooser,
# the box F1 shows with no browser to open the help page, and a send of two
# of the files back to the device: the chooser, the question, the dialog
# after it.
# Given the JACK programs too, it starts a JACK server of its own with a
# loopback client called "Midi Through" listed before the simulated device,
# and photographs the ports dialog there with the driver left to Kelvara,
# before and after a retrieval (the README's picture).
#   screenshots.sh PROGRAM OUTPUT_DIR [GSP2101_SIM JACK_LOOPBACK]
# The runs save into OUTPUT_DIR/run-NAME/, or into KELVARA_SHOT_DEST/ when
# that is set (the README's picture is made with a home folder there).
# Settings and the desktop's font file live in a folder of the script's own.
# Exit status 77 (skipped) where xvfb-run, xdotool or ImageMagick is missing,
# or when KELVARA_SANITIZED names the sanitizers of an instrumented build.
set -euo pipefail

program=$1
out=$2
sim_program=${3:-}
loopback_program=${4:-}
jack_server=$(cd "$(dirname "$0")/../support" && pwd)/jack_server.sh

if [ -z "${KELVARA_IN_XVFB:-}" ]; then
  if [ -n "${KELVARA_SANITIZED:-}" ]; then
    echo "skipped: sanitizer build (${KELVARA_SANITIZED})"; exit 77
  fi
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  mkdir -p "$out"
  rm -rf "$out"/*.png "$out"/run "$out"/run-*
  # Room for the dialog at twice the scale in a 14-point font. The search
  # for a free display (-a, which must follow -n) starts at a number of this
  # run's own: two runs that start together (other build trees' tests)
  # would both take :99. -noreset: by default the server resets each time
  # its last client leaves (every xdotool call below, while no program is
  # up), and a program that connects during the reset is refused ("cannot
  # open the display"), 41 times in 300 on two busy cores.
  KELVARA_IN_XVFB=1 exec xvfb-run -n $((100 + $$ % 800)) -a -s "-noreset -screen 0 1920x1200x24" \
    "$0" "$@"
fi

# Inside the virtual screen.
unset QT_QPA_PLATFORM KELVARA_DEBUG
home=$(mktemp -d)
export XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=
jack_name=
jack_clients=()
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  for client in "${jack_clients[@]}"; do kill "$client" 2>/dev/null || true; done
  [ -n "$jack_name" ] && "$jack_server" stop "$jack_name" "$home/jack" >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT

# How long a step may take on a loaded machine before the script gives up;
# every wait below ends as soon as what it waits for is there.
patience=600  # tenths of a second

# xvfb-run starts the script once the server says it is ready; the first
# client is let in only once the display answers one.
for _ in $(seq "$patience"); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null || { echo "the display $DISPLAY does not answer"; exit 1; }

find_window() {  # title [window to pass over]; prints the window id
  for _ in $(seq "$patience"); do
    local id
    # Titles match in any case: "kelvara" finds "Kelvara" too.
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$id" != "${2:-}" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
}

gone() {  # window; waits until it is no longer shown
  for _ in $(seq "$patience"); do
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  echo "the window $1 did not close"; return 1
}

# What Qt would try to open a web page with.
no_browser() {
  [ -z "${BROWSER:-}${DEFAULT_BROWSER:-}" ] || return 1
  local tool
  for tool in xdg-open x-www-browser firefox chromium google-chrome opera mozilla netscape; do
    command -v "$tool" >/dev/null && return 1
  done
  return 0
}

# A run typed in as a user would, programs 1 to LAST into an empty DEST:
# the focus starts in the first field, Tab goes down the fields.
type_range() {  # window last dest
  mkdir -p "$3"
  rm -f "$3"/*.gsp-2101
  xdotool windowfocus --sync "$1"
  xdotool key ctrl+a type 1
  xdotool key Tab ctrl+a type "$2"
  xdotool key Tab Tab ctrl+a type "$3/"
}

# Go (the main window has the focus), then until the files are there.
go_and_wait() {  # last dest
  xdotool key alt+g
  for _ in $(seq "$patience"); do
    [ "$(ls "$2" | wc -l)" -ge "$1" ] && break
    sleep 0.1
  done
  [ "$(ls "$2" | wc -l)" -eq "$1" ] || {
    echo "the run did not save programs 1 to $1 into $2; it holds:"; ls -l "$2"
    if [ -n "$jack_name" ]; then
      echo "the JACK server's log ($(grep -c XRun "$home/jack/jackd.log" 2>/dev/null) xruns):"
      tail -n 20 "$home/jack/jackd.log"
    fi
    exit 1
  }
}

# The program's windows on the screen, one id a line (a menu has no title).
program_windows() {
  xdotool search --onlyvisible --class . 2>/dev/null | sort
}

# The window's right-click menu, then the entry of that access key, once the
# menu is on the screen.
menu_entry() {  # window key
  local before
  before=$(program_windows)
  xdotool windowfocus --sync "$1"
  xdotool mousemove --window "$1" 30 30 click 3
  for _ in $(seq "$patience"); do
    [ -n "$(comm -13 <(echo "$before") <(program_windows))" ] && break
    sleep 0.1
  done
  xdotool key "$2"
}

# Crops a root-window shot to the window (there is no window manager, so the
# window has no frame of its own).
shoot() {  # window file
  sleep 0.3  # let the first paint finish
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  [ -s "$2" ] || { echo "no $2"; exit 1; }
  shots+=("$2")
}

# A box or a dialog that the last key opened: photographed, then closed by
# a key, and gone before the script goes on.
shoot_and_close() {  # title file closing-key [window to pass over]
  local window
  window=$(find_window "$1" "${4:-}")
  [ -n "$window" ] || { echo "no window '$1' appeared"; exit 1; }
  shoot "$window" "$2"
  xdotool windowfocus --sync "$window"
  xdotool key "$3"
  gone "$window"
}

# session NAME POINTS SCALE: one start of the program; POINTS empty for the
# desktop's default font. Shots are named NAME-less for the default session.
session() {
  local name=$1 points=$2 scale=$3 suffix=${1:+-$1}
  local env=(KELVARA_SIM=instant QT_SCALE_FACTOR="$scale")
  # The driver as the ports dialog keeps it, not from the environment, so
  # that the dialog shows it as a user sees it.
  mkdir -p "$XDG_CONFIG_HOME/kelvara"
  printf '[Ports]\ndriver=sim\ninput=\noutput=\n' >"$XDG_CONFIG_HOME/kelvara/kelvara.conf"
  if [ -n "$points" ]; then
    printf '[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n' "$points" \
      >"$XDG_CONFIG_HOME/kdeglobals"
    env+=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
  fi
  env "${env[@]}" "$program" 2>"$home/stderr$suffix" &
  pid=$!

  local main
  main=$(find_window '^Kelvara$')
  [ -n "$main" ] || { echo "the main dialog did not appear"; cat "$home/stderr$suffix"; exit 1; }
  shoot "$main" "$out/dialog$suffix.png"

  xdotool windowfocus --sync "$main"
  xdotool key alt+a
  shoot_and_close '^About Kelvara$' "$out/about$suffix.png" Return

  menu_entry "$main" p
  shoot_and_close '^MIDI Ports$' "$out/ports$suffix.png" Escape

  local dest=${KELVARA_SHOT_DEST:-$out/run$suffix}
  type_range "$main" 5 "$dest"
  if [ -z "$name" ]; then
    # "..." is next in the tab order; the chooser opens where the field is.
    xdotool key Tab space
    shoot_and_close '^Destination dir$' "$out/folder-chooser.png" Escape
    # F1 with no browser to open the page with (where there is one, F1
    # would open it: left out).
    if no_browser; then
      xdotool windowfocus --sync "$main"
      xdotool key F1
      shoot_and_close '^Kelvara$' "$out/help-not-launched.png" Return "$main"
    fi
    # A folder that does not exist (Alt+D goes to its field, Enter is Go):
    # the question, answered No (Escape); then the folder that does.
    xdotool windowfocus --sync "$main"
    xdotool key alt+d ctrl+a type "$dest/not-yet"
    xdotool key Return
    shoot_and_close '^Kelvara$' "$out/create-folder-question.png" Escape "$main"
    [ ! -e "$dest/not-yet" ] || { echo "No created the folder"; exit 1; }
    xdotool windowfocus --sync "$main"
    xdotool key ctrl+a type "$dest/"
    # The Menu button's menu, opened from the keyboard.
    xdotool key shift+F10
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$main")"
    import -window root +repage "$home/menu-root.png"
    convert "$home/menu-root.png" -crop "$((WIDTH + 200))x$((HEIGHT + 200))+${X}+${Y}" +repage \
      "$out/dialog-menu.png"
    shots+=("$out/dialog-menu.png")
    xdotool key Escape
    xdotool windowfocus --sync "$main"
  fi
  go_and_wait 5 "$dest"
  sleep 0.2  # the last status and the full progress bar are painted
  shoot "$main" "$out/dialog-after-run$suffix.png"

  if [ -z "$name" ]; then
    # Two of the files back to the device; the chooser opens in the
    # destination folder, so their names are enough.
    menu_entry "$main" s
    local chooser
    chooser=$(find_window '^Send Program Files to Device$')
    [ -n "$chooser" ] || { echo "the file chooser did not appear"; exit 1; }
    xdotool windowfocus --sync "$chooser"
    xdotool type '"Grand Hall(1).gsp-2101" "Plate  Shimmer(2).gsp-2101"'
    shoot "$chooser" "$out/send-chooser.png"
    xdotool key Return
    gone "$chooser"
    local question
    question=$(find_window '^Send Program Files to Device$')
    [ -n "$question" ] || { echo "the question before sending did not appear"; exit 1; }
    shoot "$question" "$out/send-question.png"
    # Cancel is the default: Shift+Tab goes to Send.
    xdotool windowfocus --sync "$question"
    xdotool key shift+Tab space
    gone "$question"
    sleep 1.5  # the two files and their pauses
    shoot "$main" "$out/dialog-after-send.png"
    # The ports the runs used, under the lists.
    menu_entry "$main" p
    shoot_and_close '^MIDI Ports$' "$out/ports-after-runs.png" Escape
  fi

  xdotool windowfocus --sync "$main"
  xdotool key Escape
  # The program ends with its dialog.
  for _ in $(seq "$patience"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the program did not end with its dialog"; exit 1; fi
  wait "$pid"
  pid=
  rm -f "$XDG_CONFIG_HOME/kdeglobals"
}

# No device to open: JACK chosen, and no server answers. The box says what to
# check; its details hold what the MIDI layer said.
no_device_session() {
  env KELVARA_MIDI=jack JACK_DEFAULT_SERVER=kelvara-shots-no-server-$$ JACK_NO_START_SERVER=1 \
    "$program" 2>"$home/stderr-no-device" &
  pid=$!
  local main
  main=$(find_window '^Kelvara$')
  [ -n "$main" ] || { echo "the main dialog did not appear"; cat "$home/stderr-no-device"; exit 1; }
  type_range "$main" 1 "$out/run-no-device"
  xdotool key alt+g
  shoot_and_close '^Error$' "$out/no-device.png" Return
  xdotool windowfocus --sync "$main"
  xdotool key Escape
  wait "$pid"
  pid=
}

# A JACK client of ours, started in the background; waits for its "ready".
start_jack_client() {  # name program args...
  local name=$1
  shift
  "$@" >"$home/$name.out" 2>"$home/$name.err" &
  jack_clients+=($!)
  for _ in $(seq "$patience"); do
    grep -q ready "$home/$name.out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "$name did not come up:"; cat "$home/$name.err"; exit 1
}

# The ports dialog on a JACK server where a loopback is listed before the
# device, the driver left to Kelvara: before and after a retrieval.
jack_session() {
  jack_name=kelvara-shots-$$
  # A period of 1,024 frames, as the other tests' servers: at 256 a loaded
  # machine makes the device's client miss cycles, which loses its bytes.
  "$jack_server" start "$jack_name" "$home/jack" 1024 >/dev/null || exit 1
  export JACK_DEFAULT_SERVER=$jack_name
  start_jack_client loopback "$loopback_program"
  start_jack_client gsp2101-sim "$sim_program"
  printf '[Ports]\ndriver=auto\ninput=\noutput=\n' >"$XDG_CONFIG_HOME/kelvara/kelvara.conf"
  env KELVARA_SIM= "$program" 2>"$home/stderr-jack" &
  pid=$!
  local main
  main=$(find_window '^Kelvara$')
  [ -n "$main" ] || { echo "the main dialog did not appear"; cat "$home/stderr-jack"; exit 1; }
  menu_entry "$main" p
  shoot_and_close '^MIDI Ports$' "$out/ports-jack.png" Escape

  # One program without a packet (a tenth of a second on the cable): the
  # run is here for the ports dialog after it, and a machine busy enough to
  # starve the simulated device's client (its own bytes lost, "gsp2101-sim
  # was not finished") rightly leaves a longer run short of what it asked
  # for. The runs over JACK themselves are the retrieve and xrun tests'.
  type_range "$main" 1 "$out/run-jack"
  go_and_wait 1 "$out/run-jack"
  sleep 0.3
  menu_entry "$main" p
  shoot_and_close '^MIDI Ports$' "$out/ports-jack-after-run.png" Escape
  xdotool windowfocus --sync "$main"
  xdotool key Escape
  wait "$pid"
  pid=
  for client in "${jack_clients[@]}"; do kill "$client" 2>/dev/null || true; wait "$client" 2>/dev/null || true; done
  jack_clients=()
  "$jack_server" stop "$jack_name" "$home/jack" >/dev/null
  jack_name=
  unset JACK_DEFAULT_SERVER
}

shots=()
session "" "" 1
session 8pt 8 1
session 10pt 10 1
session 14pt 14 1
session scale2 "" 2
no_device_session
if [ -n "$sim_program" ] && [ -n "$loopback_program" ] && command -v jackd >/dev/null; then
  jack_session
fi
echo "screenshots: ${shots[*]}"
