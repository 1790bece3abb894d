#!/usr/bin/env bash
# Draws the window icon (data/icon.png): a rounded square in the accent
# colours with a white "T" crossed by a tilted orbit. Not part of the build;
# run it after changing the drawing and commit the PNG it makes.
# Usage: tools/make_icon.sh [output.png]   (needs ImageMagick's convert)
set -euo pipefail
out=${1:-"$(dirname "$0")/../data/icon.png"}
convert -size 256x256 xc:none \
  \( -size 256x256 radial-gradient:'#ff6a9d'-'#b81f55' \) -compose over -composite \
  \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 52,52" \) -compose DstIn -composite \
  -compose over -fill none -stroke 'rgba(255,255,255,0.55)' -strokewidth 9 \
  -draw "translate 128,140 rotate -15 ellipse 0,0 96,36 0,360" \
  -stroke none -fill white \
  -draw "roundrectangle 60,56 196,84 10,10" \
  -draw "roundrectangle 114,56 142,204 10,10" \
  -fill '#ffd2e1' -draw "circle 220.7,115.2 220.7,129.2" \
  -define png:exclude-chunks=date,time -strip PNG32:"$out"
