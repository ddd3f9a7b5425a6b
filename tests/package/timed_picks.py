#!/usr/bin/python3
"""Plays the first two questions of a game on the real window, with real X
input, each pick a known wait after the question's first frame reached the
display, and prints what it did: one JSON object per pick.

  timed_picks.py X Y W H      the game's window on $DISPLAY, showing its title screen

Space starts the game. The first question is picked with the mouse, 1.5 s
after it was seen, on its first picture (cell 1); the second with the keys,
Right at 1 s and Space at 2.5 s (cell 2). Each object says how the pick was
made, the cell, how long after the question was seen its input was handed to
xdotool (waited_ms), and how far apart the last look at the old screen and
the first at the question were (seen_ms).

The window is read with XGetImage through libX11, every 2 ms or so, so the
moment a frame reached the display is known within a few milliseconds. The
input is xdotool's, as in the other X tests: one xdotool started first and
given its commands one line at a time (`xdotool -` runs each line as it
comes), so that no command waits for a program to start.
"""
import ctypes
import json
import re
import subprocess
import sys
import time

FIRST_WAIT = 1.5
SECOND_WAIT = 2.5
ARROW_AT = 1.0
LOOK_EVERY = 0.002
BAND_ROWS = 128


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as the bytes of the picture.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


class Display:
    Z_PIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(-1).value

    def __init__(self, box):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise SystemExit("timed_picks.py: no display")
        self.root = self.x11.XDefaultRootWindow(self.display)
        self.box = box

    def look(self, part=None):
        """The pixels of the window, or of a part of it (X Y W H within it),
        now: 4 bytes each, row by row. Read in bands: one request for a whole
        window takes ten times as long as its bands."""
        x, y, w, h = part or (0, 0, self.box[2], self.box[3])
        bands = []
        for top in range(0, h, BAND_ROWS):
            rows = min(BAND_ROWS, h - top)
            image = self.x11.XGetImage(self.display, self.root, self.box[0] + x,
                                       self.box[1] + y + top, w, rows, self.ALL_PLANES,
                                       self.Z_PIXMAP)
            if not image:
                raise SystemExit("timed_picks.py: XGetImage failed")
            picture = image.contents
            if picture.bits_per_pixel != 32 or picture.bytes_per_line != 4 * w:
                raise SystemExit("timed_picks.py: the display is not 32 bits a pixel")
            bands.append(ctypes.string_at(picture.data, picture.bytes_per_line * rows))
            self.x11.XDestroyImage(image)
        return b"".join(bands)

    def until_changed(self, part, shown, seconds=15):
        """Looks at the part until it differs from `shown`: the moment of the
        last look that saw `shown`, and of the first that did not."""
        last_same = time.monotonic()
        deadline = last_same + seconds
        while True:
            now = time.monotonic()
            if self.look(part) != shown:
                return last_same, time.monotonic()
            last_same = now
            if now > deadline:
                raise SystemExit("timed_picks.py: the window did not change")
            time.sleep(LOOK_EVERY)


def top_cells(pixels, w, h):
    """The centres (in the window) of the top row's pictures: each white panel
    of the board, found on the first row of pixels, below the top bar, where
    three white runs of one width, each a sixth of the window or wider, lie
    side by side (the panels' top edges, above their pictures)."""
    for row in range(h // 4, h):
        line = pixels[row * w * 4:(row + 1) * w * 4]
        white = bytes(255 if line[i:i + 3] == b"\xff\xff\xff" else 0 for i in range(0, len(line), 4))
        runs = [m.span() for m in re.finditer(rb"\xff{%d,}" % (w // 6), white)]
        widths = [end - start for start, end in runs[:3]]
        if len(runs) >= 3 and max(widths) - min(widths) <= 6:
            return [((start + end) // 2, row + 12) for start, end in runs]
    raise SystemExit("timed_picks.py: no row of pictures on the question")


class Input:
    """One xdotool, running from the start, that takes a command a line."""

    def __init__(self):
        self.xdotool = subprocess.Popen(["xdotool", "-"], stdin=subprocess.PIPE, text=True)

    def send(self, command):
        """The moment just before the command was handed over."""
        moment = time.monotonic()
        self.xdotool.stdin.write(command + "\n")
        self.xdotool.stdin.flush()
        return moment

    def close(self):
        self.xdotool.stdin.close()
        if self.xdotool.wait(timeout=10) != 0:
            raise SystemExit("timed_picks.py: xdotool failed")


def ms(seconds):
    return round(seconds * 1000.0, 1)


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    x, y, w, h = (int(v) for v in argv)
    display = Display((x, y, w, h))
    given = Input()
    picks = []
    # The top bar's left end: the level and the question's number, which
    # change in a new question's first frame and in no other.
    numbers = (0, 0, w // 4, h // 6)

    # The first question: Space on the title screen, then the mouse.
    shown = display.look(numbers)
    given.send("key space")
    last_same, seen = display.until_changed(numbers, shown)
    cell_x, cell_y = top_cells(display.look(), w, h)[0]
    given.send(f"mousemove {x + cell_x} {y + cell_y}")
    sleep_until(seen + FIRST_WAIT)
    sent = given.send("click 1")
    picks.append({"input": "mouse", "picked_cell": 1, "waited_ms": ms(sent - seen),
                  "seen_ms": ms(seen - last_same)})

    # The next question comes by itself after the pick's toast.
    shown = display.look(numbers)
    last_same, seen = display.until_changed(numbers, shown)
    sleep_until(seen + ARROW_AT)
    given.send("key Right")
    sleep_until(seen + SECOND_WAIT)
    sent = given.send("key space")
    picks.append({"input": "keys", "picked_cell": 2, "waited_ms": ms(sent - seen),
                  "seen_ms": ms(seen - last_same)})
    given.close()

    for pick in picks:
        print(json.dumps(pick))


if __name__ == "__main__":
    main(sys.argv[1:])
