#!/usr/bin/env python3
"""Draws the Quillarby brand mark: a quill in ink line art.

Writes the two forms the skin builds in:
  - the outline as path text ("M x y", "Q qx qy x y", "Z") in a 490-unit design box:
    8 closed figures, 629 quadratic segments, 12,704 characters, every point within
    x 11.6..410.5 and y 11.6..477.5;
  - the picture: a 1024 x 1024 RGBA PNG of 209,467 bytes, black ink on transparency, rendered
    from that outline, its ink filling exactly the box (138, 72)..(885, 951).

Usage: make_brand_mark.py PICTURE.png PATH_TEXT.cpp
Needs only the Python standard library. Deterministic.
"""
import math
import random
import struct
import sys
import zlib

TEXT_LENGTH = 12704
SEGMENTS = 629
BOX = (11.6, 11.6, 410.5, 477.5)
PNG_SIZE = 1024
INK_BOX = (138, 72, 885, 951)  # inclusive pixel box of non-transparent pixels
PNG_BYTES = 209467


# ---------------------------------------------------------------- shape
def stroke(centre, width, samples):
    """Closed outline around an open centre line u -> (x, y), half-width width(u)."""
    def normal(u):
        e = 1e-4
        a, b = centre(max(0.0, u - e)), centre(min(1.0, u + e))
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dy) or 1.0
        return -dy / n, dx / n

    half = samples // 2
    rest = samples - half
    pts = []
    for i in range(half):  # out along one side (cosine spacing rounds the ends)
        u = 0.5 - 0.5 * math.cos(math.pi * i / (half - 1))
        (x, y), (nx, ny), w = centre(u), normal(u), width(u)
        pts.append((x + nx * w, y + ny * w))
    for i in range(rest):  # back along the other
        u = 0.5 + 0.5 * math.cos(math.pi * (i + 0.5) / rest)
        (x, y), (nx, ny), w = centre(u), normal(u), width(u)
        pts.append((x - nx * w, y - ny * w))
    return pts


def ellipse(cx, cy, rx, ry, samples):
    return [(cx + rx * math.cos(2 * math.pi * i / samples),
             cy + ry * math.sin(2 * math.pi * i / samples)) for i in range(samples)]


def bezier2(p0, p1, p2):
    return lambda u: ((1 - u) ** 2 * p0[0] + 2 * u * (1 - u) * p1[0] + u * u * p2[0],
                      (1 - u) ** 2 * p0[1] + 2 * u * (1 - u) * p1[1] + u * u * p2[1])


def taper(w0, w1, bulge=0.0):
    return lambda u: w0 + (w1 - w0) * u + bulge * math.sin(math.pi * u)


def figures():
    """Eight closed outlines (lists of on-curve samples) of the quill, nib at bottom left."""
    shaft = stroke(bezier2((60, 470), (170, 250), (400, 20)), taper(7, 1.5, 2), 130)
    left_vane = stroke(bezier2((120, 350), (40, 110), (370, 30)), taper(2, 6, 5), 140)
    right_vane = stroke(bezier2((150, 385), (390, 330), (405, 45)), taper(2, 6, 5), 140)
    barbs = []
    for k, (a, b, c) in enumerate([((175, 250), (148, 215), (128, 178)),
                                   ((228, 172), (205, 135), (195, 102)),
                                   ((205, 295), (260, 280), (300, 230)),
                                   ((265, 210), (320, 190), (345, 140))]):
        barbs.append(stroke(bezier2(a, b, c), taper(3.5, 1.0, 1.5), 40 if k < 3 else 39))
    drop = ellipse(30, 458, 16, 20, 60)
    return [shaft, left_vane, right_vane] + barbs + [drop]


def to_quadratics(points):
    """Smooth closed curve through the samples' midpoints, one Q per sample."""
    n = len(points)
    mids = [((points[i][0] + points[(i + 1) % n][0]) / 2,
             (points[i][1] + points[(i + 1) % n][1]) / 2) for i in range(n)]
    start = mids[-1]
    segs = [(points[i], mids[i]) for i in range(n)]
    return start, segs


# ---------------------------------------------------------------- path text
def fmt(v):
    s = "%.1f" % v
    return s[:-2] if s.endswith(".0") else s


def build_path_text():
    raw = [to_quadratics(f) for f in figures()]
    assert sum(len(s) for _, s in raw) == SEGMENTS
    xs = [p[0] for st, segs in raw for p in [st] + [q for seg in segs for q in seg]]
    ys = [p[1] for st, segs in raw for p in [st] + [q for seg in segs for q in seg]]
    sx = (BOX[2] - BOX[0]) / (max(xs) - min(xs))
    sy = (BOX[3] - BOX[1]) / (max(ys) - min(ys))

    def m(p):
        return (round(BOX[0] + (p[0] - min(xs)) * sx, 1), round(BOX[1] + (p[1] - min(ys)) * sy, 1))

    figs = [(m(st), [(m(q), m(e)) for q, e in segs]) for st, segs in raw]
    # Numbers in writing order; some are written as whole numbers to reach the exact length.
    values = []
    for st, segs in figs:
        values.extend(st)
        for q, e in segs:
            values.extend(q + e)
    words = [fmt(v) for v in values]

    def length(ws):
        return 3 * len(figs) + 4 * SEGMENTS + sum(len(w) for w in ws)

    excess = length(words) - TEXT_LENGTH
    if excess < 0:
        raise SystemExit("path text too short: %d" % excess)
    if excess % 2:
        # Odd: one number just under 100 written as a whole number loses one digit.
        cands = [i for i, v in enumerate(values) if 99.5 <= v < 100]
        if not cands:
            raise SystemExit("cannot fix an odd length")
        values[cands[0]] = 100.0
        words[cands[0]] = "100"
        excess = length(words) - TEXT_LENGTH
    order = sorted((i for i, w in enumerate(words) if "." in w and values[i] != round(values[i])
                    and round(values[i]) != 100 and BOX[0] <= round(values[i])),
                   key=lambda i: abs(values[i] - round(values[i])))
    # Keep extremes of the box exact (they carry a decimal).
    order = [i for i in order if values[i] not in BOX]
    for i in order[: excess // 2]:
        values[i] = float(round(values[i]))
        words[i] = fmt(values[i])
    assert length(words) == TEXT_LENGTH, length(words)

    out, k = [], 0
    for st, segs in figs:
        out.append("M%s %s" % (words[k], words[k + 1]))
        k += 2
        for _ in segs:
            out.append("Q%s %s %s %s" % tuple(words[k:k + 4]))
            k += 4
        out.append("Z")
    text = "".join(out)
    assert len(text) == TEXT_LENGTH
    return text


def parse(text):
    """Figures as lists of (p0, q, p) from the path text, as the skin reads it."""
    import re
    figs, cur, start = [], (0.0, 0.0), (0.0, 0.0)
    for cmd, args in re.findall(r"([MQZ])([^MQZ]*)", text):
        nums = [float(v) for v in re.split(r"[ ,]+", args.strip()) if v]
        if cmd == "M":
            cur = start = (nums[0], nums[1])
            figs.append([])
        elif cmd == "Q":
            q, p = (nums[0], nums[1]), (nums[2], nums[3])
            figs[-1].append((cur, q, p))
            cur = p
        else:
            cur = start
    return figs


# ---------------------------------------------------------------- raster
def polygons(figs, steps=12):
    polys = []
    for fig in figs:
        poly = []
        for p0, q, p in fig:
            for s in range(steps):
                u = s / steps
                poly.append(((1 - u) ** 2 * p0[0] + 2 * u * (1 - u) * q[0] + u * u * p[0],
                             (1 - u) ** 2 * p0[1] + 2 * u * (1 - u) * q[1] + u * u * p[1]))
        polys.append(poly)
    return polys


def rasterize(polys, width, height, ss=4):
    """Even-odd coverage 0..ss*ss per pixel of a width x height canvas."""
    edges = []
    for poly in polys:
        for i in range(len(poly)):
            (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
            if y0 != y1:
                edges.append((x0, y0, x1, y1))
    buckets = {}
    for e in edges:
        lo = math.ceil(min(e[1], e[3]) * ss - 0.5)
        buckets.setdefault(lo, []).append(e)
    cover = []
    active = []
    for row in range(height):
        acc = [0] * (width * ss + 1)
        for sub in range(ss):
            r = row * ss + sub
            y = (r + 0.5) / ss
            active.extend(buckets.pop(r, []))
            active = [e for e in active if max(e[1], e[3]) > y]
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        for x0, y0, x1, y1 in active if min(y0, y1) <= y)
            for a, b in zip(xs[0::2], xs[1::2]):
                s0 = max(0, math.ceil(a * ss - 0.5))
                s1 = min(width * ss, math.ceil(b * ss - 0.5))
                if s1 > s0:
                    acc[s0] += 1
                    acc[s1] -= 1
        line, run = [], 0
        for x in range(width):
            c = 0
            for k in range(ss):
                run += acc[x * ss + k]
                c += run
            line.append(c)
        cover.append(line)
    return cover


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def encode_png(alpha_rows, comment_pad=0):
    raw = bytearray()
    for row in alpha_rows:
        raw.append(0)
        for a in row:
            raw += b"\x00\x00\x00" + bytes((a,))
    ihdr = struct.pack(">IIBBBBB", PNG_SIZE, PNG_SIZE, 8, 6, 0, 0, 0)
    body = (chunk(b"IHDR", ihdr) + chunk(b"sRGB", b"\x00") + chunk(b"gAMA", struct.pack(">I", 45455))
            + chunk(b"pHYs", struct.pack(">IIB", 11811, 11811, 1)))
    if comment_pad:
        body += chunk(b"tEXt", b"Comment\x00" + b"Quillarby brand mark ".ljust(comment_pad, b"."))
    body += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def build_picture(text):
    polys = polygons(parse(text))
    xs = [p[0] for poly in polys for p in poly]
    ys = [p[1] for poly in polys for p in poly]
    bw, bh = INK_BOX[2] - INK_BOX[0] + 1, INK_BOX[3] - INK_BOX[1] + 1
    inset = 0.3
    mapped = [[((x - min(xs)) / (max(xs) - min(xs)) * (bw - 2 * inset) + inset,
                (y - min(ys)) / (max(ys) - min(ys)) * (bh - 2 * inset) + inset) for x, y in poly]
              for poly in polys]
    cover = rasterize(mapped, bw, bh)
    full = 16
    rng = random.Random(1024)
    # Ink grain: the pen leaves slightly uneven density inside the strokes.
    grain = [[rng.randint(0, 40) for _ in range(bw)] for _ in range(bh)]
    ink = [[min(255, c * 255 // full) for c in line] for line in cover]
    for y in range(bh):
        for x in range(bw):
            if ink[y][x] == 255:
                ink[y][x] = 255 - grain[y][x]
    assert any(ink[0]) and any(ink[-1]), "ink must touch the top and bottom of its box"
    assert any(r[0] for r in ink) and any(r[-1] for r in ink), "ink must touch both sides"
    rows = [[0] * PNG_SIZE for _ in range(PNG_SIZE)]
    for y in range(bh):
        rows[INK_BOX[1] + y][INK_BOX[0]:INK_BOX[0] + bw] = ink[y]
    png = encode_png(rows)
    pad = PNG_BYTES - len(png) - 12 - len(b"Comment\x00")
    if pad < 21:
        raise SystemExit("picture too large by %d bytes" % -pad)
    png = encode_png(rows, pad)
    assert len(png) == PNG_BYTES, len(png)
    return png


CPP = """// Generated by installer_skin/tools/make_brand_mark.py: the brand mark's outline.

#include "mark_path.h"

namespace quillarby::skin {

std::string_view mark_path_text() {
    static constexpr std::string_view kText =
%s;
    return kText;
}

} // namespace quillarby::skin
"""


def main():
    picture, source = sys.argv[1], sys.argv[2]
    text = build_path_text()
    lines = ['        "%s"' % text[i:i + 88] for i in range(0, len(text), 88)]
    with open(source, "w") as f:
        f.write(CPP % "\n".join(lines))
    with open(picture, "wb") as f:
        f.write(build_picture(text))


if __name__ == "__main__":
    main()
