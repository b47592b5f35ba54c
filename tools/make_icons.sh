#!/usr/bin/env bash
# Draws the application icon once; the PNG/ICO files it writes are committed under
# config/icons and the build only reads them. Needs ImageMagick 6 (/usr/bin/convert).
# The artwork: a rounded indigo tile with a lantern ring and a warm light at its centre.
set -euo pipefail
convert=/usr/bin/convert
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/config/icons"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Master at 1024x1024; every size is scaled down from it so edges stay smooth.
"$convert" -size 1024x1024 gradient:'#3b4fd8-#17206b' \
    \( -size 1024x1024 xc:black -fill white -draw 'roundrectangle 64,64 959,959 200,200' \) \
    -alpha off -compose CopyOpacity -composite \
    -compose Over \
    -fill none -stroke '#f4f1ea' -strokewidth 56 -draw 'circle 512,540 512,300' \
    -stroke none -fill '#f4f1ea' -draw 'roundrectangle 452,180 572,262 24,24' \
    -fill '#ffb640' -draw 'circle 512,560 512,430' \
    -fill '#fff1c9' -draw 'circle 512,580 512,520' \
    "$work/master.png"

# Straight alpha, 8 bits per channel, and fully transparent pixels stored as 0,0,0,0.
emit() {
    "$convert" "$work/master.png" -filter Triangle -resize "$1x$1" \
        -background black -alpha background \
        -define png:color-type=6 -depth 8 -strip "PNG32:$2"
}
emit 32 "$out/32x32.png"
emit 128 "$out/128x128.png"
emit 256 "$out/128x128@2x.png"
emit 512 "$out/icon.png"
for s in 16 24 32 48 64 128; do emit "$s" "$work/ico-$s.png"; done
"$convert" "$work"/ico-16.png "$work"/ico-24.png "$work"/ico-32.png "$work"/ico-48.png \
    "$work"/ico-64.png "$work"/ico-128.png "$out/icon.ico"
