#!/usr/bin/env bash
# CPU a program uses while it waits for a key: keyecho (the toolkit's GetKey loop, mouse
# present) in a tmux pane, idle for some seconds; utime+stime from /proc/PID/stat and the
# scheduler's own nanoseconds from /proc/PID/schedstat.
#   bash bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-5}
sock=idle-$$
work=$(mktemp -d "${TMPDIR:-/tmp}/idle.XXXXXX")
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/pane.sh" <<PANE
"$build/keyecho" </dev/tty &
echo \$! >"$work/pid"
wait
PANE
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 "bash --norc --noprofile '$work/pane.sh'"
for _ in $(seq 50); do
  [ -s "$work/pid" ] && break
  sleep 0.1
done
pid=$(cat "$work/pid")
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
