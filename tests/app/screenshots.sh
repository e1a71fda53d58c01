#!/usr/bin/env bash
# Starts the program as a real window on a virtual X screen, in the desktop's
# default font, at 8, 10 and 14 points set as a desktop sets them (a Plasma
# kdeglobals file) and at twice the scale. In each it photographs the main
# dialog and the About box, runs a retrieval of programs 1 to 5 on the
# simulated device typed in as a user would, photographs the dialog after it
# and closes it with the keyboard, checking that the program ends. In the
# default font it also photographs the folder chooser and the box F1 shows
# with no browser to open the help page.
#   screenshots.sh PROGRAM OUTPUT_DIR
# The runs save into OUTPUT_DIR/run-NAME/, or into KELVARA_SHOT_DEST/ when
# that is set (the README's picture is made with a home folder there).
# Settings and the desktop's font file live in a folder of the script's own.
# Exit status 77 (skipped) where xvfb-run, xdotool or ImageMagick is missing,
# or when KELVARA_SANITIZED names the sanitizers of an instrumented build.
set -euo pipefail

program=$1
out=$2

if [ -z "${KELVARA_IN_XVFB:-}" ]; then
  if [ -n "${KELVARA_SANITIZED:-}" ]; then
    echo "skipped: sanitizer build (${KELVARA_SANITIZED})"; exit 77
  fi
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  mkdir -p "$out"
  rm -rf "$out"/*.png "$out"/run "$out"/run-*
  # Room for the dialog at twice the scale in a 14-point font.
  KELVARA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

# Inside the virtual screen.
unset QT_QPA_PLATFORM KELVARA_DEBUG
home=$(mktemp -d)
export XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

find_window() {  # title [window to pass over]; prints the window id
  for _ in $(seq 100); do
    local id
    # Titles match in any case: "kelvara" finds "Kelvara" too.
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$id" != "${2:-}" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
}

gone() {  # window; waits until it is no longer shown
  for _ in $(seq 50); do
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
  local env=(KELVARA_MIDI=sim KELVARA_SIM=instant QT_SCALE_FACTOR="$scale")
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

  # A run typed in as a user would: Tab from Exit to the fields, then Go.
  local dest=${KELVARA_SHOT_DEST:-$out/run$suffix}
  mkdir -p "$dest"
  rm -f "$dest"/*.gsp-2101
  xdotool windowfocus --sync "$main"
  xdotool key Tab ctrl+a type 1
  xdotool key Tab ctrl+a type 5
  xdotool key Tab Tab Tab ctrl+a type "$dest/"
  if [ -z "$name" ]; then
    # "..." is next in the tab order; the chooser opens where the field is.
    xdotool key Tab space
    shoot_and_close '^Destination dir$' "$out/folder-chooser.png" Escape
    # F1 with no browser to open the page with (where there is one, F1
    # would open it: left out).
    if no_browser; then
      xdotool windowfocus --sync "$main"
      xdotool key F1
      shoot_and_close "^$(basename "$program")\$" "$out/help-not-launched.png" Return "$main"
    fi
    xdotool windowfocus --sync "$main"
  fi
  xdotool key alt+g
  for _ in $(seq 100); do
    [ "$(ls "$dest" | wc -l)" -ge 5 ] && break
    sleep 0.1
  done
  [ "$(ls "$dest" | wc -l)" -eq 5 ] || { echo "the run did not save programs 1 to 5"; exit 1; }
  sleep 0.2  # the last status and the full progress bar are painted
  shoot "$main" "$out/dialog-after-run$suffix.png"

  xdotool windowfocus --sync "$main"
  xdotool key Escape
  # The program ends with its dialog.
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the program did not end with its dialog"; exit 1; fi
  wait "$pid"
  pid=
  rm -f "$XDG_CONFIG_HOME/kdeglobals"
}

shots=()
session "" "" 1
session 8pt 8 1
session 10pt 10 1
session 14pt 14 1
session scale2 "" 2
echo "screenshots: ${shots[*]}"
