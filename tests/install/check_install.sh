#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks what a desktop and
# a packager look at: the desktop entry and the metainfo pass their
# validators and belong together, every program has a manual page that
# renders without warnings, the icon theme has each size it is given, and
# the programs run on system libraries alone.
#   check_install.sh BUILD_DIR SCRATCH_PARENT "SIZE;SIZE;..." SOURCE_DIR
# Exits 77 (skipped) when a validator is missing.
set -uo pipefail

build=$1
parent=$2
IFS=';' read -r -a sizes <<<"$3"
source_dir=$4

for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

mkdir -p "$parent"
prefix=$(mktemp -d "$parent/prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"
  rm -f "$prefix.log"
  echo "FAIL: cmake --install"
  exit 1
fi
rm -f "$prefix.log"
share=$prefix/share

# The desktop entry: valid, and it starts an installed program by the icon's name.
desktops=("$share"/applications/*.desktop)
if [ ${#desktops[@]} -ne 1 ] || [ ! -f "${desktops[0]}" ]; then
  fail "expected one desktop entry, found: ${desktops[*]}"
else
  desktop=${desktops[0]}
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate exited $?"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
  icon_name=$(sed -n 's/^Icon=//p' "$desktop")
  # The desktop matches the window to the entry by its class, which the
  # program sets to the entry's id.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  [ "$wm_class.desktop" = "$(basename "$desktop")" ] ||
    fail "StartupWMClass '$wm_class' is not the desktop entry's id"
fi

# The metainfo: valid alone (information-level issues fail too, pedantic hints
# are shown) and, with the whole tree, paired with the desktop entry.
metainfos=("$share"/metainfo/*.metainfo.xml)
if [ ${#metainfos[@]} -ne 1 ] || [ ! -f "${metainfos[0]}" ]; then
  fail "expected one metainfo file, found: ${metainfos[*]}"
else
  appstreamcli validate --no-net --pedantic --strict "${metainfos[0]}" || fail "appstreamcli validate"
  appstreamcli validate-tree --no-net --pedantic --strict "$prefix" || fail "appstreamcli validate-tree"
  # Its screenshots are the README's pictures, published from docs/.
  shots=$(sed -n 's|.*<image>.*/docs/\([^<]*\)</image>.*|\1|p' "${metainfos[0]}")
  [ -n "$shots" ] || fail "the metainfo shows no picture of docs/"
  for shot in $shots; do
    [ -f "$source_dir/docs/$shot" ] || fail "the metainfo shows docs/$shot, which is not in the tree"
  done
  [ "$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "${metainfos[0]}").desktop" = "$(basename "${desktop:-}")" ] ||
    fail "the metainfo's id is not the desktop entry's"
fi

# A manual page for every installed program, and only for those.
for program in "$prefix"/bin/*; do
  name=$(basename "$program")
  [ -f "$share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
done
for page in "$share"/man/man1/*; do
  name=$(basename "$page" .1.gz)
  [ -x "$prefix/bin/$name" ] || fail "manual page $name.1 for a program that is not installed"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $name.1: $warnings"
  # Read whole, not piped into grep -q: grep leaving early would break the
  # pipe under man, which pipefail counts as a failure.
  grep -q "^NAME" <<<"$(MANWIDTH=80 man -l "$page" 2>/dev/null)" || fail "man -l $name.1 shows no NAME section"
done

# The icon theme: each size a PNG of that size, and the scalable SVG.
png_size() {  # prints "WIDTHxHEIGHT" of a PNG, nothing for another file
  local signature
  signature=$(od -An -tx1 -N16 "$1" | tr -d ' \n')
  [ "$signature" = "89504e470d0a1a0a0000000d49484452" ] || return
  od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{ print $1 "x" $2 }'
}
icons=$share/icons/hicolor
for size in "${sizes[@]}"; do
  file=$icons/${size}x${size}/apps/${icon_name:-kelvara}.png
  if [ ! -f "$file" ]; then
    fail "no ${size}x${size} icon"
  else
    actual=$(png_size "$file")
    [ "$actual" = "${size}x${size}" ] || fail "${size}x${size} icon is '${actual:-not a PNG}'"
  fi
done
svg=$icons/scalable/apps/${icon_name:-kelvara}.svg
grep -q '<svg ' "$svg" 2>/dev/null || fail "no scalable SVG icon"

# The program files' type: the desktop entry's MimeType is the one the
# shared-mime-info file defines, and the database made from the installed
# tree knows a program file by its name and, renamed, by its first bytes.
mimes=("$share"/mime/packages/*.xml)
if [ ${#mimes[@]} -ne 1 ] || [ ! -f "${mimes[0]}" ]; then
  fail "expected one shared-mime-info file, found: ${mimes[*]}"
else
  mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "${mimes[0]}")
  [ "$(basename "${mimes[0]}")" = "$(basename "${desktop:-none}" .desktop).xml" ] ||
    fail "the shared-mime-info file is not named after the desktop entry's id"
  [ "$(sed -n 's/^MimeType=//p' "${desktop:-/dev/null}")" = "$mime_type;" ] ||
    fail "the desktop entry's MimeType is not $mime_type"
  if command -v update-mime-database >/dev/null; then
    if ! report=$(update-mime-database "$share/mime" 2>&1); then
      fail "update-mime-database: $report"
    fi
    grep -q "^50:$mime_type:\*\.gsp-2101$" "$share/mime/globs2" 2>/dev/null ||
      fail "the database has no glob *.gsp-2101 for $mime_type"
    grep -aq "^\[50:$mime_type\]" "$share/mime/magic" 2>/dev/null ||
      fail "the database has no magic for $mime_type"
    if command -v xdg-mime >/dev/null; then
      sample=$(mktemp -d "$parent/mime.XXXXXX")
      printf '\xf0\x00\x00\x10\x00\x41\x42\x00\x00\x01\x46\x00\xf7' >"$sample/renamed"
      cp "$sample/renamed" "$sample/Grand Hall(1).gsp-2101"
      for file in "$sample/renamed" "$sample/Grand Hall(1).gsp-2101"; do
        found=$(XDG_DATA_HOME=$share XDG_DATA_DIRS=$share xdg-mime query filetype "$file" 2>&1)
        [ "$found" = "$mime_type" ] || fail "xdg-mime takes $(basename "$file") for '$found'"
      done
      rm -rf "$sample"
    fi
  fi
fi

[ -f "$share/kelvara/kelvara.html" ] || fail "no help page in share/kelvara"
for doc in copyright changelog.gz; do
  [ -f "$share/doc/kelvara/$doc" ] || fail "no $doc in share/doc/kelvara"
done

# The programs link the project's libraries statically: no library of ours
# is installed, and no program needs one or sets a library search path (a
# RUNPATH, whose empty entries the loader takes as the current folder). The
# dialog program exports the members of its MIDI port classes by name.
if [ -d "$prefix/lib" ] && [ -n "$(find "$prefix/lib" -type f)" ]; then
  fail "libraries installed: $(find "$prefix/lib" -type f | tr '\n' ' ')"
fi
for program in "$prefix"/bin/*; do
  name=$(basename "$program")
  dynamic=$(readelf -d "$program" 2>&1) || { fail "readelf -d $name: $dynamic"; continue; }
  ! grep -q 'RPATH\|RUNPATH' <<<"$dynamic" || fail "$name sets a library search path: $(grep 'RPATH\|RUNPATH' <<<"$dynamic")"
  ! grep -q 'Shared library: \[libkelvara' <<<"$dynamic" || fail "$name needs a library of the project"
done
exported=$(nm -D --defined-only "$prefix/bin/kelvara" 2>/dev/null)
for class in WinMIDIIn WinMIDIOut; do
  grep -q "_ZN${#class}${class}C1E" <<<"$exported" || fail "kelvara does not export the members of $class"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed tree checked: ${#sizes[@]} icon sizes, $(ls "$share"/man/man1 | wc -l) manual pages"
