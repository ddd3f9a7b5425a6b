#!/usr/bin/env bash
# Renders the game's own icon from tools/app_icon/tirrow.svg into
# assets/app_icon/:
#   tirrow-<size>.png            transparent, for the window, the desktop
#                                entry's hicolor sizes and the web app
#   tirrow-maskable-<size>.png   full-bleed on the palette's HEADER colour, the
#                                picture inside the central safe circle, for
#                                launchers that cut icons to their own shape
#   tirrow.ico                   the sizes Windows asks an .exe for
#
#   tools/make_app_icon.sh
#
# Needs rsvg-convert (librsvg2-bin), optipng and python3. The outputs are
# committed, so building the game needs none of this.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

ensure_packages librsvg2-bin optipng python3

src=tools/app_icon/tirrow.svg
out=assets/app_icon
SIZES=(16 24 32 48 64 128 192 256 512)
MASKABLE_SIZES=(192 512)
ICO_SIZES=(16 24 32 48 64 128 256)
# The picture's share of a maskable icon's side; launchers may cut everything
# outside the central circle of 80 per cent, and this keeps the lens and the
# handle's end inside it.
MASKABLE_SCALE=0.62

# The background is the game's header colour, read from the palette so the two
# never drift apart.
rgb=$(sed -n 's/.*Color HEADER{\([0-9]*\), *\([0-9]*\), *\([0-9]*\)}.*/\1 \2 \3/p' src/engine/constants.hpp)
[ -n "$rgb" ] || fail "no HEADER colour in src/engine/constants.hpp"
# shellcheck disable=SC2086
background=$(printf '#%02x%02x%02x' $rgb)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

render() { # SVG SIDE OUT
  rsvg-convert -w "$2" -h "$2" -o "$3" "$1"
  optipng -quiet -o5 -nc -nb -strip all "$3"
}

for size in "${SIZES[@]}"; do
  render "$src" "$size" "$out/tirrow-$size.png"
done

# The maskable picture: the drawing's body, scaled about the centre, over a
# square of the background colour.
offset=$(awk -v s="$MASKABLE_SCALE" 'BEGIN { printf "%.4f", 16 * (1 - s) }')
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">'
  echo "  <rect width=\"32\" height=\"32\" fill=\"$background\"/>"
  echo "  <g transform=\"translate($offset $offset) scale($MASKABLE_SCALE)\">"
  sed -e '0,/<svg[^>]*>/d' -e '/<\/svg>/,$d' "$src"
  echo '  </g>'
  echo '</svg>'
} >"$tmp/maskable.svg"
for size in "${MASKABLE_SIZES[@]}"; do
  render "$tmp/maskable.svg" "$size" "$out/tirrow-maskable-$size.png"
done

ico_inputs=()
for size in "${ICO_SIZES[@]}"; do
  ico_inputs+=("$out/tirrow-$size.png")
done
python3 tools/app_icon/make_ico.py "$out/tirrow.ico" "${ico_inputs[@]}"

echo "make_app_icon: $(ls "$out" | wc -l) files in $out"
