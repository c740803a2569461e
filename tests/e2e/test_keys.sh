#!/usr/bin/env bash
# Keys in a real terminal (tmux): what tmux sends for each key must come out of the toolkit's
# GetKey as the PC's key code; mouse reports move and click; Ctrl-C, SIGTERM and SIGHUP end the
# program; every way out leaves the terminal's settings, mouse mode and cursor as they were;
# without a terminal the program ends at its first key read instead of hanging.
#   bash tests/e2e/test_keys.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/keyecho
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
e2e_setup keys 'set -g status off' 'set -g escape-time 0'

# keyecho in a new 80x50 pane; the shell's next line shows where the output left the cursor.
start() { e2e_start --after "after keyecho" "$1" 80 50 "$bin"; }

# Settings, mouse mode and cursor are the terminal's own again.
check_given_back() {
  local name=$1
  same_stty "$name"
  local flags
  flags=$(t display -p -t "$name" '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{cursor_flag}#{alternate_on}')
  [ "$flags" = "00010" ] || fail "$name: mouse/cursor/alternate flags $flags, want 00010"
}

# ---------------------------------------------------------------- keys
# Each key is sent on its own, with time for a lone Esc to be told from a sequence.
keys=(Up Down Left Right Home End PPage NPage IC DC F1 F5 F10 F11 F12 BSpace Enter Escape Tab
      BTab M-d M-1 M-0 a é C-Left C-Right S-F1 C-F2 M-F10 C-PPage C-j)
expect=("200 1" "208 1" "203 1" "205 1" "199 1" "207 1" "201 1" "209 1" "210 1" "211 1"
        "187 1" "191 1" "196 1" "139 1" "140 1" "8 0" "13 0" "27 0" "9 0"
        "143 1" "160 1" "248 1" "135 1" "97 0" "130 0" "243 1" "244 1" "212 1" "223 1" "241 1"
        "138 1" "10 0")

start keys
if wait_for keys "keyecho ready"; then
  [ "$(t display -p -t keys '#{mouse_any_flag}')" = 1 ] || fail "mouse reporting is not on while keys are read"
  for k in "${keys[@]}"; do
    t send-keys -t keys "$k"
    sleep 0.1
  done
  # Alt-F12: the last scan code GetKey passes on (8Ch + 6).
  t send-keys -t keys M-F12
  sleep 0.1
  expect+=("146 1")
  # Mouse: the first report only sets where the pointer is; one row up is MouseUp; a click
  # whose press and release come together is one MouseLeftButton.
  t send-keys -t keys -H 1b 5b 3c 33 35 3b 34 30 3b 32 30 4d  # ESC[<35;40;20M
  sleep 0.1
  t send-keys -t keys -H 1b 5b 3c 33 35 3b 34 30 3b 31 39 4d  # ESC[<35;40;19M
  sleep 0.1
  t send-keys -t keys -H 1b 5b 3c 30 3b 34 30 3b 31 39 4d 1b 5b 3c 30 3b 34 30 3b 31 39 6d
  sleep 0.5
  expect+=("128 1" "133 1")
  t send-keys -t keys q
  wait_for keys "keyecho done"
  mapfile -t got < <(screen keys | sed -n '/keyecho ready/,/keyecho done/p' | sed '1d;$d')
  for i in "${!expect[@]}"; do
    name=${keys[$i]:-mouse/M-F12}
    [ "${got[$i]:-}" = "${expect[$i]}" ] || fail "key $i ($name): got '${got[$i]:-}', want '${expect[$i]}'"
  done
  [ "${#got[@]}" -eq "${#expect[@]}" ] || fail "got ${#got[@]} codes, want ${#expect[@]}"
  expect_exit keys 0 keys
  # The shell's next line comes right below the output, not over it.
  after=$(screen keys | grep -A1 -F "keyecho done" | tail -1)
  [ "$after" = "after keyecho" ] || fail "the line after the output is '$after'"
  check_given_back keys
fi

# ---------------------------------------------------------------- Ctrl-C
start ctrlc
if wait_for ctrlc "keyecho ready"; then
  t send-keys -t ctrlc C-c
  wait_for ctrlc "^C"
  expect_exit ctrlc 255 Ctrl-C
  check_given_back ctrlc
fi

# ---------------------------------------------------------------- SIGTERM and SIGHUP
# The program ends through the run-time: the shell goes on right below the output (its
# "Terminated" line), not one line further down, and the parent still sees the signal.
for sig in TERM HUP; do
  start "$sig"
  if wait_for "$sig" "keyecho ready"; then
    kill -"$sig" "$(cat "$work/$sig/pid")"
    expect_exit "$sig" $((128 + $(kill -l "$sig"))) "SIG$sig"
    after=$(screen "$sig" | grep -A1 -F "keyecho ready" | tail -1)
    [ -n "$after" ] || fail "SIG$sig: a blank line below the output"
    check_given_back "$sig"
  fi
done

# ---------------------------------------------------------------- no terminal
rc=0
"$bin" </dev/null >"$work/log" 2>&1 || rc=$?
[ "$rc" = 255 ] || fail "stdin not a terminal: exit code $rc, want 255"
printf 'keyecho ready\n^C\n' | cmp -s - "$work/log" || fail "log without a terminal: $(od -c "$work/log" | head)"
grep -q $'\x1b' "$work/log" && fail "escape sequences in the log"

e2e_finish "keys: all passed"
