#!/usr/bin/env bash
# What typing does while a program owns the terminal (tmux): nothing is echoed, keys typed
# ahead reach the shell after the program, a Ctrl-C shows one "^C"; and after SIGTERM or SIGHUP
# (a mouse button held or not) the terminal has no mouse reporting, a visible cursor and its
# settings as before.
#   bash tests/e2e/test_echo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup echo 'set -g status off' 'set -g escape-time 0'

# QUORL with its QUORL.CFG beside it; run without a parameter it beeps for 0.6 s (check 2).
mkdir -p "$work/bin"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$work/bin/QUORL.CFG"

# start_reading NAME: like e2e_start, but once QUORL has ended the pane's shell reads two
# lines from the terminal into $work/NAME/typed, as a shell would read what was typed ahead.
start_reading() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir/run"
  cat >"$dir/pane.sh" <<EOF
cd "$dir/run"
stty -g >"$dir/stty.before"
(echo \$BASHPID >"$dir/pid"; exec "$work/bin/QUORL")
echo \$? >"$dir/rc.tmp"
stty -g >"$dir/stty.after"
mv "$dir/rc.tmp" "$dir/rc"
IFS= read -r -t 20 a; IFS= read -r -t 20 b
printf '%s|%s\n' "\$a" "\$b" >"$dir/typed"
exec sleep 600
EOF
  t new-session -d -s "$name" -x 80 -y 25 "bash --norc --noprofile '$dir/pane.sh'"
}

# during_beep NAME KEYS...: starts QUORL and sends the keys as soon as its banner shows (it is
# then in its 0.6 s beep). Fails, for a retry, unless the program was still running once the
# keys were in the terminal.
during_beep() {
  local name=$1
  shift
  start_reading "$name"
  e2e_poll shows "$name" "Quorlist v1.0" || return 1
  local pid
  pid=$(cat "$work/$name/pid")
  t send-keys -t "$name" "$@"
  running "$pid"
}

running() { [ -r "/proc/$1/stat" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# Rows 5 on of a pane, once its program has ended.
rows_from_5() { screen "$1" | sed -n '5,$p'; }

# ---------------------------------------------------------------- as it is without typing
e2e_start plain 80 25 "$work/bin/QUORL"
expect_exit plain 0 "no parameter"
rows_from_5 plain >"$work/plain.rows"

# ---------------------------------------------------------------- typed ahead during the beep
for attempt in 1 2 3 4 5; do
  name=typed$attempt
  during_beep "$name" a b c Enter x y z && break
done
expect_exit "$name" 0 "keys typed during the beep"
rows_from_5 "$name" >"$work/typed.rows"
diff -u "$work/plain.rows" "$work/typed.rows" >&2 || fail "keys typed during the beep changed the screen"
same_stty "$name"
# The half line "xyz" is still the terminal's: Enter completes it for the shell.
t send-keys -t "$name" Enter
e2e_poll test -s "$work/$name/typed" || fail "the shell read nothing after QUORL"
[ "$(cat "$work/$name/typed" 2>/dev/null)" = "abc|xyz" ] ||
  fail "typed ahead, the shell read '$(cat "$work/$name/typed" 2>/dev/null)', want 'abc|xyz'"

# ---------------------------------------------------------------- Ctrl-C during the beep
for attempt in 1 2 3 4 5; do
  name=brk$attempt
  during_beep "$name" C-c && break
done
expect_exit "$name" 255 "Ctrl-C during the beep"
count=$(screen "$name" | grep -o '\^C' | wc -l)
[ "$count" = 1 ] || fail "Ctrl-C during the beep: '^C' shown $count times, want once"
same_stty "$name"

# ---------------------------------------------------------------- SIGTERM and SIGHUP
mouse_on() { [ "$(t display -p -t "$1" '#{mouse_any_flag}')" = 1 ]; }

no_mouse_cursor_shown() {
  local flags
  flags=$(t display -p -t "$1" '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}#{cursor_flag}')
  [ "$flags" = "00001" ] || fail "$1: mouse/cursor flags $flags, want 00001 (no mouse, cursor shown)"
}

for sig in TERM HUP; do
  for held in none left right; do
    name=$sig-$held
    e2e_start "$name" 80 25 "$build/QUORLCFG"
    wait_for "$name" "Press F10 when ready" || continue
    e2e_poll mouse_on "$name" || fail "$name: no mouse reporting"
    case $held in
      left) t send-keys -t "$name" -H 1b 5b 3c 30 3b 34 30 3b 31 33 4d ;;   # ESC[<0;40;13M
      right) t send-keys -t "$name" -H 1b 5b 3c 32 3b 34 30 3b 31 33 4d ;;  # ESC[<2;40;13M
    esac
    sleep 0.3
    kill -"$sig" "$(cat "$work/$name/pid")"
    expect_exit "$name" $((128 + $(kill -l "$sig"))) "$name"
    no_mouse_cursor_shown "$name"
    same_stty "$name"
  done
done

e2e_finish "echo and type-ahead: all checks passed"
