#!/usr/bin/env bash
# run_guest.sh RESULTS CACHE WINBIN SOURCE BUILD BIN CASE...: the Windows
# programs in WINBIN (kelvara-retrieve.exe, kelvara-send.exe) run under
# Wine through its WinMM inside the ALSA guest (tests/support/alsa_guest.sh),
# where WinMM's devices are the sequencer's ports: each CASE of cases/ runs
# there as the ALSA cases do (guest_cases.sh), with the Linux programs of BIN
# (the device, gsp2101-sim --raw, and the reference runs) beside them.
#
# Here, before the guest: the Windows programs must have been built (make
# windows), else the cases are skipped with that reason; Wine's prefix is
# made once (wineboot, about half a minute) and kept in CACHE, and the guest
# runs on a copy-on-write overlay of it.
set -u
results=${1:?} cache=${2:?} winbin=${3:?} source=${4:?} build=${5:?} bin=${6:?}
shift 6
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$results" "$cache" || exit 1
rm -f "$results/guest-skipped" "$results"/*.status

skip() {
    echo "run_guest.sh: skipped: $*" >&2
    echo "skipped: $*" >"$results/guest-skipped"
    exit 77
}

for program in kelvara-retrieve kelvara-send; do
    [ -f "$winbin/$program.exe" ] || skip "no $winbin/$program.exe: make windows builds it"
done
command -v wine >/dev/null && command -v wineboot >/dev/null || skip "no Wine (packages wine, wine64)"

prefix=$cache/wine-prefix
if [ ! -f "$prefix/system.reg" ]; then
    rm -rf "$prefix"
    WINEPREFIX=$prefix WINEDEBUG=-all wineboot -i >"$cache/wineboot.log" 2>&1
    WINEPREFIX=$prefix wineserver -w
    [ -f "$prefix/system.reg" ] || skip "wineboot made no prefix in $prefix ($(tail -n 3 "$cache/wineboot.log"))"
fi

exec "$source/tests/support/alsa_guest.sh" --cache "$cache" --results "$results" --timeout 1500 \
    --share "$source" --share "$build" --share "$winbin" \
    "$here/guest_cases.sh" "$bin" "$winbin" "$prefix" "$@"
