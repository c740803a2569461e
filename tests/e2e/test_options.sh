#!/usr/bin/env bash
# --help and --version of both programs in a real terminal (tmux) and to a file: the text on
# standard output, exit code 0, no screen (no alternate screen, no clearing, no bell), the
# terminal settings unchanged, no file opened or made; an unknown option refused on standard error
# with exit code 64 (apart from the run-time errors' 2 and the rest), what the terminal would
# take as a control shown as "?"; a value never taken from an argument that begins with "--", no
# value taken by a flag; "--" still names a report
# --help.
#   bash tests/e2e/test_options.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup options

# QUORL beside a QUORL.CFG and a BBS directory, so that a run would have everything it needs.
mkdir -p "$work/bin" "$work/bbs"
cp "$build/QUORL" "$build/QUORLCFG" "$work/bin/"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
  >"$work/bin/QUORL.CFG"
cp "$2/examples/bbs/lastcall.bbs" "$work/bbs/"
export RA=$work/bbs

n=0
for program in QUORL QUORLCFG; do
  for option in --help -h --version -V; do
    n=$((n + 1))
    what="$program $option"
    case $option in
      --help | -h) first="Usage: $program" ;;
      *) first="$program 1.0" ;;
    esac

    # To a file: exactly the text, plain, ending in a line end, nothing else made.
    mkdir -p "$work/file$n"
    rc=0
    (cd "$work/file$n" && "$work/bin/$program" "$option" >"$work/out$n.txt" 2>"$work/err$n.txt") || rc=$?
    [ "$rc" = 0 ] || fail "$what to a file: exit code $rc"
    [[ "$(head -n 1 "$work/out$n.txt")" == "$first"* ]] || fail "$what: first line $(head -n 1 "$work/out$n.txt")"
    [ -s "$work/err$n.txt" ] && fail "$what: wrote to standard error: $(cat "$work/err$n.txt")"
    grep -q $'[\x01-\x09\x0b-\x1f]' "$work/out$n.txt" && fail "$what: control bytes in the text"
    [ "$(tail -c 1 "$work/out$n.txt" | od -An -tx1 | tr -d ' ')" = "0a" ] || fail "$what: no final line end"
    [ -z "$(ls -A "$work/file$n")" ] || fail "$what: made files: $(ls -A "$work/file$n")"

    # In a terminal: the same text where the shell left the cursor, no screen of the program
    # (a terminal tall enough for the whole text, with its option lines).
    e2e_start --after "END OF RUN" "t$n" 80 100 "$work/bin/$program" "$option"
    expect_exit "t$n" 0 "$what in a terminal"
    wait_for "t$n" "END OF RUN" || continue
    flags=$(t display-message -p -t "t$n" '#{alternate_on} #{window_bell_flag}')
    [ "$flags" = "0 0" ] || fail "$what: alternate screen / bell: $flags, expected 0 0"
    same_stty "t$n"
    expected=$(cat "$work/out$n.txt"; echo "END OF RUN")
    actual=$(screen "t$n")
    if [ "$actual" != "$expected" ]; then
      diff <(echo "$expected") <(echo "$actual") >&2 || true
      fail "$what: the terminal shows more or other than the text"
    fi
    [ -z "$(ls -A "$work/t$n/run")" ] || fail "$what in a terminal: made files: $(ls -A "$work/t$n/run")"

    # Nothing written, made or removed anywhere, and none of the run's own files (QUORL.CFG,
    # lastcall.bbs, the report directory) even opened; the start-up may read the system's
    # libraries, locale and terminfo data.
    if command -v strace >/dev/null; then
      strace -f -qq -e trace=open,openat,creat,mkdir,mkdirat,unlink,unlinkat,rename,renameat,renameat2 \
        -o "$work/trace$n" "$work/bin/$program" "$option" >/dev/null
      touched=$(grep -E 'O_WRONLY|O_RDWR|O_CREAT|creat\(|mkdir|unlink|rename' "$work/trace$n" || true)
      [ -z "$touched" ] || fail "$what: wrote or changed files: $touched"
      grep -q -F "$work" "$work/trace$n" && fail "$what: opened the run's files: $(grep -F "$work" "$work/trace$n")"
    fi
  done
done

# A terminal too small for QUORLCFG's screen still gets the usage text, not the notice.
e2e_start --after "END OF RUN" small 60 20 "$work/bin/QUORLCFG" --help
expect_exit small 0 "QUORLCFG --help at 60x20"
if wait_for small "END OF RUN"; then
  shows small "needs at least" && fail "QUORLCFG --help at 60x20 showed the too-small notice"
  # The text's end: its start has scrolled away in 20 rows.
  shows small "Ctrl-C: nothing saved" || fail "QUORLCFG --help at 60x20: no usage text"
  same_stty small
fi

# An option a program does not know, anywhere on the line: one line on standard error naming it,
# exit code 64, no screen, nothing made; --help after other arguments is still the help.
for program in QUORL QUORLCFG; do
  for line in "--bogus" "report --bogus" "--help report"; do
    n=$((n + 1))
    what="$program $line"
    mkdir -p "$work/refused$n"
    rc=0
    # shellcheck disable=SC2086 # the line is split into its arguments on purpose
    (cd "$work/refused$n" && "$work/bin/$program" $line >"$work/out$n.txt" 2>"$work/err$n.txt") || rc=$?
    [ -z "$(ls -A "$work/refused$n")" ] || fail "$what: made files: $(ls -A "$work/refused$n")"
    if [[ $line == --help* ]]; then
      [ "$rc" = 0 ] || fail "$what: exit code $rc"
      [[ "$(head -n 1 "$work/out$n.txt")" == "Usage: $program"* ]] || fail "$what: no usage text"
      continue
    fi
    [ "$rc" = 64 ] || fail "$what: exit code $rc, want 64"
    [ -s "$work/out$n.txt" ] && fail "$what: wrote to standard output: $(cat "$work/out$n.txt")"
    [ "$(cat "$work/err$n.txt")" = "$program: unknown option --bogus; see $program --help" ] ||
      fail "$what: said $(cat "$work/err$n.txt")"

    # shellcheck disable=SC2086
    e2e_start --after "END OF RUN" "r$n" 80 24 "$work/bin/$program" $line
    expect_exit "r$n" 64 "$what in a terminal"
    wait_for "r$n" "END OF RUN" || continue
    flags=$(t display-message -p -t "r$n" '#{alternate_on} #{window_bell_flag}')
    [ "$flags" = "0 0" ] || fail "$what: alternate screen / bell: $flags, expected 0 0"
    same_stty "r$n"
    [ "$(screen "r$n")" = "$program: unknown option --bogus; see $program --help
END OF RUN" ] || fail "$what: the terminal shows $(screen "r$n")"
    [ -z "$(ls -A "$work/r$n/run")" ] || fail "$what in a terminal: made files: $(ls -A "$work/r$n/run")"
  done
done

# The real programs' refusals with what the terminal would take as controls: C0 always, and
# 0x9B (CSI) as U+009B in UTF-8 or as a byte in an 8-bit set other than code page 437, where it
# is a letter (and stays one).
while IFS='|' read -r locale term argument shown; do
  for program in QUORL QUORLCFG; do
    rc=0
    LC_ALL=$locale TERM=$term "$work/bin/$program" "$(printf '%b' "$argument")" >/dev/null 2>"$work/c1.err" || rc=$?
    [ "$rc" = 64 ] || fail "$program $argument in $locale/$term: exit code $rc"
    [ "$(cat "$work/c1.err")" = "$(printf "$program: unknown option %b; see $program --help" "$shown")" ] ||
      fail "$program $argument in $locale/$term: said $(od -c "$work/c1.err" | head -3)"
  done
done <<'TABLE'
C.UTF-8|xterm|--a\xc2\x9b2J\x1b|--a?2J?
C.UTF-8|xterm|--a\x9b2J|--a?2J
C|xterm|--a\x9b2J\xe9|--a?2J\xe9
C|syncterm|--a\x9b2J\x07|--a\x9b2J?
TABLE

# A value given as the next argument never begins with "--": the option meant is refused, the
# "=" form taking any value; flags take none, --help and --version too.
while IFS='|' read -r line said; do
  rc=0
  # shellcheck disable=SC2086
  (cd "$work/bin" && "$work/bin/QUORL" $line >/dev/null 2>"$work/value.err") || rc=$?
  [ "$rc" = 64 ] || fail "QUORL $line: exit code $rc, want 64"
  [ "$(cat "$work/value.err")" = "QUORL: $said; see QUORL --help" ] || fail "QUORL $line: said $(cat "$work/value.err")"
  [ -e "$work/bin/--strict" ] && fail "QUORL $line: wrote a page named --strict"
done <<'TABLE'
--html --strict R|--html needs a value (one that begins with -- is given as --html=--strict)
R --json --last=3|--json needs a value (one that begins with -- is given as --json=--last=3)
--title -- R|--title needs a value (one that begins with -- is given as --title=--)
--strict=yes R|--strict takes no value
--version=3|--version takes no value
--help=x|--help takes no value
TABLE

# Every kind of refused command line ends with 64 in both programs, so a wrapper tells a typo from
# a run-time error 2 (file not found); what is no refusal keeps its status: a start-up check 0, or
# 1 with --strict, and a FILE of QUORLCFG --edit that cannot be saved 1.
mkdir -p "$work/statuses/dir"
while IFS='|' read -r want program line; do
  n=$((n + 1))
  rc=0
  # shellcheck disable=SC2086 # the line is split into its arguments on purpose
  (cd "$work/statuses" && "$work/bin/$program" $line </dev/null >"$work/out$n.txt" 2>"$work/err$n.txt") || rc=$?
  [ "$rc" = "$want" ] || fail "$program $line: exit status $rc, want $want ($(cat "$work/err$n.txt"))"
  if [ "$want" = 64 ]; then
    [ "$(wc -l <"$work/err$n.txt")" = 1 ] || fail "$program $line: said $(cat "$work/err$n.txt")"
    [ -s "$work/out$n.txt" ] && fail "$program $line: wrote to standard output"
  fi
done <<'LINES'
64|QUORL|--last=0 lc
64|QUORL|lc --last
64|QUORL|--strict=yes lc
64|QUORL|--html=lc.ANS lc
64|QUORL|--quiet=1 lc
64|QUORLCFG|--edit a.cfg b.cfg
64|QUORLCFG|--edit=a.cfg
0|QUORL|
0|QUORL|lc.txt
1|QUORL|--strict lc.txt
1|QUORLCFG|--edit dir
1|QUORLCFG|--edit missing/a.cfg
LINES
[ "$(ls -A "$work/statuses")" = dir ] || fail "the refused lines made files: $(ls -A "$work/statuses")"

# "--" ends the options: a run that writes the reports --help.ANS and --help.ASC.
mkdir -p "$work/dashes"
rc=0
(cd "$work/dashes" && "$work/bin/QUORL" -- --help >"$work/dashes.log") || rc=$?
[ "$rc" = 0 ] || fail "QUORL -- --help: exit code $rc"
[ -s "$work/dashes/--help.ANS" ] && [ -s "$work/dashes/--help.ASC" ] ||
  fail "QUORL -- --help: reports missing: $(ls -A "$work/dashes")"
grep -q "Quorlist v1.0 finished." "$work/dashes.log" || fail "QUORL -- --help: log $(cat "$work/dashes.log")"
grep -q "Usage" "$work/dashes.log" && fail "QUORL -- --help printed the usage"

e2e_finish "options: help and version of both programs, unknown options, and --"
