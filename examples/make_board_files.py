#!/usr/bin/env python3
"""Writes the sample BBS's own statistics files, which QUORL --board-stats shows:

- SYSINFO.BBS (168 bytes): the calls ever made to the board (signed 32-bit), the last caller's
  name and handle (length byte + 35 each), 92 spare bytes;
- TIMELOG.BBS (71 bytes): the date counting began (length byte + 8, MM-DD-YY), minutes on line
  booked to each hour of the day (24 unsigned 16-bit), and to each weekday (7, left at 0 as most
  boards leave them);
- USERON.BBS (214 bytes a node): name and handle (length byte + 35 each), line (8-bit), speed
  (16-bit), city (length byte + 25), status, attributes (bit 0: logged on invisibly), status
  text (length byte + 10), 98 spare bytes, calls today (16-bit).

Numbers are little-endian.

    python3 examples/make_board_files.py examples/bbs
"""
import os
import struct
import sys

TOTAL_CALLS = 12873
USAGE_SINCE = "11-01-26"
# Minutes on line booked to each hour, 00 to 23: quiet nights, a busy evening.
BUSY_PER_HOUR = [64, 38, 21, 12, 9, 14, 40, 118, 172, 160, 149, 155,
                 190, 176, 168, 181, 230, 287, 344, 402, 418, 376, 251, 133]
HIDDEN = 0x01
# name, handle, line, speed, city, attributes: the three lines of the sample board.
NODES = [
    ("Rosa Delgado", "Rosita", 1, 33600, "Valencia, Spain", 0),
    ("", "", 2, 0, "", 0),  # a free line
    ("Sysop", "", 3, 38400, "Local console", HIDDEN),
]


def text_field(text, size):
    data = text.encode("cp437")
    assert len(data) < size
    return bytes([len(data)]) + data + bytes(size - 1 - len(data))


def sysinfo():
    data = (struct.pack("<i", TOTAL_CALLS) + text_field("Ben O'Connor", 36) +
            text_field("", 36) + bytes(92))
    assert len(data) == 168
    return data


def timelog():
    data = (text_field(USAGE_SINCE, 9) + struct.pack("<24H", *BUSY_PER_HOUR) +
            struct.pack("<7H", *([0] * 7)))
    assert len(data) == 71
    return data


def node(name, handle, line, speed, city, attributes):
    busy = 1 if name else 0
    data = (text_field(name, 36) + text_field(handle, 36) + bytes([line]) +
            struct.pack("<H", speed) + text_field(city, 26) + bytes([busy, attributes]) +
            text_field("Browsing" if name else "", 11) + bytes(98) + struct.pack("<H", busy))
    assert len(data) == 214
    return data


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "."
    files = {
        "SYSINFO.BBS": sysinfo(),
        "TIMELOG.BBS": timelog(),
        "USERON.BBS": b"".join(node(*n) for n in NODES),
    }
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
