#!/usr/bin/env bash
# The Windows build's benchmark, run by hand (never part of the tests):
#   bench/bench_wine.sh [LINUX_BUILD] [WINDOWS_BUILD] [RECORDS] [RUNS]
# QUORL.exe under wine against the Linux QUORL over the same RECORDS-record lastcall.bbs
# (default 1,000,000), taken in turn, RUNS pairs (default 5), with the bulletins compared byte
# for byte; then both over 20 records (wine's start-up), and the size of each program file.
set -euo pipefail

linux=$(cd "${1:-build}" && pwd)
windows=$(cd "${2:-build-windows}" && pwd)
records=${3:-1000000}
runs=${4:-5}

cmake --build "$linux" --target QUORL make_lastcall >/dev/null
cmake --build "$windows" --target QUORL QUORLCFG >/dev/null

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/bench_wine.XXXXXX")
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-/tmp/quorl-wine-$(id -u)}
trap 'rm -rf "$work"' EXIT
wineserver -p 2>/dev/null || true  # one server for every run (or the one already up)
mkdir -p "$work/bin" "$work/big" "$work/tiny" "$work/out"
cp "$linux/QUORL" "$windows/QUORL.exe" "$work/bin/"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' >"$work/bin/QUORL.CFG"
"$linux/make_lastcall" "$records" "$work/big/lastcall.bbs"
"$linux/make_lastcall" 20 "$work/tiny/lastcall.bbs"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
on_linux() { RA="$work/$1" "$work/bin/QUORL" "$work/out/linux" >/dev/null; }
on_wine() { RA=$(winpath "$work/$1") wine "$work/bin/QUORL.exe" "$(winpath "$work/out/wine")" >/dev/null; }

now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ms() { awk -v t="$1" 'BEGIN {printf "%.1f", t / 1000}'; }

measure() {  # measure BBS_DIR LABEL
  local lt=() wt=() ratios=() i t0 t1 t2
  on_linux "$1"
  on_wine "$1"  # warm-up of both, and the bulletins to compare
  for ext in ANS ASC; do
    cmp -s "$work/out/linux.$ext" "$work/out/wine.$ext" || { echo "$ext bytes differ" >&2; exit 1; }
  done
  for ((i = 0; i < runs; i++)); do
    t0=$(now_us); on_linux "$1"; t1=$(now_us); on_wine "$1"; t2=$(now_us)
    lt+=($((t1 - t0))) wt+=($((t2 - t1)))
    ratios+=("$(awk -v a=$((t2 - t1)) -v b=$((t1 - t0)) 'BEGIN {printf "%.2f", a / b}')")
  done
  echo "$2: $runs runs, bulletins identical"
  echo "  Linux QUORL        median $(ms "$(printf '%s\n' "${lt[@]}" | median)") ms"
  echo "  QUORL.exe (wine)   median $(ms "$(printf '%s\n' "${wt[@]}" | median)") ms"
  echo "  ratio              median $(printf '%s\n' "${ratios[@]}" | median) (runs: ${ratios[*]})"
}

measure big "$records records ($(stat -c %s "$work/big/lastcall.bbs") bytes)"
measure tiny "20 records"
# As built (with debugging information in a RelWithDebInfo build) and stripped, as shipped.
x86_64-w64-mingw32-strip -o "$work/QUORL.exe.stripped" "$windows/QUORL.exe"
x86_64-w64-mingw32-strip -o "$work/QUORLCFG.exe.stripped" "$windows/QUORLCFG.exe"
strip -o "$work/QUORL.stripped" "$linux/QUORL"
strip -o "$work/QUORLCFG.stripped" "$linux/QUORLCFG"
echo "stripped: QUORL.exe $(stat -c %s "$work/QUORL.exe.stripped") bytes," \
  "QUORLCFG.exe $(stat -c %s "$work/QUORLCFG.exe.stripped") bytes;" \
  "Linux QUORL $(stat -c %s "$work/QUORL.stripped") bytes, QUORLCFG $(stat -c %s "$work/QUORLCFG.stripped") bytes"
echo "sizes: QUORL.exe $(stat -c %s "$windows/QUORL.exe") bytes," \
  "QUORLCFG.exe $(stat -c %s "$windows/QUORLCFG.exe") bytes;" \
  "Linux QUORL $(stat -c %s "$linux/QUORL") bytes, QUORLCFG $(stat -c %s "$linux/QUORLCFG") bytes"
