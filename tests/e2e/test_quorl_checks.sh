#!/usr/bin/env bash
# QUORL's start-up checks in a real terminal (tmux): a failed check's screen as the terminal
# shows it, the exit code, the terminal given back as it was; and the same run with standard
# output to a pipe, which gets the status lines as plain text.
#   bash tests/e2e/test_quorl_checks.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-checks

# The binary in a directory of its own, with the QUORL.CFG it looks for beside it.
mkdir -p "$work/bin"
cp "$build/QUORL" "$work/bin/QUORL"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$work/bin/QUORL.CFG"

kernel=$(uname -r | sed -E 's/^([0-9]+)\.([0-9]+).*/\1 \2/')
read -r major minor <<<"$kernel"
detected="Detected: Linux Version $((10#$major)).$((10#$minor))"

# ---- (a) no parameter, in an 80x25 terminal
e2e_start usage 80 25 "$work/bin/QUORL"
expect_exit usage 0 "no parameter"
t capture-pane -p -t usage >"$work/screen.txt"
t capture-pane -p -e -t usage >"$work/screen.sgr"
cursor=$(t display-message -p -t usage '#{cursor_flag} #{alternate_on} #{cursor_y}')

same_stty usage
[ "$cursor" = "1 0 11" ] || die "cursor visible / alternate screen / cursor row: $cursor, expected 1 0 11"

expected=$(cat <<TEXT
Quorlist v1.0

$detected

■ Invalid number of parameters found!

■ Syntax:

■ QUORL <Files to create without extension>

■ Example: QUORL C:\\RA\\TXTFILES\\QUORL
TEXT
)
actual=$(head -n 11 "$work/screen.txt" | sed 's/ *$//')
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  die "screen of the failed check"
fi
rest=$(tail -n +12 "$work/screen.txt" | tr -d ' \n')
[ -z "$rest" ] || die "unexpected text below the lines: $rest"

# The colours as the terminal took them: bullet in light red (c) or, in the headline, white (f).
"$build/sgr_cells" "$work/screen.sgr" >"$work/screen.cells"
row_colours() { sed -n "$1p" "$work/screen.cells" | cut -f2; }
[ "$(row_colours 1)" = "fffffffffffff" ] || die "banner colours: $(row_colours 1)"
[ "$(row_colours 5)" = "ff$(printf 'c%.0s' $(seq 1 35))" ] || die "headline colours: $(row_colours 5)"
[ "$(row_colours 7)" = "ccfffffff" ] || die "status line colours: $(row_colours 7)"

# ---- (b) the same run with standard output to a pipe: plain lines, no escape sequences
(cd "$work/usage/run" && "$work/bin/QUORL" | cat >"$work/piped.txt")
if grep -q $'\x1b' "$work/piped.txt"; then die "escape sequences in the piped output"; fi
# The log keeps the screen's rows, empty ones included, and ends its last line.
plain=$(cat "$work/piped.txt")
if [ "$plain" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$plain") >&2 || true
  die "piped output"
fi
[ "$(tail -c 1 "$work/piped.txt" | od -An -tx1 | tr -d ' ')" = "0a" ] || die "piped output: no final line end"

# A failed check that leaves its line open (no lastcall.bbs) still gives a whole last line.
(cd "$work/usage/run" && RA="$work/nowhere" "$work/bin/QUORL" report | cat >"$work/piped4.txt")
[ "$(tail -n 1 "$work/piped4.txt")" = "■ Unable to open [$work/nowhere/lastcall.bbs]" ] ||
  die "piped check 4: $(tail -n 1 "$work/piped4.txt")"
[ "$(tail -c 1 "$work/piped4.txt" | od -An -tx1 | tr -d ' ')" = "0a" ] || die "piped check 4: no final line end"

e2e_finish PASS
