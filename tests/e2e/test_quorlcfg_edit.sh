#!/usr/bin/env bash
# QUORLCFG --edit in a real terminal (tmux at 80x25), typed as a person types, with pauses and
# sequences split over writes: a QUORL.CFG in use shown whole, F10 at once leaving it as it was,
# a value replaced, the preview's colours following, Esc, the file named on the command line
# saved; and the checks before the screen (a 17-byte file, a directory the user may not write)
# that leave the terminal as it was, and a save that fails on a full disk, keeps the session and
# works once space is freed.
#   bash tests/e2e/test_quorlcfg_edit.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
bin=$build/QUORLCFG
[ -x "$bin" ] || { echo "no $bin" >&2; exit 1; }

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/quorlcfg_lib.sh"
e2e_setup cfg-edit 'set -g status off' 'set -g escape-time 0'

# The nine colours in use, none its slot's default; slot 2 shows 15, slot 4 (the name) 4.
in_use="01 00 0f 00 03 00 04 00 05 00 06 00 08 00 0d 00 0c 00"
defaults="0f 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0f 00"
# put_bytes FILE HEX...: the file holds those bytes.
put_bytes() {
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  # shellcheck disable=SC2046
  printf "$(printf '\\x%s' $@)" >"$file"
}
bytes_of() { od -An -tx1 -v "$1" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
# The two cells of slot N's field (rows 15 to 23, columns 37 and 38).
field() { local line; line=$(row "$1" $((14 + $2))); echo "${line:36:2}"; }
field_is() { [ "$(field "$1" "$2")" = "$3" ]; }
message_gone() { ! shows "$1" "press any key to resume" && ! shows "$1" "tries again"; }
# colour_at NAME ROW COLUMN: the text colour of a cell, as sgr_cells writes it (0-9, a-f).
colour_at() {
  local cells
  cells=$(t capture-pane -p -e -t "$1" | "$build/sgr_cells" /dev/stdin | sed -n "$2p" | cut -f2)
  echo "${cells:$(($3 - 1)):1}"
}
colour_is() { [ "$(colour_at "$1" "$2" "$3")" = "$4" ]; }
expect_colour() {
  local got
  got=$(colour_at "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1: $5: colour $got at $3,$2, want $4"
}
# Keys as the terminal sends them, each sequence split over two writes a moment apart.
down() { t send-keys -t "$1" -H 1b; sleep 0.03; t send-keys -t "$1" -H 5b 42; }
f10() { t send-keys -t "$1" -H 1b 5b 32; sleep 0.03; t send-keys -t "$1" -H 31 7e; }
key() { sleep 0.15; t send-keys -t "$1" "${@:2}"; }

# run_recorded NAME PROGRAM [ARG...]: as e2e_start at 80x25, the pane's output recorded raw in
# $work/NAME.raw from its first byte.
run_recorded() {
  local name=$1
  shift
  e2e_start "$name" 80 25 bash -c 'until [ -e "$0" ]; do sleep 0.05; done; exec "$@"' \
    "$work/$name.go" "$@"
  t pipe-pane -t "$name" "cat >>'$work/$name.raw'"
  touch "$work/$name.go"
}
# refused_before_the_screen NAME LINE: the program ended with exit code 1 and LINE, and sent the
# terminal nothing else: no escape sequence, no alternate screen, its settings as they were.
refused_before_the_screen() {
  local name=$1 line=$2
  expect_exit "$name" 1 "$name"
  e2e_poll test -e "$work/$name/stty.after" || true
  LC_ALL=C grep -qaF "$line" "$work/$name.raw" || fail "$name: the line '$line' not sent: $(cat -v "$work/$name.raw")"
  [[ $(t capture-pane -p -J -t "$name") == *"$line"* ]] || fail "$name: the line not shown: $(screen "$name")"
  LC_ALL=C grep -qa $'\e' "$work/$name.raw" && fail "$name: escape sequences sent: $(cat -v "$work/$name.raw")"
  [ "$(t display-message -p -t "$name" '#{alternate_on}')" = 0 ] || fail "$name: alternate screen on"
  same_stty "$name"
}

# ---------------------------------------------------------------- the file in use, shown whole
put_bytes "$work/whole/run/QUORL.CFG" $in_use
touch -d '2020-01-02 03:04:05' "$work/whole/run/QUORL.CFG"
e2e_start whole 80 25 "$bin" --edit
wait_for whole "Press F10 to save $work/whole/run/QUORL.CFG" || exit 1
slot=1
for want in "1·" "15" "3·" "4·" "5·" "6·" "8·" "13" "12"; do
  [ "$(field whole $slot)" = "$want" ] || fail "whole: slot $slot shows '$(field whole $slot)', want '$want'"
  slot=$((slot + 1))
done
# The preview in the file's colours: the rules, the name, the speed, the total line.
expect_colour whole 5 6 1 "rule"
expect_colour whole 8 12 4 "name"
expect_colour whole 8 35 5 "speed"
expect_colour whole 13 10 c "total"
# F10 at once: nothing changed, the file as it was to the byte and the time.
f10 whole
expect_exit whole 0 "whole: F10 at once"
[ "$(bytes_of "$work/whole/run/QUORL.CFG")" = "$in_use" ] || fail "whole: bytes now $(bytes_of "$work/whole/run/QUORL.CFG")"
[ "$(stat -c %y "$work/whole/run/QUORL.CFG")" = "2020-01-02 03:04:05.000000000 +0000" ] ||
  fail "whole: F10 at once touched the file: $(stat -c %y "$work/whole/run/QUORL.CFG")"
[ "$(ls -A "$work/whole/run")" = QUORL.CFG ] || fail "whole: left $(ls -A "$work/whole/run")"
shows whole "Nothing changed: $work/whole/run/QUORL.CFG is as it was" ||
  fail "whole: end message: $(screen whole | head -n 3)"
same_stty whole

# ---------------------------------------------------------------- typed as a person types
put_bytes "$work/typed/run/QUORL.CFG" $in_use
e2e_start typed 80 25 "$bin" --edit
wait_for typed "Press F10 to save" || exit 1
# Slot 2 shows 15: 4 replaces it.
down typed
key typed 4
e2e_poll field_is typed 2 "4·" || fail "typed: 4 over 15 shows '$(field typed 2)'"
expect_colour typed 6 10 4 "header after 4"
# Slot 4, the name: 1 turns it dark blue; 16, no colour, leaves it so, also while its message
# is up; Esc on the field puts 4 back, and the name with it.
down typed
down typed
key typed 1
e2e_poll colour_is typed 8 12 1 || fail "typed: the name after 1 is colour $(colour_at typed 8 12)"
key typed 6
e2e_poll field_is typed 4 16 || fail "typed: slot 4 shows '$(field typed 4)'"
expect_colour typed 8 12 1 "the name while 16 is in its field"
key typed Enter
wait_for typed "Error: value must be in the range 1 to 15 - press any key to resume" || exit 1
expect_colour typed 8 12 1 "the name while the message is up"
key typed x
e2e_poll message_gone typed || fail "typed: the message stayed"
key typed Escape
e2e_poll field_is typed 4 "4·" || fail "typed: Esc left '$(field typed 4)' in slot 4"
e2e_poll colour_is typed 8 12 4 || fail "typed: the name after Esc is colour $(colour_at typed 8 12)"
# Home first just moves: 0 then overwrites the 1 of slot 8's 13: 03, taken as 3.
key typed Up
key typed Up
key typed Up
key typed Up
key typed Up
e2e_poll field_is typed 8 13 || fail "typed: not in slot 8: $(screen typed)"
key typed Home
key typed 0
e2e_poll field_is typed 8 03 || fail "typed: Home then 0 gives '$(field typed 8)'"
f10 typed
expect_exit typed 0 "typed: F10"
[ "$(bytes_of "$work/typed/run/QUORL.CFG")" = "01 00 04 00 03 00 04 00 05 00 06 00 08 00 03 00 0c 00" ] ||
  fail "typed: saved $(bytes_of "$work/typed/run/QUORL.CFG")"
shows typed "Saved $work/typed/run/QUORL.CFG" || fail "typed: end message: $(screen typed | head -n 3)"
[ "$(ls -A "$work/typed/run")" = QUORL.CFG ] || fail "typed: left $(ls -A "$work/typed/run")"
same_stty typed

# ---------------------------------------------------------------- the file named is the one saved
put_bytes "$work/named/colours/other.cfg" $in_use
put_bytes "$work/named/run/QUORL.CFG" $defaults
e2e_start named 80 25 "$bin" --edit ../colours/other.cfg
wait_for named "Press F10 to save $work/named/colours/other.cfg" || exit 1
key named 9
f10 named
expect_exit named 0 "named: F10"
[ "$(bytes_of "$work/named/colours/other.cfg")" = "09 00 0f 00 03 00 04 00 05 00 06 00 08 00 0d 00 0c 00" ] ||
  fail "named: other.cfg holds $(bytes_of "$work/named/colours/other.cfg")"
[ "$(bytes_of "$work/named/run/QUORL.CFG")" = "$defaults" ] || fail "named: QUORL.CFG here changed"
[ "$(ls -A "$work/named/colours")" = other.cfg ] || fail "named: left $(ls -A "$work/named/colours")"

# ---------------------------------------------------------------- refused before the screen
put_bytes "$work/short/run/QUORL.CFG" 01 00 0f 00 03 00 04 00 05 00 06 00 08 00 0d 00 0c
run_recorded short "$bin" --edit
refused_before_the_screen short "QUORLCFG cannot edit $work/short/run/QUORL.CFG: it holds 17 bytes, a colour file exactly 18"
[ "$(bytes_of "$work/short/run/QUORL.CFG")" = "01 00 0f 00 03 00 04 00 05 00 06 00 08 00 0d 00 0c" ] ||
  fail "short: the file changed"

if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  # A sysop without sudo in a directory root owns: told at once, with and without --edit.
  chmod 755 "$work"
  mkdir -p "$work/bin"
  cp "$bin" "$work/bin/QUORLCFG"
  as_user=(setpriv --reuid=1234 --regid=1234 --clear-groups)
  run_recorded plain "${as_user[@]}" "$work/bin/QUORLCFG"
  refused_before_the_screen plain "QUORLCFG cannot write QUORL.CFG in $work/plain/run: permission denied; run it where you may write, or as the file's owner"
  [ -z "$(ls -A "$work/plain/run")" ] || fail "plain: left $(ls -A "$work/plain/run")"

  put_bytes "$work/owned/run/QUORL.CFG" $in_use
  run_recorded owned "${as_user[@]}" "$work/bin/QUORLCFG" --edit
  refused_before_the_screen owned "QUORLCFG cannot write QUORL.CFG in $work/owned/run: permission denied; run it as the file's owner, or edit a file you may write"
  [ "$(ls -A "$work/owned/run")" = QUORL.CFG ] || fail "owned: left $(ls -A "$work/owned/run")"
else
  echo "not root: the unprivileged refusal is left out" >&2
fi

# ---------------------------------------------------------------- a disk that fills meanwhile
# A tiny tmpfs of its own, mounted over the run directory in a private mount namespace and full
# but for QUORL.CFG: F10 shows why it cannot save and the session goes on; once the filler is
# removed (through the namespace's /proc root), F10 on the message saves.
if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null && unshare -m true 2>/dev/null; then
  mkdir -p "$work/full/run"
  cat >"$work/full/inside.sh" <<EOF
mount -t tmpfs -o size=16k tmpfs "$work/full/run" || exit 90
cd "$work/full/run"
printf '$(printf '\\x%s' $defaults)' >QUORL.CFG
dd if=/dev/zero of=filler bs=1k 2>/dev/null || true
"$bin"
rc=\$?
cp QUORL.CFG "$work/full/saved.cfg"
ls -A >"$work/full/left"
exit \$rc
EOF
  e2e_start full 80 25 unshare -m bash "$work/full/inside.sh"
  wait_for full "Press F10 when ready" || exit 1
  key full 3
  f10 full
  wait_for full "Cannot save QUORL.CFG: the disk is full - F10 tries again, Ctrl-C quits" || exit 1
  expect_row full 15 " │Enter color for line marked [1]  :13 │ 1 : DarkBlue     8 : DarkGray       ││"
  expect_row full 24 " └───────────────────────────Press F10 when ready─────────────────────────────┘"
  inside=/proc/$(cat "$work/full/pid")/root$work/full/run
  [ "$(bytes_of "$inside/QUORL.CFG")" = "$defaults" ] || fail "full: QUORL.CFG changed: $(bytes_of "$inside/QUORL.CFG")"
  [ "$(ls -A "$inside" | tr '\n' ' ')" = "QUORL.CFG filler " ] || fail "full: beside it: $(ls -A "$inside")"
  # Another key goes back to the field, with the 13 typed; F10 there fails again.
  key full x
  e2e_poll message_gone full || fail "full: the message stayed: $(row full 16)"
  f10 full
  wait_for full "Cannot save QUORL.CFG: the disk is full" || exit 1
  rm "$inside/filler"
  f10 full
  expect_exit full 0 "full: F10 once space was freed"
  [ "$(bytes_of "$work/full/saved.cfg")" = "0d 00 07 00 0c 00 0b 00 0a 00 09 00 07 00 0e 00 0f 00" ] ||
    fail "full: saved $(bytes_of "$work/full/saved.cfg")"
  [ "$(cat "$work/full/left")" = QUORL.CFG ] || fail "full: left $(cat "$work/full/left")"
  expect_end_message full
  same_stty full
else
  echo "no private mount namespace: the full disk is left to the unit tests" >&2
fi

e2e_finish "QUORLCFG --edit end to end: all checks passed"
