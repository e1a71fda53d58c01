#!/usr/bin/env bash
# guest_cases.sh BIN WINBIN PREFIX CASE...: inside the ALSA guest, Wine made
# ready once for every case, then the cases of cases/ run as the ALSA
# cases do (../alsa/guest_cases.sh), with wine_lib.sh's helpers. What Wine
# needs in the guest, each found by trying:
# - wineserver's socket lives under TMPDIR, which cannot be on the 9p share
#   ("bind: No such device or address"): a tmpfs;
# - the prefix must be writable: an overlay, the prefix made on the host
#   below, a tmpfs above;
# - the programs run from a tmpfs: a Windows program run from the 9p share
#   faults inside its own image, the same file copied runs clean;
# - one wineserver for all the cases (wineserver -p), since each start of
#   Wine under the emulator takes long: the first one most.
set -u
bin=$1 winbin=$2 prefix=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
wine_root=/tmp/wine
mkdir -p $wine_root/upper $wine_root/work $wine_root/prefix $wine_root/bin $wine_root/tmp
modprobe overlay || { echo "guest: cannot load the overlay module"; exit 1; }
mount -t overlay overlay -o "lowerdir=$prefix,upperdir=$wine_root/upper,workdir=$wine_root/work" \
    $wine_root/prefix || { echo "guest: cannot mount the Wine prefix's overlay"; exit 1; }
cp "$winbin/kelvara-retrieve.exe" "$winbin/kelvara-send.exe" $wine_root/bin/ || exit 1
export WINEPREFIX=$wine_root/prefix TMPDIR=$wine_root/tmp WINEDEBUG=-all WINBIN=$wine_root/bin

start=$SECONDS
wineserver -p
wine "$WINBIN/kelvara-retrieve.exe" --version >wine-first-start.log 2>&1
echo "guest: Wine's first start: $((SECONDS - start)) s"

GUEST_CASES=$here/cases GUEST_CASES_LIB=$here/wine_lib.sh bash "$here/../alsa/guest_cases.sh" \
    "$bin" "" "$@"
status=$?
wineserver -k
exit $status
