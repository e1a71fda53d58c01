#!/bin/sh
# wine_run.sh PREFIX PROGRAM.exe [ARG...]: runs a cross-built program under
# Wine, as CTest runs every test of the Windows tree (the build's
# CMAKE_CROSSCOMPILING_EMULATOR). The prefix, Wine's own Windows folder
# (about 700 MB, half a minute to make), is made once, by the first test
# that needs it while the others wait on its lock, and kept in the build
# tree for every later run. Console programs need no display; Wine's own
# messages stay off the tests' standard error (WINEDEBUG=-all), and so do
# the offers to install Mono and Gecko, which nothing here uses.
set -eu
prefix=$(realpath -m "$1")
shift
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.kelvara-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock "$prefix.lock" sh -c '
    [ -f "$WINEPREFIX/.kelvara-ready" ] && exit 0
    wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.kelvara-ready"'
fi
exec wine "$@"
