#!/usr/bin/env bash
# Keys as the terminal that TERM names sends them, from its terminfo description: QUORLCFG on
# an SCO ANSI terminal, where F1 is Esc [ M and F10 Esc [ V, and a slow link whose sequences
# arrive a byte at a time.
#   bash tests/e2e/test_term_keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/QUORLCFG
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }
source "$(dirname "$0")/lib.sh"
e2e_setup term-keys 'set -g status off' 'set -g escape-time 0'

first_slot() { od -An -tx1 -v -N 2 "$work/$1/run/QUORL.CFG" 2>/dev/null | tr -d ' \n'; }

# ---------------------------------------------------------------- SCO ANSI
# F1 (Esc [ M) is a key of its own, not a mouse report that takes the next three bytes; then
# 3 makes slot 1 13 and Esc [ V, F10, saves.
e2e_start sco 80 25 env TERM=scoansi "$bin"
if wait_for sco "Press F10 when ready"; then
  t send-keys -t sco -H 1b 5b 4d
  t send-keys -t sco 3
  t send-keys -t sco -H 1b 5b 56
  expect_exit sco 0 "scoansi: F10"
  [ "$(first_slot sco)" = 0d00 ] || fail "scoansi: first slot saved as '$(first_slot sco)'"
  same_stty sco
fi

# ---------------------------------------------------------------- a slow link
# F10's bytes a fifth of a second apart, within the wait ESCDELAY sets.
e2e_start slow 80 25 env TERM=xterm ESCDELAY=1500 "$bin"
if wait_for slow "Press F10 when ready"; then
  t send-keys -t slow 4
  for byte in 1b 5b 32 31 7e; do
    t send-keys -t slow -H "$byte"
    sleep 0.2
  done
  expect_exit slow 0 "slow link: F10"
  [ "$(first_slot slow)" = 0e00 ] || fail "slow link: first slot saved as '$(first_slot slow)'"
fi

e2e_finish "terminal keys: all checks passed"
