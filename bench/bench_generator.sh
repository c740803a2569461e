#!/usr/bin/env bash
# The generator's benchmark, run by hand (never part of the tests):
#   bench/bench_generator.sh [BUILD_DIR] [RECORDS] [RUNS]
# 1. Throughput: QUORL over a RECORDS-record lastcall.bbs (default 1,000,000) against copying
#    the same bytes with cat (read lastcall.bbs, write both reports), taken in turn, RUNS pairs.
# 2. Peak resident memory of a run over RECORDS records and over 10 records.
# 3. Start-up: a run over 20 records against /bin/true, taken in turn STARTUP_RUNS (101) times:
#    the medians, and the median and middle half of the pair by pair differences.
# Works on tmpfs (/dev/shm) when there is one, so the disk does not set the pace.
set -euo pipefail

build=${1:-build}
records=${2:-1000000}
runs=${3:-7}
startupRuns=${STARTUP_RUNS:-101}

source=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$source" -B "$build" >/dev/null  # picks up the benchmark helpers in an older build dir
cmake --build "$build" --target QUORL make_lastcall >/dev/null

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/bench_generator.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/big" "$work/small" "$work/tiny" "$work/out"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$work/bin/QUORL.CFG"
"$build/make_lastcall" "$records" "$work/big/lastcall.bbs"
"$build/make_lastcall" 10 "$work/small/lastcall.bbs"
"$build/make_lastcall" 20 "$work/tiny/lastcall.bbs"

quorl() {  # quorl BBS_DIR
  RA="$1" "$work/bin/QUORL" "$work/out/quorl" >/dev/null 2>&1 || {
    echo "QUORL failed with exit code $?" >&2
    exit 1
  }
}
copy() {
  cat "$work/big/lastcall.bbs" >/dev/null
  cat "$work/out/quorl.ANS" >"$work/copy.ANS"
  cat "$work/out/quorl.ASC" >"$work/copy.ASC"
}

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# ---- throughput
quorl "$work/big"  # warm-up, and the reports the copy reads
inBytes=$(stat -c %s "$work/big/lastcall.bbs")
outBytes=$(($(stat -c %s "$work/out/quorl.ANS") + $(stat -c %s "$work/out/quorl.ASC")))
copy
qt=() ct=() ratios=()
for ((i = 0; i < runs; i++)); do
  t0=$(now_us); quorl "$work/big"; t1=$(now_us)
  copy; t2=$(now_us)
  qt+=($((t1 - t0))) ct+=($((t2 - t1)))
  ratios+=("$(awk -v a=$((t1 - t0)) -v b=$((t2 - t1)) 'BEGIN {printf "%.3f", a / b}')")
done
qMed=$(printf '%s\n' "${qt[@]}" | median)
cMed=$(printf '%s\n' "${ct[@]}" | median)
rMed=$(printf '%s\n' "${ratios[@]}" | median)
echo "throughput: $records records, $inBytes bytes in, $outBytes bytes out, $runs runs"
echo "  QUORL        median $(awk -v t="$qMed" 'BEGIN {printf "%.1f", t / 1000}') ms"
echo "  cat copy     median $(awk -v t="$cMed" 'BEGIN {printf "%.1f", t / 1000}') ms"
echo "  ratio        median $rMed (pairwise; runs: ${ratios[*]})"

# ---- peak resident memory
rss() {  # rss BBS_DIR -> KiB
  RA="$1" /usr/bin/time -f %M -o "$work/rss" "$work/bin/QUORL" "$work/out/quorl" >/dev/null 2>&1
  cat "$work/rss"
}
rssBig=$(rss "$work/big")
rssSmall=$(rss "$work/small")
echo "peak RSS: $records records ${rssBig} KiB, 10 records ${rssSmall} KiB," \
  "difference $((rssBig - rssSmall)) KiB"

# ---- start-up
qs=() ts=() ds=()
quorl "$work/tiny"
for ((i = 0; i < startupRuns; i++)); do
  t0=$(now_us); quorl "$work/tiny"; t1=$(now_us)
  # /bin/true started as quorl starts QUORL: the same variable, the same redirections.
  RA="$work/tiny" /bin/true >/dev/null 2>&1; t2=$(now_us)
  qs+=($((t1 - t0))) ts+=($((t2 - t1))) ds+=($((t1 - t0 - (t2 - t1))))
done
qsMed=$(printf '%s\n' "${qs[@]}" | median)
tsMed=$(printf '%s\n' "${ts[@]}" | median)
# The pair by pair differences, and their middle half: how far the machine's noise spreads them.
read -r dLow dMed dHigh < <(printf '%s\n' "${ds[@]}" | sort -n |
  awk '{a[NR]=$1} END {printf "%s %s %s\n", a[int(NR/4)+1], a[int(NR/2)+1], a[int(3*NR/4)+1]}')
ms() { awk -v t="$1" 'BEGIN {printf "%.2f", t / 1000}'; }
echo "start-up: 20 records, $startupRuns runs each, $(file -b "$work/bin/QUORL" | grep -o '[a-z-]* linked' | head -n 1)"
echo "  QUORL        median $(ms "$qsMed") ms"
echo "  /bin/true    median $(ms "$tsMed") ms"
echo "  difference   $(ms "$(awk -v a="$qsMed" -v b="$tsMed" 'BEGIN {print a - b}')") ms (medians); pair by pair median $(ms "$dMed") ms," \
  "middle half $(ms "$dLow") to $(ms "$dHigh") ms"
