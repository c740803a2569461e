#!/usr/bin/env bash
# QUORL on a damaged lastcall.bbs, as a crashed node or a hand-trimmed file leaves it: a partial
# record at the end that stays, and records no BBS can have written. The run finishes with exit
# code 0, its reports are byte for byte those of the good records alone, and one status line
# names the file and what was left out, in a log and in a real terminal (tmux). Also: a run-time
# error names its file, and a path with control bytes neither beeps nor breaks its line.
#   bash tests/e2e/test_quorl_damaged.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-damaged

mkdir -p "$work/bin" "$work/bbs" "$work/out"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$work/QUORL.CFG"
cp "$work/QUORL.CFG" "$work/bin/QUORL.CFG"

# A length-prefixed text in a field of SIZE bytes (the length byte, the text, zeros); LENGTH
# overrides the length byte, for the damaged records.
field() {  # TEXT SIZE [LENGTH]
  local text=$1 size=$2 length=${3:-${#1}}
  printf "$(printf '\\x%02x' "$length")%s" "$text"
  head -c $((size - 1 - ${#text})) /dev/zero
}
# One 118-byte record: line, name (72), location (26), speed, 4 unused bytes, log-on time (6),
# log-off time (6), attribute byte. NAME_LENGTH and LOG_OFF_LENGTH as field's LENGTH.
record() {  # LINE NAME LOCATION SPEED LOG_ON LOG_OFF [NAME_LENGTH [LOG_OFF_LENGTH]]
  printf "$(printf '\\x%02x' "$1")"
  field "$2" 72 "${7:-}"
  field "$3" 26
  printf "$(printf '\\x%02x\\x%02x' $(($4 & 255)) $(($4 >> 8)))"
  head -c 4 /dev/zero
  field "$5" 6
  field "$6" 6 "${8:-}"
  head -c 1 /dev/zero
}

# Three callers as the BBS wrote them, then the two damaged files made from them.
{
  record 1 "Marta Kowalczyk" "Gdynia, Poland" 28800 07:12 07:31
  record 2 "Jens Albrecht" "Kiel, Germany" 14400 07:40 08:02
  record 3 "Tom Whitfield" "Leeds, UK" 33600 08:20 09:05
} >"$work/good.bbs"
[ "$(wc -c <"$work/good.bbs")" = 354 ] || die "a record is not 118 bytes"
# A fourth record cut off after 50 bytes, as a node that crashed while writing it leaves it.
record 1 "Rosa Delgado" "Valencia" 2400 09:00 09:10 >"$work/fourth.bbs"
{ cat "$work/good.bbs"; head -c 50 "$work/fourth.bbs"; } >"$work/partial.bbs"
# Between the good ones, a record whose name length byte says 72 (its field holds 71) and one
# whose log-off time length byte says 7 (its field holds 6): no BBS writes either.
{
  head -c 118 "$work/good.bbs"
  record 2 "Garbage" "Nowhere" 2400 10:00 10:05 72
  dd if="$work/good.bbs" bs=118 skip=1 count=1 status=none
  record 3 "More garbage" "Nowhere" 9600 11:00 11:05 "" 7
  tail -c 118 "$work/good.bbs"
} >"$work/damaged.bbs"

run_logged() {  # NAME CALLER_FILE: QUORL on it, standard output to $work/NAME.log
  cp "$2" "$work/bbs/lastcall.bbs"
  rc=0
  RA="$work/bbs" "$work/bin/QUORL" "$work/out/$1" >"$work/$1.log" 2>&1 || rc=$?
}

# ---- (a) the good records alone: the reports the damaged files must give
run_logged good "$work/good.bbs"
[ "$rc" = 0 ] || die "good file: exit code $rc"

# ---- (b) each damaged file, in a log
status_of() {  # LOG: the status lines, CR LF ends removed
  tr -d '\r' <"$1" | grep '^■' || true
}
check_damaged() {  # NAME FILE TOLD: the run, the reports, the status lines with TOLD added
  local name=$1 told=$3
  run_logged "$name" "$2"
  [ "$rc" = 0 ] || fail "$name: exit code $rc: $(status_of "$work/$name.log")"
  for ext in ANS ASC; do
    cmp -s "$work/out/good.$ext" "$work/out/$name.$ext" ||
      fail "$name: the .$ext is not the one of the good records alone"
  done
  local expected
  expected=$(cat <<TEXT
■ Reading [$work/bin/QUORL.CFG]
■ Reading [$work/bbs/lastcall.bbs]
$told
■ Writing [$work/out/$name.ANS]
■ Writing [$work/out/$name.ASC]
■ Quorlist v1.0 finished.
TEXT
)
  if [ "$(status_of "$work/$name.log")" != "$expected" ]; then
    diff <(echo "$expected") <(status_of "$work/$name.log") >&2 || true
    fail "$name: status lines"
  fi
}
check_damaged partial "$work/partial.bbs" \
  "■ Partial record left out (50 bytes at offset 354) of [$work/bbs/lastcall.bbs]"
check_damaged damaged "$work/damaged.bbs" \
  "■ 2 damaged records left out (first at offset 118) of [$work/bbs/lastcall.bbs]"
# The reports of (a) themselves: three callers, as the BBS wrote them.
grep -q "Total Callers :   3" "$work/out/good.ASC" || fail "good file: not three callers"

# ---- (c) the same in a terminal: the line's place and colours, the exit code, the terminal
# given back. A short RA, so that the line fits one row as it does for a BBS in /srv/bbs.
mkdir -p "$work/term/run/bbs"
cp "$work/damaged.bbs" "$work/term/run/bbs/lastcall.bbs"
e2e_start term 80 25 env RA=bbs "$work/bin/QUORL" "$work/out/term"
expect_exit term 0 "damaged file in a terminal"
same_stty term
screen term >"$work/screen.txt"
t capture-pane -p -e -t term >"$work/screen.sgr"
"$build/sgr_cells" "$work/screen.sgr" >"$work/screen.cells"
[ "$(sed -n 7p "$work/screen.txt")" = "■ Reading [bbs/lastcall.bbs]" ] ||
  fail "terminal: row 7 is '$(sed -n 7p "$work/screen.txt")'"
told="■ 2 damaged records left out (first at offset 118) of [bbs/lastcall.bbs]"
[ "$(sed -n 9p "$work/screen.txt")" = "$told" ] ||
  fail "terminal: row 9 is '$(sed -n 9p "$work/screen.txt")'"
[ -z "$(sed -n 10p "$work/screen.txt")" ] || fail "terminal: row 10 is not empty"
[ "$(sed -n 11p "$work/screen.txt")" = "■ Writing [$work/out/term.ANS]" ] ||
  fail "terminal: row 11 is '$(sed -n 11p "$work/screen.txt")'"
# Bullet light red (c), label white (f), the path light grey (7), "]" white: as "Reading [".
label="2 damaged records left out (first at offset 118) of ["
want="cc$(printf 'f%.0s' $(seq ${#label}))$(printf '7%.0s' $(seq 16))f"
[ "$(sed -n 9p "$work/screen.cells" | cut -f2)" = "$want" ] ||
  fail "terminal: colours of row 9: $(sed -n 9p "$work/screen.cells" | cut -f2)"

# ---- (d) run-time errors name the file they concern
printf '\x0f\x00\x07\x00' >"$work/bin/QUORL.CFG"
run_logged short-config "$work/good.bbs"
[ "$rc" = 100 ] || fail "QUORL.CFG of 4 bytes: exit code $rc"
grep -qxF "Runtime error 100 at ReadReportColours [$work/bin/QUORL.CFG]." \
  <(tr -d '\r' <"$work/short-config.log") ||
  fail "QUORL.CFG of 4 bytes: $(tr -d '\r' <"$work/short-config.log" | tail -n 2)"
cp "$work/QUORL.CFG" "$work/bin/QUORL.CFG"

# ---- (e) control bytes in a path: each shown as its glyph, in a log and on the screen; no
# bell, and the line is not broken or overwritten
ctl="$work/c"$'\a'"b"$'\b'"h"$'\r'"r"$'\n'"n"$'\x1b'"[31me"$'\x7f'"d"
mkdir -p "$ctl"
rc=0
RA="$work/bbs" "$work/bin/QUORL" "$ctl/lc" >"$work/ctl.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "control bytes: exit code $rc"
shown="$work/c•b◘h♪r◙n←[31me⌂d"
want="■ Writing [$shown/lc.ANS]"
grep -qxF "$want" <(tr -d '\r' <"$work/ctl.log") ||
  fail "control bytes in the log: $(status_of "$work/ctl.log" | tail -n 3 | cat -v)"
[ -f "$ctl/lc.ANS" ] && [ -f "$ctl/lc.ASC" ] ||
  fail "control bytes: reports not under the name given"

e2e_start ctl 80 25 env RA="$work/bbs" "$work/bin/QUORL" "$ctl/lc"
expect_exit ctl 0 "control bytes in a terminal"
same_stty ctl
[ "$(t display-message -p -t ctl '#{window_bell_flag}')" = 0 ] ||
  fail "control bytes: the bell rang"
[ "$(screen ctl | sed -n 9p)" = "$want" ] ||
  fail "control bytes on the screen: row 9 is '$(screen ctl | sed -n 9p)'"
[ "$(screen ctl | sed -n 11p)" = "■ Writing [$shown/lc.ASC]" ] ||
  fail "control bytes on the screen: row 11 is '$(screen ctl | sed -n 11p)'"
[ "$(screen ctl | sed -n 13p)" = "■ Quorlist v1.0 finished." ] ||
  fail "control bytes on the screen: row 13 is '$(screen ctl | sed -n 13p)'"

e2e_finish PASS
