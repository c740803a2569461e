#!/usr/bin/env bash
# QUORL.exe under wine replacing its bulletin as Windows set-ups meet it: a run killed midway
# (TerminateProcess, no clean-up of its own) leaves temporaries that the next run removes; two
# runs on one base at once (two nodes' events) always leave one run's pair, never a mix; a
# bulletin a node holds open keeps the old pair and gets nothing beside it.
#   bash tests/wine/test_quorl_replacement.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-replacement

mkdir -p "$work/bin" "$work/out" "$work/a" "$work/b" "$work/big" "$work/ref"
cp "$build/QUORL.exe" "$work/bin/QUORL.exe"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' >"$work/bin/QUORL.CFG"
sample="$source_dir/examples/bbs/lastcall.bbs"
# Two caller files whose bulletins differ: the sample, and its first eight records.
cp "$sample" "$work/a/lastcall.bbs"
head -c $((118 * 8)) "$sample" >"$work/b/lastcall.bbs"
# A long run to kill: the sample doubled 15 times (524,288 records), ending in part of a record
# as a node's record being written does, so that each run waits its second for the rest with its
# temporaries open, however fast it reads: the kill always meets a run before its commit.
cp "$sample" "$work/big/lastcall.bbs"
for _ in $(seq 15); do
  cat "$work/big/lastcall.bbs" "$work/big/lastcall.bbs" >"$work/big/x" && mv "$work/big/x" "$work/big/lastcall.bbs"
done
head -c 50 "$sample" >>"$work/big/lastcall.bbs"
quorl=$work/bin/QUORL.exe
base=$(winpath "$work/out/quorl")
cd "$work"

run_on() {  # run_on BBS_DIR: one run onto the shared base, its exit code in $rc
  RA=$(winpath "$work/$1") wine_run "$work/log.$1.txt" "$quorl" "$base"
}

# The pair each caller file gives alone.
for bbs in a b; do
  run_on "$bbs"
  [ "$rc" = 0 ] || die "run on $bbs: exit code $rc"
  cp "$work/out/quorl.ANS" "$work/ref/$bbs.ANS"
  cp "$work/out/quorl.ASC" "$work/ref/$bbs.ASC"
done
cmp -s "$work/ref/a.ASC" "$work/ref/b.ASC" && die "the two caller files give the same bulletin"

# ---- a run killed while it writes: its temporaries stay, the next run removes them
killed=0
for _ in 1 2 3 4 5; do
  RA=$(winpath "$work/big") wine "$quorl" "$base" >/dev/null 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 500); do
    # Both temporaries begun: the run reads, then waits for the rest of its last record.
    if [ "$(ls -A "$work/out" | grep -c '\.tmp$')" = 2 ]; then
      sleep 0.2
      kill -KILL "$pid" 2>/dev/null && killed=1
      break
    fi
    sleep 0.01
  done
  wait "$pid" 2>/dev/null || true
  [ "$killed" = 1 ] && break
done
[ "$killed" = 1 ] || die "no run could be killed while it wrote"
ls -A "$work/out" | grep -q '\.tmp$' || die "the killed run left no temporary: $(ls -A "$work/out")"
run_on a
[ "$rc" = 0 ] || fail "run after the killed one: exit code $rc"
[ "$(ls -A "$work/out" | tr '\n' ' ')" = "quorl.ANS quorl.ASC " ] ||
  fail "left after the next run: $(ls -A "$work/out" | tr '\n' ' ')"
cmp -s "$work/out/quorl.ASC" "$work/ref/a.ASC" || fail "the run after the killed one wrote another bulletin"

# ---- two runs at once on one base, many rounds: each pair is one run's
for round in $(seq 12); do
  RA=$(winpath "$work/a") wine "$quorl" "$base" >"$work/log.a.txt" 2>&1 </dev/null &
  first=$!
  RA=$(winpath "$work/b") wine "$quorl" "$base" >"$work/log.b.txt" 2>&1 </dev/null &
  second=$!
  rc_a=0 rc_b=0
  wait "$first" || rc_a=$?
  wait "$second" || rc_b=$?
  [ "$rc_a" = 0 ] && [ "$rc_b" = 0 ] || fail "round $round: exit codes $rc_a and $rc_b"
  pair=none
  for bbs in a b; do
    if cmp -s "$work/out/quorl.ANS" "$work/ref/$bbs.ANS" && cmp -s "$work/out/quorl.ASC" "$work/ref/$bbs.ASC"; then
      pair=$bbs
    fi
  done
  [ "$pair" != none ] || fail "round $round: the .ANS and the .ASC are not one run's"
  [ "$(ls -A "$work/out" | tr '\n' ' ')" = "quorl.ANS quorl.ASC " ] ||
    fail "round $round: $(ls -A "$work/out" | tr '\n' ' ')"
done

# ---- a node holds the bulletin open without delete sharing: every run ends with 5 and keeps
# the old pair, whole, with nothing left beside it; once the node lets go a run replaces it
cp "$work/ref/b.ANS" "$work/out/quorl.ANS"
cp "$work/ref/b.ASC" "$work/out/quorl.ASC"
rm -f "$work/release"
wine "$build/hold_file.exe" "$(winpath "$work/out/quorl.ANS")" "$(winpath "$work/release")" \
  >"$work/held.txt" 2>&1 </dev/null &
holder=$!
e2e_poll grep -q '^held' "$work/held.txt" || die "the node never held the bulletin: $(cat "$work/held.txt")"
for attempt in 1 2 3; do
  run_on a
  [ "$rc" = 5 ] || fail "held, run $attempt: exit code $rc, want 5"
  tr -d '\r' <"$work/log.a.txt" | grep -q '^Runtime error 005 at ' || fail "held, run $attempt: $(tr -d '\r' <"$work/log.a.txt" | tail -n 1)"
  cmp -s "$work/out/quorl.ANS" "$work/ref/b.ANS" && cmp -s "$work/out/quorl.ASC" "$work/ref/b.ASC" ||
    fail "held, run $attempt: the old pair changed"
  [ "$(ls -A "$work/out" | tr '\n' ' ')" = "quorl.ANS quorl.ASC " ] ||
    fail "held, run $attempt: left $(ls -A "$work/out" | tr '\n' ' ')"
done
: >"$work/release"
wait "$holder" || fail "the node ended with $?"
run_on a
[ "$rc" = 0 ] || fail "after the node let go: exit code $rc"
cmp -s "$work/out/quorl.ANS" "$work/ref/a.ANS" && cmp -s "$work/out/quorl.ASC" "$work/ref/a.ASC" ||
  fail "after the node let go: not the new pair"
[ "$(ls -A "$work/out" | tr '\n' ' ')" = "quorl.ANS quorl.ASC " ] ||
  fail "after the node let go: $(ls -A "$work/out" | tr '\n' ' ')"

e2e_finish PASS
