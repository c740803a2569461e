#!/usr/bin/env bash
# QUORL.exe under wine on the sample BBS, run as a BBS event runs it (standard output to a
# file): the status lines with Windows paths and CR LF ends, and the same .ANS and .ASC bytes as
# the Linux build gives for the same caller file and colours, with and without the options; a
# damaged caller file told and left out, and a run-time error naming its file.
#   bash tests/wine/test_quorl_bulletin.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
linux_build=${3:-}
[ -z "$linux_build" ] || linux_build=$(cd "$linux_build" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-bulletin

mkdir -p "$work/bin" "$work/out" "$work/linux/bin" "$work/linux/out"
cp "$build/QUORL.exe" "$work/bin/QUORL.exe"
printf '\x0d\x00\x06\x00\x0c\x00\x0b\x00\x02\x00\x03\x00\x0e\x00\x0a\x00\x1c\x00' >"$work/bin/QUORL.CFG"
bbs="$source_dir/examples/bbs"

cd "$work"
RA=$(winpath "$bbs") wine_run "$work/status.txt" "$work/bin/QUORL.exe" "$(winpath "$work/out/quorl")"
[ "$rc" = 0 ] || die "QUORL.exe ended with $rc: $(cat "$work/status.txt.err")"

expected=$(cat <<TEXT
■ Reading [$(upper "$(winpath "$work/bin/QUORL.CFG")")]
■ Reading [$(upper "$(winpath "$bbs")")\\LASTCALL.BBS]
■ Writing [$(upper "$(winpath "$work/out/quorl")").ANS]
■ Writing [$(upper "$(winpath "$work/out/quorl")").ASC]
■ Quorlist v1.0 finished.
TEXT
)
expect_text "status lines" "$expected" "$(status_lines "$work/status.txt")"
grep -q $'\x1b' "$work/status.txt" && fail "escape sequences in the log"
lines=$(wc -l <"$work/status.txt")
crlf=$(grep -c $'\r$' "$work/status.txt" || true)
[ "$lines" = "$crlf" ] || fail "log lines without CR LF: $crlf of $lines"
head -n 3 "$work/status.txt" | tr -d '\r' | grep -qx "Detected: Windows Version [0-9]*\.[0-9]*" ||
  fail "host line: $(sed -n 3p "$work/status.txt")"

[ "$(ls -A "$work/out" | tr '\n' ' ')" = "quorl.ANS quorl.ASC " ] ||
  die "report directory holds: $(ls -A "$work/out")"

# A damaged caller file: the sample, a record whose name length byte (200) no BBS writes, and
# half a record. The run finishes and tells both, naming the file as Windows shows it.
mkdir -p "$work/damaged"
{
  cat "$bbs/lastcall.bbs"
  printf '\x01\xc8'
  head -c 116 /dev/zero
  head -c 59 "$bbs/lastcall.bbs"
} >"$work/damaged/lastcall.bbs"
offset=$(wc -c <"$bbs/lastcall.bbs")
RA=$(winpath "$work/damaged") wine_run "$work/damaged.txt" "$work/bin/QUORL.exe" \
  "$(winpath "$work/out/damaged")"
[ "$rc" = 0 ] || fail "damaged caller file: QUORL.exe ended with $rc"
caller="$(upper "$(winpath "$work/damaged")")\\LASTCALL.BBS"
expected=$(cat <<TEXT
■ Reading [$(upper "$(winpath "$work/bin/QUORL.CFG")")]
■ Reading [$caller]
■ 1 damaged record left out (at offset $offset) of [$caller]
■ Partial record left out (59 bytes at offset $((offset + 118))) of [$caller]
■ Writing [$(upper "$(winpath "$work/out/damaged")").ANS]
■ Writing [$(upper "$(winpath "$work/out/damaged")").ASC]
■ Quorlist v1.0 finished.
TEXT
)
expect_text "damaged caller file: status lines" "$expected" "$(status_lines "$work/damaged.txt")"
for ext in ANS ASC; do
  cmp -s "$work/out/quorl.$ext" "$work/out/damaged.$ext" ||
    fail "damaged caller file: the .$ext is not the sample's"
done
rm "$work/out/damaged.ANS" "$work/out/damaged.ASC"

# A run-time error names its file, as Windows shows it.
mkdir -p "$work/short"
cp "$work/bin/QUORL.exe" "$work/short/QUORL.exe"
head -c 17 "$work/bin/QUORL.CFG" >"$work/short/QUORL.CFG"
RA=$(winpath "$bbs") wine_run "$work/short.txt" "$work/short/QUORL.exe" \
  "$(winpath "$work/out/short")"
[ "$rc" = 100 ] || fail "QUORL.CFG of 17 bytes: QUORL.exe ended with $rc"
expect_text "QUORL.CFG of 17 bytes" \
  "Runtime error 100 at ReadReportColours [$(upper "$(winpath "$work/short/QUORL.CFG")")]." \
  "$(tr -d '\r' <"$work/short.txt" | grep '^Runtime error' || true)"

if [ -z "$linux_build" ]; then
  echo "no Linux build given: bulletin bytes not compared"
  e2e_finish PASS
  exit 0
fi
cp "$linux_build/QUORL" "$work/linux/bin/QUORL"
cp "$work/bin/QUORL.CFG" "$work/linux/bin/QUORL.CFG"
RA="$bbs" "$work/linux/bin/QUORL" "$work/linux/out/quorl" >/dev/null || die "Linux QUORL failed"
for ext in ANS ASC; do
  cmp "$work/linux/out/quorl.$ext" "$work/out/quorl.$ext" >&2 || fail "$ext bytes differ from Linux"
done

# The bulletin options, a name among them in UTF-8 as typed: the same bytes as on Linux.
options=(--last=5 "--exclude=  ursula BRÄNDLI" --all-speeds --title "Hafenstadt BBS" --safe-ansi
  --strict --rows=20 --handles --json-all --html-footer "Telnet: hafen.example.org")
RA=$(winpath "$bbs") wine_run "$work/options.txt" "$work/bin/QUORL.exe" "${options[@]}" \
  "$(winpath "$work/out/options")" --html "$(winpath "$work/out/options.html")" \
  --json="$(winpath "$work/out/options.json")"
[ "$rc" = 0 ] || fail "QUORL.exe with options ended with $rc: $(cat "$work/options.txt.err")"
status_lines "$work/options.txt" | grep -qF "Writing [$(upper "$(winpath "$work/out/options.html")")]" ||
  fail "no status line for the web copy: $(status_lines "$work/options.txt")"
RA="$bbs" "$work/linux/bin/QUORL" "${options[@]}" "$work/linux/out/options" \
  --html="$work/linux/out/options.html" --json="$work/linux/out/options.json" >/dev/null ||
  die "Linux QUORL with options failed"
# The same web copy but for the time of the run.
cmp <(grep -v '<time ' "$work/linux/out/options.html") <(grep -v '<time ' "$work/out/options.html") \
  >&2 || fail "the web copy differs from Linux"
# The same JSON but for the time of the run.
cmp <(grep -v '"time"' "$work/linux/out/options.json") <(grep -v '"time"' "$work/out/options.json") >&2 ||
  fail "the JSON differs from Linux"
grep -Eq '"time": "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}"' \
  "$work/out/options.json" || fail "the JSON's time: $(grep '"time"' "$work/out/options.json")"
grep -q "Hafenstadt BBS" "$work/linux/out/options.ASC" || fail "Linux bulletin has no title"
LC_ALL=C grep -q "Br.ndli" "$work/linux/out/options.ASC" && fail "the excluded caller is in the bulletin"
for ext in ANS ASC; do
  cmp "$work/linux/out/options.$ext" "$work/out/options.$ext" >&2 ||
    fail "$ext bytes with options differ from Linux"
done
# The 40-column bulletin alike.
RA=$(winpath "$bbs") wine_run "$work/narrow.txt" "$work/bin/QUORL.exe" --columns=40 --rows=25 \
  "$(winpath "$work/out/narrow")"
[ "$rc" = 0 ] || fail "QUORL.exe --columns=40 ended with $rc: $(cat "$work/narrow.txt.err")"
RA="$bbs" "$work/linux/bin/QUORL" --columns=40 --rows=25 "$work/linux/out/narrow" >/dev/null ||
  die "Linux QUORL --columns=40 failed"
for ext in ANS ASC; do
  cmp "$work/linux/out/narrow.$ext" "$work/out/narrow.$ext" >&2 ||
    fail "$ext bytes of 40 columns differ from Linux"
done

# --strict: a failed check ends with 1 there too.
RA=$(winpath "$work/out") wine_run "$work/strict.txt" "$work/bin/QUORL.exe" --strict \
  "$(winpath "$work/out/strict")"
[ "$rc" = 1 ] || fail "QUORL.exe --strict without lastcall.bbs ended with $rc, want 1"
status_lines "$work/strict.txt" | grep -q "Unable to open \[" || fail "strict log: $(cat "$work/strict.txt")"

e2e_finish PASS
