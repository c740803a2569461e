#!/usr/bin/env bash
# QUORL.exe under wine with --html and --json in the spellings Windows gives one file: ".\NAME",
# "NAME.", "NAME ", another case, "dir\..\dir\", the 8.3 short name of the directory or of the
# file: one that meets a report, the other option, lastcall.bbs, QUORL.CFG or the lock file is
# refused as a command line is (exit 64, one line naming both, nothing touched); names that only
# look alike are files of their own and are written.
#   bash tests/wine/test_quorl_targets.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-targets

out="$work/bulletins for callers"
mkdir -p "$work/bin" "$work/bbs" "$out"
cp "$build/QUORL.exe" "$work/bin/QUORL.exe"
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' >"$work/bin/QUORL.CFG"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/bbs/lastcall.bbs"
quorl=$work/bin/QUORL.exe
export RA
RA=$(winpath "$work/bbs")
base=$(winpath "$out/QUORL")
cd "$out"
# The reports and a page with a long name exist, so that their own names (and short ones) count.
wine_run "$work/first.txt" "$quorl" "$base"
[ "$rc" = 0 ] || die "the first run: exit code $rc"
echo page >"$out/bulletin page.html"
short_dir=$(wine "$build/short_name.exe" "$(winpath "$out")" </dev/null | tr -d '\r')
short_page=$(wine "$build/short_name.exe" "$(winpath "$out/bulletin page.html")" </dev/null | tr -d '\r')
[[ $short_dir == *~* ]] && [[ $short_page == *~* ]] || die "no short names: $short_dir, $short_page"

snapshot() { find "$work/bin" "$work/bbs" "$out" -printf '%p %s %T@\n' | sort; }
before=$(snapshot)
report=$base
while IFS='|' read -r what first second said; do
  args=("$first")
  [ -n "$second" ] && args+=("$second")
  wine_run "$work/log.txt" "$quorl" "${args[@]}" "$base"
  [ "$rc" = 64 ] || fail "$what: exit code $rc, want 64"
  [ -s "$work/log.txt" ] && fail "$what: wrote to standard output: $(head -3 "$work/log.txt")"
  expect_text "$what" "QUORL: $said; see QUORL --help" "$(tr -d '\r' <"$work/log.txt.err")"
  [ "$(snapshot)" = "$before" ] || fail "$what: something changed"
done <<TABLE
.\\ before the report|--html=.\\QUORL.ANS||--html names the report $report.ANS
a final dot|--html=QUORL.ANS.||--html names the report $report.ANS
a final space|--json=QUORL.ASC ||--json names the report $report.ASC
another case|--json=quorl.asc||--json names the report $report.ASC
the directory's short name|--html=$short_dir\\QUORL.ASC||--html names the report $report.ASC
dir\\..\\dir\\|--html=$(winpath "$out")\\..\\bulletins for callers\\QUORL.ANS||--html names the report $report.ANS
the file's short name|--html=bulletin page.html|--json=$short_page|--html and --json name the same file
the caller file in capitals|--json=$RA\\LASTCALL.BBS||--json names the caller file $RA\\lastcall.bbs
QUORL.CFG in another case|--html=$(winpath "$work/bin")\\quorl.cfg.||--html names the colour file $(winpath "$work/bin")\\QUORL.CFG
the lock file|--json=.QUORL-LOCK||--json names the lock file .quorl-lock
TABLE

# Names that only look alike are files of their own: each run writes its page.
for page in "QUORL.ANS.html" "QUORL.ASC2" "quorl-lock"; do
  wine_run "$work/log.txt" "$quorl" "--html=$page" "$base"
  [ "$rc" = 0 ] || fail "--html=$page: exit code $rc: $(tr -d '\r' <"$work/log.txt.err")"
  [ -s "$out/$page" ] || fail "--html=$page: no page written"
done

e2e_finish PASS
