#!/usr/bin/env bash
# QUORL --last and --rows, which read lastcall.bbs from its end, beside a busy board's writers as
# a timer runs it: nodes appending while the runs read (each bulletin the newest whole callers
# of the file as it stood, in file order, the web copy and the JSON alike), a node that died
# mid-record long before the newest callers (its fragment told before the part read, --strict
# failing, a whole run naming its offset), and a BBS that rewrites the file in place.
#   bash tests/e2e/test_quorl_newest.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-newest
source "$(dirname "$0")/board_lib.sh"
left_out_of() { lines_of "$1" | grep 'left out\|Tear\|Still\|kept' || true; }

# ---------------------------------------------------------------- (a) nodes appending, one dead
# The sample board's callers; node 4 logs one caller off and dies 50 bytes into the next record;
# then three nodes log 200 callers each off, 20 to 40 ms apart, while a timer runs QUORL
# --last=10 back to back (each run waits its second for a file that never stands still).
cp "$source_dir/examples/bbs/lastcall.bbs" "$caller_file"
quorl sample
rows_of "$work/out/lc.ASC" >"$work/sample.rows"
("$writer" node "$caller_file" 4 1 1 50 >"$work/node4.txt" || true) 2>/dev/null
crash=$(sed -n 's/^\([0-9]*\) -$/\1/p' "$work/node4.txt")
[ -n "$crash" ] || die "node 4 did not die mid-record: $(cat "$work/node4.txt")"
nodes=()
for node in 1 2 3; do
  "$writer" node "$caller_file" "$node" 200 20 >"$work/node$node.txt" &
  nodes+=($!)
done
runs=0
while writing; do
  quorl "timer$runs" --last=10 --html="$work/out/lc.html" --json="$work/out/lc.json"
  [ "$rc" = 0 ] || fail "timer run $runs: exit code $rc: $(lines_of "timer$runs")"
  rows_of "$work/out/lc.ASC" >"$work/timer$runs.rows"
  [ "$(wc -l <"$work/timer$runs.rows")" = 10 ] && [ "$(total_of "$work/out/lc.ASC")" = 10 ] ||
    fail "timer run $runs: $(wc -l <"$work/timer$runs.rows") rows, total $(total_of "$work/out/lc.ASC")"
  [ "$(grep -c '"line": ' "$work/out/lc.json")" = 10 ] && [ "$(grep -c '<div class="r">' "$work/out/lc.html")" = 10 ] ||
    fail "timer run $runs: the web copy and the JSON list other callers"
  # What was left out: the fragment, found or before the part read, a record being written, a
  # file still changing.
  if left_out_of "timer$runs" | grep -v "^■ Fragment of 50 bytes left out (\(at offset $crash\|before offset [0-9]*\))\|^■ Partial record left out\|^■ Tear not located exactly\|^■ Still changing" | grep -q .; then
    fail "timer run $runs: $(left_out_of "timer$runs")"
  fi
  runs=$((runs + 1))
done
for pid in "${nodes[@]}"; do wait "$pid"; done
# Each run waits out its second beside them; they write for four seconds at the least.
[ "$runs" -ge 3 ] || fail "only $runs timer runs beside the nodes"
# Every whole record in file order: the sample's callers, node 4's one, then what the nodes
# appended after the fragment.
{
  cat "$work/sample.rows"
  cat "$work/node"[1-4].txt | grep -v ' -$' | sort -n | cut -d' ' -f2-
} >"$work/expected.rows"
# Each timer run listed the newest callers of the file as it then stood: ten in a row of them.
for ((run = 0; run < runs; run++)); do
  first=$(head -n 1 "$work/timer$run.rows")
  at=$(grep -nxF "$first" "$work/expected.rows" | cut -d: -f1)
  [ -n "$at" ] && [ "$(sed -n "$at,$((at + 9))p" "$work/expected.rows")" = "$(cat "$work/timer$run.rows")" ] ||
    fail "timer run $run: not ten callers in a row of the file: $(tr '\n' ',' <"$work/timer$run.rows")"
done

# Once the nodes are done: the newest twenty, the fragment told before the part read.
size=$(stat -c %s "$caller_file")
quorl newest --last=20
[ "$rc" = 0 ] || fail "--last=20: exit code $rc"
[ "$(rows_of "$work/out/lc.ASC")" = "$(tail -n 20 "$work/expected.rows")" ] ||
  fail "--last=20: not the newest twenty: $(rows_of "$work/out/lc.ASC" | tr '\n' ',')"
[ "$(left_out_of newest)" = "■ Fragment of 50 bytes left out (before offset $((size - 20 * 118))) of [$work/bbs/lastcall.bbs]" ] ||
  fail "--last=20: lines $(left_out_of newest)"
quorl newest-strict --rows=25 --strict
[ "$rc" = 1 ] || fail "--rows=25 --strict: exit code $rc, want 1"
quorl whole
[ "$(left_out_of whole)" = "■ Fragment of 50 bytes left out (at offset $crash) of [$work/bbs/lastcall.bbs]" ] ||
  fail "a whole run: lines $(left_out_of whole)"
[ "$(rows_of "$work/out/lc.ASC")" = "$(cat "$work/expected.rows")" ] || fail "a whole run: other callers"

# ---------------------------------------------------------------- (b) a BBS rewriting in place
# The BBS keeps its last 20 callers, truncating the file and writing them again, 5 ms apart,
# every 0.3 s: runs of --last=5, two at a time, never write a short bulletin.
"$writer" rewrite "$caller_file" 20 5 300 &
rewriter=$!
sleep 0.5
for run in $(seq 8); do
  (
    quorl "rewrite$run-a" --last=5
    echo "$rc" >"$work/rewrite$run-a.rc"
  ) &
  first=$!
  quorl "rewrite$run-b" --last=5
  echo "$rc" >"$work/rewrite$run-b.rc"
  wait "$first" || true
  for half in a b; do
    [ "$(cat "$work/rewrite$run-$half.rc")" = 0 ] || fail "rewrite run $run$half: exit code $(cat "$work/rewrite$run-$half.rc")"
    [ -z "$(left_out_of "rewrite$run-$half")" ] || fail "rewrite run $run$half: $(left_out_of "rewrite$run-$half")"
  done
  [ "$(rows_of "$work/out/lc.ASC" | tr '\n' ,)" = "Recent caller 15,Recent caller 16,Recent caller 17,Recent caller 18,Recent caller 19," ] ||
    fail "rewrite run $run: $(rows_of "$work/out/lc.ASC" | tr '\n' ,)"
done
kill "$rewriter"
wait "$rewriter" 2>/dev/null || true

e2e_finish PASS
