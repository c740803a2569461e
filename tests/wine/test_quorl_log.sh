#!/usr/bin/env bash
# QUORL.exe's log as the run goes under wine, its output appended to a file as a Task Scheduler
# task's `cmd /c ... >>LOG` has it (log_run.exe opens the log as cmd's >> does): each line
# reaches the log whole as soon as it ends, so a run ended as taskkill /F ends one during its
# wait for a record another node is still writing leaves every line up to that wait, and two
# runs appending to one log, each with its own handle, never write over each other's lines.
#   bash tests/wine/test_quorl_log.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-log

mkdir -p "$work/bin"
cp "$build/QUORL.exe" "$build/log_run.exe" "$source_dir/examples/QUORL.CFG" "$work/bin/"
bbs_being_written "$source_dir" "$work/a" "$work/b"
cd "$work"

caller() { echo "$(upper "$(winpath "$work/$1")")\\LASTCALL.BBS"; }  # BBS
# The log of a whole run on BBS $1, its reports beside it; CR LF ends, an empty line after each.
run_log() {
  local report
  report=$(upper "$(winpath "$work/$1/quorl")")
  printf '%s\r\n\r\n' "Quorlist v1.0" "$detected" "■ Reading [$(upper "$(winpath "$work/bin/QUORL.CFG")")]" \
    "■ Reading [$(caller "$1")]" \
    "■ Partial record left out (50 bytes at offset $tail_offset) of [$(caller "$1")]" \
    "■ Writing [$report.ANS]" "■ Writing [$report.ASC]" "■ Quorlist v1.0 finished."
}
log_run() {  # LOG BBS [--kill-at TEXT]: QUORL.exe on BBS through log_run.exe; $rc, its output in $out
  local log=$1 bbs=$2
  shift 2
  rc=0
  out=$(RA=$(winpath "$work/$bbs") wine "$work/bin/log_run.exe" "$@" "$(winpath "$log")" \
    "$(winpath "$work/bin/QUORL.exe")" "$(winpath "$work/$bbs/quorl")" </dev/null 2>&1 | tr -d '\r') || rc=$?
}

# A run of its own, for the host line.
log_run "$work/alone.log" a
[ "$rc" = 0 ] || die "a run alone ended with $rc: $out"
detected=$(sed -n 3p "$work/alone.log" | tr -d '\r')
[[ $detected == "Detected: Windows Version "* ]] || die "host line: $detected"
rm "$work/a/quorl.ANS" "$work/a/quorl.ASC"

# ---- ended as taskkill /F ends it, in its wait: the lines up to the wait are in the log
log_run "$work/killed.log" a --kill-at "$(caller a)]"
[ "$out" = killed ] || fail "killed run: $out (exit code $rc)"
expected=$(run_log a | head -n 8)
[ "$(cat "$work/killed.log")" = "$expected" ] || {
  diff <(echo "$expected") "$work/killed.log" | cat -A >&2 || true
  fail "killed run: the log is not the lines up to the wait"
}
[ ! -e "$work/a/quorl.ANS" ] || fail "killed run: it put a bulletin in place"

# ---- two runs appending to one log: b starts while a waits, so their lines meet in the log;
# every line is one of theirs, whole, each run's in its order
(log_run "$work/shared.log" a && echo "$rc" >"$work/a.rc") &
first=$!
in_wait() { grep -qF "Reading [$(caller a)]" "$work/shared.log" 2>/dev/null; }
e2e_poll in_wait || fail "shared log: the first run never reached its wait"
log_run "$work/shared.log" b
[ "$rc" = 0 ] || fail "shared log: the second run ended with $rc: $out"
wait "$first" || true
[ "$(cat "$work/a.rc" 2>/dev/null)" = 0 ] || fail "shared log: the first run ended with $(cat "$work/a.rc" 2>/dev/null)"
diff <({ run_log a; run_log b; } | sort) <(sort "$work/shared.log") | cat -A >&2 ||
  fail "shared log: not the two runs' lines, each whole"
for run in a b; do
  own() { grep -F "$(upper "$(winpath "$work/$run")")\\" || true; }
  [ "$(own <"$work/shared.log")" = "$(run_log "$run" | own)" ] ||
    fail "shared log: run $run's lines out of order"
done
b_start=$(grep -naF "Reading [$(caller b)]" "$work/shared.log" | cut -d: -f1)
a_end=$(grep -naF "Writing [$(upper "$(winpath "$work/a/quorl")").ASC]" "$work/shared.log" | cut -d: -f1)
[ -n "$b_start" ] && [ -n "$a_end" ] && [ "$b_start" -lt "$a_end" ] ||
  fail "shared log: the runs did not overlap (b's line $b_start, a's end $a_end)"

e2e_finish "QUORL.exe's log as the run goes: a killed run's lines kept, two runs' lines whole"
