#!/usr/bin/env python3
"""Checks a browser's screenshot of QUORL's web copy, read with a small PNG reader (zlib only).

    png_check.py colours PNG RULE NAME SPEED COUNTS [OTHER...]
        The colours as RRGGBB: the rules' pixels give the bulletin's 76 columns and where the
        caller rows begin, the count lines' where they end; in those rows the name cells
        (columns 7-31) are drawn in NAME and the speed cells (33-37) in SPEED, told apart from
        the other slots' colours given. (The page's layout at a desktop's width, where each row
        is one line.)
Exits 0 when the check holds, 1 with the reason when it does not.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA without interlace is read")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def drawn_in(pixel, colour):
    """A pixel of text in that colour on black: the colour itself where the glyph covers the
    pixel, the colour scaled down where it covers a part (the edges of small type)."""
    coverage = max(pixel) / max(colour)
    if coverage < 0.4 or coverage > 1.1:
        return False
    return all(abs(p - coverage * c) <= 14 for p, c in zip(pixel, colour))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def check_colours(path, rule, name, speed, counts, others):
    width, height, rows = read_png(path)
    rule_pixels = [(x, y) for y in range(height) for x in range(width)
                   if drawn_in(rows[y][x], rule)]
    count_rows = [y for y in range(height) if any(drawn_in(p, counts) for p in rows[y])]
    if not rule_pixels or not count_rows:
        return f"{path}: no rule or no count line in the picture"
    x0 = min(x for x, _ in rule_pixels)
    x1 = max(x for x, _ in rule_pixels)
    column = (x1 - x0 + 1) / 76
    top = max(y for _, y in rule_pixels) + 1
    bottom = min(y for y in count_rows if y > top)
    candidates = {"name": name, "speed": speed, "rule": rule, "counts": counts}
    for i, other in enumerate(others):
        candidates[f"other {i + 1}"] = other
    for field, first, last in (("name", 7, 31), ("speed", 33, 37)):
        left, right = int(x0 + (first - 1) * column) + 1, int(x0 + last * column) - 1
        found = {}
        for y in range(top, bottom):
            for x in range(left, right + 1):
                for label, colour in candidates.items():
                    if drawn_in(rows[y][x], colour):
                        found[label] = found.get(label, 0) + 1
        total = sum(found.values())
        mine = found.get(field, 0)
        if mine < 20 or mine < 0.95 * total:
            return (f"{path}: the {field} cells (x {left}-{right}, y {top}-{bottom}) are not in "
                    f"their colour: {found}")
    return None


def main():
    if len(sys.argv) >= 7 and sys.argv[1] == "colours":
        colours = [hex_colour(c) for c in sys.argv[3:]]
        problem = check_colours(sys.argv[2], *colours[:4], colours[4:])
    else:
        sys.exit(__doc__)
    if problem:
        print(problem)
        sys.exit(1)


if __name__ == "__main__":
    main()
