#!/usr/bin/env bash
# QUORLCFG in a real terminal: tmux at 80x25. The first screen as the terminal shows it, a short
# edit session with a wrong entry, the 18 bytes it saves, the end message, Ctrl-C, and the
# terminal's settings handed back as they were.
# Usage: test_quorlcfg.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/QUORLCFG
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
# No status line, so the pane gets all 25 rows.
e2e_setup cfg 'set -g status off'

# QUORLCFG in its own empty directory, in a new 80x25 session.
start() { e2e_start "$1" 80 25 "$bin"; }

row() { screen "$1" | sed -n "$2p"; }

expect_row() {
  local name=$1 n=$2 want=$3 got
  got=$(row "$name" "$n")
  [ "$got" = "$want" ] || fail "$name row $n: got '$got', want '$want'"
}

# ---------------------------------------------------------------- the first screen
start edit
wait_for edit "Press F10 when ready" || exit 1

cat >"$work/expected" <<'EOF'
 ┌───────────────────────────────QUORLCFG v1.0────────────────────────────────┐
 │                                                                            │
 │                 Morvex Software Quorlister Generator v1.0                  │
 │                                                                            │
 │[1]═════════════════════════════════════════════════════════════════════════│
 │[2] Line Name                   Speed Location                  LogOn LogOff│
 │[1]─────────────────────────────────────────────────────────────────────────│
 │[3] 1    User Name [4]      [5] 14400 SomeWhere [6]         [7] 00:46 01:03 │
 │                                                                            │
 │                                                                            │
 │ Callers at 14400 Bps :   1 [8]                                             │
 │                                                                            │
 │        Total Callers :   1 [9]                                             │
 │                                     ┌─────────────────────────────────────┐│
 │Enter color for line marked [1]  :15 │ 1 : DarkBlue     8 : DarkGray       ││
 │Enter color for line marked [2]  :   │ 2 : DarkGreen    9 : LightBlue      ││
 │Enter color for field marked [3] :   │ 3 : DarkCyan     10 : LightGreen    ││
 │Enter color for field marked [4] :   │ 4 : DarkRed      11 : LightCyan     ││
 │Enter color for field marked [5] :   │ 5 : DarkMagenta  12 : LightRed      ││
 │Enter color for field marked [6] :   │ 6 : Brown        13 : LightMagenta  ││
 │Enter color for field marked [7] :   │ 7 : LightGray    14 : Yellow        ││
 │Enter color for line marked [8]  :   │                  15 : White         ││
 │Enter color for line marked [9]  :   └─────────────────────────────────────┘│
 └───────────────────────────Press F10 when ready─────────────────────────────┘

EOF
screen edit >"$work/got"
diff -u "$work/expected" "$work/got" >&2 || fail "first screen differs"
# Two colour spots as the terminal holds them: the title in light red, the field black on grey.
colours=$(t capture-pane -p -e -t edit)
grep -qF $'\e[91mQUORLCFG v1.0' <<<"$colours" || fail "title not in light red"
grep -qF $'\e[30m\e[47m15' <<<"$colours" || fail "first field not black on light grey"
cursor=$(t display-message -p -t edit '#{cursor_x},#{cursor_y},#{cursor_flag}')
[ "$cursor" = "37,14,1" ] || fail "cursor on the first field: got $cursor, want 37,14,1 (column 38, row 15, shown)"

# ---------------------------------------------------------------- an edit session
# Slot 1: 15 becomes 13 and Enter moves on to slot 2.
t send-keys -t edit 3 Enter
wait_for edit ":13 " || exit 1
# Slot 2: 7 then 1 is 71, out of range: the message covers row 17 until a key is pressed.
t send-keys -t edit 1 Enter
wait_for edit "Error: value must be in the range 1 to 15 - press any key to resume" || exit 1
expect_row edit 17 "      Error: value must be in the range 1 to 15 - press any key to resume"
t send-keys -t edit x
wait_for edit "Enter color for field marked [3] :" || exit 1
expect_row edit 17 " │Enter color for field marked [3] :   │ 3 : DarkCyan     10 : LightGreen    ││"
# Still 71 in the field: Backspace takes the 7 away, 4 replaces the 1; Down accepts 4.
t send-keys -t edit BSpace 4 Down
wait_for edit "Enter color for field marked [3] :12" || exit 1
expect_row edit 16 " │Enter color for line marked [2]  :4· │ 2 : DarkGreen    9 : LightBlue      ││"
# Up three times: slots 2, 1 and, wrapping, 9; there 15 becomes 11 and F10 saves.
t send-keys -t edit Up Up Up
wait_for edit "Enter color for line marked [9]  :15" || exit 1
t send-keys -t edit 1 F10
expect_exit edit 0 "edit session"

saved=$(od -An -tx1 -v "$work/edit/run/QUORL.CFG" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$saved" = "0d 00 04 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0b 00" ] ||
  fail "saved bytes: '$saved'"
[ "$(ls -A "$work/edit/run")" = "QUORL.CFG" ] || fail "run directory holds: $(ls -A "$work/edit/run")"

expect_row edit 1 "                 ┌────────────────────────────────────────┐"
expect_row edit 2 "                 │ QUORL.CFG created in current directory │"
expect_row edit 3 "                 └────────────────────────────────────────┘"
after_end=$(screen edit | sed -n '4,$p')
[[ $after_end == *'Enter color'* ]] && fail "the edit screen shows after the end message"
same_stty edit

# ---------------------------------------------------------------- F10 at once: the defaults
start defaults
wait_for defaults "Press F10 when ready" || exit 1
t send-keys -t defaults F10
expect_exit defaults 0 defaults
saved=$(od -An -tx1 -v "$work/defaults/run/QUORL.CFG" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$saved" = "0f 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0f 00" ] ||
  fail "default bytes: '$saved'"
same_stty defaults

# ---------------------------------------------------------------- Ctrl-C
start brk
wait_for brk "Press F10 when ready" || exit 1
t send-keys -t brk 3 Enter
wait_for brk ":13 " || exit 1
t send-keys -t brk C-c
expect_exit brk 255 Ctrl-C
[ -z "$(ls -A "$work/brk/run")" ] || fail "Ctrl-C left: $(ls -A "$work/brk/run")"
[[ $(screen brk) == *'^C'* ]] || fail "Ctrl-C: no ^C on the screen"
same_stty brk

# ---------------------------------------------------------------- a terminal shorter than 25 rows
# The screen keeps its 25 rows; the terminal shows the top 20 and the program waits for keys.
e2e_start short 80 20 "$bin"
wait_for short "Enter color for line marked [1]  :15" || exit 1
expect_row short 1 " ┌───────────────────────────────QUORLCFG v1.0────────────────────────────────┐"
expect_row short 15 " │Enter color for line marked [1]  :15 │ 1 : DarkBlue     8 : DarkGray       ││"
row2=$(row short 2)
t send-keys -t short 4 Up
sleep 0.5
# Slot 9's field lies on row 23, below what the terminal shows, not moved up over the preview.
expect_row short 2 "$row2"
t send-keys -t short F10
expect_exit short 0 "short terminal"
saved=$(od -An -tx1 -v -N 2 "$work/short/run/QUORL.CFG" 2>/dev/null | tr -d ' \n')
[ "$saved" = "0e00" ] || fail "short terminal: first slot saved as '$saved'"
same_stty short

e2e_finish "QUORLCFG end to end: all checks passed"
