#!/usr/bin/python3
"""Reads screenshots (binary PPM, as ImageMagick's import writes them) for the
package tests.

  screen.py ink FILE X Y W H          dark pixels (text, outlines) in the box
  screen.py differ FILE1 FILE2 X Y W H   pixels that differ in the box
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
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
