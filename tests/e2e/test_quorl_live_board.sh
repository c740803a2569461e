#!/usr/bin/env bash
# QUORL beside a busy board's writers of lastcall.bbs, as a timer runs it: nodes appending their
# callers' records while one node dies in the middle of a record (every whole caller listed, no
# row that no caller made, the fragment named at its offset, --strict failing), a record still
# being written after the fragment, a BBS that truncates and rewrites the file in place (no
# short bulletin, two runs at once, a run killed in its wait), another BBS's file under the name
# (the bulletin kept), and a web folder QUORL may not write (the callers' bulletin written, the
# web copy's run-time error the exit status).
#   bash tests/e2e/test_quorl_live_board.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-live-board
source "$(dirname "$0")/board_lib.sh"

# ---------------------------------------------------------------- (a) a node dies mid-record
# The sample board's callers, then four nodes logging callers off at random; node 4 dies 50
# bytes into its third caller's record while the others go on. A timer runs QUORL meanwhile.
cp "$source_dir/examples/bbs/lastcall.bbs" "$caller_file"
quorl sample
rows_of "$work/out/lc.ASC" >"$work/sample.rows"
nodes=()
for node in 1 2 3; do
  "$writer" node "$caller_file" "$node" 32 40 >"$work/node$node.txt" &
  nodes+=($!)
done
# (Its death by SIGKILL is the shell's to tell: the subshell's is sent nowhere.)
("$writer" node "$caller_file" 4 2 30 50 >"$work/node4.txt" || true) 2>/dev/null &
nodes+=($!)
runs=0
while writing; do
  quorl "timer$runs"
  [ "$rc" = 0 ] || fail "timer run $runs: exit code $rc: $(lines_of "timer$runs")"
  rows=$(rows_of "$work/out/lc.ASC" | wc -l)
  [ "$rows" = "$(total_of "$work/out/lc.ASC")" ] || fail "timer run $runs: $rows rows, total $(total_of "$work/out/lc.ASC")"
  runs=$((runs + 1))
done
for pid in "${nodes[@]}"; do wait "$pid" 2>/dev/null || true; done
# A run beside nodes that never pause waits out its second; the nodes write for longer than two.
[ "$runs" -ge 2 ] || fail "only $runs timer run beside the nodes"
crash=$(sed -n 's/^\([0-9]*\) -$/\1/p' "$work/node4.txt")
[ -n "$crash" ] || die "node 4 did not die mid-record: $(cat "$work/node4.txt")"
# Every whole record in file order: the sample's shown callers, then what the nodes appended.
{
  cat "$work/sample.rows"
  cat "$work/node"[1-4].txt | grep -v ' -$' | sort -n | cut -d' ' -f2-
} >"$work/expected.rows"

quorl after-crash
[ "$rc" = 0 ] || fail "after the crash: exit code $rc"
rows_of "$work/out/lc.ASC" >"$work/after-crash.rows"
diff "$work/expected.rows" "$work/after-crash.rows" >"$work/after-crash.diff" ||
  fail "after the crash: not every whole caller, or one that no caller made: $(cat "$work/after-crash.diff")"
told="■ Fragment of 50 bytes left out (at offset $crash) of [$work/bbs/lastcall.bbs]"
[ "$(lines_of after-crash | grep -c 'left out')" = 1 ] && lines_of after-crash | grep -qxF "$told" ||
  fail "after the crash: lines $(lines_of after-crash)"
cp "$work/out/lc.ASC" "$work/after-crash.ASC"
quorl strict --strict
[ "$rc" = 1 ] || fail "--strict after the crash: exit code $rc, want 1"
cmp -s "$work/out/lc.ASC" "$work/after-crash.ASC" || fail "--strict: another bulletin"

# ---------------------------------------------------------------- (b) and a record being written
# A node is writing its record when the run reads (its first 30 bytes there): the tear can no
# longer be located exactly; what lies before it is listed, nothing that no caller made.
head -c 30 "$source_dir/examples/bbs/lastcall.bbs" >>"$caller_file"
quorl torn-tail
[ "$rc" = 0 ] || fail "a fragment and a tail: exit code $rc"
lines_of torn-tail | grep -q "^■ Tear not located exactly: [0-9]* bytes left out (from offset $crash) of \[" ||
  fail "a fragment and a tail: lines $(lines_of torn-tail)"
rows_of "$work/out/lc.ASC" >"$work/torn-tail.rows"
[ "$(head -n "$(wc -l <"$work/torn-tail.rows")" "$work/expected.rows")" = "$(cat "$work/torn-tail.rows")" ] ||
  fail "a fragment and a tail: rows not those before the fragment: $(cat "$work/torn-tail.rows")"

# ---------------------------------------------------------------- (c) a BBS rewriting in place
# The BBS keeps its last 20 callers: it truncates the file and writes them again, 5 ms apart,
# every 0.3 s. Runs back to back, two at a time, never write a short bulletin.
"$writer" rewrite "$caller_file" 20 5 300 &
rewriter=$!
sleep 0.5
for run in $(seq 12); do
  (
    quorl "rewrite$run-a"
    echo "$rc" >"$work/rewrite$run-a.rc"
  ) &
  first=$!
  quorl "rewrite$run-b"
  echo "$rc" >"$work/rewrite$run-b.rc"
  wait "$first" || true
  for half in a b; do
    [ "$(cat "$work/rewrite$run-$half.rc")" = 0 ] || fail "rewrite run $run$half: exit code $(cat "$work/rewrite$run-$half.rc")"
    if tr -d '\r' <"$work/rewrite$run-$half.log" | grep -q 'left out\|Still changing\|Runtime'; then
      fail "rewrite run $run$half: $(tr -d '\r' <"$work/rewrite$run-$half.log" | tail -n 5)"
    fi
  done
  [ "$(total_of "$work/out/lc.ASC")" = 20 ] && [ "$(rows_of "$work/out/lc.ASC" | wc -l)" = 20 ] ||
    fail "rewrite run $run: a bulletin of $(rows_of "$work/out/lc.ASC" | wc -l) callers"
done
# A run killed while it waits for the file to stand still leaves the bulletin and no temporary
# file; the next run is whole.
RA="$work/bbs" "$work/bin/QUORL" "$work/out/lc" >/dev/null 2>&1 &
victim=$!
sleep 0.05
kill -9 "$victim" 2>/dev/null || true
wait "$victim" 2>/dev/null || true
quorl after-kill
[ "$rc" = 0 ] && [ "$(total_of "$work/out/lc.ASC")" = 20 ] || fail "after a killed run: exit code $rc, $(total_of "$work/out/lc.ASC") callers"
kill "$rewriter"
wait "$rewriter" 2>/dev/null || true
[ "$(ls -A "$work/out" | tr '\n' ' ')" = "lc.ANS lc.ASC " ] || fail "left in the report directory: $(ls -A "$work/out")"

# ---------------------------------------------------------------- (d) another BBS's file
# Records of 82 bytes (59 of them are 41 of 118) and of 86: the bulletin stays as it was.
cp "$work/out/lc.ANS" "$work/kept.ANS"
cp "$work/out/lc.ASC" "$work/kept.ASC"
for layout in "82 59" "86 60"; do
  set -- $layout
  "$writer" other "$caller_file" "$1" "$2"
  for strict in "" --strict; do
    quorl "other$1$strict" $strict
    [ "$rc" = "$([ -n "$strict" ] && echo 1 || echo 0)" ] || fail "$1-byte records $strict: exit code $rc"
    lines_of "other$1$strict" | grep -qxF "■ Bulletin kept: no 118-byte caller records in [$work/bbs/lastcall.bbs]" ||
      fail "$1-byte records: lines $(lines_of "other$1$strict")"
    if lines_of "other$1$strict" | grep -q 'Writing\|damaged'; then
      fail "$1-byte records: $(lines_of "other$1$strict")"
    fi
    cmp -s "$work/out/lc.ANS" "$work/kept.ANS" && cmp -s "$work/out/lc.ASC" "$work/kept.ASC" ||
      fail "$1-byte records $strict: the bulletin was replaced"
  done
done

# ---------------------------------------------------------------- (e) a web folder it may not write
# The web server's folder belongs to another user: the callers' bulletin is written all the
# same, the JSON too, and the run ends with the web copy's run-time error.
cp "$source_dir/examples/bbs/lastcall.bbs" "$caller_file"
mkdir -p "$work/www" "$work/feed"
as_user=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$work" "$work/bin" "$work/bbs" "$work/www"
  chown 65534:65534 "$work/out" "$work/feed"
  chmod 644 "$caller_file" "$work/out/"*
  chown 65534:65534 "$work/out/"*
else
  chmod 555 "$work/www"
fi
rc=0
RA="$work/bbs" "${as_user[@]}" "$work/bin/QUORL" --html="$work/www/lc.html" --json="$work/feed/lc.json" \
  "$work/out/lc" >"$work/web.log" 2>&1 || rc=$?
[ "$rc" = 5 ] || fail "a web folder it may not write: exit code $rc, want 5: $(tr -d '\r' <"$work/web.log" | tail -n 4)"
tr -d '\r' <"$work/web.log" | grep -qxF "Runtime error 005 at WriteWebCopy [$work/www/lc.html]." ||
  fail "the web copy's error: $(tr -d '\r' <"$work/web.log" | tail -n 6)"
[ "$(total_of "$work/out/lc.ASC")" = 14 ] || fail "the callers' bulletin was not written: $(total_of "$work/out/lc.ASC")"
[ -s "$work/feed/lc.json" ] || fail "the JSON was not written"
[ -z "$(ls -A "$work/www")" ] || fail "left in the web folder: $(ls -A "$work/www")"
chmod 755 "$work/www"

e2e_finish PASS
