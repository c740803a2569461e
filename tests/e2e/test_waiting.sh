#!/usr/bin/env bash
# Programs at rest in their wait for a key, in a real terminal (tmux): once they have waited a
# while with nothing coming, news of every kind still reaches them without a further key, as a
# hand and the system give it: keys typed one at a time, a lone Esc and a sequence split over
# two writes, the mouse moved and clicked in separate writes; a resize to too small and back, a
# continue after the screen was spoilt, Ctrl-C and SIGTERM.
#   bash tests/e2e/test_waiting.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/quorlcfg_lib.sh"
e2e_setup waiting 'set -g status off' 'set -g escape-time 0'

# Long past the short wait of a pass of the key loop: the program rests in its wait for news.
rest() { sleep 1; }

# ---------------------------------------------------------------- keys and the mouse (keyecho)
# The code keyecho printed last, and a check that the one just sent has come.
last_code() { screen "$1" | sed -n '/keyecho ready/,$p' | sed '1d' | grep -v '^$' | tail -n 1 || true; }
has_code() { [ "$(last_code "$1")" = "$2" ]; }
expect_code() { e2e_poll has_code keys "$2" || fail "$1 at rest: last code '$(last_code keys)', want '$2'"; }
# sgr BUTTON COLUMN ROW M|m: an SGR mouse report (M a press or a move, m a release).
sgr() { t send-keys -t keys -l $'\e'"[<$1;$2;$3$4"; }

# A long wait for a sequence's rest, so that two writes a fifth of a second apart are one key on
# a loaded machine too.
e2e_start keys 80 25 env ESCDELAY=1000 "$build/keyecho"
if wait_for keys "keyecho ready"; then
  rest
  t send-keys -t keys a
  expect_code "a" "97 0"
  rest
  t send-keys -t keys Escape
  expect_code "a lone Esc" "27 0"
  rest
  t send-keys -t keys -H 1b
  sleep 0.2
  t send-keys -t keys -l "[A"
  expect_code "Up in two writes" "200 1"
  rest
  # The first report sets where the pointer is; one row up from there is MouseUp.
  sgr 35 40 20 M
  rest
  sgr 35 40 19 M
  expect_code "the mouse one row up" "128 1"
  rest
  sgr 0 40 19 M
  sleep 0.2
  sgr 0 40 19 m
  expect_code "a click" "133 1"
  rest
  t send-keys -t keys q
  wait_for keys "keyecho done" || true
  expect_exit keys 0 "keyecho"
  same_stty keys
fi

# ---------------------------------------------------------------- the screen and the ends (QUORLCFG)
pid_of() { cat "$work/$1/pid"; }

e2e_start cfg 80 25 "$build/QUORLCFG"
if wait_for cfg "Press F10 when ready"; then
  at_rest_first_slot cfg
  rest
  t resize-window -t cfg -x 60 -y 20
  e2e_poll notice_shown cfg 60 20 || fail "resized at rest to 60x20: the notice is '$(joined cfg)'"
  rest
  t resize-window -t cfg -x 80 -y 25
  wait_for cfg "Press F10 when ready" || true
  e2e_poll on_row cfg 15 || fail "back to 80x25 at rest: the cursor is not in slot 2"
  # The screen spoilt behind the program's back, then a continue (as after a stop): it paints
  # the whole screen again.
  rest
  printf '\033[H\033[2J' >"$(t display-message -p -t cfg '#{pane_tty}')"
  e2e_poll test -z "$(screen cfg | tr -d ' \n')" || fail "the screen was not cleared"
  kill -CONT "$(pid_of cfg)"
  wait_for cfg "Press F10 when ready" || true
  expect_row cfg 15 " │Enter color for line marked [1]  :13 │ 1 : DarkBlue     8 : DarkGray       ││"
  at_rest_ctrl_c cfg
fi

e2e_start term 80 25 "$build/QUORLCFG"
if wait_for term "Press F10 when ready"; then
  rest
  kill -TERM "$(pid_of term)"
  expect_exit term 143 "SIGTERM at rest"
  same_stty term
fi

e2e_finish "news for programs at rest in their wait: all checks passed"
