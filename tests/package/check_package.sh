#!/usr/bin/env bash
# The Debian package as a user meets it: its contents and its dependencies,
# lintian, then installed with apt-get into this machine's /usr, its
# programs run from another folder (the backup on the simulated device, the
# dialog as a real window on a virtual X screen), its desktop files
# validated where they were installed, and purged, leaving nothing of it
# in /usr. For CI, which runs it as root on a machine it throws away; it
# refuses to run where Kelvara is installed already.
#   check_package.sh DEB
set -euo pipefail

deb=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "check_package.sh: run it as root: it installs the package into /usr and purges it"
  exit 1
fi
# The machine's /usr is one for every check on it: two runs at once (two
# clones tested side by side) take turns rather than purge each other's
# install.
exec 9>/run/lock/kelvara-package-check
flock 9
if grep -q 'installed' <<<"$(dpkg-query -W -f='${Status}\n' kelvara 2>/dev/null)"; then
  echo "check_package.sh: kelvara is installed on this machine; the check would replace and purge it"
  exit 1
fi
for tool in lintian Xvfb xdotool desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "check_package.sh: no $tool (scripts/install-deps installs it)"; exit 1; }
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() { echo "== $*"; }

# What the build says the package is.
version=$(sed -n 's/^set(KELVARA_VERSION \([^ )]*\))$/\1/p' "$source_dir/res/version.cmake")
app_id=$(sed -n 's/^set(KELVARA_APP_ID \([^ )]*\))$/\1/p' "$source_dir/res/CMakeLists.txt")
read -r -a sizes <<<"$(sed -n 's/^set(KELVARA_ICON_SIZES \([0-9][0-9 ]*\)\( PARENT_SCOPE\)\{0,1\})$/\1/p' "$source_dir/res/CMakeLists.txt" | head -n 1)"
arch=$(dpkg --print-architecture)
[ -n "$version" ] && [ -n "$app_id" ] && [ ${#sizes[@]} -gt 0 ] || {
  echo "check_package.sh: cannot read the version, the app id or the icon sizes"; exit 1; }

work=$(mktemp -d)
installed=false
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if $installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 kelvara >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "the package: $(basename "$deb")"
[ "$(basename "$deb")" = "kelvara_${version}_${arch}.deb" ] || fail "the file is not named kelvara_${version}_${arch}.deb"
for field in Package:kelvara Version:"$version" Architecture:"$arch"; do
  actual=$(dpkg-deb -f "$deb" "${field%%:*}")
  [ "$actual" = "${field#*:}" ] || fail "${field%%:*} is '$actual', not '${field#*:}'"
done

# Its files: the programs and what a desktop and a user read, nothing else
# (no test, bench program or test double, no library).
expected=(
  usr/bin/kelvara usr/bin/kelvara-retrieve usr/bin/kelvara-send
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/mime/packages/$app_id.xml"
  usr/share/icons/hicolor/scalable/apps/kelvara.svg
  usr/share/man/man1/kelvara.1.gz usr/share/man/man1/kelvara-retrieve.1.gz
  usr/share/man/man1/kelvara-send.1.gz
  usr/share/kelvara/kelvara.html
  usr/share/doc/kelvara/copyright usr/share/doc/kelvara/changelog.gz
  usr/share/lintian/overrides/kelvara
)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kelvara.png"); done
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./\(.*[^/]\)$|\1|p' | sort >"$work/actual"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
if ! diff -u "$work/expected" "$work/actual" >"$work/contents.diff"; then
  fail "the package's files differ from the expected ones (- missing, + extra):"
  sed -n '3,$p' "$work/contents.diff"
fi

# Its dependencies, computed from the programs: every library a program
# needs is provided by a package the package depends on.
dpkg-deb -x "$deb" "$work/unpacked"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
mapfile -t depended < <(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | grep .)
for program in "$work"/unpacked/usr/bin/*; do
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # "pkg:arch, pkg2:arch: /path" for each path that ends in the library.
    owners=$(dpkg-query -S "*/$library" 2>/dev/null | grep -v '^diversion' | sed 's|: /.*||' |
      tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u)
    [ -n "$owners" ] || { fail "$(basename "$program") needs $library, which no installed package holds"; continue; }
    found=false
    # A loop, not printf into grep -q: grep leaving early breaks the pipe
    # under printf, and pipefail then takes a named package for a missing one.
    for owner in $owners; do
      for name in "${depended[@]}"; do
        [ "$name" = "$owner" ] && found=true
      done
    done
    $found || fail "$(basename "$program") needs $library ($(echo $owners)), which Depends does not name"
  done
done

step "lintian"
# Errors and warnings fail; the informational and pedantic tags are shown.
lintian --fail-on error,warning --info --pedantic "$deb" >"$work/lintian.log" 2>&1 || fail "lintian"
grep -v 'running with root privileges' "$work/lintian.log" || true

step "apt-get install"
baseline=$(find /usr -path '*kelvara*' 2>/dev/null | sort)
installed=true
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log"
  fail "apt-get install"
  exit 1
fi

step "kelvara-retrieve and kelvara-send on the simulated device, from another folder"
mkdir "$work/elsewhere" "$work/elsewhere/backup"
cd "$work/elsewhere"
[ "$(command -v kelvara-retrieve)" = /usr/bin/kelvara-retrieve ] || fail "kelvara-retrieve is not /usr/bin's"
if KELVARA_MIDI=sim KELVARA_SIM=instant kelvara-retrieve -s 1 -e 3 -d backup/ >"$work/retrieve.out" 2>"$work/retrieve.err"; then
  [ "$(ls backup | wc -l)" -eq 3 ] || fail "kelvara-retrieve saved $(ls backup | wc -l) files, not 3"
  grep -qx 'kelvara-retrieve: saved 3 of 3 programs' <<<"$(tail -n 1 "$work/retrieve.err")" ||
    fail "kelvara-retrieve ended with: $(tail -n 1 "$work/retrieve.err")"
  first=$(ls backup | head -n 1)
  KELVARA_MIDI=sim KELVARA_SIM=instant kelvara-send --pause 0 "backup/$first" >"$work/send.out" 2>"$work/send.err" ||
    fail "kelvara-send exited $?: $(cat "$work/send.err")"
else
  fail "kelvara-retrieve exited $?: $(cat "$work/retrieve.err")"
fi
man -w kelvara-send >/dev/null 2>&1 || fail "man finds no page for kelvara-send"
cd "$work"

step "the installed desktop entry and metainfo"
desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
report=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --pedantic --strict "$metainfo" || fail "appstreamcli validate"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ "$wm_class" = "$app_id" ] || fail "StartupWMClass is '$wm_class', not the entry's id $app_id"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ "$(command -v "$exec_name")" = "/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
# The program files' type: the system's database took it in at the install
# (shared-mime-info's trigger), and the desktop entry offers Kelvara for it.
mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "/usr/share/mime/packages/$app_id.xml")
grep -q "^50:$mime_type:\*\.gsp-2101$" /usr/share/mime/globs2 ||
  fail "the system's MIME database has no *.gsp-2101 for '$mime_type'"
[ "$(sed -n 's/^MimeType=//p' "$desktop")" = "$mime_type;" ] ||
  fail "the desktop entry's MimeType is not $mime_type"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in "${sizes[@]}"; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}x${size} icon $icon"
done

step "kelvara as a window on a virtual X screen"
# Xvfb takes a free display itself and writes its number once it accepts
# clients: the read waits for that.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
if read -r -t 60 display <"$work/display" && [ -n "$display" ]; then
  mkdir -p "$work/config" && mkdir -m 700 "$work/runtime"
  DISPLAY=:$display XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime KELVARA_MIDI=sim \
    QT_QPA_PLATFORM=xcb kelvara >"$work/kelvara.log" 2>&1 &
  pids+=($!)
  # The window, found by the class the desktop entry names.
  window=$(DISPLAY=:$display timeout 60 xdotool search --sync --onlyvisible --class "^${wm_class//./\\.}\$" | head -n 1) || true
  if [ -n "$window" ]; then
    echo "window $window: $(DISPLAY=:$display xdotool getwindowname "$window")"
  else
    fail "no window of class $wm_class appeared; kelvara said: $(cat "$work/kelvara.log")"
  fi
else
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
fi
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()

step "apt-get purge"
if DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 kelvara >"$work/apt.log" 2>&1; then
  installed=false
else
  cat "$work/apt.log"
  fail "apt-get purge"
fi
for file in "${expected[@]}"; do
  [ ! -e "/$file" ] || fail "/$file is left after the purge"
done
left=$(comm -13 <(echo "$baseline") <(find /usr -path '*kelvara*' 2>/dev/null | sort))
[ -z "$left" ] || fail "left in /usr after the purge: $left"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checked: ${#expected[@]} files, installed, run, purged"
