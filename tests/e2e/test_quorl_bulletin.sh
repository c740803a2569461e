#!/usr/bin/env bash
# A whole QUORL run on the sample BBS, then the ANSI bulletin it wrote shown in a real terminal
# (tmux): every row and statistics line must read as the plain bulletin does, and every field
# must come out in the colour QUORL.CFG gives it, as the terminal understood the escape
# sequences.
#   bash tests/e2e/test_quorl_bulletin.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-bulletin

# Nine different colours, so that a field in its neighbour's colour cannot pass: rules light
# magenta (13), header brown (6), line light red (12), name light cyan (11), speed dark green (2),
# location dark cyan (3: the bold of the name before it must be gone), times yellow (14),
# counts light green (10), total light red blinking (28).
mkdir -p "$work/bin" "$work/out"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0d\x00\x06\x00\x0c\x00\x0b\x00\x02\x00\x03\x00\x0e\x00\x0a\x00\x1c\x00' \
  >"$work/bin/QUORL.CFG"

# Stand-alone run, standard output to a file: the status lines as plain text, each path as the
# file system names it.
RA="$source_dir/examples/bbs" "$work/bin/QUORL" "$work/out/quorl" >"$work/status.txt" ||
  die "QUORL ended with $?"
expected_status=$(cat <<TEXT
■ Reading [$work/bin/QUORL.CFG]
■ Reading [$source_dir/examples/bbs/lastcall.bbs]
■ Writing [$work/out/quorl.ANS]
■ Writing [$work/out/quorl.ASC]
■ Quorlist v1.0 finished.
TEXT
)
status=$(tr -d '\r' <"$work/status.txt" | grep '^■' || true)
if [ "$status" != "$expected_status" ]; then
  diff <(echo "$expected_status") <(echo "$status") >&2 || true
  die "status lines"
fi

ans="$work/out/quorl.ANS"
asc="$work/out/quorl.ASC"
[ -f "$ans" ] && [ -f "$asc" ] || die "reports missing: $(ls "$work/out")"
[ "$(ls -A "$work/out" | wc -l)" = 2 ] || die "files beside the reports: $(ls -A "$work/out")"
if grep -q $'\x1b' "$asc"; then die "escape sequence in the plain report"; fi
ans_lines=$(tr -cd '\n' <"$ans" | wc -c)
asc_lines=$(tr -cd '\n' <"$asc" | wc -c)
[ "$ans_lines" = $((asc_lines + 1)) ] || die "ANSI report has $ans_lines lines, plain $asc_lines"

# Show the bulletin as a caller's terminal would.
e2e_start show 80 50 bash -c 'clear; iconv -f CP437 -t UTF-8 "$0"' "$ans"
e2e_poll test -e "$work/show/rc" || die "the bulletin was not shown"
t capture-pane -p -e -t show >"$work/screen.sgr"
"$build/sgr_cells" "$work/screen.sgr" >"$work/screen.cells"

mapfile -t plain < <(iconv -f CP437 -t UTF-8 "$asc" | tr -d '\r')
mapfile -t texts < <(cut -f1 "$work/screen.cells" | sed 's/ *$//')
mapfile -t colours < <(cut -f2 "$work/screen.cells")

# The title is the first line of the plain report; the screen shows it below the set-up line.
top=-1
for i in "${!texts[@]}"; do
  if [ "${texts[$i]}" = "$(echo "${plain[0]}" | sed 's/ *$//')" ]; then
    top=$i
    break
  fi
done
[ "$top" -ge 0 ] || die "title not on the screen"

# Every line of the plain report, at its place on the screen.
for k in "${!plain[@]}"; do
  want=$(echo "${plain[$k]}" | sed 's/ *$//')
  [ "${texts[$((top + k))]}" = "$want" ] || die "screen row $((top + k + 1)): '${texts[$((top + k))]}', expected '$want'"
done

# Colours of the non-blank characters of a screen row, from a 1-based column on.
expect_run() {  # row colour-char from to what
  local row=$1 c=$2 from=$3 to=$4 what=$5
  local got=${colours[$row]:$((from - 1)):$((to - from + 1))}
  local text=${texts[$row]}
  local want=""
  for ((i = from; i <= to; i++)); do want+=$c; done
  [ "$got" = "$want" ] || die "$what on screen row $((row + 1)) ('$text'): colours '$got', expected '$want'"
}
whole_row() {  # row colour-char what
  local n=${#texts[$1]}
  expect_run "$1" "$2" 1 "$n" "$3"
}

whole_row "$top" e "title"
whole_row $((top + 1)) d "double rule"
whole_row $((top + 2)) 6 "column header"
whole_row $((top + 3)) d "single rule"

rows=0
k=4
while [ -n "${plain[$k]}" ]; do
  r=$((top + k))
  expect_run "$r" c 1 6 "line number"
  expect_run "$r" b 7 32 "name"
  expect_run "$r" 2 33 38 "speed"
  expect_run "$r" 3 39 64 "location"
  expect_run "$r" e 65 75 "log-on and log-off times"
  rows=$((rows + 1))
  k=$((k + 1))
done
# 16 records: one of speed 0 and one hidden caller are not shown.
[ "$rows" = 14 ] || die "$rows caller rows, expected 14"
if grep -q "Sysop" "$asc"; then die "the hidden caller is shown"; fi

k=$((k + 2))
counts=0
while [ -n "${plain[$k]}" ]; do
  whole_row $((top + k)) a "count line"
  counts=$((counts + 1))
  k=$((k + 1))
done
[ "$counts" -gt 5 ] || die "only $counts count lines"
k=$((k + 1))
[ "$k" = $((${#plain[@]} - 1)) ] || die "total line is not the last line"
whole_row $((top + k)) s "total line"
case "${plain[$k]}" in
  "        Total Callers :  14") ;;
  *) die "total line: '${plain[$k]}'" ;;
esac

e2e_finish PASS
