#!/usr/bin/env bash
# The Windows zip that packaging/make-windows-zip.sh makes from this build, as a sysop meets it:
# one folder holding both programs stripped and under the README's 500 KB, the default
# QUORL.CFG, README.TXT and the sample BBS. README.TXT is a Windows text made from the man pages
# as they stand: UTF-8 for Notepad, CR LF throughout, every option and key of both programs'
# --help in it, no Linux way and no man page named. Unpacked, QUORL.exe writes the sample's
# bulletin (the Linux build's bytes) with the QUORL.CFG beside it, also run as the --help text's
# own example shows, and both programs' --help is the Windows text.
#   bash tests/wine/test_windows_zip.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
linux_build=${3:-}
[ -z "$linux_build" ] || linux_build=$(cd "$linux_build" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-zip

zip=$(bash "$source_dir/packaging/make-windows-zip.sh" "$build" "$work/zip") || die "no zip made"
folder=quorl-1.0-windows-x86_64
[ "$(basename "$zip")" = "$folder.zip" ] || fail "zip named $(basename "$zip")"
listed=$(cmake -E tar tf "$zip" | sed 's|/$||' | sort | tr '\n' ' ')
wanted="$folder $folder/QUORL.CFG $folder/QUORL.exe $folder/QUORLCFG.exe $folder/README.TXT $folder/bbs $folder/bbs/SYSINFO.BBS $folder/bbs/TIMELOG.BBS $folder/bbs/USERON.BBS $folder/bbs/lastcall.bbs "
[ "$listed" = "$wanted" ] || fail "zip holds: $listed"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || die "the zip does not unpack"
dir=$work/unpacked/$folder
for program in QUORL QUORLCFG; do
  file "$dir/$program.exe" | grep -q 'PE32+ executable (console) x86-64 (stripped' ||
    fail "$program.exe: $(file -b "$dir/$program.exe")"
  size=$(stat -c %s "$dir/$program.exe")
  [ "$size" -lt 512000 ] || fail "$program.exe is $size bytes, not under 500 KB"
done
cmp -s "$dir/QUORL.CFG" "$source_dir/examples/QUORL.CFG" || fail "QUORL.CFG is not the default"
cmp -s "$dir/bbs/lastcall.bbs" "$source_dir/examples/bbs/lastcall.bbs" || fail "bbs/lastcall.bbs"

# ---- README.TXT: UTF-8 with the mark Notepad reads it by, every line ended by CR LF, a bare LF
# nowhere
readme=$dir/README.TXT
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.TXT has no UTF-8 mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "README.TXT is not UTF-8"
lines=$(wc -l <"$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" = "$crlf" ] && [ "$lines" -gt 100 ] || fail "README.TXT: $crlf of $lines lines end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "README.TXT's last line has no CR LF"
text=$(tr -d '\r' <"$readme")
grep -q $'\x1b\|\x08' "$readme" && fail "README.TXT holds escape sequences or overstrikes"
for heading in "QUORL.EXE" "QUORLCFG.EXE" "Where QUORL.CFG lives" "Task Scheduler" "JSON" "KEYS" \
  "EXIT STATUS" "chcp 65001"; do
  [[ $text == *"$heading"* ]] || fail "README.TXT lacks '$heading'"
done
for linux in "man QUORL" sudo systemctl journalctl /etc/quorl /usr/ cron SIGTERM SIGHUP \
  "Linux Version" "apt-get"; do
  [[ $text != *"$linux"* ]] || fail "README.TXT names '$linux': $(grep -F -m1 -- "$linux" <<<"$text")"
done
# Every option and key each program's --help names, as a word of README.TXT.
in_readme() { grep -qE -- "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|\$)" <<<"$text"; }
for program in QUORL QUORLCFG; do
  wine_run "$work/$program-help.txt" "$dir/$program.exe" --help
  named=$(tr -d '\r' <"$work/$program-help.txt" |
    grep -E '^(Usage: |       [A-Z]|  -)' | grep -oE -- '(^|[ [(|])--?[a-zA-Z][a-z-]*' | sed 's/^[ [(|]//' | sort -u)
  [ -n "$named" ] || fail "$program.exe --help names no option"
  for option in $named; do in_readme "$option" || fail "README.TXT lacks $program's $option"; done
done
for key in F10 Ctrl-C Enter Esc Up Down; do in_readme "$key" || fail "README.TXT lacks the key $key"; done

# ---- unpacked and run: the QUORL.CFG beside QUORL.exe, the sample BBS
cd "$dir"
mkdir "$work/out"
RA=$(winpath "$dir/bbs") wine_run "$work/run.txt" "$dir/QUORL.exe" "$(winpath "$work/out/quorl")"
[ "$rc" = 0 ] || fail "QUORL.exe from the zip ended with $rc: $(cat "$work/run.txt.err")"
expected=$(cat <<TEXT
■ Reading [$(upper "$(winpath "$dir/QUORL.CFG")")]
■ Reading [$(upper "$(winpath "$dir/bbs")")\\LASTCALL.BBS]
■ Writing [$(upper "$(winpath "$work/out/quorl")").ANS]
■ Writing [$(upper "$(winpath "$work/out/quorl")").ASC]
■ Quorlist v1.0 finished.
TEXT
)
expect_text "status lines of the zip's QUORL.exe" "$expected" "$(status_lines "$work/run.txt")"
if [ -n "$linux_build" ] && [ -x "$linux_build/QUORL" ]; then
  mkdir -p "$work/linux/bin" "$work/linux/out"
  cp "$linux_build/QUORL" "$source_dir/examples/QUORL.CFG" "$work/linux/bin/"
  RA=$source_dir/examples/bbs "$work/linux/bin/QUORL" "$work/linux/out/quorl" >/dev/null 2>&1 ||
    fail "the Linux build's QUORL failed"
  for ext in ANS ASC; do
    cmp -s "$work/out/quorl.$ext" "$work/linux/out/quorl.$ext" || fail "quorl.$ext differs from the Linux build's"
  done
fi

# ---- the --help texts: the Windows ones, and QUORL's example as a BBS event or task runs it
wine_run "$work/help.txt" "$dir/QUORL.exe" --help
[ "$rc" = 0 ] || fail "QUORL.exe --help ended with $rc"
help=$(tr -d '\r' <"$work/help.txt")
for needed in "beside" "QUORL.exe" "Task Scheduler" "%RA%"; do
  [[ $help == *"$needed"* ]] || fail "QUORL.exe --help lacks '$needed'"
done
for absent in cron /etc/quorl /usr/local SIGTERM; do
  [[ $help != *"$absent"* ]] || fail "QUORL.exe --help names '$absent'"
done
example=$(grep -m1 '^  cmd /c ' <<<"$help" | sed 's/^  cmd \/c //') || true
[ -n "$example" ] || fail "QUORL.exe --help has no cmd example"
if [ -n "$example" ]; then
  rm -f "$work/out/quorl.ANS" "$work/out/quorl.ASC"
  example=${example//C:\\RA\\TXTFILES\\QUORL/$(winpath "$work/out/quorl")}
  example=${example//C:\\RA\\QUORL.LOG/$(winpath "$work/out/QUORL.LOG")}
  example=${example//C:\\RA/$(winpath "$dir/bbs")}
  example=${example#\"}
  example=${example%\"}
  # Started in QUORL.exe's folder, as the example says.
  rc=0
  wine cmd /c "$example" </dev/null >"$work/cmd.txt" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "the --help example ended with $rc: $example"
  [ -s "$work/out/quorl.ANS" ] && [ -s "$work/out/quorl.ASC" ] || fail "the --help example wrote no bulletin"
  tr -d '\r' <"$work/out/QUORL.LOG" 2>/dev/null | grep -qxF "■ Quorlist v1.0 finished." ||
    fail "the --help example's log: $(cat "$work/out/QUORL.LOG" 2>/dev/null)"
fi
wine_run "$work/cfghelp.txt" "$dir/QUORLCFG.exe" --help
[ "$rc" = 0 ] || fail "QUORLCFG.exe --help ended with $rc"
cfghelp=$(tr -d '\r' <"$work/cfghelp.txt")
[[ $cfghelp == *'cd /d C:\QUORL && QUORLCFG'* ]] || fail "QUORLCFG.exe --help: $cfghelp"
[[ $cfghelp != *sudo* && $cfghelp != */etc/quorl* ]] || fail "QUORLCFG.exe --help names Linux ways"

e2e_finish "Windows zip: contents, stripped programs, CR LF README, runs unpacked"
