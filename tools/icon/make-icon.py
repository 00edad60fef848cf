#!/usr/bin/env python3
"""Draws the program's mark (quenlo-mark.txt) at every size of the icon and writes quenlo.ico.

Usage: make-icon.py              write quenlo.ico beside this script
       make-icon.py --check      exit 1 unless quenlo.ico holds exactly what the mark draws
       make-icon.py --preview D  also write each size as D/quenlo-<size>.png

Python's standard library only. The build uses the committed quenlo.ico; this script
only makes it again when the mark changes. Sizes up to 64 px are 32-bit bitmaps with
an AND mask (what every Windows version reads), 256 px is PNG (as Windows Vista and
later read it).
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MARK = os.path.join(HERE, "quenlo-mark.txt")
ICON = os.path.join(HERE, "quenlo.ico")
SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
GRID = 16.0
# Up to this size every coordinate is moved to the nearest pixel edge (symmetrically
# about the centre), so that straight edges are crisp instead of half-covered pixels.
HINTED_UP_TO = 48
SUBROWS = 16  # sample rows per pixel row; coverage along a row is exact


def parse_mark(path):
    shapes = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):  # colours start with "#", comments too
                continue
            kind, colour, values = words[0], words[1], [float(v) for v in words[2:]]
            if not (colour.startswith("#") and len(colour) == 7):
                raise SystemExit(f"{path}:{number}: a colour is #RRGGBB")
            rgb = tuple(int(colour[i:i + 2], 16) / 255.0 for i in (1, 3, 5))
            wanted = {"rect": lambda n: n == 4, "roundrect": lambda n: n == 5,
                      "polygon": lambda n: n >= 6 and n % 2 == 0}.get(kind)
            if wanted is None or not wanted(len(values)):
                raise SystemExit(f"{path}:{number}: bad shape line")
            shapes.append((kind, rgb, values))
    if not shapes:
        raise SystemExit(f"{path}: no shapes")
    return shapes


def hint(value, size):
    """A grid value in pixels; snapped to a pixel edge at small sizes."""
    pixels = value * size / GRID
    if size > HINTED_UP_TO:
        return pixels
    centre = size / 2.0
    offset = pixels - centre
    return centre + math.copysign(math.floor(abs(offset) + 0.5), offset)


def outline(kind, values, size):
    """The shape as one closed polygon in pixels."""
    if kind == "polygon":
        return [(hint(values[i], size), hint(values[i + 1], size)) for i in range(0, len(values), 2)]
    left, top, right, bottom = (hint(v, size) for v in values[:4])
    if kind == "rect":
        return [(left, top), (right, top), (right, bottom), (left, bottom)]
    radius = min(values[4] * size / GRID, (right - left) / 2, (bottom - top) / 2)
    steps = max(4, int(radius * 2))
    points = []
    corners = [(right - radius, top + radius, -90), (right - radius, bottom - radius, 0),
               (left + radius, bottom - radius, 90), (left + radius, top + radius, 180)]
    for cx, cy, start in corners:
        for i in range(steps + 1):
            angle = math.radians(start + 90.0 * i / steps)
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return points


def coverage(polygon, size):
    """Per pixel, the fraction of it inside the polygon (non-zero winding)."""
    cover = [[0.0] * size for _ in range(size)]
    edges = []
    for i, (x0, y0) in enumerate(polygon):
        x1, y1 = polygon[(i + 1) % len(polygon)]
        if y0 != y1:
            edges.append((x0, y0, x1, y1, 1 if y1 > y0 else -1))
    weight = 1.0 / SUBROWS
    for row in range(size):
        line = cover[row]
        for sub in range(SUBROWS):
            y = row + (sub + 0.5) / SUBROWS
            crossings = []
            for x0, y0, x1, y1, direction in edges:
                if min(y0, y1) <= y < max(y0, y1):
                    crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), direction))
            crossings.sort()
            winding = 0
            for i in range(len(crossings) - 1):
                winding += crossings[i][1]
                if winding == 0:
                    continue
                a = max(0.0, crossings[i][0])
                b = min(float(size), crossings[i + 1][0])
                while a < b:
                    pixel = int(a)
                    end = min(b, pixel + 1.0)
                    line[pixel] += (end - a) * weight
                    a = end
    return cover


def draw(shapes, size):
    """Premultiplied RGBA floats, row by row from the top, each shape over the ones before."""
    pixels = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for kind, rgb, values in shapes:
        cover = coverage(outline(kind, values, size), size)
        for y in range(size):
            for x in range(size):
                a = min(1.0, cover[y][x])
                if a <= 0.0:
                    continue
                p = pixels[y][x]
                keep = 1.0 - a
                p[0] = rgb[0] * a + p[0] * keep
                p[1] = rgb[1] * a + p[1] * keep
                p[2] = rgb[2] * a + p[2] * keep
                p[3] = a + p[3] * keep
    return pixels


def to_rgba(pixels):
    """Straight 8-bit RGBA rows from premultiplied floats."""
    rows = []
    for line in pixels:
        row = bytearray()
        for r, g, b, a in line:
            alpha = int(round(a * 255))
            if alpha == 0:
                row += b"\0\0\0\0"
                continue
            row += bytes(min(255, int(round(c / a * 255))) for c in (r, g, b)) + bytes([alpha])
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def dib(rows, size):
    """A 32-bit icon bitmap: header, BGRA rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes([b, g, r, a])
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(colour) + bytes(mask)


def ico(images):
    """images: (size, data) in order."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return directory + body


def read_ico(data):
    """Every image of an icon this script wrote, as (size, straight RGBA rows)."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        raise ValueError("not an icon")
    images = []
    for i in range(count):
        side, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size = side or 256
        image = data[offset:offset + length]
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            images.append((size, read_png(image, size)))
        else:
            rows = []
            for y in range(size):
                start = 40 + 4 * size * (size - 1 - y)
                row = bytearray()
                for x in range(size):
                    b, g, r, a = image[start + 4 * x:start + 4 * x + 4]
                    row += bytes([r, g, b, a])
                rows.append(bytes(row))
            if image != dib(rows, size):  # its header or mask is not what this script writes
                raise ValueError(f"the {size} px bitmap is not one this script wrote")
            images.append((size, rows))
    return images


def read_png(data, size):
    position, idat = 8, b""
    while position < len(data):
        length, kind = struct.unpack_from(">I4s", data, position)
        if kind == b"IDAT":
            idat += data[position + 8:position + 8 + length]
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * size
    rows = []
    for y in range(size):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError("a PNG row with a filter this script never writes")
        rows.append(bytes(line[1:]))
    return rows


def main(args):
    shapes = parse_mark(MARK)
    drawn = [(size, to_rgba(draw(shapes, size))) for size in SIZES]
    if "--preview" in args:
        folder = args[args.index("--preview") + 1]
        os.makedirs(folder, exist_ok=True)
        for size, rows in drawn:
            with open(os.path.join(folder, f"quenlo-{size}.png"), "wb") as f:
                f.write(png(rows, size))
    if "--check" in args:
        with open(ICON, "rb") as f:
            try:
                held = read_ico(f.read())
            except (ValueError, struct.error, zlib.error) as e:
                print(f"{ICON}: {e}", file=sys.stderr)
                held = None
        if held != drawn:
            print(f"{ICON} is not what {MARK} draws: run {sys.argv[0]}", file=sys.stderr)
            return 1
        print(f"{os.path.basename(ICON)}: {len(held)} sizes, as the mark draws them")
        return 0
    images = [(size, png(rows, size) if size >= 256 else dib(rows, size)) for size, rows in drawn]
    with open(ICON, "wb") as f:
        f.write(ico(images))
    print(f"wrote {ICON}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
