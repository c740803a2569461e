#!/usr/bin/env bash
# QUORL --quiet as a timer runs it, its output appended to one log: runs that went well add
# nothing, each problem (a failed check with its cause, records left out, a run-time error) adds
# one line "QUORL: <what> [<file>]", and the exit statuses are those without --quiet. In a
# terminal a quiet run shows no screen, rings no bell and leaves the settings as they were.
#   bash tests/e2e/test_quorl_quiet.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-quiet

mkdir -p "$work/bin" "$work/bbs" "$work/txt"
cp "$build/QUORL" "$work/bin/QUORL"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/QUORL.CFG"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/bbs/lastcall.bbs"
log=$work/quorl.log
: >"$log"

# timer_run WANT [ENV=VALUE...] -- ARG...: one run as the timer's, everything to the log.
timer_run() {
  local want=$1 rc=0
  shift
  local -a environment=()
  while [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  env RA="$work/bbs" "${environment[@]}" "$work/bin/QUORL" --quiet "$@" >>"$log" 2>&1 </dev/null || rc=$?
  [ "$rc" = "$want" ] || fail "QUORL --quiet $*: exit status $rc, want $want"
}

# Three good runs: nothing in the log, the bulletin as a loud run writes it.
for _ in 1 2 3; do timer_run 0 -- "$work/txt/quorl"; done
[ -s "$log" ] && fail "good runs wrote to the log: $(cat "$log")"
RA="$work/bbs" "$work/bin/QUORL" "$work/txt/loud" >/dev/null
cmp -s "$work/txt/quorl.ANS" "$work/txt/loud.ANS" || fail "the quiet run's bulletin differs"

# Each problem, one line; the line the log should have gained.
expect_log() {
  local got
  got=$(cat "$log")
  [ "$got" = "$1" ] || fail "the log holds: '$got', want '$1'"
  : >"$log"
}
timer_run 0 RA= -- "$work/txt/quorl"
expect_log "QUORL: RA is empty, so lastcall.bbs was looked for in / [/lastcall.bbs]"
timer_run 1 RA="$work/nowhere" -- --strict "$work/txt/quorl"
expect_log "QUORL: the BBS directory $work/nowhere (RA) does not exist [$work/nowhere/lastcall.bbs]"
timer_run 0 -- "$work/missing/quorl"
expect_log "QUORL: the report directory $work/missing does not exist [$work/missing/quorl.ANS/ASC]"

# A crashed node's damaged record and a partial record at the end: the bulletin of the rest, one
# line each.
cp "$work/bbs/lastcall.bbs" "$work/damaged.bbs"
printf '\x01\xc8' | dd of="$work/bbs/lastcall.bbs" bs=1 seek=118 conv=notrunc status=none
head -c 50 "$work/damaged.bbs" >>"$work/bbs/lastcall.bbs"
size=$(stat -c %s "$work/bbs/lastcall.bbs")
timer_run 0 -- "$work/txt/quorl"
expect_log "QUORL: 1 damaged record left out (at offset 118) [$work/bbs/lastcall.bbs]
QUORL: Partial record left out (50 bytes at offset $((size - 50))) [$work/bbs/lastcall.bbs]"
cp "$work/damaged.bbs" "$work/bbs/lastcall.bbs"

# A run-time error: its number, step and file; the status is the number.
head -c 17 "$source_dir/examples/QUORL.CFG" >"$work/bin/QUORL.CFG"
timer_run 100 -- "$work/txt/quorl"
expect_log "QUORL: Runtime error 100 at ReadReportColours (the file ends too early) [$work/bin/QUORL.CFG]"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/QUORL.CFG"

# In a terminal: a good run shows nothing at all, a failed check its one line; no bell, no
# alternate screen, the settings as they were.
e2e_start --after "END OF RUN" good 80 25 env RA="$work/bbs" "$work/bin/QUORL" --quiet "$work/txt/tty"
expect_exit good 0 "a quiet run in a terminal"
e2e_start --after "END OF RUN" failed 80 25 env RA="$work/bbs" "$work/bin/QUORL" --quiet lc.txt
expect_exit failed 0 "a quiet failed check in a terminal"
for name in good failed; do
  wait_for "$name" "END OF RUN" || continue
  flags=$(t display-message -p -t "$name" '#{alternate_on} #{window_bell_flag}')
  [ "$flags" = "0 0" ] || fail "$name: alternate screen / bell: $flags, expected 0 0"
  same_stty "$name"
done
[ "$(screen good)" = "END OF RUN" ] || fail "a quiet run showed: $(screen good)"
[ "$(screen failed)" = "QUORL: the report is named with an extension (.txt); give its path without one:
QUORL adds .ANS and .ASC [lc.txt]
END OF RUN" ] || fail "a quiet failed check showed: $(screen failed)"
[ -s "$work/txt/tty.ANS" ] || fail "the quiet run in a terminal wrote no bulletin"

e2e_finish "quiet: good runs silent, one line per problem, statuses kept, no screen in a terminal"
