#!/usr/bin/env bash
# CPU a program uses while it waits for a key: keyecho (the toolkit's GetKey loop, mouse
# present) in a tmux pane, idle for some seconds; utime+stime from /proc/PID/stat and the
# scheduler's own nanoseconds from /proc/PID/schedstat.
#   bash bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-5}
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_setup idle

e2e_start idle 80 25 "$build/keyecho"
e2e_poll test -s "$work/idle/pid" || { echo "keyecho did not start" >&2; exit 1; }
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
  printf "waiting %d s for a key: %d ticks utime+stime (%.2f%% of a core); scheduler: %.1f ms (%.3f%%)\n",
         s, t, 100 * t / hz / s, n / 1e6, 100 * n / 1e9 / s
}'
