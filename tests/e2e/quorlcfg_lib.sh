# What the end-to-end tests of QUORLCFG on Linux and of QUORLCFG.exe under wine share: rows of
# the screen, the saved bytes, the end message, the size notice, the opening of the edit session
# and the steps of a program at rest. Source it after lib.sh.

row() { screen "$1" | sed -n "$2p"; }

expect_row() {
  local name=$1 n=$2 want=$3 got
  got=$(row "$name" "$n")
  [ "$got" = "$want" ] || fail "$name row $n: got '$got', want '$want'"
}

# The bytes of the QUORL.CFG a session saved in its run directory, as hex pairs.
saved_bytes() { od -An -tx1 -v "$work/$1/run/QUORL.CFG" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# expect_end_message NAME: the box the program ends with, and no edit screen under it.
expect_end_message() {
  expect_row "$1" 1 "                 ┌────────────────────────────────────────┐"
  expect_row "$1" 2 "                 │ QUORL.CFG created in current directory │"
  expect_row "$1" 3 "                 └────────────────────────────────────────┘"
  local after_end
  after_end=$(screen "$1" | sed -n '4,$p')
  [[ $after_end == *'Enter color'* ]] && fail "$1: the edit screen shows after the end message"
  return 0
}

# The notice as the terminal shows it, its wrapped line joined again.
joined() { screen "$1" | head -n 2 | tr -d '\n'; }
# notice_shown NAME COLUMNS ROWS
notice_shown() {
  [ "$(joined "$1")" = "QUORLCFG needs at least 80 x 24 characters; this terminal has $2 x $3." ]
}

# edit_first_slots NAME: from the first screen, slot 1's 15 becomes 13; slot 2 gets 71, out of
# range, whose message waits for a key, then 4 in place of it; Down leaves for slot 3 (12).
# Returns 1, having said why, when a screen never comes.
edit_first_slots() {
  local name=$1
  # Slot 1: 15 becomes 13 and Enter moves on to slot 2.
  t send-keys -t "$name" 3 Enter
  wait_for "$name" ":13 " || return 1
  # Slot 2: 7 then 1 is 71, out of range: the message covers row 17 until a key is pressed.
  t send-keys -t "$name" 1 Enter
  wait_for "$name" "Error: value must be in the range 1 to 15 - press any key to resume" || return 1
  expect_row "$name" 17 "      Error: value must be in the range 1 to 15 - press any key to resume"
  t send-keys -t "$name" x
  wait_for "$name" "Enter color for field marked [3] :" || return 1
  expect_row "$name" 17 " │Enter color for field marked [3] :   │ 3 : DarkCyan     10 : LightGreen    ││"
  # Still 71 in the field: Backspace takes the 7 away, 4 replaces the 1; Down accepts 4.
  t send-keys -t "$name" BSpace 4 Down
  wait_for "$name" "Enter color for field marked [3] :12" || return 1
  expect_row "$name" 16 " │Enter color for line marked [2]  :4· │ 2 : DarkGreen    9 : LightBlue      ││"
}

# The pane's cursor is on ROW (from 0): on_row NAME ROW
on_row() { [ "$(t display-message -p -t "$1" '#{cursor_y}')" = "$2" ]; }

# The steps of a program at rest in its wait, each after the caller's rest (a pause long past a
# pass of the key loop). at_rest_first_slot NAME: 3 makes slot 1's 15 into 13, and Enter a
# while later goes on to slot 2 (row 16).
at_rest_first_slot() {
  rest
  t send-keys -t "$1" 3
  wait_for "$1" ":13 " || true
  rest
  t send-keys -t "$1" Enter
  e2e_poll on_row "$1" 15 || fail "$1: Enter at rest did not reach slot 2"
}

# at_rest_ctrl_c NAME: Ctrl-C ends the program with 255 and ^C, nothing saved, the terminal's
# settings as they were.
at_rest_ctrl_c() {
  rest
  t send-keys -t "$1" C-c
  expect_exit "$1" 255 "$1: Ctrl-C at rest"
  [[ $(screen "$1") == *'^C'* ]] || fail "$1: Ctrl-C at rest: no ^C on the screen"
  [ -z "$(ls -A "$work/$1/run")" ] || fail "$1: Ctrl-C at rest left: $(ls -A "$work/$1/run")"
  same_stty "$1"
}
