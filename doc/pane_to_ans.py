#!/usr/bin/env python3
"""Turns what `tmux capture-pane -p -e` printed (UTF-8 text with SGR colour sequences) into an
ANSI picture as a BBS caller's terminal gets it: code page 437 bytes, each cell's PC colours as
SGR sequences (bold for the bright foregrounds), CR LF after each row.
    pane_to_ans.py < capture > picture.ans"""
import re
import sys

# ANSI order red-green-blue against the PC's blue-green-red: bits 0 and 2 swapped.
SWAP = [0, 4, 2, 6, 1, 5, 3, 7]
DEFAULT_FG, DEFAULT_BG = 7, 0
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


class Pen:
    def __init__(self):
        self.fg, self.bg, self.bold, self.blink, self.reverse = DEFAULT_FG, DEFAULT_BG, False, False, False

    def apply(self, params):
        codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.__init__()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c in (5, 6):
                self.blink = True
            elif c == 25:
                self.blink = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = SWAP[c - 30]
            elif c == 39:
                self.fg = DEFAULT_FG
            elif 40 <= c <= 47:
                self.bg = SWAP[c - 40]
            elif c == 49:
                self.bg = DEFAULT_BG
            elif 90 <= c <= 97:
                self.fg = SWAP[c - 90] + 8
            elif 100 <= c <= 107:
                self.bg = SWAP[c - 100]  # a text-mode background has no bright half
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                n = codes[i + 2]
                colour = SWAP[n % 8] + (8 if 8 <= n < 16 else 0) if n < 16 else DEFAULT_FG
                if c == 38:
                    self.fg = colour
                else:
                    self.bg = colour & 7
                i += 2
            i += 1

    def cell(self):
        fg = self.fg + (8 if self.bold and self.fg < 8 else 0)
        bg = self.bg
        if self.reverse:
            fg, bg = bg, fg & 7
        return fg, bg, self.blink


def cells(line, pen):
    row, at = [], 0
    for m in SGR.finditer(line):
        row += [(ch, pen.cell()) for ch in line[at:m.start()]]
        pen.apply(m.group(1))
        at = m.end()
    row += [(ch, pen.cell()) for ch in line[at:]]
    return row


def sgr(fg, bg, blink):
    parts = ["0"] + (["1"] if fg >= 8 else []) + (["5"] if blink else [])
    parts += ["3%d" % SWAP[fg & 7], "4%d" % SWAP[bg]]
    return "\x1b[" + ";".join(parts) + "m"


def main():
    out = bytearray()
    pen = Pen()  # tmux carries the pen over from one row to the next
    for line in sys.stdin.read().split("\n"):
        row = cells(line, pen)
        while row and row[-1][0] == " " and row[-1][1][1] == 0:
            row.pop()  # blanks on black at the end: the row ends, as a caller's terminal shows it
        last = None
        for ch, look in row:
            if look != last:
                out += sgr(*look).encode("ascii")
                last = look
            out += ch.encode("cp437", errors="replace")
        out += b"\x1b[0m\r\n"
    while out.endswith(b"\x1b[0m\r\n\x1b[0m\r\n"):
        out = out[: -len(b"\x1b[0m\r\n")]
    sys.stdout.buffer.write(bytes(out))


main()
