#!/usr/bin/env bash
# CPU QUORLCFG.exe uses under wine while it waits for a key: in a tmux pane, idle for some
# seconds; utime+stime from /proc/PID/stat and the scheduler's nanoseconds from
# /proc/PID/schedstat, as bench/idle_cpu.sh measures the Linux build (the wine server's share
# is not counted: it serves every wine program of the machine).
#   bash bench/idle_cpu_wine.sh WINDOWS_BUILD_DIR [SECONDS]
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-5}
source "$(dirname "$0")/idle_lib.sh"
source "$(dirname "$0")/../tests/wine/lib.sh"
wine_setup idle-wine

e2e_start idle 80 25 wine "$build/QUORLCFG.exe"
for _ in 1 2 3 4 5; do e2e_poll shows idle "Press F10 when ready" && break; done
shows idle "Press F10 when ready" || { echo "QUORLCFG.exe did not start" >&2; exit 1; }
pid=$(cat "$work/idle/pid")
sleep 1 # past start-up, into the waiting loop

idle_cpu_report "$pid" "$seconds" "QUORLCFG.exe waiting"
