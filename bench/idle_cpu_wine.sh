#!/usr/bin/env bash
# CPU QUORLCFG.exe uses under wine while it waits for a key: in a tmux pane, idle for some
# seconds; utime+stime from /proc/PID/stat and the scheduler's nanoseconds from
# /proc/PID/schedstat, as bench/idle_cpu.sh measures the Linux build (the wine server's share
# is not counted: it serves every wine program of the machine).
#   bash bench/idle_cpu_wine.sh WINDOWS_BUILD_DIR [SECONDS]
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-5}
source "$(dirname "$0")/../tests/wine/lib.sh"
wine_setup idle-wine

e2e_start idle 80 25 wine "$build/QUORLCFG.exe"
for _ in 1 2 3 4 5; do e2e_poll shows idle "Press F10 when ready" && break; done
shows idle "Press F10 when ready" || { echo "QUORLCFG.exe did not start" >&2; exit 1; }
pid=$(cat "$work/idle/pid")
sleep 1 # past start-up, into the waiting loop

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
nanoseconds() { awk '{print $1}' "/proc/$pid/schedstat"; }
t0=$(ticks)
n0=$(nanoseconds)
sleep "$seconds"
t1=$(ticks)
n1=$(nanoseconds)
hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v n="$((n1 - n0))" -v s="$seconds" -v hz="$hz" 'BEGIN {
  printf "QUORLCFG.exe waiting %d s for a key: %d ticks utime+stime (%.2f%% of a core); scheduler: %.1f ms (%.3f%%)\n",
         s, t, 100 * t / hz / s, n / 1e6, 100 * n / 1e9 / s
}'
