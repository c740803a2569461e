#!/usr/bin/env bash
# QUORLCFG.exe at rest in its wait for a key, in wine's console in tmux: once it has waited a
# while with nothing coming, a key typed, Enter a while later and Ctrl-C still reach it
# without a further key, and a closed console ends it through the run-time.
#   bash tests/wine/test_waiting.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/QUORLCFG.exe
[ -f "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../e2e/quorlcfg_lib.sh"
wine_setup wine-waiting
printf '%s\n' 'set -g status off' >"$work/tmux.conf"

# Longer than the half second the console's wait lasts between looks at the window.
rest() { sleep 1.5; }

e2e_start cfg 80 25 wine "$bin"
if wait_started cfg; then
  at_rest_first_slot cfg
  at_rest_ctrl_c cfg
fi

e2e_start hup 80 25 wine "$bin"
if wait_started hup; then
  rest
  kill -HUP "$(cat "$work/hup/pid")"
  expect_exit hup 129 "closed console at rest"
  [[ $(screen hup) == *'^C'* ]] && fail "closed console at rest: a ^C on the screen"
  same_stty hup
fi

e2e_finish "QUORLCFG.exe at rest under wine: all checks passed"
