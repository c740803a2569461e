#!/usr/bin/env python3
"""Writes the sample BBS's lastcall.bbs: the last callers of a small three-line board.

Each record is 118 bytes: line (1), name (length byte + 71; the generator uses at most 25
characters), location (length byte + 25), speed (16-bit little-endian, 0 for a
line that was only reset), 4 bytes the generator skips, log-on time (length byte + 5) and
log-off time (length byte + 5), then the attribute byte whose bit 0 marks an invisible logon.

    python3 examples/make_lastcall.py examples/bbs/lastcall.bbs
"""
import struct
import sys

RECORD_BYTES = 118
HIDDEN = 0x01

# line, name, location, speed, log-on, log-off, attributes
CALLERS = [
    (1, "Marta Kowalczyk", "Gdynia, Poland", 28800, "07:12", "07:31", 0),
    (2, "Jens Albrecht", "Kiel, Germany", 14400, "07:40", "08:02", 0),
    (1, "Rosa Delgado", "Valencia, Spain", 33600, "08:15", "08:19", 0),
    (3, "Tom Whitfield", "Leeds, UK", 2400, "08:20", "09:05", 0),
    (2, "", "", 0, "", "", 0),  # the line was reset, nobody called
    (1, "Pieter van Dijk", "Utrecht, Netherlands", 57600, "09:31", "09:58", 0),
    (3, "Sysop", "Local console", 38400, "10:02", "10:04", HIDDEN),
    (2, "Anna Lindqvist", "Uppsala, Sweden", 9600, "10:11", "10:43", 0),
    (1, "Giorgos Papadakis", "Heraklion, Crete", 28800, "11:00", "11:20", 0),
    (3, "Chen Wei", "Vancouver, BC", 14400, "11:25", "11:26", 0),
    (2, "Jean-Luc Moreau", "Lyon, France", 19200, "12:48", "13:30", 0),
    (1, "Oskar Nowak", "Brno, Czech Republic", 33600, "13:35", "14:01", 0),
    (3, "Fatima Benali", "Casablanca, Morocco", 14400, "14:05", "14:50", 0),
    (2, "Hiroshi Tanaka", "Osaka, Japan", 64000, "15:10", "15:12", 0),
    (1, "Ursula Brändli", "Zürich, Switzerland", 28800, "16:20", "16:55", 0),
    (3, "Ben O'Connor", "Galway, Ireland", 1200, "17:02", "17:40", 0),
]


def text_field(text, size):
    data = text.encode("cp437")
    assert len(data) < size
    return bytes([len(data)]) + data + bytes(size - 1 - len(data))


def record(line, name, location, speed, log_on, log_off, attributes):
    data = (bytes([line]) + text_field(name, 72) +
            text_field(location, 26) + struct.pack("<H", speed) + bytes(4) +
            text_field(log_on, 6) + text_field(log_off, 6) + bytes([attributes]))
    assert len(data) == RECORD_BYTES
    return data


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "lastcall.bbs"
    with open(path, "wb") as out:
        for caller in CALLERS:
            out.write(record(*caller))


if __name__ == "__main__":
    main()
