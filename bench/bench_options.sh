#!/usr/bin/env bash
# What QUORL's options cost, run by hand (never part of the tests):
#   bench/bench_options.sh [BUILD_DIR] [BASE_BUILD_DIR] [RECORDS] [RUNS]
# Over a RECORDS-record lastcall.bbs (default 1,000,000), in turn, RUNS times each (default 11):
# 1. QUORL without options against QUORL --last=20 --exclude=x --all-speeds (goal: at most 5%
#    more), against --exclude=x --all-speeds, which lists every caller with the names compared
#    and every speed counted, against --html and --json, which write the web copy and the JSON
#    of every caller too, against --rows=25 --handles (the newest that fit an 80x25 screen,
#    handles for names) and --columns=40, the 40-column bulletin of every caller, and against
#    --label, --merge-within and --board-stats (the sample BBS's statistics files beside the
#    records) (time and peak memory for the record);
# 2. with BASE_BUILD_DIR (a build of the sources before the options): its bulletin and this
#    build's without options compared byte for byte, and the two runs timed in turn (goal: no
#    slower).
# Medians of the wall time and peak resident memory of each. Works on tmpfs when it can.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
base=${2:-}
[ -z "$base" ] || base=$(cd "$base" && pwd)
records=${3:-1000000}
runs=${4:-11}

source=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target QUORL make_lastcall >/dev/null

dir=/dev/shm
[ -d "$dir" ] && [ -w "$dir" ] || dir=${TMPDIR:-/tmp}
work=$(mktemp -d "$dir/bench_options.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/base" "$work/bbs" "$work/out"
cp "$build/QUORL" "$source/examples/QUORL.CFG" "$work/bin/"
[ -z "$base" ] || cp "$base/QUORL" "$source/examples/QUORL.CFG" "$work/base/"
"$build/make_lastcall" "$records" "$work/bbs/lastcall.bbs"
cp "$source/examples/bbs/SYSINFO.BBS" "$source/examples/bbs/TIMELOG.BBS" \
  "$source/examples/bbs/USERON.BBS" "$work/bbs/"

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# run NAME PROGRAM [ARG...]: one run into $work/out/NAME, its wall time (us) and peak RSS (KiB)
# appended to $work/NAME.time and $work/NAME.rss.
run() {
  local name=$1 program=$2
  shift 2
  local t0 t1
  t0=$(now_us)
  RA="$work/bbs" /usr/bin/time -f %M -o "$work/$name.rss1" "$program" "$@" "$work/out/$name" \
    >/dev/null 2>&1 || { echo "$name: QUORL failed" >&2; exit 1; }
  t1=$(now_us)
  echo $((t1 - t0)) >>"$work/$name.time"
  cat "$work/$name.rss1" >>"$work/$name.rss"
}

declare -A commands=(
  [plain]=""
  [options]="--last=20 --exclude=x --all-speeds"
  [every]="--exclude=x --all-speeds"
  [web]="--html=$work/out/web.html --json=$work/out/web.json"
  [screen]="--rows=25 --handles"
  [narrow]="--columns=40"
  [label]="--label=38400:Telnet --label=57600:Telnet"
  [merge]="--merge-within=10"
  [board]="--board-stats"
)
names=(plain options every web screen narrow label merge board)
if [ -n "$base" ]; then
  commands[base]=""
  names+=(base)
fi
program() { [ "$1" = base ] && echo "$work/base/QUORL" || echo "$work/bin/QUORL"; }

# Warm-up, and the bulletins compared.
for name in "${names[@]}"; do
  # shellcheck disable=SC2086 # the options are split into their arguments on purpose
  run "$name" "$(program "$name")" ${commands[$name]}
  rm -f "$work/$name.time" "$work/$name.rss"
done
if [ -n "$base" ]; then
  for ext in ANS ASC; do
    cmp "$work/out/base.$ext" "$work/out/plain.$ext" ||
      { echo "without options the .$ext differs from the base build's" >&2; exit 1; }
  done
  echo "bulletins without options: byte-identical to the base build's ($records records)"
fi

for ((i = 0; i < runs; i++)); do
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086
    run "$name" "$(program "$name")" ${commands[$name]}
  done
done

ms() { awk -v t="$1" 'BEGIN {printf "%.1f", t / 1000}'; }
plainMed=$(median <"$work/plain.time")
echo "$records records, $runs runs each, medians:"
for name in "${names[@]}"; do
  med=$(median <"$work/$name.time")
  shown=${commands[$name]:-(no option)}
  printf '  %-8s %-40s %8s ms  %6s KiB  %s\n' "$name" "${shown//$work\/out\//}" \
    "$(ms "$med")" "$(median <"$work/$name.rss")" \
    "$(awk -v a="$med" -v b="$plainMed" 'BEGIN {printf "%.3f x plain", a / b}')"
done
