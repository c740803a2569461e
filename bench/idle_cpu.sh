#!/usr/bin/env bash
# CPU and wake-ups of a program waiting for a key: keyecho (the toolkit's GetKey loop, mouse
# present) and QUORLCFG on its first field, each in a tmux pane, idle for some seconds; see
# idle_lib.sh for the figures.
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
idle_cpu_report "$pid" "$seconds" "keyecho waiting"

e2e_start cfg 80 25 "$build/QUORLCFG"
wait_for cfg "Press F10 when ready" || { echo "QUORLCFG did not start" >&2; exit 1; }
pid=$(cat "$work/cfg/pid")
sleep 1
idle_cpu_report "$pid" "$seconds" "QUORLCFG waiting"
