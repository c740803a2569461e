#!/usr/bin/env bash
# QUORL's --label, --merge-within and --board-stats together on the sample BBS in a real terminal
# (tmux): a caller who dropped and called again, one across midnight, Telnet speeds labelled, the
# board's own files beside lastcall.bbs; the bulletin line for line, the JSON read back by
# python3, the web copy laid out by headless Chromium at a phone's and a desktop's width, the
# .ANS's graph as a terminal draws it; then, in a log as cron writes it, the board's
# files missing and short: their blocks left out with one line each, the bulletin written all
# the same and the run ending with 0.
#   bash tests/e2e/test_quorl_board.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-board

mkdir -p "$work/bin" "$work/out" "$work/bbs"
cp "$build/QUORL" "$source_dir/examples/QUORL.CFG" "$work/bin/"
cp "$source_dir/examples/bbs/"* "$work/bbs/"
# After the sample's callers: Ben's line dropped at 17:40 and he was back at 17:47; a caller
# on line 2 over midnight, twice; Ben again, too late to merge.
python3 - "$work/bbs/lastcall.bbs" <<'PY'
import struct, sys
def text(t, size):
    data = t.encode("cp437")
    return bytes([len(data)]) + data + bytes(size - 1 - len(data))
def record(line, name, location, speed, on, off):
    return (bytes([line]) + text(name, 72) + text(location, 26) + struct.pack("<H", speed) +
            bytes(4) + text(on, 6) + text(off, 6) + bytes(1))
with open(sys.argv[1], "ab") as out:
    out.write(record(3, "Ben O'Connor", "Galway, Ireland", 11520, "17:47", "18:10"))
    out.write(record(2, "Nina Night", "Tromso, Norway", 38400, "23:41", "23:58"))
    out.write(record(2, "NINA NIGHT", "Tromso, Norway", 57600, "00:05", "00:31"))
    out.write(record(3, "Ben O'Connor", "Galway, Ireland", 1200, "08:02", "08:30"))
PY

e2e_start board 80 30 env RA="$work/bbs" "$work/bin/QUORL" --label=38400:Telnet \
  --label=57600:Telnet --label=11520:Telnet --merge-within=10 --board-stats --last=6 \
  --json="$work/out/board.json" --html="$work/out/board.html" "$work/out/board"
expect_exit board 0 "QUORL with the board's options"
wait_for board "Quorlist v1.0 finished." || true
same_stty board
[ "$(screen board | grep -c '^■')" = 7 ] || fail "status lines: $(screen board | grep '^■')"

plain=$(iconv -f CP437 -t UTF-8 "$work/out/board.ASC" | tr -d '\r')
expected=$(cat <<'TEXT'
                 Morvex Software Quorlister Generator v1.0
════════════════════════════════════════════════════════════════════════════
 Line Name                       Speed Location                  LogOn LogOff
────────────────────────────────────────────────────────────────────────────
 3    Fatima Benali              14400 Casablanca, Morocco       14:05 14:50
 2    Hiroshi Tanaka             64000 Osaka, Japan              15:10 15:12
 1    Ursula Brändli             28800 Zürich, Switzerland       16:20 16:55
 3    Ben O'Connor              Telnet Galway, Ireland           17:02 18:10
 2    NINA NIGHT                Telnet Tromso, Norway            23:41 00:31
 3    Ben O'Connor                1200 Galway, Ireland           08:02 08:30


 Callers at  1200 Bps :   1
 Callers by Telnet    :   2
 Callers at 14400 Bps :   1
 Callers at 28800 Bps :   1
 Callers at 64000 Bps :   1

  Calls to this board : 12873

 Minutes on line by hour since 11-01-26 (busiest hour: 418)
                                                          ▄▄ ██
                                                       ▄▄ ██ ██ ██
                                                    ▄▄ ██ ██ ██ ██
                                                 ▄▄ ██ ██ ██ ██ ██ ██
                         ▄▄          ▄▄ ▄▄    ▄▄ ██ ██ ██ ██ ██ ██ ██
                      ▄▄ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ▄▄
                      ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██
 ██ ▄▄ ▄▄ ▄▄ ▄▄ ▄▄ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██ ██
 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23

          On line now :   1 Rosa Delgado

        Total Callers :   6
TEXT
)
if [ "$plain" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$plain") >&2 || true
  fail "the plain bulletin with the board's options"
fi
awk 'length($0) > 80 { exit 1 }' "$work/out/board.ASC" || fail "a line longer than 79 columns"

python3 - "$work/out/board.json" <<'PY' || fail "the JSON"
import json, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
ben = data["callers"][3]
assert (ben["speed"], ben["label"], ben["logOn"], ben["logOff"]) == (11520, "Telnet", "17:02", "18:10"), ben
assert "label" not in data["callers"][5], data["callers"][5]
telnet = [s for s in data["speeds"] if "label" in s]
assert telnet == [{"label": "Telnet", "speeds": [11520, 38400, 57600], "callers": 2}], telnet
board = data["board"]
assert board["totalCalls"] == 12873 and board["usageSince"] == "2026-11-01", board
assert len(board["busyPerHour"]) == 24 and max(board["busyPerHour"]) == 418, board
assert board["online"] == [{"name": "Rosa Delgado", "handle": "Rosita", "line": 1}], board
assert list(data)[-2:] == ["board", "total"] and data["total"] == 6, list(data)
PY

# The web copy as a phone and a desktop lay it out: the page never scrolls sideways (the graph
# scrolls inside its own block), and every field of each row, the wider Speed column's
# included, lies inside the window.
if command -v chromium >/dev/null || command -v chromium-browser >/dev/null; then
  for width in 360 1280; do
    python3 "$source_dir/tests/e2e/browser_page.py" measure "$work/out/board.html" "$width" 900 \
      >"$work/measure.json" || { fail "chromium laid out no page at $width pixels"; continue; }
    python3 - "$work/measure.json" <<'PY' || fail "the web copy at $width pixels"
import json, sys
page = json.load(open(sys.argv[1]))
width = page["clientWidth"]
assert page["scrollWidth"] <= width, (page["scrollWidth"], width)
assert len(page["rows"]) == 6, len(page["rows"])
for row in page["rows"]:
    assert [g["text"].strip() for g in row][2] in ("Telnet", "14400", "64000", "28800", "1200"), row
    for group in row:
        assert -0.5 <= group["left"] and group["right"] <= width + 0.5, (group, width)
PY
  done
else
  echo "chromium not installed: the web copy's layout not measured" >&2
fi

# The .ANS as a caller's terminal draws it: the graph in block characters, in the count lines'
# colour (light green in the default QUORL.CFG).
e2e_start --after "AFTER" show 80 60 bash -c 'iconv -f CP437 -t UTF-8 "$0"' "$work/out/board.ANS"
wait_for show "AFTER" || true
shows show " 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23" ||
  fail "the .ANS shows no hour axis"
shows show " ██ ▄▄ ▄▄ ▄▄ ▄▄ ▄▄ ██" || fail "the .ANS shows no graph: $(screen show)"

# ---- the board's files missing or short, in a log as cron writes it: their blocks left out,
# one line each, and the run ends with 0
rm "$work/bbs/TIMELOG.BBS"
head -c 300 "$source_dir/examples/bbs/USERON.BBS" >"$work/bbs/USERON.BBS"
rc=0
RA="$work/bbs" "$work/bin/QUORL" --board-stats --strict "$work/out/missing" >"$work/missing.log" 2>&1 ||
  rc=$?
[ "$rc" = 0 ] || fail "QUORL with files missing: exit code $rc"
status=$(tr -d '\r' <"$work/missing.log" | grep '^■' || true)
expected=$(cat <<TEXT
■ Reading [$work/bin/QUORL.CFG]
■ Reading [$work/bbs/lastcall.bbs]
■ Usage by hour left out, no such file [$work/bbs/TIMELOG.BBS]
■ On line now left out, 300 bytes, not whole nodes of 214 [$work/bbs/USERON.BBS]
■ Writing [$work/out/missing.ANS]
■ Writing [$work/out/missing.ASC]
■ Quorlist v1.0 finished.
TEXT
)
[ "$status" = "$expected" ] || { diff <(echo "$expected") <(echo "$status") >&2; fail "status lines"; }
tail=$(iconv -f CP437 -t UTF-8 "$work/out/missing.ASC" | tr -d '\r' | tail -4)
[ "$tail" = "$(printf '\n  Calls to this board : 12873\n\n        Total Callers :  18')" ] ||
  fail "with two files left out the bulletin ends: $tail"

e2e_finish "board: labels, merged rows and the board's files in a terminal, files left out"
