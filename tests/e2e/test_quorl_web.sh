#!/usr/bin/env bash
# QUORL's web copy and JSON of the sample BBS, written in the run that writes the reports: the
# status lines, the reports unchanged by them, the JSON read by python3's parser field by field
# against the plain bulletin and the caller file, and the page laid out by headless Chromium at
# a phone's 360 and 412 pixels and a desktop's 1280: measured from the laid-out page, it never
# scrolls sideways, every field of every caller (the times above all) lies inside the window,
# on one line at the desktop and two at most on a phone, in the colours QUORL.CFG gives, and the
# run's time and the sysop's footer line are under the bulletin.
#   bash tests/e2e/test_quorl_web.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-web

# Nine colours that tell the slots apart (as test_quorl_bulletin.sh has them): rules light
# magenta, header brown, line light red, name light cyan, speed dark green, location dark
# cyan, times yellow, counts light green, total light red blinking.
mkdir -p "$work/bin" "$work/out" "$work/plain"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0d\x00\x06\x00\x0c\x00\x0b\x00\x02\x00\x03\x00\x0e\x00\x0a\x00\x1c\x00' \
  >"$work/bin/QUORL.CFG"
bbs=$source_dir/examples/bbs

RA="$bbs" "$work/bin/QUORL" "$work/plain/quorl" >/dev/null || die "QUORL without options: $?"
RA="$bbs" "$work/bin/QUORL" --html="$work/out/bulletin.html" "$work/out/quorl" \
  --json "$work/out/bulletin.json" --html-footer "Call us: telnet bbs.example.org:2323 <&>" \
  >"$work/status.txt" || die "QUORL with --html, --json: $?"
expected=$(cat <<TEXT
■ Reading [$work/bin/QUORL.CFG]
■ Reading [$bbs/lastcall.bbs]
■ Writing [$work/out/quorl.ANS]
■ Writing [$work/out/quorl.ASC]
■ Writing [$work/out/bulletin.html]
■ Writing [$work/out/bulletin.json]
■ Quorlist v1.0 finished.
TEXT
)
status=$(tr -d '\r' <"$work/status.txt" | grep '^■' || true)
[ "$status" = "$expected" ] || { diff <(echo "$expected") <(echo "$status") >&2; fail "status lines"; }
for ext in ANS ASC; do
  cmp "$work/plain/quorl.$ext" "$work/out/quorl.$ext" || fail "the .$ext differs with the other outputs"
done
[ "$(ls -A "$work/out" | tr '\n' ' ')" = "bulletin.html bulletin.json quorl.ANS quorl.ASC " ] ||
  fail "the output directory holds: $(ls -A "$work/out")"

# The JSON, parsed, against the plain bulletin's rows and lines and the caller file's records.
python3 - "$work/out/bulletin.json" "$work/out/quorl.ASC" "$bbs/lastcall.bbs" <<'PY' || fail "the JSON"
import json, re, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
plain = open(sys.argv[2], encoding="cp437", newline="").read().split("\r\n")
raw = open(sys.argv[3], "rb").read()
def text(record, offset, room):
    return record[offset + 1:offset + 1 + min(record[offset], room)].decode("cp437")
records = [raw[i:i + 118] for i in range(0, len(raw), 118)]
shown = [r for r in records if r[99] | r[100] << 8 and not (r[111] <= 5 and r[117] & 1)]
assert data["format"] == 2, data["format"]
assert data["title"] == plain[0].strip(), data["title"]
assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d", data["time"]), data["time"]
rows = []
for line in plain[4:]:
    if not line:
        break
    rows.append(line)
assert len(data["callers"]) == len(rows) == len(shown) == 14, len(data["callers"])
for caller, row, record in zip(data["callers"], rows, shown):
    assert set(caller) == {"line", "name", "handle", "speed", "location", "logOn", "logOff"}
    assert caller["line"] == record[0]
    assert caller["name"] == text(record, 1, 35).rstrip(), caller["name"]
    assert caller["handle"] == text(record, 37, 35).rstrip()
    assert caller["speed"] == record[99] | record[100] << 8
    assert caller["location"] == text(record, 73, 25).rstrip()
    assert caller["logOn"] == text(record, 105, 5) and caller["logOff"] == text(record, 111, 6)
    shown_row = " %-4d %-25s %5d %-25s %s %s" % (caller["line"], caller["name"][:25],
                                                 caller["speed"], caller["location"],
                                                 caller["logOn"], caller["logOff"])
    assert shown_row == row, (shown_row, row)
assert "Sysop" not in json.dumps(data), "the hidden caller is in the JSON"
assert any(c["name"] == "Ursula Brändli" for c in data["callers"])
counts = [l for l in plain if l.startswith(" Callers at ")]
lined = [s for s in data["speeds"] if s["speed"] is not None]
assert [" Callers at %5d Bps : %3d" % (s["speed"], s["callers"]) for s in lined] == counts
others = [s for s in data["speeds"] if s["speed"] is None]
assert others == [{"speed": None, "callers": 2}], others  # the two at 33600
assert sum(s["callers"] for s in data["speeds"]) == data["total"]
assert data["total"] == 14 and plain[-2] == "        Total Callers :  14"
PY

# The page as a browser lays it out.
if ! command -v chromium >/dev/null; then
  [ "${CI:-}" != true ] || die "chromium is not installed"
  echo "chromium is not installed: the page is not drawn"
  e2e_finish PASS
  exit 77
fi
page=$work/out/bulletin.html
grep -q '<title>Morvex Software Quorlister Generator v1.0</title>' "$page" || fail "the page's title"
# The JSON's time to the minute, without the offset.
minute=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["time"][:16])' \
  "$work/out/bulletin.json")
minute=${minute/T/ }
# Colours as rgb(): rules, header, line, name, speed, location, times (QUORL.CFG above).
colours='{"line": "rgb(255, 85, 85)", "name": "rgb(85, 255, 255)", "speed": "rgb(0, 170, 0)",
          "location": "rgb(0, 170, 170)", "time": "rgb(255, 255, 85)"}'
# measure PAGE WIDTH MOST-LINES [MINUTE]: the page at WIDTH pixels, each caller on at most
# MOST-LINES lines; the reason it fails, if it does.
measure() {
  python3 "$source_dir/tests/e2e/browser_page.py" measure "$1" "$2" 900 >"$work/measure.json" ||
    { echo "chromium laid out no page at $2 pixels"; return 1; }
  python3 - "$work/measure.json" "$3" "${4:-}" "$colours" <<'PY'
import json, re, sys
page = json.load(open(sys.argv[1]))
most_lines, minute, colours = int(sys.argv[2]), sys.argv[3], json.loads(sys.argv[4])
width = page["clientWidth"]
problems = []
if page["scrollWidth"] > width:
    problems.append(f"the page scrolls sideways: {page['scrollWidth']} > {width}")
if len(page["rows"]) != 14:
    problems.append(f"{len(page['rows'])} rows")
fields = ["line", "name", "speed", "location", "time", "time"]
for row in page["rows"]:
    texts = [g["text"] for g in row]
    if len(row) != 6 or not all(re.fullmatch(r"\d\d:\d\d ?", t) for t in texts[4:]):
        problems.append(f"not a row of six groups with its times: {texts}")
        continue
    for field, group in zip(fields, row):
        if group["left"] < -0.5 or group["right"] > width + 0.5 or group["right"] <= group["left"]:
            problems.append(f"{field} {group['text']!r} at {group['left']}-{group['right']}, "
                            f"outside the window's 0-{width}")
        if group["colour"] != colours[field]:
            problems.append(f"{field} {group['text']!r} in {group['colour']}")
    lines = len({round(g["top"]) for g in row})
    if lines > most_lines:
        problems.append(f"{texts[1].strip()} on {lines} lines")
time = page["time"]
if minute and (time is None or time["text"] != minute or time["right"] > width + 0.5):
    problems.append(f"the run's time {minute} is not on the page: {time}")
if minute and page["footer"][1:] != ["Call us: telnet bbs.example.org:2323 <&>"]:
    problems.append(f"the footer: {page['footer']}")
print("; ".join(problems[:6]))
sys.exit(1 if problems else 0)
PY
}
for case in "360 2" "412 2" "1280 1"; do
  read -r width lines <<<"$case"
  problem=$(measure "$page" "$width" "$lines" "$minute") || fail "at $width pixels: $problem"
done
# The measure sees the faults it is for: a page that scrolls sideways, and the wide layout on a
# phone, which cuts the times.
sed 's/max-width:100%/min-width:2000px/' "$page" >"$work/wide.html"
measure "$work/wide.html" 412 2 >/dev/null && fail "a page wider than the window passed"
sed 's/max-width:48em/max-width:1em/' "$page" >"$work/unwrapped.html"
problem=$(measure "$work/unwrapped.html" 360 2) && fail "the wide layout passed at 360 pixels"
[[ $problem == *"time "* ]] || fail "at 360 pixels the wide layout's cut times passed: $problem"

# At a desktop's width the cells as drawn: rules, name, speed, counts; then the other slots'
# colours, to tell them apart.
bash "$source_dir/doc/render-page.sh" "$page" "$work/page1280.png" 1280 900 ||
  die "chromium drew no page at 1280 pixels"
python3 "$source_dir/tests/e2e/png_check.py" colours "$work/page1280.png" \
  FF55FF 55FFFF 00AA00 55FF55 AA5500 FF5555 00AAAA FFFF55 ||
  fail "at 1280 pixels the cells are not in their colours"

e2e_finish "web: the page and the JSON from the run, laid out at 360, 412 and 1280 pixels"
