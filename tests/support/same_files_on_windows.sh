#!/usr/bin/env bash
# same_files_on_windows.sh LINUX_RETRIEVE WINDOWS_RETRIEVE.exe WINE_PREFIX:
# programs 1 to 20 retrieved from the simulated device by the Linux build
# and, under Wine, by the Windows build, into two folders that must then
# hold the same files, byte for byte (CI runs it once both trees are built).
set -euo pipefail
linux=${1:?Linux kelvara-retrieve} windows=${2:?kelvara-retrieve.exe} prefix=${3:?Wine prefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"
KELVARA_MIDI=sim KELVARA_SIM=instant "$linux" -s 1 -e 20 -d "$work/linux/" >/dev/null
KELVARA_MIDI=sim KELVARA_SIM=instant "$(dirname "$0")/wine_run.sh" "$prefix" "$windows" \
  -s 1 -e 20 -d "$work/windows/" >/dev/null
diff -r "$work/linux" "$work/windows"
echo "same_files_on_windows: programs 1 to 20, the same $(ls "$work/linux" | wc -l) files"
