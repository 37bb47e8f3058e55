#!/usr/bin/env bash
# Renders our drawings to the PNG pictures the program embeds (500×500 emblems and an 80×80
# logo for the page; the 256×256 window icon for the shell).
# Needs rsvg-convert (Debian: librsvg2-bin). Run it after changing a drawing and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")"
out=../src/assets
mkdir -p "$out/emblems"
rsvg-convert -w 80 -h 80 logo.svg -o "$out/logo.png"
# The native window's default icon: the logo on a white ground.
rsvg-convert -w 256 -h 256 -b white logo.svg -o ../../data/window-icon.png
for svg in emblems/*.svg; do
    rsvg-convert -w 500 -h 500 "$svg" -o "$out/emblems/$(basename "${svg%.svg}").png"
done
