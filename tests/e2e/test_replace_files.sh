#!/usr/bin/env bash
# The real QUORL and QUORLCFG replacing files as a sysop set them up: links followed (a chain, a
# dangling one), mode, owner and group kept, a run killed midway cleaned up by the next, two runs
# on one base never mixing a pair, a run that waits too long for another (its lock file held)
# ending with 5, and each temporary flushed before its rename, the directory after (strace).
#   bash tests/e2e/test_replace_files.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/replace_lib.sh"
command -v strace >/dev/null || die "strace is not installed"
replace_setup replace-files
root=0
[ "$(id -u)" = 0 ] && root=1

# quorl BBS BASE: one run with the caller file of $work/BBS; its exit code.
quorl() { RA="$work/$1" "$work/bin/QUORL" "$2" >"$work/last.out" 2>&1; }

# ---------------------------------------------------------------- links
mkdir -p "$work/links/out" "$work/links/txt" "$work/links/mid"
echo old >"$work/links/txt/quorl.ANS"
ln -s ../mid/quorl.ANS "$work/links/out/quorl.ANS"  # a chain: out -> mid -> txt
ln -s ../txt/quorl.ANS "$work/links/mid/quorl.ANS"
ln -s ../txt/new.ASC "$work/links/out/quorl.ASC"  # dangling: its target is made
quorl a "$work/links/out/quorl" || fail "links: the run ended with $?"
[ "$(readlink "$work/links/out/quorl.ANS")" = ../mid/quorl.ANS ] || fail "links: out/quorl.ANS changed"
[ "$(readlink "$work/links/mid/quorl.ANS")" = ../txt/quorl.ANS ] || fail "links: mid/quorl.ANS changed"
[ "$(readlink "$work/links/out/quorl.ASC")" = ../txt/new.ASC ] || fail "links: out/quorl.ASC changed"
same "$work/links/txt/quorl.ANS" a ANS || fail "links: the file at the end of the chain is not the new .ANS"
same "$work/links/txt/new.ASC" a ASC || fail "links: the dangling link's target is not the new .ASC"
[ "$(names "$work/links/out")" = "quorl.ANS quorl.ASC" ] || fail "links: out holds $(names "$work/links/out")"
[ "$(names "$work/links/txt")" = "new.ASC quorl.ANS" ] || fail "links: txt holds $(names "$work/links/txt")"

# ---------------------------------------------------------------- mode, owner and group
mkdir -p "$work/mode"
echo old >"$work/mode/quorl.ANS"
echo old >"$work/mode/quorl.ASC"
chmod 0640 "$work/mode/quorl.ANS"
chmod 0604 "$work/mode/quorl.ASC"
if [ $root = 1 ]; then
  chown 1234:4321 "$work/mode/quorl.ANS"
  chown 0:4321 "$work/mode/quorl.ASC"
fi
quorl a "$work/mode/quorl" || fail "mode: the run ended with $?"
want_ans="640 1234 4321" want_asc="604 0 4321"
[ $root = 1 ] || want_ans="640 $(id -u) $(id -g)" want_asc="604 $(id -u) $(id -g)"
[ "$(stat -c '%a %u %g' "$work/mode/quorl.ANS")" = "$want_ans" ] ||
  fail "mode: .ANS is $(stat -c '%a %u %g' "$work/mode/quorl.ANS"), want $want_ans"
[ "$(stat -c '%a %u %g' "$work/mode/quorl.ASC")" = "$want_asc" ] ||
  fail "mode: .ASC is $(stat -c '%a %u %g' "$work/mode/quorl.ASC"), want $want_asc"
same "$work/mode/quorl.ANS" a ANS && same "$work/mode/quorl.ASC" a ASC || fail "mode: not the new pair"

# ---------------------------------------------------------------- a run killed midway
# strace holds the run as it enters a step of its commit; SIGKILL then gives it no chance to
# clean up. Whatever it left (its temporaries, the previous .ANS under a second name, its lock
# file), the first run after leaves the pair alone, and that run's; the files are either the old
# pair, or (killed between the renames) a new .ANS beside the old .ASC, or the new pair.
mkdir -p "$work/kill"
count_temporaries() { [ "$(ls -A "$work/kill" | grep -c '^\.quorl\.')" = "$1" ]; }
# at_step PID NUMBER...: the process is held as it enters one of these system calls.
at_step() {
  local now
  now=$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null) || return 1
  shift
  [[ " $* " == *" $now "* ]]
}
# Each step: the system call (and its numbers on x86-64), which of its calls, how many
# temporaries are left then, and which run's each report is.
while read -r call numbers when left pair_left; do
  what="killed entering $call #$when"
  rm -rf "$work/kill" && mkdir -p "$work/kill"
  cp "$work/expect/b.ANS" "$work/kill/quorl.ANS"
  cp "$work/expect/b.ASC" "$work/kill/quorl.ASC"
  RA="$work/a" strace -o /dev/null -e trace="$call" -e inject="$call:delay_enter=60000000:when=$when" \
    "$work/bin/QUORL" "$work/kill/quorl" >/dev/null 2>&1 &
  tracer=$!
  e2e_poll pgrep -P "$tracer" >/dev/null || die "$what: no QUORL under strace"
  victim=$(pgrep -P "$tracer")
  # shellcheck disable=SC2086 # the numbers are a list
  e2e_poll at_step "$victim" ${numbers//,/ } || fail "$what: never held there: $(names "$work/kill")"
  {
    kill -KILL "$victim"
    kill -KILL "$tracer" || true  # else it sleeps out the delay
    wait "$tracer" || true
  } 2>/dev/null
  count_temporaries "$left" || fail "$what: left $(names "$work/kill"), want $left temporaries"
  pair=$(for f in ANS ASC; do same "$work/kill/quorl.$f" a $f && echo -n a || { same "$work/kill/quorl.$f" b $f && echo -n b; } || echo -n x; done)
  [ "$pair" = "$pair_left" ] || fail "$what: the files are $pair, want $pair_left (a new, b old)"
  quorl a "$work/kill/quorl" || fail "$what: the run after ended with $?"
  [ "$(names "$work/kill")" = "quorl.ANS quorl.ASC" ] || fail "$what: the run after left $(names "$work/kill")"
  same "$work/kill/quorl.ANS" a ANS && same "$work/kill/quorl.ASC" a ASC || fail "$what: not the new pair"
done <<'STEPS'
fsync 74 1 2 bb
link 86,265 1 2 bb
rename 82,264,316 1 3 bb
rename 82,264,316 2 2 ab
unlink 87,263 2 1 aa
fsync 74 3 0 aa
STEPS

# ---------------------------------------------------------------- two runs on one base
# One run is slowed after each of its renames (strace); another starts once the slow one has
# put its .ANS in place. Were the second not to wait for the first, its pair would land between
# the slow run's two renames. Plain concurrent rounds too.
mkdir -p "$work/race"
check_pair() {  # WHAT
  local ans=$work/race/quorl.ANS asc=$work/race/quorl.ASC
  if ! { same "$ans" a ANS && same "$asc" a ASC; } && ! { same "$ans" b ANS && same "$asc" b ASC; }; then
    fail "$1: the pair is not one run's"
  fi
  [ "$(names "$work/race")" = "quorl.ANS quorl.ASC" ] || fail "$1: $(names "$work/race")"
}
for round in $(seq 4); do
  slow=a fast=b
  [ $((round % 2)) = 0 ] && slow=b fast=a
  cp "$work/expect/$fast.ANS" "$work/race/quorl.ANS"
  cp "$work/expect/$fast.ASC" "$work/race/quorl.ASC"
  RA="$work/$slow" strace -o /dev/null -e trace=rename,renameat,renameat2 \
    -e inject=rename,renameat,renameat2:delay_exit=1000000 \
    "$work/bin/QUORL" "$work/race/quorl" >/dev/null 2>&1 &
  first=$!
  e2e_poll same "$work/race/quorl.ANS" "$slow" ANS || fail "slowed round $round: no .ANS renamed"
  RA="$work/$fast" "$work/bin/QUORL" "$work/race/quorl" >/dev/null 2>&1 &
  second=$!
  wait "$first" || fail "slowed round $round: the slow run ended with $?"
  wait "$second" || fail "slowed round $round: the other run ended with $?"
  check_pair "slowed round $round"
done
for round in $(seq 30); do
  pids=()
  for caller in a b a b; do
    RA="$work/$caller" "$work/bin/QUORL" "$work/race/quorl" >/dev/null 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a run ended with $?"; done
  check_pair "round $round"
done

# ---------------------------------------------------------------- waiting for another run
# flock(1) holds the report directory's lock file as a run would (the file of mode 0600 that a
# run makes and removes): a run waits for it, and gives up after 10 seconds with 5 and the
# previous pair.
mkdir -p "$work/wait"
cp "$work/expect/b.ANS" "$work/wait/quorl.ANS"
cp "$work/expect/b.ASC" "$work/wait/quorl.ASC"
lock=$work/wait/.quorl-lock
(umask 077 && : >"$lock")
held() { ! flock -n "$lock" true; }
flock --no-fork "$lock" sleep 1.5 &
holder=$!
e2e_poll held || fail "wait: flock never held the lock"
quorl a "$work/wait/quorl" || fail "wait: the run after a short hold ended with $?"
wait "$holder" || true
same "$work/wait/quorl.ANS" a ANS && same "$work/wait/quorl.ASC" a ASC || fail "wait: not the new pair"
[ "$(names "$work/wait")" = "quorl.ANS quorl.ASC" ] || fail "wait: after the short hold: $(names "$work/wait")"

cp "$work/expect/b.ANS" "$work/wait/quorl.ANS"
cp "$work/expect/b.ASC" "$work/wait/quorl.ASC"
(umask 077 && : >"$lock")
flock --no-fork "$lock" sleep 60 &
holder=$!
e2e_poll held || fail "wait: flock never held the lock"
started=$SECONDS
rc=0
quorl a "$work/wait/quorl" || rc=$?
waited=$((SECONDS - started))
[ "$rc" = 5 ] || fail "wait: a run held off ended with $rc, want 5"
grep -q 'Runtime error 005 at' "$work/last.out" || fail "wait: no run-time error 5: $(cat "$work/last.out")"
[ "$waited" -ge 9 ] || fail "wait: gave up after ${waited} s"
same "$work/wait/quorl.ANS" b ANS && same "$work/wait/quorl.ASC" b ASC || fail "wait: the previous pair changed"
[ "$(names "$work/wait")" = ".quorl-lock quorl.ANS quorl.ASC" ] || fail "wait: $(names "$work/wait")"

# SIGTERM ends a waiting run at once, as it ends any run.
RA="$work/a" "$work/bin/QUORL" "$work/wait/quorl" >/dev/null 2>&1 &
waiting=$!
sleep 0.5
kill -TERM "$waiting"
rc=0
wait "$waiting" || rc=$?
[ "$rc" = 143 ] || fail "wait: SIGTERM while waiting gave $rc, want 143"
same "$work/wait/quorl.ANS" b ANS && same "$work/wait/quorl.ASC" b ASC || fail "wait: SIGTERM changed the pair"
[ "$(names "$work/wait")" = ".quorl-lock quorl.ANS quorl.ASC" ] || fail "wait: after SIGTERM: $(names "$work/wait")"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=""
# The lock file the holder left is taken over by the next run, which removes it.
quorl a "$work/wait/quorl" || fail "wait: the run after the holder ended with $?"
[ "$(names "$work/wait")" = "quorl.ANS quorl.ASC" ] || fail "wait: after the holder: $(names "$work/wait")"

# ---------------------------------------------------------------- the order of the flushes
mkdir -p "$work/sync"
RA="$work/a" strace -y -o "$work/sync.trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 \
  "$work/bin/QUORL" "$work/sync/quorl" >/dev/null 2>&1 || fail "sync: the run ended with $?"
# One line per call: the kind and what it acted on.
calls=$(sed -nE \
  -e 's/^f(data)?sync\([0-9]+<[^>]*\/\.quorl\.(ANS|ASC)\.[0-9]+\.tmp>\).*= 0$/flush \2/p' \
  -e 's/^f(data)?sync\([0-9]+<([^>]*)>\).*= 0$/flush-dir \2/p' \
  -e 's/^rename(at2?)?\(.*\.quorl\.(ANS|ASC)\.[0-9]+\.tmp", .*= 0$/rename \2/p' \
  "$work/sync.trace" | tr '\n' ';')
[ "$calls" = "flush ANS;flush ASC;rename ANS;rename ASC;flush-dir $work/sync;" ] ||
  fail "sync: calls in the order '$calls'"

# ---------------------------------------------------------------- QUORLCFG's QUORL.CFG
# Saved through a link into a shared directory, 0640 of another group: all kept.
mkdir -p "$work/cfg/run" "$work/shared"
printf 'old' >"$work/shared/QUORL.CFG"
chmod 0640 "$work/shared/QUORL.CFG"
[ $root = 1 ] && chown 0:4321 "$work/shared/QUORL.CFG"
ln -s ../../shared/QUORL.CFG "$work/cfg/run/QUORL.CFG"
e2e_start cfg 80 25 "$build/QUORLCFG"
wait_for cfg "Press F10 when ready" || exit 1
t send-keys -t cfg F10
expect_exit cfg 0 "QUORLCFG through a link"
[ "$(readlink "$work/cfg/run/QUORL.CFG")" = ../../shared/QUORL.CFG ] || fail "cfg: the link changed"
saved=$(od -An -tx1 -v "$work/shared/QUORL.CFG" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$saved" = "0f 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0f 00" ] || fail "cfg: saved '$saved'"
want="640 4321"
[ $root = 1 ] || want="640 $(id -g)"
[ "$(stat -c '%a %g' "$work/shared/QUORL.CFG")" = "$want" ] ||
  fail "cfg: QUORL.CFG is $(stat -c '%a %g' "$work/shared/QUORL.CFG"), want $want"
[ "$(names "$work/shared")" = "QUORL.CFG" ] || fail "cfg: shared holds $(names "$work/shared")"
[ "$(names "$work/cfg/run")" = "QUORL.CFG" ] || fail "cfg: run holds $(names "$work/cfg/run")"

e2e_finish "replacing files end to end: all checks passed"
