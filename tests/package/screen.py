#!/usr/bin/python3
"""Reads screenshots (binary PPM, as ImageMagick's import writes them) for the
package tests.

  screen.py ink FILE X Y W H          dark pixels (text, outlines) in the box
  screen.py differ FILE1 FILE2 X Y W H   pixels that differ in the box
  screen.py buttons FILE X Y W H      the centres ("X Y" on the display, left
                                      to right) of the lowest row of the
                                      game's large buttons in the box
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit(f"screen.py: {path} is not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def pixels(image, x, y, w, h):
    width, height, raster = image
    for row in range(max(0, y), min(height, y + h)):
        start = (row * width + max(0, x)) * 3
        end = (row * width + min(width, x + w)) * 3
        yield raster[start:end]


# The outline of the game's large buttons (its HEADER colour); a screenshot
# of a window shown at another scale blends it a little.
BUTTON_EDGE = (72, 146, 138)
EDGE_TOLERANCE = 16
# An outline's side is a few pixels wide; a longer run is its top or bottom.
EDGE_MOST = 8
# Rows of straight sides: more than any rounded corner holds.
BAND_LEAST = 24


def edges(line):
    """The [first, last] columns of each short run of the outline's colour."""
    runs, start = [], None
    count = len(line) // 3
    for i in range(count + 1):
        on = i < count and all(abs(line[3 * i + c] - BUTTON_EDGE[c]) <= EDGE_TOLERANCE for c in range(3))
        if on and start is None:
            start = i
        elif not on and start is not None:
            if i - start <= EDGE_MOST:
                runs.append((start, i - 1))
            start = None
    return runs


def buttons(image, x, y, w, h):
    """Centres of the buttons side by side in the lowest band of rows whose
    outline sides pair up alike, taller than a rounded corner, from the
    bottom of the box."""
    rows = list(pixels(image, x, y, w, h))
    band = []
    for row in range(len(rows) - 1, -2, -1):
        found = edges(rows[row]) if row >= 0 else []
        paired = len(found) >= 2 and len(found) % 2 == 0
        if paired and band and len(found) == len(band[0][1]):
            band.append((row, found))
            continue
        if len(band) >= BAND_LEAST:
            break
        band = [(row, found)] if paired else []
    if len(band) < BAND_LEAST:
        return []
    middle_row, found = band[len(band) // 2]
    return [(max(0, x) + (found[i][0] + found[i + 1][1]) // 2, max(0, y) + middle_row)
            for i in range(0, len(found), 2)]


def main(argv):
    if argv[:1] == ["ink"] and len(argv) == 6:
        image = read_ppm(argv[1])
        box = [int(v) for v in argv[2:]]
        count = 0
        for line in pixels(image, *box):
            for i in range(0, len(line), 3):
                if line[i] < 110 and line[i + 1] < 110 and line[i + 2] < 110:
                    count += 1
        print(count)
    elif argv[:1] == ["differ"] and len(argv) == 7:
        a, b = read_ppm(argv[1]), read_ppm(argv[2])
        box = [int(v) for v in argv[3:]]
        count = 0
        for line_a, line_b in zip(pixels(a, *box), pixels(b, *box)):
            for i in range(0, len(line_a), 3):
                if line_a[i:i + 3] != line_b[i:i + 3]:
                    count += 1
        print(count)
    elif argv[:1] == ["buttons"] and len(argv) == 6:
        image = read_ppm(argv[1])
        for centre_x, centre_y in buttons(image, *[int(v) for v in argv[2:]]):
            print(centre_x, centre_y)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
