#!/usr/bin/env bash
# QUORL's start-up checks in a real terminal (tmux): a failed check's screen as the terminal
# shows it, the exit code, the terminal given back as it was; and the same run with standard
# output to a pipe, which gets the status lines as plain text.
#   bash tests/e2e/test_quorl_checks.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorl-checks.XXXXXX")
socket="quorl-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The binary in a directory of its own, with the QUORL.CFG it looks for beside it.
mkdir -p "$tmp/bin"
cp "$build/QUORL" "$tmp/bin/QUORL"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$tmp/bin/QUORL.CFG"

kernel=$(uname -r | sed -E 's/^([0-9]+)\.([0-9]+).*/\1 \2/')
read -r major minor <<<"$kernel"
detected="Detected: Linux Version $((10#$major)).$((10#$minor))"

wait_for() {
  for _ in $(seq 1 100); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  fail "timed out waiting for $1"
}

# ---- (a) no parameter, in an 80x25 terminal
cat >"$tmp/run.sh" <<SCRIPT
cd "$tmp"
stty -g >"$tmp/stty.before"
"$tmp/bin/QUORL"
echo \$? >"$tmp/rc"
stty -g >"$tmp/stty.after"
touch "$tmp/done"
exec sleep 600
SCRIPT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "bash --norc --noprofile $tmp/run.sh"
wait_for "$tmp/done"
tmux -L "$socket" capture-pane -p >"$tmp/screen.txt"
tmux -L "$socket" capture-pane -p -e >"$tmp/screen.sgr"
cursor=$(tmux -L "$socket" display-message -p '#{cursor_flag} #{alternate_on} #{cursor_y}')

[ "$(cat "$tmp/rc")" = 0 ] || fail "exit code $(cat "$tmp/rc"), expected 0"
cmp -s "$tmp/stty.before" "$tmp/stty.after" || fail "terminal settings not given back"
[ "$cursor" = "1 0 11" ] || fail "cursor visible / alternate screen / cursor row: $cursor, expected 1 0 11"

expected=$(cat <<TEXT
Quorlist v1.0

$detected

■ Invalid number of parameters found!

■ Syntax:

■ QUORL <Files to create without extension>

■ Example: QUORL C:\\RA\\TXTFILES\\QUORL
TEXT
)
actual=$(head -n 11 "$tmp/screen.txt" | sed 's/ *$//')
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "screen of the failed check"
fi
rest=$(tail -n +12 "$tmp/screen.txt" | tr -d ' \n')
[ -z "$rest" ] || fail "unexpected text below the lines: $rest"

# The colours as the terminal took them: bullet in light red (c) or, in the headline, white (f).
"$build/sgr_cells" "$tmp/screen.sgr" >"$tmp/screen.cells"
row_colours() { sed -n "$1p" "$tmp/screen.cells" | cut -f2; }
[ "$(row_colours 1)" = "fffffffffffff" ] || fail "banner colours: $(row_colours 1)"
[ "$(row_colours 5)" = "ff$(printf 'c%.0s' $(seq 1 35))" ] || fail "headline colours: $(row_colours 5)"
[ "$(row_colours 7)" = "ccfffffff" ] || fail "status line colours: $(row_colours 7)"

# ---- (b) the same run with standard output to a pipe: plain lines, no escape sequences
(cd "$tmp" && "$tmp/bin/QUORL" | cat >"$tmp/piped.txt")
if grep -q $'\x1b' "$tmp/piped.txt"; then fail "escape sequences in the piped output"; fi
plain=$(tr -d '\r' <"$tmp/piped.txt" | sed 's/ *$//' | grep -v '^$')
expected_plain=$(echo "$expected" | grep -v '^$')
if [ "$plain" != "$expected_plain" ]; then
  diff <(echo "$expected_plain") <(echo "$plain") >&2 || true
  fail "piped output"
fi

echo "PASS"
