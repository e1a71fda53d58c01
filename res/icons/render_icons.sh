#!/usr/bin/env bash
# Renders the desktop's icon into the icon theme's sizes, beside this
# script: hicolor/kelvara-N.png, 16 from kelvara-16.svg, every other size
# from kelvara.svg. Needs rsvg-convert (Debian's librsvg2-bin); run it again
# after changing a drawing and commit the PNGs. The window's own icon,
# 129.png, is drawn by draw_icons.py.
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "render_icons.sh: install librsvg2-bin"; exit 1; }

# The sizes res/CMakeLists.txt installs.
sizes=$(sed -n 's/^set(KELVARA_ICON_SIZES \(.*\) PARENT_SCOPE)$/\1/p' ../CMakeLists.txt)
mkdir -p hicolor
for size in $sizes; do
  drawing=kelvara.svg
  [ "$size" -gt 16 ] || drawing=kelvara-16.svg
  rsvg-convert --width "$size" --height "$size" "$drawing" --output "hicolor/kelvara-$size.png"
done
