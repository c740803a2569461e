#!/usr/bin/env bash
# QUORL's log as the run goes, its standard output appended to a file as cron or a BBS event has
# it: each line reaches the log whole as soon as it ends, so a run killed with SIGKILL during its
# wait for a record another node is still writing leaves every line up to that wait, and two
# runs appending to one log never mix within a line.
#   bash tests/e2e/test_quorl_log.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-log

mkdir -p "$work/bin" "$work/out"
cp "$build/QUORL" "$source_dir/examples/QUORL.CFG" "$work/bin/"
bbs_being_written "$source_dir" "$work/a" "$work/b"
detected="Detected: $(uname -s) Version $(uname -r | sed -E 's/^([0-9]+\.[0-9]+).*/\1/')"

# The log of a whole run on BBS $1 writing the report $2, each line followed by an empty one.
run_log() {
  printf '%s\n\n' "Quorlist v1.0" "$detected" "■ Reading [$work/bin/QUORL.CFG]" \
    "■ Reading [$work/$1/lastcall.bbs]" \
    "■ Partial record left out (50 bytes at offset $tail_offset) of [$work/$1/lastcall.bbs]" \
    "■ Writing [$2.ANS]" "■ Writing [$2.ASC]" "■ Quorlist v1.0 finished."
}
start() {  # BBS REPORT LOG: a run in the background, its pid in $pid
  RA="$work/$1" "$work/bin/QUORL" "$2" >>"$3" 2>&1 </dev/null &
  pid=$!
}
in_wait() { grep -qF "Reading [$work/$1/lastcall.bbs]" "$2" 2>/dev/null; }  # BBS LOG

# ---- killed with SIGKILL in its wait: the lines up to the wait are in the log
start a "$work/out/killed" "$work/killed.log"
e2e_poll in_wait a "$work/killed.log" || fail "killed run: its log never showed the caller file"
kill -0 "$pid" 2>/dev/null || fail "killed run: its log showed the caller file only once it had ended"
kill -KILL "$pid" 2>/dev/null || true
rc=0
wait "$pid" 2>/dev/null || rc=$?
[ "$rc" = 137 ] || fail "killed run: ended with $rc, not by the kill"
expected=$(run_log a "$work/out/killed" | head -n 8)
[ "$(cat "$work/killed.log")" = "$expected" ] || {
  diff <(echo "$expected") "$work/killed.log" >&2 || true
  fail "killed run: the log is not the lines up to the wait"
}

# ---- two runs appending to one log: b starts while a waits, so their lines meet in the log;
# every line is one of theirs, whole, each run's in its order. Each writes beside its own BBS:
# runs writing into one directory would go one after the other.
start a "$work/a/quorl" "$work/shared.log"
first=$pid
e2e_poll in_wait a "$work/shared.log" || fail "shared log: the first run never reached its wait"
start b "$work/b/quorl" "$work/shared.log"
wait "$first" || fail "shared log: the first run ended with $?"
wait "$pid" || fail "shared log: the second run ended with $?"
diff <({ run_log a "$work/a/quorl"; run_log b "$work/b/quorl"; } | sort) <(sort "$work/shared.log") >&2 ||
  fail "shared log: not the two runs' lines, each whole"
for run in a b; do
  own() { grep -F "$work/$run/" || true; }
  [ "$(own <"$work/shared.log")" = "$(run_log "$run" "$work/$run/quorl" | own)" ] ||
    fail "shared log: run $run's lines out of order"
done
# The two met: the second run's first line came before the first run's last.
b_start=$(grep -nF "Reading [$work/b/lastcall.bbs]" "$work/shared.log" | cut -d: -f1)
a_end=$(grep -nF "Writing [$work/a/quorl.ASC]" "$work/shared.log" | cut -d: -f1)
[ -n "$b_start" ] && [ -n "$a_end" ] && [ "$b_start" -lt "$a_end" ] ||
  fail "shared log: the runs did not overlap (b's line $b_start, a's end $a_end)"

e2e_finish "log as the run goes: a killed run's lines kept, two runs' lines whole"
