#!/usr/bin/env bash
# QUORLCFG in a real terminal: tmux at 80x25. The first screen as the terminal shows it, a short
# edit session with a wrong entry, the 18 bytes it saves, the end message, Ctrl-C, a terminal
# too small for it, and the terminal's settings handed back as they were.
# Usage: test_quorlcfg.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/QUORLCFG
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/quorlcfg_lib.sh"
# No status line, so the pane gets all 25 rows.
e2e_setup cfg 'set -g status off'

# QUORLCFG in its own empty directory, in a new 80x25 session.
start() { e2e_start "$1" 80 25 "$bin"; }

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
edit_first_slots edit || exit 1
# Up three times: slots 2, 1 and, wrapping, 9; there 15 becomes 11 and F10 saves.
t send-keys -t edit Up Up Up
wait_for edit "Enter color for line marked [9]  :15" || exit 1
t send-keys -t edit 1 F10
expect_exit edit 0 "edit session"

saved=$(saved_bytes edit)
[ "$saved" = "0d 00 04 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0b 00" ] ||
  fail "saved bytes: '$saved'"
[ "$(ls -A "$work/edit/run")" = "QUORL.CFG" ] || fail "run directory holds: $(ls -A "$work/edit/run")"

expect_end_message edit
same_stty edit

# ---------------------------------------------------------------- F10 at once: the defaults
start defaults
wait_for defaults "Press F10 when ready" || exit 1
t send-keys -t defaults F10
expect_exit defaults 0 defaults
saved=$(saved_bytes defaults)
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

# ---------------------------------------------------------------- a terminal too small
# At 60x20 one line says so in place of the screen and keys do nothing; resized to 80x25 the
# whole screen is there with the edit state as it was, and F10 saves the defaults.
e2e_start small 60 20 "$bin"
e2e_poll notice_shown small 60 20 || fail "60x20: the notice is '$(joined small)'"
[ -z "$(screen small | sed -n '3,$p' | tr -d ' \n')" ] || fail "60x20: more than the notice shows"
t send-keys -t small 3 Enter Up Down 4 Enter
# Still too small, another size: the notice says so, and the keys sent before have been read
# (and dropped) by the time it does.
t resize-window -t small -x 70 -y 20
e2e_poll notice_shown small 70 20 || fail "70x20: the notice is '$(joined small)'"
sleep 0.3
t resize-window -t small -x 80 -y 25
wait_for small "Press F10 when ready" || exit 1
screen small >"$work/got"
diff -u "$work/expected" "$work/got" >&2 || fail "80x25 after 60x20: the screen differs from the first screen"
cursor=$(t display-message -p -t small '#{cursor_x},#{cursor_y},#{cursor_flag}')
[ "$cursor" = "37,14,1" ] || fail "80x25 after 60x20: cursor $cursor, want 37,14,1 (the first field)"
t send-keys -t small F10
expect_exit small 0 "too small, then big enough"
saved=$(saved_bytes small)
[ "$saved" = "0f 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0f 00" ] ||
  fail "too small, then big enough: saved bytes '$saved'"
same_stty small

# Ctrl-C still ends it while too small, and the shell goes on below the notice.
e2e_start --after "after QUORLCFG" small2 60 20 "$bin"
e2e_poll notice_shown small2 60 20 || fail "60x20 (Ctrl-C): no notice"
t send-keys -t small2 C-c
expect_exit small2 255 "Ctrl-C while too small"
[ "$(screen small2 | sed -n 3p)" = "after QUORLCFG" ] ||
  fail "Ctrl-C while too small: the line below the notice is '$(screen small2 | sed -n 3p)'"
same_stty small2

e2e_finish "QUORLCFG end to end: all checks passed"
