#!/usr/bin/env bash
# QUORL in a terminal with fewer rows than its 25-row screen (tmux at 80x10): as a terminal
# scrolls, the last lines written stay in sight, down to "Quorlist v1.0 finished.", and the
# shell goes on right below them.
#   bash tests/e2e/test_small_terminal.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup small 'set -g status off'

mkdir -p "$work/bin"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$work/bin/QUORL.CFG"

# run NAME ROWS: a whole run on the sample BBS in an 80 x ROWS pane (both runs write the same
# reports, so that their status lines match); its lines down to the shell's, once it has ended.
mkdir -p "$work/out"
run() {
  e2e_start --after "after QUORL" "$1" 80 "$2" env RA="$source_dir/examples/bbs" \
    "$work/bin/QUORL" "$work/out/quorl"
  expect_exit "$1" 0 "$1"
  e2e_poll shows "$1" "after QUORL" || fail "$1: the shell's line never came"
  screen "$1" | sed '/^after QUORL$/q' >"$work/$1.lines"
}

run tall 25
run short 10

grep -qxF "■ Quorlist v1.0 finished." "$work/short.lines" || fail "80x10: the last line is not in sight"
# What the short terminal shows is the end of what the tall one shows, line for line.
n=$(wc -l <"$work/short.lines")
[ "$n" -ge 8 ] || fail "80x10: only $n lines down to the shell's"
diff -u <(tail -n "$n" "$work/tall.lines") "$work/short.lines" >&2 ||
  fail "80x10: not the last lines of the run"
same_stty short

e2e_finish "QUORL in a short terminal: all checks passed"
