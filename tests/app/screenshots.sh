#!/usr/bin/env bash
# Starts the program as a real window on a virtual X screen, photographs the
# main dialog and the About box, runs a retrieval of programs 1 to 5 on the
# simulated device and photographs the dialog after it, then closes both
# with the keyboard and checks that the program ends.
#   screenshots.sh PROGRAM OUTPUT_DIR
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
  rm -rf "$out"/dialog.png "$out"/about.png "$out"/dialog-after-run.png "$out"/run
  KELVARA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# Inside the virtual screen.
unset QT_QPA_PLATFORM
KELVARA_MIDI=sim KELVARA_SIM=instant "$program" &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

find_window() {  # title; prints the window id
  timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Crops a root-window shot to the window (there is no window manager, so the
# window has no frame of its own).
shoot() {  # window file
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

main=$(find_window '^Kelvara$')
[ -n "$main" ] || { echo "the main dialog did not appear"; exit 1; }
sleep 0.3  # let the first paint finish
shoot "$main" "$out/dialog.png"

xdotool windowfocus --sync "$main"
xdotool key alt+a
about=$(find_window '^About Kelvara$')
[ -n "$about" ] || { echo "the About box did not appear"; exit 1; }
sleep 0.3
shoot "$about" "$out/about.png"

xdotool windowfocus --sync "$about"
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About Kelvara$' >/dev/null 2>&1 || break
  sleep 0.1
done
# A run typed in as a user would: Tab from Exit to the fields, then Go.
mkdir -p "$out/run"
xdotool windowfocus --sync "$main"
xdotool key Tab ctrl+a type 1
xdotool key Tab ctrl+a type 5
xdotool key Tab Tab Tab ctrl+a type "$out/run/"
xdotool key alt+g
for _ in $(seq 100); do
  [ "$(ls "$out/run" | wc -l)" -ge 5 ] && break
  sleep 0.1
done
[ "$(ls "$out/run" | wc -l)" -eq 5 ] || { echo "the run did not save programs 1 to 5"; exit 1; }
sleep 0.5  # the last status and the full progress bar are painted
shoot "$main" "$out/dialog-after-run.png"

xdotool windowfocus --sync "$main"
xdotool key Escape

# The program ends with its dialog.
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "the program did not end with its dialog"; exit 1; fi
wait "$pid"
trap - EXIT
for shot in dialog about dialog-after-run; do
  [ -s "$out/$shot.png" ] || { echo "no $shot.png"; exit 1; }
done
echo "screenshots: $out/dialog.png $out/about.png $out/dialog-after-run.png"
