#!/usr/bin/env python3
"""Writes the program's icon file (.ico) from the default window icon's drawing.

The drawing (desktop/config/window_icon.txt) is the 32 x 32 picture that the program also shows
in the tray: '.' transparent, '#' black, 'o' the light line, '+' the line's soft edge. The icon
file holds it at 32 pixels as drawn, at 16 pixels (each 2 x 2 block averaged) and at 64 pixels
(each pixel doubled), as 32-bit pictures with alpha.

Usage: window_icon_ico.py DRAWING OUTPUT.ico
"""

import struct
import sys

SIDE = 32
COLOURS = {
    ".": (0, 0, 0, 0),
    "#": (0, 0, 0, 255),
    "o": (0xEE, 0xEA, 0xE4, 255),
    "+": (0x77, 0x75, 0x72, 255),
}


def read_drawing(path):
    rows = [line.rstrip("\r") for line in open(path, encoding="ascii").read().split("\n")]
    while rows and rows[-1] == "":
        rows.pop()
    if len(rows) != SIDE or any(len(row) != SIDE for row in rows):
        raise SystemExit(f"{path}: the drawing must be {SIDE} rows of {SIDE} pixels")
    try:
        return [[COLOURS[c] for c in row] for row in rows]
    except KeyError as unknown:
        raise SystemExit(f"{path}: unknown character {unknown} in the drawing")


def halved(pixels):
    """Each 2 x 2 block averaged, colours weighted by their alpha."""
    out = []
    for y in range(0, len(pixels), 2):
        row = []
        for x in range(0, len(pixels), 2):
            block = [pixels[y][x], pixels[y][x + 1], pixels[y + 1][x], pixels[y + 1][x + 1]]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            colour = tuple((sum(p[i] * p[3] for p in block) + alpha // 2) // alpha for i in range(3))
            row.append(colour + ((alpha + 2) // 4,))
        out.append(row)
    return out


def doubled(pixels):
    out = []
    for row in pixels:
        wide = [p for p in row for _ in range(2)]
        out.append(wide)
        out.append(list(wide))
    return out


def icon_image(pixels):
    """One image of an icon file: its header, colour rows and mask rows, bottom row first."""
    side = len(pixels)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((side + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + colour + bytes(mask)


def icon_file(pictures):
    images = [icon_image(p) for p in pictures]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for pixels, image in zip(pictures, images):
        side = len(pixels)
        directory += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(image),
                                 offset)
        offset += len(image)
    return directory + b"".join(images)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    drawing = read_drawing(sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        out.write(icon_file([halved(drawing), drawing, doubled(drawing)]))


if __name__ == "__main__":
    main()
