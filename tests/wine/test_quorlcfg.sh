#!/usr/bin/env bash
# QUORLCFG.exe in wine's console, in tmux at 80x25: the first screen and its colours (against
# the Linux build's, when given), an edit session with a wrong entry and Home and End, the 18
# bytes F10 saves, the end message, the defaults, a FIFO as QUORL.CFG, Ctrl-C, a --edit session
# on a file in use, a window smaller than the screen, a closed console, and the terminal's
# settings and the console's modes handed back as they were.
# Wine sends no mouse or resize records and reads Home and End only as ESC [ H and ESC [ F; the
# key, mouse and screen tables are tested on their own.
#   bash tests/wine/test_quorlcfg.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
linux_build=${3:+$(cd "$3" && pwd)}
bin=$build/QUORLCFG.exe
[ -f "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../e2e/quorlcfg_lib.sh"
wine_setup wine-cfg
# No status line, so the pane gets all 25 rows.
printf '%s\n' 'set -g status off' >"$work/tmux.conf"

# QUORLCFG.exe run by the console probe, which tells afterwards whether the console's modes,
# code pages, cursor and colour are as it found them.
start() { e2e_start "$1" 80 25 wine "$build/console_probe.exe" "$(winpath "$bin")"; }
console_as_found() { e2e_poll shows "$1" "console as found" || fail "$1: $(screen "$1" | grep 'console changed' || echo 'no word from the console probe')"; }

# A program's start under wine takes seconds more than on Linux: up to a minute for the screen.
wait_started() {
  for _ in 1 2; do
    e2e_poll shows "$1" "Press F10 when ready" && return 0
  done
  fail "$1: the screen never came"
  screen "$1" >&2
  return 1
}

home() { t send-keys -t "$1" -H 1b 5b 48; }
end() { t send-keys -t "$1" -H 1b 5b 46; }

# ---------------------------------------------------------------- the first screen
start edit
wait_started edit || exit 1
e2e_poll shows edit ":15 " || true
expect_row edit 1 " ┌───────────────────────────────QUORLCFG v1.0────────────────────────────────┐"
expect_row edit 15 " │Enter color for line marked [1]  :15 │ 1 : DarkBlue     8 : DarkGray       ││"
expect_row edit 24 " └───────────────────────────Press F10 when ready─────────────────────────────┘"
colours=$(t capture-pane -p -e -t edit)
grep -qF $'\e[30m\e[47m15' <<<"$colours" || fail "first field not black on light grey"
# The same screen as the Linux build's, character for character and colour for colour (as the
# Linux build's helper reads them from the pane; wine's console leaves light grey on black in
# the terminal's default colours).
if [ -n "$linux_build" ] && [ -x "$linux_build/sgr_cells" ]; then
  e2e_start linux 80 25 "$linux_build/QUORLCFG"
  wait_for linux ":15 " || exit 1
  screen linux >"$work/linux.txt"
  screen edit >"$work/wine.txt"
  diff -u "$work/linux.txt" "$work/wine.txt" >&2 || fail "the first screen differs from Linux's"
  for name in linux edit; do
    t capture-pane -p -e -t "$name" >"$work/$name.sgr"
    "$linux_build/sgr_cells" "$work/$name.sgr" | cut -f2 | tr . 7 >"$work/$name.colours"
  done
  diff -u "$work/linux.colours" "$work/edit.colours" >&2 || fail "the colours differ from Linux's"
  t send-keys -t linux F10
fi
cursor=$(t display-message -p -t edit '#{cursor_x},#{cursor_y},#{cursor_flag}')
[ "$cursor" = "37,14,1" ] || fail "cursor on the first field: got $cursor, want 37,14,1 (column 38, row 15, shown)"

# ---------------------------------------------------------------- an edit session
edit_first_slots edit || exit 1
# Slot 3: 12. Home and End: the cursor to the 1, then to the 2, which 5 overwrites; Home again
# and 0 overwrites the 1: 05, which Enter accepts as 5.
home edit
end edit
t send-keys -t edit 5
wait_for edit "Enter color for field marked [3] :15" || exit 1
home edit
t send-keys -t edit 0 Enter
wait_for edit "Enter color for field marked [4] :11" || exit 1
expect_row edit 17 " │Enter color for field marked [3] :05 │ 3 : DarkCyan     10 : LightGreen    ││"
# Up four times: slots 3, 2, 1 and, wrapping, 9; there 15 becomes 11 and F10 saves.
t send-keys -t edit Up Up Up Up
wait_for edit "Enter color for line marked [9]  :15" || exit 1
t send-keys -t edit 1 F10
expect_exit edit 0 "edit session"

saved=$(saved_bytes edit)
[ "$saved" = "0d 00 04 00 05 00 0b 00 0a 00 09 00 07 00 0e 00 0b 00" ] || fail "saved bytes: '$saved'"
[ "$(ls -A "$work/edit/run")" = "QUORL.CFG" ] || fail "run directory holds: $(ls -A "$work/edit/run")"
expect_end_message edit
same_stty edit
console_as_found edit

# ---------------------------------------------------------------- F10 at once: the defaults
start defaults
wait_started defaults || exit 1
t send-keys -t defaults F10
expect_exit defaults 0 defaults
saved=$(saved_bytes defaults)
[ "$saved" = "0f 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0f 00" ] || fail "default bytes: '$saved'"
same_stty defaults
console_as_found defaults

# ---------------------------------------------------------------- QUORL.CFG a FIFO: no file to save
# over: refused before the screen starts (exit code 1), the FIFO stays.
mkdir -p "$work/fifo/run"
mkfifo "$work/fifo/run/QUORL.CFG"
start fifo
expect_exit fifo 1 "a FIFO as QUORL.CFG"
wait_for fifo "no ord" || fail "fifo: $(screen fifo | head -n 3)"
shows fifo "Press F10" && fail "fifo: the screen started"
[ -p "$work/fifo/run/QUORL.CFG" ] && [ "$(ls -A "$work/fifo/run")" = "QUORL.CFG" ] ||
  fail "fifo: $(ls -lA "$work/fifo/run")"
same_stty fifo
console_as_found fifo

# ---------------------------------------------------------------- Ctrl-C
start brk
wait_started brk || exit 1
t send-keys -t brk 3 Enter
wait_for brk ":13 " || exit 1
t send-keys -t brk C-c
expect_exit brk 255 Ctrl-C
[ -z "$(ls -A "$work/brk/run")" ] || fail "Ctrl-C left: $(ls -A "$work/brk/run")"
[[ $(screen brk) == *'^C'* ]] || fail "Ctrl-C: no ^C on the screen"
same_stty brk
console_as_found brk

# ---------------------------------------------------------------- --edit: the colours in use
# Slot 2 of the file shows 15 from the start; 9 replaces it, Esc puts 15 back, 4 replaces it and
# F10 saves the file back where it was found.
mkdir -p "$work/editf/run"
printf '\x01\x00\x0f\x00\x03\x00\x04\x00\x05\x00\x06\x00\x08\x00\x0d\x00\x0c\x00' \
  >"$work/editf/run/QUORL.CFG"
e2e_start editf 80 25 wine "$build/console_probe.exe" "$(winpath "$bin")" --edit
e2e_poll shows editf "Press F10 to save" || fail "editf: no hint naming the file: $(screen editf)"
wait_for editf "Enter color for line marked [2]  :15" || exit 1
wait_for editf "Enter color for line marked [9]  :12" || exit 1
shows editf "$(winpath "$work/editf/run/QUORL.CFG")" || fail "editf: the file is not named: $(row editf 24)"
t send-keys -t editf Down
t send-keys -t editf 9
wait_for editf "Enter color for line marked [2]  :9" || exit 1
t send-keys -t editf Escape
wait_for editf "Enter color for line marked [2]  :15" || exit 1
t send-keys -t editf 4
wait_for editf "Enter color for line marked [2]  :4" || exit 1
t send-keys -t editf F10
expect_exit editf 0 "edit session"
saved=$(od -An -tx1 -v "$work/editf/run/QUORL.CFG" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$saved" = "01 00 04 00 03 00 04 00 05 00 06 00 08 00 0d 00 0c 00" ] || fail "editf: saved bytes: '$saved'"
[ "$(ls -A "$work/editf/run")" = "QUORL.CFG" ] || fail "editf: run directory holds: $(ls -A "$work/editf/run")"
shows editf "Saved $(winpath "$work/editf/run/QUORL.CFG")" || fail "editf: end message: $(screen editf | head -n 3)"
same_stty editf
console_as_found editf

# ---------------------------------------------------------------- a window smaller than the screen
# At 60x20 the one line of the notice, wrapped as the terminal wraps it, stands alone; keys do
# nothing (F10 saves nothing) but Ctrl-C, and the shell goes on below the notice. (Wine's
# console keeps the size it started with, so the screen's return is left to the table tests.)
e2e_start --after "after QUORLCFG" small 60 20 wine "$bin"
e2e_poll notice_shown small 60 20 || fail "60x20: the notice is '$(joined small)'"
[ -z "$(screen small | sed -n '3,$p' | tr -d ' \n')" ] || fail "60x20: more than the notice shows"
t send-keys -t small 3 Enter F10
sleep 1
[ -e "$work/small/rc" ] && fail "60x20: F10 ended the program"
[ -e "$work/small/run/QUORL.CFG" ] && fail "60x20: F10 saved"
t send-keys -t small C-c
expect_exit small 255 "Ctrl-C while too small"
e2e_poll shows small "after QUORLCFG" || true
[ "$(screen small | sed -n 3p)" = "after QUORLCFG" ] ||
  fail "Ctrl-C while too small: the line below the notice is '$(screen small | sed -n 3p)'"
[ -z "$(ls -A "$work/small/run")" ] || fail "too small: left $(ls -A "$work/small/run")"
same_stty small

# ---------------------------------------------------------------- the console closed
# Wine's console tells the program of a hang-up of its terminal as Windows tells of a closed
# console window: the run ends through the run-time, with 128 + 1 as a hang-up does on Linux.
e2e_start hup 80 25 wine "$bin"
wait_started hup || exit 1
t send-keys -t hup 3
wait_for hup ":13 " || exit 1
kill -HUP "$(cat "$work/hup/pid")"
expect_exit hup 129 "closed console"
[ -z "$(ls -A "$work/hup/run")" ] || fail "closed console left: $(ls -A "$work/hup/run")"
[[ $(screen hup) == *'^C'* ]] && fail "closed console: a ^C on the screen"
same_stty hup

e2e_finish "QUORLCFG.exe under wine end to end: all checks passed"
