#!/usr/bin/env bash
# The real QUORL and QUORLCFG run by root where another user (uid 1234, the BBS user; nobody) may
# plant names: that user's links (in a sticky world-writable directory and in a directory of
# theirs, dangling, in a chain, among the directories of a path written or read: QUORL.CFG,
# lastcall.bbs, QUORLCFG --edit) are refused, named with their owner, and nothing changes;
# root's and the running user's own are still followed; a report or QUORL.CFG that is a device or
# FIFO is refused, one read as lastcall.bbs or QUORL.CFG does not hang the run; a user who may
# only read the report directory cannot hold the runs off; something planted under the lock
# file's name is taken away where the run may (two runs still go one after the other) and ends
# the run, naming it, where it may not; root and the BBS user never mix a pair.
#   bash tests/e2e/test_untrusted_files.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/replace_lib.sh"
if [ "$(id -u)" != 0 ]; then
  echo "needs root: the files are planted as another user"
  exit 77
fi
command -v setpriv >/dev/null || die "setpriv is not installed"
command -v strace >/dev/null || die "strace is not installed"
replace_setup untrusted-files

bbs_uid=1234
as_bbs() { setpriv --reuid=$bbs_uid --regid=$bbs_uid --clear-groups "$@"; }

# quorl [--as-bbs] BBS BASE: one run with the caller file of $work/BBS, its output in
# $work/last.out; its exit code. Under `timeout`, so that a run that hangs fails the test.
quorl() {
  local prefix=()
  if [ "$1" = --as-bbs ]; then
    prefix=(setpriv --reuid=$bbs_uid --regid=$bbs_uid --clear-groups)
    shift
  fi
  RA="$work/$1" timeout 20 "${prefix[@]}" "$work/bin/QUORL" "$2" >"$work/last.out" 2>&1
}
last_line() { tail -n 1 "$work/last.out"; }
# state DIR...: every name below the directories with its kind, owner, mode, link target and
# content digest, so that any change shows.
state() {
  find "$@" -printf '%p %y %u %m %l\n' | sort
  find "$@" -type f -exec md5sum {} + | sort
}

# What the planted links aim at: a file of root's that must keep its content and mode.
mkdir -p "$work/etc"
echo 'root:x:0:0:root:/root:/bin/bash' >"$work/etc/passwd"
chmod 644 "$work/etc/passwd"

# refused WHAT BASE DIR...: the run gives check 5's line, exit code 0, and nothing changes.
refused() {
  local what=$1 base=$2
  shift 2
  local before rc=0
  before=$(state "$@" "$work/etc")
  quorl a "$base" || rc=$?
  [ "$rc" = 0 ] || fail "$what: exit code $rc"
  [ "$(last_line)" = "■ Unable to create [$base.ANS/ASC]" ] || fail "$what: $(last_line)"
  [ "$(state "$@" "$work/etc")" = "$before" ] || fail "$what: something changed"
}

# ---------------------------------------------------------------- another user's links
# A sticky directory anyone may write to, as /tmp.
mkdir -p "$work/tmp"
chmod 1777 "$work/tmp"
as_bbs ln -s "$work/etc/passwd" "$work/tmp/bull.ANS"
refused "a planted link in a sticky directory" "$work/tmp/bull" "$work/tmp"
# Dangling: root would make a file wherever it points.
as_bbs ln -s "$work/etc/cron.d-job" "$work/tmp/news.ASC"
refused "a planted dangling link" "$work/tmp/news" "$work/tmp"
[ -e "$work/etc/cron.d-job" ] && fail "the dangling link's target was made"
# A chain: root's own link leads to one the other user made.
as_bbs ln -s "$work/etc/passwd" "$work/tmp/theirs"
ln -s theirs "$work/tmp/chain.ANS"
refused "a chain with one planted link" "$work/tmp/chain" "$work/tmp"

# The BBS user's own directory, where root runs the bulletin: a link of theirs is theirs to
# follow, not root's.
mkdir -p "$work/bbs/txt"
chown -R $bbs_uid:$bbs_uid "$work/bbs"
as_bbs ln -s "$work/etc/passwd" "$work/bbs/txt/quorl.ANS"
refused "a link in the BBS user's directory" "$work/bbs/txt/quorl" "$work/bbs"

# QUORLCFG run by root in that directory: refused before its screen starts, nothing changed.
mkdir -p "$work/cfg/run"
chown $bbs_uid:$bbs_uid "$work/cfg/run"
as_bbs ln -s "$work/etc/passwd" "$work/cfg/run/QUORL.CFG"
before=$(state "$work/cfg/run" "$work/etc")
rc=0
(cd "$work/cfg/run" && "$build/QUORLCFG" </dev/null >"$work/cfg.out" 2>"$work/cfg.err") || rc=$?
[ $rc = 1 ] || fail "QUORLCFG over a planted link: exit code $rc, want 1"
grep -qF "QUORLCFG cannot write QUORL.CFG in $work/cfg/run: it is a link that user 1234 made" \
  "$work/cfg.err" || fail "cfg: said $(cat "$work/cfg.err")"
[ -s "$work/cfg.out" ] && fail "cfg: the screen started"
[ "$(state "$work/cfg/run" "$work/etc")" = "$before" ] || fail "cfg: something changed"

# ---------------------------------------------------------------- links among the directories
# As found: user nobody links a directory of theirs to a directory only root may enter; root's
# run into it (reports, web copy, JSON) is refused before anything is written, naming the link.
mkdir -m 700 "$work/rootonly"
echo 'root only' >"$work/rootonly/secret"
mkdir -p "$work/nobody"
chown 65534:65534 "$work/nobody"
setpriv --reuid=65534 --regid=65534 --clear-groups ln -s "$work/rootonly" "$work/nobody/txt"
for outputs in "" "--html=$work/nobody/txt/q.html --json=$work/nobody/txt/q.json"; do
  before=$(state "$work/rootonly" "$work/nobody")
  rc=0
  # shellcheck disable=SC2086
  RA="$work/a" timeout 20 "$work/bin/QUORL" $outputs "$work/nobody/txt/quorl" >"$work/last.out" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "a directory link [$outputs]: exit code $rc"
  grep -qxF "■ Link of user nobody not followed [$work/nobody/txt]" <(tr -d '\r' <"$work/last.out") ||
    fail "a directory link [$outputs]: the link is not named: $(cat "$work/last.out")"
  [ "$(last_line)" = "■ Unable to create [$work/nobody/txt/quorl.ANS/ASC]" ] ||
    fail "a directory link [$outputs]: $(last_line)"
  [ "$(state "$work/rootonly" "$work/nobody")" = "$before" ] || fail "a directory link [$outputs]: something changed"
done
# The web copy alone through it, the reports elsewhere; with --strict the same, exit code 1.
rc=0
RA="$work/a" timeout 20 "$work/bin/QUORL" --strict --html="$work/nobody/txt/q.html" "$work/own-out" \
  >"$work/last.out" 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "a web copy through the link, --strict: exit code $rc, want 1"
[ "$(last_line)" = "■ Unable to create [$work/nobody/txt/q.html]" ] || fail "a web copy through the link: $(last_line)"
[ -e "$work/own-out.ANS" ] && fail "a web copy through the link: the reports were written"
[ "$(ls -A "$work/rootonly")" = secret ] || fail "the root-only directory holds $(ls -A "$work/rootonly")"

# Reading: a copy of the programs in the BBS user's directory, whose QUORL.CFG that user links to
# a file only root may read; lastcall.bbs linked so too. Neither is read through the link.
mkdir -p "$work/bbs/prog" "$work/bbs/ra"
cp "$work/bin/QUORL" "$work/bbs/prog/QUORL"
chown -R $bbs_uid:$bbs_uid "$work/bbs/prog" "$work/bbs/ra"
as_bbs ln -s "$work/rootonly/secret" "$work/bbs/prog/QUORL.CFG"
rc=0
RA="$work/a" timeout 20 "$work/bbs/prog/QUORL" "$work/out-cfg" >"$work/last.out" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "QUORL.CFG through the BBS user's link: exit code $rc"
status=$(tr -d '\r' <"$work/last.out" | grep '^■' || true)
[ "$status" = "$(printf '%s\n' "■ Link of user 1234 not followed [$work/bbs/prog/QUORL.CFG]" \
  "■ QUORL.CFG not found." "■ Run QUORLCFG to create QUORL.CFG")" ] ||
  fail "QUORL.CFG through the BBS user's link: $status"
as_bbs ln -s "$work/rootonly/secret" "$work/bbs/ra/lastcall.bbs"
rc=0
quorl bbs/ra "$work/out-ra" || rc=$?
[ "$rc" = 0 ] || fail "lastcall.bbs through the BBS user's link: exit code $rc"
grep -qxF "■ Link of user 1234 not followed [$work/bbs/ra/lastcall.bbs]" <(tr -d '\r' <"$work/last.out") ||
  fail "lastcall.bbs through the BBS user's link: $(cat "$work/last.out")"
[ "$(last_line)" = "■ Unable to open [$work/bbs/ra/lastcall.bbs]" ] || fail "lastcall.bbs through the link: $(last_line)"
[ -e "$work/out-ra.ANS" ] && fail "lastcall.bbs through the link: the reports were written"
# QUORLCFG --edit of a file behind the BBS user's directory link: refused, nothing read or made.
as_bbs ln -s "$work/rootonly" "$work/bbs/cfgdir"
before=$(state "$work/rootonly" "$work/bbs")
rc=0
"$build/QUORLCFG" --edit "$work/bbs/cfgdir/secret" </dev/null >"$work/cfg.out" 2>"$work/cfg.err" || rc=$?
[ $rc = 1 ] || fail "QUORLCFG --edit through a directory link: exit code $rc, want 1"
grep -qxF "QUORLCFG cannot read $work/bbs/cfgdir/secret: $work/bbs/cfgdir is a link that user 1234 made" \
  "$work/cfg.err" || fail "QUORLCFG --edit through a directory link: said $(cat "$work/cfg.err")"
[ -s "$work/cfg.out" ] && fail "QUORLCFG --edit through a directory link: the screen started"
[ "$(state "$work/rootonly" "$work/bbs")" = "$before" ] || fail "QUORLCFG --edit through a directory link: something changed"

# Still followed: root's own link, and (run as the BBS user) that user's own and root's.
mkdir -p "$work/own/out" "$work/own/txt"
echo old >"$work/own/txt/quorl.ANS"
ln -s ../txt/quorl.ANS "$work/own/out/quorl.ANS"
ln -s ../txt/new.ASC "$work/own/out/quorl.ASC"
quorl a "$work/own/out/quorl" || fail "root's links: exit code $?"
same "$work/own/txt/quorl.ANS" a ANS && same "$work/own/txt/new.ASC" a ASC ||
  fail "root's links: not followed"
echo old >"$work/bbs/txt/target.ANS"
chown $bbs_uid:$bbs_uid "$work/bbs/txt/target.ANS"
as_bbs ln -s target.ANS "$work/bbs/txt/mine.ANS"
ln -s target.ASC "$work/bbs/txt/mine.ASC"  # root's, in the BBS user's directory
quorl --as-bbs a "$work/bbs/txt/mine" || fail "the BBS user's run: exit code $?"
same "$work/bbs/txt/target.ANS" a ANS && same "$work/bbs/txt/target.ASC" a ASC ||
  fail "the BBS user's run: its own link or root's not followed"
[ "$(stat -c %u "$work/bbs/txt/target.ASC")" = $bbs_uid ] ||
  fail "the BBS user's run: target.ASC is $(stat -c %u "$work/bbs/txt/target.ASC")'s"

# ---------------------------------------------------------------- names that are no files
mkdir -p "$work/dev"
mknod "$work/dev/null" c 1 3
chmod 666 "$work/dev/null"
ln -s "$work/dev/null" "$work/dev/void.ANS"
refused "a report that is a link to a device" "$work/dev/void" "$work/dev"
mknod "$work/dev/tty.ASC" c 1 3
refused "a report that is a device" "$work/dev/tty" "$work/dev"
mkfifo "$work/dev/pipe.ASC"
refused "a report that is a FIFO" "$work/dev/pipe" "$work/dev"
[ -c "$work/dev/null" ] && [ -c "$work/dev/tty.ASC" ] && [ -p "$work/dev/pipe.ASC" ] ||
  fail "a device or the FIFO changed"

# A FIFO (no writer: an open would wait for ever) and a device where files are read.
mkdir -p "$work/fifo" "$work/device"
mkfifo "$work/fifo/lastcall.bbs"
mknod "$work/device/lastcall.bbs" c 1 3
for dir in fifo device; do
  rc=0
  quorl "$dir" "$work/out-$dir" || rc=$?
  [ "$rc" = 0 ] || fail "lastcall.bbs as a $dir: exit code $rc"
  [ "$(last_line)" = "■ Unable to open [$work/$dir/lastcall.bbs]" ] || fail "lastcall.bbs as a $dir: $(last_line)"
done
for kind in fifo device; do
  mkdir -p "$work/cfg-$kind"
  cp "$work/bin/QUORL" "$work/cfg-$kind/QUORL"
  if [ $kind = fifo ]; then mkfifo "$work/cfg-$kind/QUORL.CFG"; else mknod "$work/cfg-$kind/QUORL.CFG" c 1 3; fi
  rc=0
  RA="$work/a" timeout 20 "$work/cfg-$kind/QUORL" "$work/out-$kind" >"$work/last.out" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "QUORL.CFG as a $kind: exit code $rc"
  grep -qx '■ QUORL.CFG not found.' "$work/last.out" || fail "QUORL.CFG as a $kind: $(cat "$work/last.out")"
done
# QUORLCFG where QUORL.CFG is a FIFO: refused before its screen starts, the FIFO stays.
mkdir -p "$work/cfgfifo/run"
mkfifo "$work/cfgfifo/run/QUORL.CFG"
rc=0
(cd "$work/cfgfifo/run" && timeout 20 "$build/QUORLCFG" </dev/null >/dev/null 2>"$work/cfgfifo.err") ||
  rc=$?
[ $rc = 1 ] || fail "QUORLCFG over a FIFO: exit code $rc, want 1"
grep -qF "QUORLCFG cannot write QUORL.CFG in $work/cfgfifo/run: it is no ordinary file" \
  "$work/cfgfifo.err" || fail "cfgfifo: said $(cat "$work/cfgfifo.err")"
[ -p "$work/cfgfifo/run/QUORL.CFG" ] && [ "$(names "$work/cfgfifo/run")" = QUORL.CFG ] ||
  fail "cfgfifo: $(ls -lA "$work/cfgfifo/run")"

# ---------------------------------------------------------------- the lock and its users
# A user who may read the report directory takes a shared lock on it (as any reader may) and on
# a lock file of their own planted in a sticky directory: no run waits for either.
mkdir -p "$work/shared"
as_bbs flock -s "$work/shared" sleep 60 &
holder=$!
e2e_poll test -n "$(pgrep -P $holder 2>/dev/null || true)" || true
sleep 0.3
started=$SECONDS
quorl a "$work/shared/quorl" || fail "a reader's lock on the directory: exit code $?"
[ $((SECONDS - started)) -le 3 ] || fail "a reader's lock on the directory held the run $((SECONDS - started)) s"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
as_bbs sh -c "umask 077; : >'$work/tmp/.quorl-lock'"
as_bbs flock "$work/tmp/.quorl-lock" sleep 60 &
holder=$!
sleep 0.3
started=$SECONDS
quorl a "$work/tmp/quorl" || fail "a lock file planted in a sticky directory: exit code $?"
[ $((SECONDS - started)) -le 3 ] || fail "a planted lock file held the run $((SECONDS - started)) s"
same "$work/tmp/quorl.ANS" a ANS || fail "a planted lock file: not the new bulletin"
[ -e "$work/tmp/.quorl-lock" ] && fail "a planted lock file: root's run did not take it away"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=""


# While a run holds the directory, its lock is a file of mode 0600 that the reader cannot open.
# strace holds the run after each rename.
slow() {  # slow [--as-bbs] BBS BASE &: a run slowed by a second after each rename
  local prefix=()
  if [ "$1" = --as-bbs ]; then
    prefix=(setpriv --reuid=$bbs_uid --regid=$bbs_uid --clear-groups)
    shift
  fi
  RA="$work/$1" "${prefix[@]}" strace -o /dev/null -e trace=rename,renameat,renameat2 \
    -e inject=rename,renameat,renameat2:delay_exit=1000000 "$work/bin/QUORL" "$2" >/dev/null 2>&1
}
slow a "$work/shared/quorl" &
first=$!
e2e_poll test -e "$work/shared/.quorl-lock" || fail "lock: no lock file while the run works"
[ "$(stat -c '%a %u' "$work/shared/.quorl-lock" 2>/dev/null)" = "600 0" ] ||
  fail "lock: $(stat -c '%a %u' "$work/shared/.quorl-lock" 2>/dev/null)"
as_bbs flock -n -s "$work/shared/.quorl-lock" true 2>/dev/null && fail "lock: the reader could take the lock file"
[ "$(ls "$work/shared" | tr '\n' ' ')" = "quorl.ANS quorl.ASC " ] || fail "lock: a plain listing shows $(ls "$work/shared")"
wait "$first" || fail "lock: the run ended with $?"
[ "$(names "$work/shared")" = "quorl.ANS quorl.ASC" ] || fail "lock: left $(names "$work/shared")"

# A plant that never lets a run go on unheld. The BBS user's link under the name in the sticky
# directory: root takes it away and holds a lock of its own, so two root runs at once still go
# one after the other (the first slowed after each rename, the second started meanwhile).
as_bbs ln -s "$work/etc/passwd" "$work/tmp/.quorl-lock"
cp "$work/expect/b.ANS" "$work/tmp/quorl.ANS"
cp "$work/expect/b.ASC" "$work/tmp/quorl.ASC"
slow a "$work/tmp/quorl" &
first=$!
e2e_poll same "$work/tmp/quorl.ANS" a ANS || fail "planted link: no .ANS renamed"
quorl b "$work/tmp/quorl" || fail "planted link: the second run ended with $?"
wait "$first" || fail "planted link: the slowed run ended with $?"
same "$work/tmp/quorl.ANS" b ANS && same "$work/tmp/quorl.ASC" b ASC || fail "planted link: the pair is not the second run's"
[ "$(readlink "$work/etc/passwd" || true)" = "" ] && [ -f "$work/etc/passwd" ] || fail "planted link: its target changed"
# What root may not take away (a directory of the BBS user's with a file in it), and anything of
# the BBS user's for a third user who may write the sticky directory but not remove it: the run
# names the lock file and its owner and ends as a failed check does, changing nothing.
mkdir "$work/tmp/.quorl-lock"
echo kept >"$work/tmp/.quorl-lock/theirs"
chown -R $bbs_uid:$bbs_uid "$work/tmp/.quorl-lock"
for who in root stranger; do
  prefix=()
  [ $who = stranger ] && prefix=(setpriv --reuid=1235 --regid=1235 --clear-groups)
  for strict in "" --strict; do
    before=$(state "$work/tmp" "$work/etc")
    rc=0
    # shellcheck disable=SC2086
    RA="$work/a" timeout 20 "${prefix[@]}" "$work/bin/QUORL" $strict "$work/tmp/$who" >"$work/last.out" 2>&1 || rc=$?
    want=0
    [ -n "$strict" ] && want=1
    [ "$rc" = $want ] || fail "a lock file in the way for $who $strict: exit code $rc, want $want"
    [ "$(last_line)" = "■ Lock file of user 1234 in the way [$work/tmp/.quorl-lock]" ] ||
      fail "a lock file in the way for $who: $(last_line)"
    [ "$(state "$work/tmp" "$work/etc")" = "$before" ] || fail "a lock file in the way for $who: something changed"
  done
  [ $who = root ] && rm -rf "$work/tmp/.quorl-lock" && as_bbs ln -s "$work/etc/passwd" "$work/tmp/.quorl-lock"
done
rm -f "$work/tmp/.quorl-lock"

# Root and the BBS user in the BBS user's directory, each slowed in turn while the other starts:
# the second waits for the first, so the pair is always one run's; root's lock file there is
# the BBS user's.
mkdir -p "$work/both"
chown $bbs_uid:$bbs_uid "$work/both"
for round in 1 2; do
  cp "$work/expect/b.ANS" "$work/both/quorl.ANS"
  cp "$work/expect/b.ASC" "$work/both/quorl.ASC"
  chown $bbs_uid:$bbs_uid "$work/both/quorl.ANS" "$work/both/quorl.ASC"
  if [ $round = 1 ]; then
    slow a "$work/both/quorl" &
    first=$!
    e2e_poll same "$work/both/quorl.ANS" a ANS || fail "round $round: no .ANS renamed"
    [ "$(stat -c %u "$work/both/.quorl-lock" 2>/dev/null)" = $bbs_uid ] ||
      fail "round $round: root's lock file there is $(stat -c %u "$work/both/.quorl-lock" 2>/dev/null)'s"
    quorl --as-bbs b "$work/both/quorl" || fail "round $round: the BBS user's run ended with $?"
  else
    slow --as-bbs a "$work/both/quorl" &
    first=$!
    e2e_poll same "$work/both/quorl.ANS" a ANS || fail "round $round: no .ANS renamed"
    quorl b "$work/both/quorl" || fail "round $round: root's run ended with $?"
  fi
  wait "$first" || fail "round $round: the slowed run ended with $?"
  same "$work/both/quorl.ANS" b ANS && same "$work/both/quorl.ASC" b ASC ||
    fail "round $round: the pair is not the second run's"
  [ "$(names "$work/both")" = "quorl.ANS quorl.ASC" ] || fail "round $round: $(names "$work/both")"
done

e2e_finish "untrusted files end to end: all checks passed"
