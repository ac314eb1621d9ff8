#!/usr/bin/env bash
# Renders the program's pictures from their vector sources. For developers:
# the results are committed, so building needs none of these tools.
#   zelpa.svg       -> icons/zelpa-<size>.png   the application icon
#   about-icon.svg  -> about-icon.png           the About window's icon, 32 x 32, 256 colours
#   splash.svg      -> splash.jpg               the splash picture, 180 x 174
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")"

for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "render-pictures: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" zelpa.svg -o "$work/icon.png"
  convert "$work/icon.png" -strip -define png:compression-level=9 "icons/zelpa-$size.png"
done

rsvg-convert -w 32 -h 32 about-icon.svg -o "$work/about.png"
convert "$work/about.png" -strip -colors 256 PNG8:about-icon.png

rsvg-convert -w 180 -h 174 splash.svg -o "$work/splash.png"
convert "$work/splash.png" -strip -background white -alpha remove -quality 88 \
  -sampling-factor 4:2:0 -type TrueColor splash.jpg

ls -l icons/*.png about-icon.png splash.jpg
