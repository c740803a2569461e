#!/usr/bin/env bash
# A click as a hand makes it, in a real terminal (tmux): the press and the release in separate
# writes a tenth of a second and more apart, with either button. QUORLCFG must go on reading
# keys afterwards: Up, a digit, Enter and F10 still work and the saved QUORL.CFG is right; and
# Ctrl-C while a button is held ends it.
#   bash tests/e2e/test_mouse_click.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/QUORLCFG
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
e2e_setup click 'set -g status off' 'set -g escape-time 0'

# on_row NAME ROW: the pane's cursor is on ROW (from 0).
on_row() { [ "$(t display-message -p -t "$1" '#{cursor_y}')" = "$2" ]; }
mouse_on() { [ "$(t display -p -t "$1" '#{mouse_any_flag}')" = 1 ]; }

# sgr NAME BUTTON PRESS|RELEASE: the SGR mouse report for the cell at column 40, row 13.
sgr() {
  local final=4d
  [ "$3" = release ] && final=6d
  # ESC [ < button ; 4 0 ; 1 3 M/m
  t send-keys -t "$1" -H 1b 5b 3c "$(printf '%x' "'$2")" 3b 34 30 3b 31 33 "$final"
}

for button in 0 2; do
  name=click$button
  e2e_start "$name" 80 25 "$bin"
  wait_for "$name" "Press F10 when ready" || continue
  e2e_poll mouse_on "$name" ||
    fail "$name: mouse reporting never came on"
  for pause in 0.12 0.4; do
    sgr "$name" "$button" press
    sleep "$pause"
    sgr "$name" "$button" release
    sleep 0.3
  done
  # Up goes from slot 1 to slot 9 (row 23); a digit there, Enter back to slot 1 (row 15).
  t send-keys -t "$name" Up
  e2e_poll on_row "$name" 22 || fail "$name: Up after the clicks did not reach slot 9"
  t send-keys -t "$name" 1 Enter
  e2e_poll on_row "$name" 14 || fail "$name: Enter after the clicks did not reach slot 1"
  t send-keys -t "$name" F10
  expect_exit "$name" 0 "$name: F10 after the clicks"
  saved=$(od -An -tx1 -v "$work/$name/run/QUORL.CFG" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [ "$saved" = "0f 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0b 00" ] ||
    fail "$name: saved bytes '$saved'"
  same_stty "$name"
done

# Ctrl-C while a button is still down (held, or its release lost by the terminal) ends the
# program then, not only once the button is let go.
for button in 0 2; do
  name=held$button
  e2e_start "$name" 80 25 "$bin"
  wait_for "$name" "Press F10 when ready" || continue
  e2e_poll mouse_on "$name" || fail "$name: mouse reporting never came on"
  sgr "$name" "$button" press
  sleep 0.5
  t send-keys -t "$name" C-c
  expect_exit "$name" 255 "$name: Ctrl-C with the button held"
  [ ! -e "$work/$name/run/QUORL.CFG" ] || fail "$name: Ctrl-C saved QUORL.CFG"
  same_stty "$name"
done

e2e_finish "mouse clicks in separate writes: all checks passed"
