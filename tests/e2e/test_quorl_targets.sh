#!/usr/bin/env bash
# The real QUORL with --html and --json in the spellings Linux gives one file: the report's path
# from the current directory or in full, "rep/./", "rep//", "rep/../rep/", a directory link, the
# case of an existing name: one that meets a report, the other option, lastcall.bbs, QUORL.CFG or
# the lock file is refused as a command line is (exit 64, one line naming both, nothing touched);
# a report that meets QUORL.CFG through a link likewise; names that only look alike are written.
#   bash tests/e2e/test_quorl_targets.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-targets

mkdir -p "$work/bin" "$work/bbs" "$work/rep"
cp "$build/QUORL" "$source_dir/examples/QUORL.CFG" "$work/bin/"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/bbs/"
export RA=$work/bbs
ln -s rep "$work/link"
ln -s "$work/bin/QUORL.CFG" "$work/rep/colours.ANS"
cd "$work"
"$work/bin/QUORL" rep/R >/dev/null || die "the first run: exit code $?"
echo page >"$work/rep/page.html"

snapshot() { find "$work/bin" "$work/bbs" "$work/rep" -printf '%p %s %T@\n' | sort; }
before=$(snapshot)
while IFS='|' read -r what base first second said; do
  args=()
  [ -n "$first" ] && args+=("$first")
  [ -n "$second" ] && args+=("$second")
  rc=0
  "$work/bin/QUORL" "${args[@]}" "$base" >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" = 64 ] || fail "$what: exit code $rc, want 64"
  [ -s "$work/out" ] && fail "$what: wrote to standard output: $(head -3 "$work/out")"
  [ "$(cat "$work/err")" = "QUORL: $said; see QUORL --help" ] || fail "$what: said $(cat "$work/err")"
  [ "$(snapshot)" = "$before" ] || fail "$what: something changed"
done <<TABLE
the report in full|$work/rep/R|--html=rep/R.ASC||--html names the report $work/rep/R.ASC
rep/./|rep/R|--html=rep/./R.ANS||--html names the report rep/R.ANS
rep//|rep/R|--json=rep//R.ASC||--json names the report rep/R.ASC
rep/../rep/|rep/R|--json|rep/../rep/R.ANS|--json names the report rep/R.ANS
a directory link|rep/R|--html=link/R.ANS||--html names the report rep/R.ANS
an existing name's case|rep/R|--html=rep/r.asc||--html names the report rep/R.ASC
the other option|rep/R|--html=rep/page.html|--json=$work/link/./page.html|--html and --json name the same file
the caller file|rep/R|--json=bbs/../bbs/lastcall.bbs||--json names the caller file $work/bbs/lastcall.bbs
QUORL.CFG|rep/R|--html=link/../bin/QUORL.CFG||--html names the colour file $work/bin/QUORL.CFG
the lock file|rep/R|--json=link/.quorl-lock||--json names the lock file rep/.quorl-lock
a report through a link|rep/colours|||the report rep/colours.ANS names the colour file $work/bin/QUORL.CFG
TABLE

# Names that only look alike are files of their own: each run writes its page.
for page in rep/R.ANS.html rep/R.asc2 rep/quorl-lock; do
  "$work/bin/QUORL" "--html=$page" rep/R >"$work/out" 2>&1 || fail "--html=$page: exit code $?: $(cat "$work/out")"
  [ -s "$work/$page" ] || fail "--html=$page: no page written"
done

e2e_finish "targets compared as files: every spelling of a report, a page, lastcall.bbs, QUORL.CFG and the lock"
