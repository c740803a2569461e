#!/usr/bin/env bash
# The other signals that end a program by default, sent to QUORLCFG in a real terminal (tmux): it
# ends by that signal, and the terminal is given back as it was found, mouse off, cursor shown.
#   bash tests/e2e/test_signals.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup signals 'set -g status off' 'set -g escape-time 0'

mouse_on() { [ "$(t display -p -t "$1" '#{mouse_any_flag}')" = 1 ]; }

for sig in QUIT USR1 USR2 XCPU VTALRM PROF RTMIN; do
  name=sig-$sig
  e2e_start "$name" 80 25 "$build/QUORLCFG"
  wait_for "$name" "Press F10 when ready" || continue
  e2e_poll mouse_on "$name" || fail "$name: no mouse reporting"
  kill -"$sig" "$(cat "$work/$name/pid")"
  expect_exit "$name" $((128 + $(kill -l "$sig"))) "$name"
  flags=$(t display -p -t "$name" '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}#{cursor_flag}')
  [ "$flags" = 0001 ] || fail "$name: mouse/cursor flags $flags, want 0001 (no mouse, cursor shown)"
  same_stty "$name"
done

e2e_finish "other ending signals: all checks passed"
