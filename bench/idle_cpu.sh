#!/usr/bin/env bash
# CPU a program uses while it waits for a key: keyecho (the toolkit's GetKey loop, mouse
# present) in a tmux pane, idle for some seconds; utime+stime from /proc/PID/stat and the
# scheduler's own nanoseconds from /proc/PID/schedstat.
#   bash bench/idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-5}
source "$(dirname "$0")/idle_lib.sh"
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_setup idle

e2e_start idle 80 25 "$build/keyecho"
e2e_poll test -s "$work/idle/pid" || { echo "keyecho did not start" >&2; exit 1; }
pid=$(cat "$work/idle/pid")
sleep 1 # past start-up, into the waiting loop

idle_cpu_report "$pid" "$seconds" "waiting"
