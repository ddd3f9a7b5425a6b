#!/usr/bin/env bash
# Builds the Korean face that ships with the game as assets/fonts/malgun.ttf, the
# first name the program looks for, and is compiled into it as the last-resort
# font: Noto Sans CJK KR Regular cut down to printable ASCII, the
# middle dot, the single curly quotes that set off a name in a message, the two
# triangles that mark more players above or below the list, and the 2,350
# Hangul syllables of KS X 1001, so that any Korean text the game may show later
# still has its glyphs.
# Needs Debian's fonts-noto-cjk and python3-fonttools; the result is committed,
# so building the game needs none of this.
set -euo pipefail
cd "$(dirname "$0")/.."

src=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
out=assets/fonts/malgun.ttf
py=/usr/bin/python3

for pkg in fonts-noto-cjk python3-fonttools; do
  dpkg -s "$pkg" >/dev/null 2>&1 || { echo "make_font: install $pkg first (apt-get install $pkg)"; exit 1; }
done

# Face index of "Noto Sans CJK KR" inside the collection, as fontconfig reports it.
index=$(fc-match -f '%{index}' 'Noto Sans CJK KR:style=Regular')

unicodes=$("$py" - <<'PY'
cps = list(range(0x20, 0x7F)) + [0xB7, 0x2018, 0x2019, 0x25B2, 0x25BC]
for cp in range(0xAC00, 0xD7A4):
    # KS X 1001 puts its Hangul in rows 0x30..0x48: two bytes, lead 0xB0..0xC8.
    try:
        b = chr(cp).encode("euc_kr")
    except UnicodeEncodeError:
        continue
    if len(b) == 2 and 0xB0 <= b[0] <= 0xC8 and 0xA1 <= b[1] <= 0xFE:
        cps.append(cp)
assert len(cps) == 95 + 5 + 2350, len(cps)
print(",".join("U+%04X" % c for c in cps))
PY
)

echo "make_font: subsetting face $index of $src (about 20 seconds)"
"$py" -m fontTools.subset "$src" --font-number="$index" --unicodes="$unicodes" \
  --hinting --layout-features='*' --name-IDs='*' --name-legacy --name-languages='*' \
  --notdef-outline --output-file="$out"
ls -l "$out"
