#!/usr/bin/python3
"""Helpers of tools/make_icons.sh: framing and rendering one picture, scoring
its silhouette against its mirror, and the contact sheet for review.

  icon_tool.py render SOURCE.svg OUT.png   square PNG, content centred
  icon_tool.py score PNG...                 one "score name" line per picture
  icon_tool.py sheet OUT.png LIST           contact sheet of the pictures in LIST
  icon_tool.py check LIST                   table of scores; fails below MIN_SCORE

LIST has one picture a line: PNG path, name and source, separated by tabs.

Needs Debian's python3-pil and python3-numpy, and rsvg-convert (librsvg2-bin).
"""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont, ImageOps

SIZE = 256  # side of every picture, in pixels
MARGIN = 8  # transparent border around the content, in pixels
PROBE = 1024  # side of the render that finds the content's extent
OPAQUE = 128  # alpha from which a pixel counts as part of the silhouette
MIN_SCORE = 0.08  # least silhouette asymmetry a picture must have
SHEET_BOX = 167  # the smallest box the game shows a picture in

# ---------------------------------------------------------------------------
# Rendering

VIEWBOX = re.compile(r'viewBox="([^"]+)"')
SVG_TAG = re.compile(r"<svg\b[^>]*>", re.S)


def _rsvg(svg_text, side, out_png):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
        path = f.name
    try:
        subprocess.run(
            ["rsvg-convert", "-w", str(side), "-h", str(side), "-o", out_png, path],
            check=True,
        )
    finally:
        os.unlink(path)


def _with_viewbox(svg_text, box):
    """The SVG with its root viewBox replaced and any root size dropped."""
    tag = SVG_TAG.search(svg_text)
    if not tag or not VIEWBOX.search(tag.group(0)):
        raise SystemExit("icon_tool: the root <svg> needs a viewBox")
    root = tag.group(0)
    root = re.sub(r'\s(width|height)="[^"]*"', "", root)
    root = VIEWBOX.sub('viewBox="%s"' % " ".join("%.4f" % v for v in box), root)
    return svg_text[: tag.start()] + root + svg_text[tag.end() :]


def render(source_svg, out_png):
    """Renders the SVG square, its content scaled to fill SIZE less MARGIN on its
    longer side and centred both ways.

    Centring matters beyond looks: the mirror is taken about the picture's middle,
    so content that sits off-centre would score as asymmetric for its offset
    alone, not for its shape."""
    with open(source_svg, encoding="utf-8") as f:
        svg_text = f.read()
    tag = SVG_TAG.search(svg_text)
    x0, y0, w, h = (float(v) for v in VIEWBOX.search(tag.group(0)).group(1).replace(",", " ").split())
    # A square probe of the whole viewBox finds where the content lies.
    side = max(w, h)
    square = (x0 - (side - w) / 2, y0 - (side - h) / 2, side, side)
    with tempfile.TemporaryDirectory() as tmp:
        probe_png = os.path.join(tmp, "probe.png")
        _rsvg(_with_viewbox(svg_text, square), PROBE, probe_png)
        alpha = np.asarray(Image.open(probe_png).convert("RGBA"))[:, :, 3]
    ys, xs = np.nonzero(alpha >= 8)
    if len(xs) == 0:
        raise SystemExit("icon_tool: %s draws nothing" % source_svg)
    unit = side / PROBE
    left, right = square[0] + xs.min() * unit, square[0] + (xs.max() + 1) * unit
    top, bottom = square[1] + ys.min() * unit, square[1] + (ys.max() + 1) * unit
    content = max(right - left, bottom - top)
    frame = content * SIZE / (SIZE - 2 * MARGIN)
    cx, cy = (left + right) / 2, (top + bottom) / 2
    _rsvg(_with_viewbox(svg_text, (cx - frame / 2, cy - frame / 2, frame, frame)), SIZE, out_png)


# ---------------------------------------------------------------------------
# Scoring


def silhouette(png):
    return np.asarray(Image.open(png).convert("RGBA"))[:, :, 3] >= OPAQUE


def score(png):
    """Share of the pixels opaque in the picture or its mirror that are opaque in
    only one of them: 0 for a left-right symmetric outline."""
    shape = silhouette(png)
    mirror = shape[:, ::-1]
    either = np.count_nonzero(shape | mirror)
    return np.count_nonzero(shape ^ mirror) / either if either else 0.0


# ---------------------------------------------------------------------------
# Contact sheet

FONT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "fonts", "malgun.ttf")


def _fit(picture, box):
    scale = min(box / picture.width, box / picture.height, 1.0)
    size = (max(1, int(picture.width * scale)), max(1, int(picture.height * scale)))
    return picture.resize(size, Image.BOX)


def _entries(list_file):
    with open(list_file, encoding="utf-8") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f if line.strip()]


def check(list_file):
    failed = 0
    for png, name, source in _entries(list_file):
        value = score(png)
        ok = value >= MIN_SCORE
        failed += not ok
        print("  %s %5.1f%%  %-36s %s" % (name.ljust(6, "\u3000"), value * 100, source, "ok" if ok else "TOO SYMMETRIC"))
    return failed == 0


def sheet(out_png, list_file):
    """Each picture at the smallest box the game uses, beside its mirror, on the
    white of a cell, with its name, source and score."""
    entries = _entries(list_file)
    font = ImageFont.truetype(FONT, 22)
    small = ImageFont.truetype(FONT, 17)
    cols = 4
    pad = 10
    tile_w, tile_h = 2 * (SHEET_BOX + 2 * pad) + 8, SHEET_BOX + 2 * pad + 62
    rows = (len(entries) + cols - 1) // cols
    canvas = Image.new("RGB", (cols * tile_w + 20, rows * tile_h + 20), (246, 251, 250))
    draw = ImageDraw.Draw(canvas)
    for i, (png, name, source) in enumerate(entries):
        x = 10 + (i % cols) * tile_w
        y = 10 + (i // cols) * tile_h
        picture = _fit(Image.open(png).convert("RGBA"), SHEET_BOX)
        for k, shown in enumerate((picture, ImageOps.mirror(picture))):
            cell = (x + k * (SHEET_BOX + 2 * pad + 8), y)
            draw.rounded_rectangle(
                (cell[0], cell[1], cell[0] + SHEET_BOX + 2 * pad, cell[1] + SHEET_BOX + 2 * pad),
                radius=12, fill=(255, 255, 255), outline=(144, 190, 184), width=2,
            )
            left = cell[0] + pad + (SHEET_BOX - shown.width) // 2
            top = cell[1] + pad + (SHEET_BOX - shown.height) // 2
            canvas.paste(shown, (left, top), shown)
        value = score(png)
        colour = (48, 54, 60) if value >= MIN_SCORE else (211, 98, 92)
        label_y = y + SHEET_BOX + 2 * pad + 4
        draw.text((x, label_y), "%s  %.1f%%" % (name, value * 100), font=font, fill=colour)
        draw.text((x, label_y + 28), source, font=small, fill=(110, 118, 124))
    canvas.save(out_png)


def main(argv):
    if len(argv) == 3 and argv[0] == "render":
        render(argv[1], argv[2])
    elif len(argv) >= 2 and argv[0] == "score":
        for png in argv[1:]:
            print("%.4f %s" % (score(png), png))
    elif len(argv) == 3 and argv[0] == "sheet":
        sheet(argv[1], argv[2])
    elif len(argv) == 2 and argv[0] == "check":
        sys.exit(0 if check(argv[1]) else 1)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
