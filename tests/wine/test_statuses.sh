#!/usr/bin/env bash
# Under wine, as a scheduled task runs them (output to files): a refused command line ends both
# programs with exit status 64 and one line on standard error; QUORL.exe --quiet writes nothing
# for a run that went well and one line on standard error for each problem, with the statuses of
# the same runs without --quiet.
#   bash tests/wine/test_statuses.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-statuses

mkdir -p "$work/bin" "$work/bbs" "$work/run"
cp "$build/QUORL.exe" "$build/QUORLCFG.exe" "$work/bin/"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/QUORL.CFG"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/bbs/lastcall.bbs"
cd "$work/run"
export RA
RA=$(winpath "$work/bbs")

# ---- refused command lines: 64, one line, nothing else
while IFS='|' read -r program line said; do
  # shellcheck disable=SC2086 # the line is split into its arguments on purpose
  wine_run "$work/out.txt" "$work/bin/$program.exe" $line
  [ "$rc" = 64 ] || fail "$program $line: exit status $rc, want 64"
  [ -s "$work/out.txt" ] && fail "$program $line: wrote to standard output: $(cat "$work/out.txt")"
  expect_text "$program $line" "$said" "$(tr -d '\r' <"$work/out.txt.err")"
done <<'LINES'
QUORL|--bogus lc|QUORL: unknown option --bogus; see QUORL --help
QUORL|--last=0 lc|QUORL: --last 0: wants a number from 1 to 32767; see QUORL --help
QUORLCFG|--bogus|QUORLCFG: unknown option --bogus; see QUORLCFG --help
QUORLCFG|--edit a.cfg b.cfg|QUORLCFG: --edit takes one file name at most; see QUORLCFG --help
LINES
[ -z "$(ls -A "$work/run")" ] || fail "refused lines made files: $(ls -A "$work/run")"

# ---- --quiet: a good run says nothing; each problem one line, the status as without --quiet
wine_run "$work/out.txt" "$work/bin/QUORL.exe" --quiet lc
[ "$rc" = 0 ] || fail "a quiet run: exit status $rc"
[ -s "$work/out.txt" ] || [ -s "$work/out.txt.err" ] &&
  fail "a quiet run wrote: $(cat "$work/out.txt" "$work/out.txt.err")"
[ -s "$work/run/lc.ANS" ] && [ -s "$work/run/lc.ASC" ] || fail "a quiet run wrote no bulletin"

# quiet_case WANT LINE ARG...: the one line on standard error, nothing on standard output.
quiet_case() {
  local want=$1 line=$2
  shift 2
  wine_run "$work/out.txt" "$work/bin/QUORL.exe" --quiet "$@"
  [ "$rc" = "$want" ] || fail "QUORL.exe --quiet $*: exit status $rc, want $want"
  [ -s "$work/out.txt" ] && fail "QUORL.exe --quiet $*: wrote to standard output"
  expect_text "QUORL.exe --quiet $*" "$line" "$(tr -d '\r' <"$work/out.txt.err")"
}
quiet_case 1 "QUORL: the report is named with an extension (.txt); give its path without one: QUORL adds .ANS and .ASC [lc.txt]" --strict lc.txt
RA=$(winpath "$work/nowhere")
quiet_case 0 "QUORL: the BBS directory $RA (RA) does not exist [$RA\\lastcall.bbs]" lc
RA=$(winpath "$work/bbs")
head -c 17 "$source_dir/examples/QUORL.CFG" >"$work/bin/QUORL.CFG"
quiet_case 100 "QUORL: Runtime error 100 at ReadReportColours (the file ends too early) [$(winpath "$work/bin/QUORL.CFG")]" lc

e2e_finish PASS
