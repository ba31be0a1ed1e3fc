#!/usr/bin/env bash
# Renders the application icon (packaging/icons/hicolor/scalable/apps/*.svg)
# into the PNG sizes of the hicolor theme kept beside it. Run by hand after a
# change of the drawing (needs rsvg-convert from librsvg2-bin):
#   tools/icons/render_icons.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
icons=packaging/icons/hicolor
svg=$icons/scalable/apps/org.miravel.ephemeris.svg
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$icons/${size}x${size}/apps/org.miravel.ephemeris.png" "$svg"
done
echo "rendered $(ls "$icons"/*x*/apps/*.png | wc -l) PNG files from $svg"
