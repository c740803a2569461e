#!/usr/bin/env bash
# QUORL's web copy and JSON of the sample BBS, written in the run that writes the reports: the
# status lines, the reports unchanged by them, the JSON read by python3's parser against the
# plain bulletin, and the page drawn by headless Chromium: at 412 and 1280 pixels it is no wider
# than the window, and its name and speed cells have the colours QUORL.CFG gives them.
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
  --json "$work/out/bulletin.json" >"$work/status.txt" || die "QUORL with --html, --json: $?"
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

# The JSON, parsed, against the plain bulletin's rows and lines.
python3 - "$work/out/bulletin.json" "$work/out/quorl.ASC" <<'PY' || fail "the JSON"
import json, re, sys
data = json.load(open(sys.argv[1], encoding="utf-8"))
plain = open(sys.argv[2], encoding="cp437", newline="").read().split("\r\n")
assert data["format"] == 1, data["format"]
assert data["title"] == plain[0].strip(), data["title"]
assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d", data["time"]), data["time"]
rows = []
for line in plain[4:]:
    if not line:
        break
    rows.append(line)
assert len(data["callers"]) == len(rows) == 14, len(data["callers"])
for caller, row in zip(data["callers"], rows):
    shown = " %-4d %-25s %5d %-25s %s %s" % (caller["line"], caller["name"], caller["speed"],
                                             caller["location"], caller["logOn"],
                                             caller["logOff"])
    assert shown == row, (shown, row)
    assert set(caller) == {"line", "name", "handle", "speed", "location", "logOn", "logOff"}
assert "Sysop" not in json.dumps(data), "the hidden caller is in the JSON"
assert any(c["name"] == "Ursula Brändli" for c in data["callers"])
counts = [l for l in plain if l.startswith(" Callers at ")]
assert [" Callers at %5d Bps : %3d" % (s["speed"], s["callers"]) for s in data["speeds"]] == counts
assert data["total"] == 14 and plain[-2] == "        Total Callers :  14"
PY

# The page as a browser draws it.
if ! command -v chromium >/dev/null; then
  [ "${CI:-}" != true ] || die "chromium is not installed"
  echo "chromium is not installed: the page is not drawn"
  e2e_finish PASS
  exit 77
fi
page=$work/out/bulletin.html
grep -q '<title>Morvex Software Quorlister Generator v1.0</title>' "$page" || fail "the page's title"
for width in 412 1280; do
  bash "$source_dir/doc/render-page.sh" "$page" "$work/page$width.png" "$width" 900 ||
    die "chromium drew no page at $width pixels"
  python3 "$source_dir/tests/e2e/png_check.py" fits "$work/page$width.png" ||
    fail "at $width pixels the page is wider than the window"
  # rules, name, speed, counts; then the other slots' colours, to tell them apart
  python3 "$source_dir/tests/e2e/png_check.py" colours "$work/page$width.png" \
    FF55FF 55FFFF 00AA00 55FF55 AA5500 FF5555 00AAAA FFFF55 ||
    fail "at $width pixels the cells are not in their colours"
done
# The check sees a page wider than the window: the same page with its block made too wide.
sed 's/max-width:100%/min-width:2000px/' "$page" >"$work/wide.html"
bash "$source_dir/doc/render-page.sh" "$work/wide.html" "$work/wide.png" 412 900 ||
  die "chromium drew no wide page"
python3 "$source_dir/tests/e2e/png_check.py" fits "$work/wide.png" >/dev/null &&
  fail "a page wider than the window passed the check"

e2e_finish "web: the page and the JSON from the run, drawn by Chromium at 412 and 1280 pixels"
