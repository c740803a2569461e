#!/usr/bin/env bash
# The system calls of one QUORL run over 20 records, run by hand (never part of the tests):
#   bench/bench_syscalls.sh [BUILD_DIR]
# On tmpfs when it can, after a first run (so that both reports are there to be replaced, as on
# a BBS): strace -f -c's table, then the calls on files and directories by kind, and how often
# the report directory is listed and each path looked at (stat family and opens).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
cmake --build "$build" --target QUORL make_lastcall >/dev/null

base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/bench_syscalls.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/bbs" "$work/out"
cp "$build/QUORL" "$source/examples/QUORL.CFG" "$work/bin/"
"$build/make_lastcall" 20 "$work/bbs/lastcall.bbs"
cd "$work"
RA=bbs bin/QUORL out/quorl >/dev/null

RA=bbs strace -f -c -o calls.txt bin/QUORL out/quorl >/dev/null
echo "strace -f -c (20 records):"
sed -n '1,2p;/^------/,$p' calls.txt | grep -E 'syscall|total' || true
sort -k4,4nr calls.txt | awk '$4 ~ /^[0-9]+$/ && $NF != "total" {printf "  %-16s %s\n", $NF, $4}' |
  head -12

RA=bbs strace -f -o files.txt -e trace=%file,getdents64 bin/QUORL out/quorl >/dev/null
echo "strace -f -e trace=%file,getdents64, by call:"
sed -E 's/^[0-9]+ +//; s/\(.*//' files.txt | grep -v '^+++' | sort | uniq -c | sort -rn |
  sed 's/^/ /'
echo "  report directory listed: $(grep -cE 'getdents64\(.*/\* [1-9][0-9]* entries' files.txt) time(s)"
echo "looks at each path (stat family by name, and opens):"
sed -E 's/^[0-9]+ +//' files.txt | grep -E '^(newfstatat|openat|statx|lstat|stat)\(AT_FDCWD, "' |
  sed -E 's/^[a-z0-9]+\(AT_FDCWD, "([^"]*)".*/\1/' | sort | uniq -c | sort -rn | sed 's/^/ /'
