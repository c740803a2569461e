#!/usr/bin/env bash
# How the generator's cost grows with the caller file, run by hand (never part of the tests):
# QUORL over 10, 100, ... up to 10,000,000 records (tmpfs when there is one), for each build
# given: the median wall time of RUNS runs, the time a record, the time each record added since
# the size before cost (the same at every size when the cost grows linearly), and the peak
# resident memory. Prints a Markdown table. A column may run QUORL with options: "LABEL=BUILD_DIR
# OPTION...", one argument, where @ in an option is the directory the outputs go to.
#   bench/bench_scaling.sh [--runs N] [--max RECORDS] LABEL=BUILD_DIR[ OPTION...]...
# e.g. bench/bench_scaling.sh default=build shared=build-shared static=build-static
#      bench/bench_scaling.sh plain=build "last20=build --last=20" "html=build --html=@/q.html"
set -euo pipefail

runs=5
max=10000000
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --max) max=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--runs N] [--max RECORDS] LABEL=BUILD_DIR..." >&2; exit 2; }

labels=() builds=() options=()
for arg in "$@"; do
  labels+=("${arg%%=*}")
  column=${arg#*=}
  builds+=("$(cd "${column%% *}" && pwd)")
  if [ "${column#* }" != "$column" ]; then options+=("${column#* }"); else options+=(""); fi
done
# The bench's data maker from the first build.
cmake --build "${builds[0]}" --target make_lastcall >/dev/null

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/bench_scaling.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bbs" "$work/out"
for i in "${!builds[@]}"; do
  mkdir -p "$work/bin$i"
  cp "${builds[$i]}/QUORL" "$work/bin$i/QUORL"
  printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
    >"$work/bin$i/QUORL.CFG"
done

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
quorl() {  # quorl INDEX
  # shellcheck disable=SC2086 # the column's options are split into their arguments on purpose
  RA="$work/bbs" "$work/bin$1/QUORL" ${options[$1]//@/$work/out} "$work/out/quorl" >/dev/null 2>&1 || {
    echo "QUORL (${labels[$1]}) failed with exit code $?" >&2
    exit 1
  }
}

header="| records |"
rule="|---:|"
for label in "${labels[@]}"; do
  header+=" $label: ms | µs a record | µs a record added | peak RSS MiB |"
  rule+="---:|---:|---:|---:|"
done
echo "$header"
echo "$rule"

declare -A lastUs
lastRecords=0
for ((records = 10; records <= max; records *= 10)); do
  "${builds[0]}/make_lastcall" "$records" "$work/bbs/lastcall.bbs"
  row="| $(sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$records") |"
  for i in "${!builds[@]}"; do
    quorl "$i"  # warm-up
    times=()
    for ((r = 0; r < runs; r++)); do
      t0=$(now_us)
      quorl "$i"
      t1=$(now_us)
      times+=($((t1 - t0)))
    done
    us=$(printf '%s\n' "${times[@]}" | median)
    # shellcheck disable=SC2086
    RA="$work/bbs" /usr/bin/time -f %M -o "$work/rss" "$work/bin$i/QUORL" ${options[$i]//@/$work/out} \
      "$work/out/quorl" >/dev/null 2>&1
    growth=—
    if [ "$lastRecords" -gt 0 ]; then
      growth=$(awk -v a="$us" -v b="${lastUs[$i]}" -v n="$records" -v m="$lastRecords" \
        'BEGIN {printf "%.3f", (a - b) / (n - m)}')
    fi
    row+=" $(awk -v t="$us" 'BEGIN {printf "%.2f", t / 1000}') |"
    row+=" $(awk -v t="$us" -v n="$records" 'BEGIN {printf "%.3f", t / n}') | $growth |"
    row+=" $(awk -v k="$(cat "$work/rss")" 'BEGIN {printf "%.1f", k / 1024}') |"
    lastUs[$i]=$us
  done
  echo "$row"
  lastRecords=$records
done
