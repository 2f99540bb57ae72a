#!/usr/bin/env python3
"""Draws the wizard's skin images and the application icon.

    make_skin.py OUTPUT_DIR

Writes one 32-bit RGBA PNG per skin image, app.ico, and skin.rc that embeds the
PNGs as resources of type "PNG". Output is a pure function of this file: shapes
are drawn with signed distances (one sample per pixel) or a fixed sub-sample
grid, and the only "random" numbers come from a fixed linear congruential
sequence.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

# Colours named by the image table.
BG_TOP = (46, 160, 255)
BG_BOTTOM = (34, 138, 255)
WHITE = (255, 255, 255)
CLOSE_HOVER = (255, 93, 93)
CLOSE_PRESSED = (255, 156, 156)
MIN_HOVER = (106, 186, 255)
MIN_PRESSED = (196, 226, 252)
DARK_GREY = (64, 64, 64)
GREY = (120, 120, 120)
PRIMARY = [(57, 124, 232), (3, 77, 196), (0, 98, 255)]        # normal, hover, pressed
SECONDARY = [(225, 225, 225), (197, 197, 197), (187, 187, 187)]
FINISH = [(57, 124, 232), (0, 98, 255), (3, 77, 196)]
TRACK_GREY = (205, 205, 205)
TRACK_FILL = (126, 174, 249)
ROCKET_BODY = (40, 112, 232)
ROCKET_DARK = (22, 78, 180)
ROCKET_FIN = (255, 136, 24)
ROCKET_FLAME = (255, 196, 64)
APP_BLUE = (57, 124, 232)


class Canvas:
    """Straight (not premultiplied) RGBA pixels, drawn with source-over blending."""

    def __init__(self, w, h, rgba=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(rgba) * (w * h))

    def blend(self, x, y, rgb, a):
        """Source-over of colour rgb with opacity a (0..1) at pixel (x, y)."""
        if a <= 0.0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        if a > 1.0:
            a = 1.0
        px = self.px
        i = (y * self.w + x) * 4
        da = px[i + 3] / 255.0
        oa = a + da * (1.0 - a)
        k = da * (1.0 - a)
        for c in range(3):
            px[i + c] = int((rgb[c] * a + px[i + c] * k) / oa + 0.5)
        px[i + 3] = int(oa * 255.0 + 0.5)

    def fill_rows(self, colour_of_row):
        for y in range(self.h):
            r, g, b = colour_of_row(y)
            self.px[y * self.w * 4:(y + 1) * self.w * 4] = bytes((r, g, b, 255)) * self.w

    def fill(self, rgb, a=1.0):
        """Covers the whole canvas (used for the square button backgrounds)."""
        for y in range(self.h):
            for x in range(self.w):
                self.blend(x, y, rgb, a)

    def sdf(self, box, dist, rgb, a=1.0):
        """Fills where the signed distance dist(px, py) < 0, anti-aliased over one pixel."""
        x0, y0, x1, y1 = (int(math.floor(box[0])) - 1, int(math.floor(box[1])) - 1,
                          int(math.ceil(box[2])) + 1, int(math.ceil(box[3])) + 1)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                cov = 0.5 - dist(x + 0.5, y + 0.5)
                if cov > 0.0:
                    self.blend(x, y, rgb, a * (cov if cov < 1.0 else 1.0))

    def round_rect(self, x0, y0, x1, y1, r, rgb, a=1.0):
        self.sdf((x0, y0, x1, y1), round_box(x0, y0, x1, y1, r), rgb, a)

    def round_outline(self, x0, y0, x1, y1, r, width, rgb, a=1.0):
        d = round_box(x0, y0, x1, y1, r)
        half = width / 2.0
        self.sdf((x0 - width, y0 - width, x1 + width, y1 + width),
                 lambda px, py: abs(d(px, py)) - half, rgb, a)

    def disc(self, cx, cy, radius, rgb, a=1.0):
        self.sdf((cx - radius, cy - radius, cx + radius, cy + radius),
                 lambda px, py: math.hypot(px - cx, py - cy) - radius, rgb, a)

    def line(self, xa, ya, xb, yb, width, rgb, a=1.0):
        """A round-capped stroke; only pixels near the segment are visited."""
        half = width / 2.0
        d = segment(xa, ya, xb, yb, half)
        reach = int(math.ceil(half)) + 2
        if abs(xb - xa) >= abs(yb - ya):
            for x in range(int(min(xa, xb) - half) - 1, int(max(xa, xb) + half) + 2):
                t = 0.0 if xb == xa else min(1.0, max(0.0, (x + 0.5 - xa) / (xb - xa)))
                yc = int(ya + (yb - ya) * t)
                for y in range(yc - reach, yc + reach + 1):
                    self._cover(x, y, d, rgb, a)
        else:
            for y in range(int(min(ya, yb) - half) - 1, int(max(ya, yb) + half) + 2):
                t = min(1.0, max(0.0, (y + 0.5 - ya) / (yb - ya)))
                xc = int(xa + (xb - xa) * t)
                for x in range(xc - reach, xc + reach + 1):
                    self._cover(x, y, d, rgb, a)

    def _cover(self, x, y, dist, rgb, a):
        cov = 0.5 - dist(x + 0.5, y + 0.5)
        if cov > 0.0:
            self.blend(x, y, rgb, a * (cov if cov < 1.0 else 1.0))

    def polygon(self, points, rgb, a=1.0, grid=4):
        """Even-odd fill, coverage from a grid x grid sub-sample pattern."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        step = 1.0 / grid
        n = len(points)
        for y in range(max(0, int(min(ys))), min(self.h, int(math.ceil(max(ys))) + 1)):
            for x in range(max(0, int(min(xs))), min(self.w, int(math.ceil(max(xs))) + 1)):
                hits = 0
                for sy in range(grid):
                    py = y + (sy + 0.5) * step
                    for sx in range(grid):
                        px = x + (sx + 0.5) * step
                        inside = False
                        for i in range(n):
                            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                                inside = not inside
                        hits += inside
                if hits:
                    self.blend(x, y, rgb, a * hits / (grid * grid))

    def clear(self, x0, y0, x1, y1):
        """Makes a pixel rectangle fully transparent."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                i = (y * self.w + x) * 4
                self.px[i:i + 4] = b"\0\0\0\0"

    def pixel(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.px[i:i + 4])

    def png(self):
        stride = self.w * 4
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            c = struct.pack(">I", len(data)) + tag + data
            return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def round_box(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def d(px, py):
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d


def segment(xa, ya, xb, yb, half):
    dx, dy = xb - xa, yb - ya
    ll = dx * dx + dy * dy

    def d(px, py):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - xa) * dx + (py - ya) * dy) / ll))
        return math.hypot(px - xa - dx * t, py - ya - dy * t) - half
    return d


def ellipse(cx, cy, rx, ry):
    def d(px, py):
        # Distance approximated by scaling to a circle; exact enough at these sizes.
        k = math.hypot((px - cx) / rx, (py - cy) / ry)
        return (k - 1.0) * min(rx, ry)
    return d


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Lcg:
    """A fixed pseudo-random sequence, so every run draws the same picture."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x7FFFFFFF


# ---------------------------------------------------------------- the images

def draw_background(w, h):
    c = Canvas(w, h)
    c.fill_rows(lambda y: lerp(BG_TOP, BG_BOTTOM, y / (h - 1)))
    # Dots joined by lines, faint, in the lower half.
    rnd = Lcg(20240611)
    points = []
    columns = 13
    for i in range(columns * 2):
        x = (i % columns + rnd.next()) * w / columns
        y = h * 0.5 + 12 + rnd.next() * (h * 0.5 - 20)
        points.append((x, y))
    edges = set()
    for i, (xa, ya) in enumerate(points):
        near = sorted((math.hypot(xb - xa, yb - ya), j) for j, (xb, yb) in enumerate(points) if j != i)
        for _, j in near[:2]:
            edges.add((min(i, j), max(i, j)))
    for i, j in sorted(edges):
        c.line(points[i][0], points[i][1], points[j][0], points[j][1], 1.0, WHITE, 0.13)
    for x, y in points:
        c.disc(x, y, 2.2, WHITE, 0.30)
    return c


def draw_logo(w, h):
    """A printer: paper in, body, label out; white on transparent."""
    c = Canvas(w, h)
    c.round_outline(5.5, 1.5, 14.5, 8, 1, 1.2, WHITE)
    c.round_rect(1.5, 7, 18.5, 14.5, 2.5, WHITE)
    c.clear(5, 11, 15, 12)
    c.round_rect(5.5, 12, 14.5, 18.5, 1, WHITE)
    c.clear(6, 13, 14, 18)
    c.round_rect(7.5, 14.5, 12.5, 15.5, 0.3, WHITE)
    return c


def draw_cross(w, h, background, colour):
    c = Canvas(w, h)
    if background:
        c.fill(background)
    c.line(9, 9, 17, 17, 1.6, colour)
    c.line(17, 9, 9, 17, 1.6, colour)
    return c


def draw_bar(w, h, background, colour):
    c = Canvas(w, h)
    if background:
        c.fill(background)
    c.round_rect(8, 12.5, 18, 14.5, 0.5, colour)
    return c


def draw_button(w, h, colour, radius):
    c = Canvas(w, h)
    c.round_rect(0, 0, w, h, radius, colour)
    return c


def draw_track_left_empty(w, h):
    c = Canvas(w, h)
    c.round_outline(0.5, 0.5, w + 6, h - 0.5, 4, 1.0, TRACK_GREY)
    return c


def draw_track_left_filled(w, h):
    c = Canvas(w, h)
    c.round_rect(0, 0, w + 6, h, 4.5, TRACK_FILL)
    return c


def draw_track_right(w, h):
    c = Canvas(w, h)
    c.round_outline(-6, 0.5, w - 0.5, h - 0.5, 4, 1.0, TRACK_GREY)
    return c


def draw_rocket(w, h):
    c = Canvas(w, h)
    cy = h / 2.0
    c.polygon([(7, cy - 2.5), (7, cy + 2.5), (0.5, cy)], ROCKET_FLAME)
    c.polygon([(8, cy - 3), (15, cy - 3), (10, cy - 10.5), (5, cy - 10.5)], ROCKET_FIN)
    c.polygon([(8, cy + 3), (15, cy + 3), (10, cy + 10.5), (5, cy + 10.5)], ROCKET_FIN)
    c.sdf((5, cy - 6, 30, cy + 6), ellipse(17.5, cy, 12.5, 5.6), ROCKET_BODY)
    c.sdf((24, cy - 4, 30, cy + 4), lambda px, py: max(ellipse(17.5, cy, 12.5, 5.6)(px, py), 25.5 - px),
          ROCKET_DARK)
    c.disc(19, cy, 2.6, WHITE)
    c.disc(19, cy, 1.5, (150, 200, 255))
    return c


def draw_product(w, h):
    """A monitor showing a label-design application, a label printer, and a caption box."""
    c = Canvas(w, h)
    s = w / 170.0

    def rr(x0, y0, x1, y1, r, rgb, a=1.0):
        c.round_rect(x0 * s, y0 * s, x1 * s, y1 * s, r * s, rgb, a)

    # Monitor and stand.
    rr(74, 104, 96, 122, 1, (150, 160, 176))
    rr(56, 118, 114, 126, 3, (176, 186, 200))
    rr(16, 18, 154, 110, 6, (44, 52, 66))
    rr(22, 24, 148, 102, 2, (246, 248, 251))
    # The application: title bar, tool strip with tool icons, the label being designed.
    rr(22, 24, 148, 33, 1.5, APP_BLUE)
    for i, x in enumerate((26, 31, 36)):
        c.disc(x * s + 0.5, 28.5 * s, 1.4 * s, WHITE, 0.9 if i == 0 else 0.6)
    rr(22, 33, 36, 102, 0, (226, 232, 241))
    for k in range(5):
        rr(25, 38 + k * 12, 33, 46 + k * 12, 1.5, (150, 166, 190) if k != 1 else APP_BLUE)
    rr(42, 40, 136, 96, 3, (200, 208, 220))          # label shadow
    rr(41, 39, 135, 95, 3, WHITE)
    rr(48, 45, 104, 50, 1, (60, 66, 80))                # label text lines
    rr(48, 54, 90, 58, 1, (130, 138, 152))
    rnd = Lcg(170)
    x = 48.0
    while x < 100:                                      # barcode
        bar = 0.8 + int(rnd.next() * 3) * 0.8
        rr(x, 64, x + bar, 88, 0, (30, 34, 44))
        x += bar + 0.8 + int(rnd.next() * 2) * 0.8
    for qy in range(6):                                 # two-dimensional code
        for qx in range(6):
            corner = (qx < 2 and qy < 2) or (qx > 3 and qy < 2) or (qx < 2 and qy > 3)
            if corner or rnd.next() > 0.5:
                rr(108 + qx * 3.8, 64 + qy * 3.8, 111.8 + qx * 3.8, 67.8 + qy * 3.8, 0, (30, 34, 44))
    # The label printer in front, with a printed label coming out.
    rr(102, 94, 162, 140, 8, (84, 96, 116))
    rr(103, 95, 161, 139, 7, (248, 249, 252))
    rr(103, 95, 161, 111, 7, (70, 80, 98))
    rr(103, 104, 161, 111, 0, (70, 80, 98))
    rr(112, 111, 152, 113, 0.5, (40, 46, 58))          # paper slot
    rr(116, 112, 148, 128, 1.5, WHITE)
    rr(117, 113, 147, 127, 1, (255, 255, 255))
    for k, width in enumerate((1.2, 0.8, 1.6, 0.8, 1.2, 2.0, 0.8, 1.2, 1.6, 0.8, 1.2)):
        rr(120 + k * 2.4, 116, 120 + k * 2.4 + width * 0.9, 124, 0, (30, 34, 44))
    c.disc(153 * s, 132 * s, 2.4 * s, APP_BLUE)
    # Caption box.
    rr(12, 144, 158, 166, 6, (20, 60, 140), 0.25)
    rr(10, 142, 156, 164, 6, WHITE, 0.95)
    rr(10, 142, 17, 164, 3, APP_BLUE)
    rr(14, 142, 17, 164, 0, APP_BLUE)
    rr(24, 148, 118, 152, 1.5, (70, 80, 98))
    rr(24, 155, 94, 159, 1.5, (150, 160, 176))
    return c


def draw_icon(size):
    c = Canvas(size, size)
    s = size / 48.0
    r = 9 * s
    for y in range(size):
        colour = lerp(BG_TOP, BG_BOTTOM, y / max(1, size - 1))
        d = round_box(1 * s, 1 * s, 47 * s, 47 * s, r)
        for x in range(size):
            cov = 0.5 - d(x + 0.5, y + 0.5)
            if cov > 0:
                c.blend(x, y, colour, min(1.0, cov))
    c.round_rect(14 * s, 8 * s, 34 * s, 20 * s, 1.5 * s, WHITE)
    c.round_rect(7 * s, 18 * s, 41 * s, 33 * s, 4 * s, WHITE)
    c.round_rect(13 * s, 28 * s, 35 * s, 30 * s, 0.5 * s, (30, 90, 200))
    c.round_rect(14 * s, 29 * s, 34 * s, 41 * s, 1.5 * s, WHITE)
    c.round_rect(18 * s, 33 * s, 30 * s, 35.5 * s, 0.5 * s, APP_BLUE)
    c.disc(36 * s, 23 * s, 1.6 * s, (57, 200, 120))
    return c


def pressed_cross(w, h):
    return draw_cross(w, h, CLOSE_PRESSED, DARK_GREY)


# id, file name, width, height, how it is drawn
SKIN_IMAGES = [
    (129, "background", 520, 334, draw_background),
    (130, "product", 170, 170, draw_product),
    (131, "logo", 20, 20, draw_logo),
    (132, "close_normal", 26, 26, lambda w, h: draw_cross(w, h, None, WHITE)),
    (133, "close_hover", 26, 26, lambda w, h: draw_cross(w, h, CLOSE_HOVER, WHITE)),
    (137, "close_pressed", 26, 26, pressed_cross),
    (134, "min_normal", 26, 26, lambda w, h: draw_bar(w, h, None, WHITE)),
    (135, "min_hover", 26, 26, lambda w, h: draw_bar(w, h, MIN_HOVER, WHITE)),
    (136, "min_pressed", 26, 26, lambda w, h: draw_bar(w, h, MIN_PRESSED, GREY)),
    (139, "next_normal", 90, 24, lambda w, h: draw_button(w, h, PRIMARY[0], 4)),
    (140, "next_hover", 90, 24, lambda w, h: draw_button(w, h, PRIMARY[1], 4)),
    (141, "next_pressed", 90, 24, lambda w, h: draw_button(w, h, PRIMARY[2], 4)),
    (149, "secondary_normal", 90, 24, lambda w, h: draw_button(w, h, SECONDARY[0], 4)),
    (150, "secondary_hover", 90, 24, lambda w, h: draw_button(w, h, SECONDARY[1], 4)),
    (151, "secondary_pressed", 90, 24, lambda w, h: draw_button(w, h, SECONDARY[2], 4)),
    (152, "finish_normal", 176, 46, lambda w, h: draw_button(w, h, FINISH[0], 6)),
    (153, "finish_hover", 176, 46, lambda w, h: draw_button(w, h, FINISH[1], 6)),
    (154, "finish_pressed", 176, 46, lambda w, h: draw_button(w, h, FINISH[2], 6)),
    (143, "track_left_empty", 4, 13, draw_track_left_empty),
    (145, "track_left_filled", 4, 13, draw_track_left_filled),
    (144, "track_right", 5, 13, draw_track_right),
    (146, "rocket", 31, 26, draw_rocket),
    (147, "product_large", 189, 189, draw_product),
]

ICON_SIZES = (48, 32, 16)


# ---------------------------------------------------------------- the icon file

# 4-bit: a palette of the icon's own colours.
PALETTE4 = [(0, 0, 0), (255, 255, 255), BG_TOP, BG_BOTTOM, (40, 149, 255), APP_BLUE, (30, 90, 200),
            (57, 200, 120), (128, 128, 128), (192, 192, 192), (150, 205, 255), (200, 228, 255),
            (100, 180, 255), (0, 64, 160), (226, 232, 241), (90, 140, 220)]
# 8-bit: a 6 x 6 x 6 colour cube, the rest unused.
CUBE = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
PALETTE8 = CUBE + [(0, 0, 0)] * (256 - len(CUBE))


def nearest16(rgb):
    return min(range(16), key=lambda i: sum((PALETTE4[i][k] - rgb[k]) ** 2 for k in range(3)))


def cube_index(rgb):
    r, g, b = ((v + 25) // 51 for v in rgb)
    return r * 36 + g * 6 + b


def ico_image(c, bpp):
    """A BMP icon image (bottom-up XOR bits, then the AND mask: 1 where transparent)."""
    mask_stride = ((c.w + 31) // 32) * 4
    mask = bytearray(mask_stride * c.h)
    rows = []
    for y in reversed(range(c.h)):
        row = []
        for x in range(c.w):
            r, g, b, a = c.pixel(x, y)
            if a < 128:
                mask[(c.h - 1 - y) * mask_stride + x // 8] |= 0x80 >> (x % 8)
            row.append((r, g, b, a))
        rows.append(row)
    if bpp == 32:
        palette = b""
        bits = bytearray()
        for row in rows:
            for r, g, b, a in row:
                bits += bytes((b, g, r, a))
    else:
        table = PALETTE4 if bpp == 4 else PALETTE8
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
        index = nearest16 if bpp == 4 else cube_index
        stride = ((c.w * bpp + 31) // 32) * 4
        bits = bytearray()
        for row in rows:
            line = bytearray(stride)
            for x, (r, g, b, a) in enumerate(row):
                i = index((r, g, b)) if a >= 128 else 0
                if bpp == 8:
                    line[x] = i
                else:
                    line[x // 2] |= i << (4 if x % 2 == 0 else 0)
            bits += line
    header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, bpp, 0, len(bits) + len(mask), 0, 0,
                         0, 0)
    return header + palette + bytes(bits) + bytes(mask)


def write_ico(path, canvases):
    entries = [(c, bpp, ico_image(c, bpp)) for c in canvases for bpp in (4, 8, 32)]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for c, bpp, data in entries:
        colours = 16 if bpp == 4 else 0
        out += struct.pack("<BBBBHHII", c.w % 256, c.h % 256, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
    path.write_bytes(out + b"".join(data for _, _, data in entries))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    lines = ["// Generated by tools/make_skin.py", "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED"]
    for rid, name, w, h, draw in SKIN_IMAGES:
        (out / f"{name}.png").write_bytes(draw(w, h).png())
        lines.append(f'{rid} PNG "skin/{name}.png"')
    (out / "skin.rc").write_text("\n".join(lines) + "\n")
    write_ico(out / "app.ico", [draw_icon(s) for s in ICON_SIZES])


if __name__ == "__main__":
    main()
