#!/usr/bin/env bash
# The forms an argument reaches QUORL.exe in, under wine: Windows hands a program its command
# line in UTF-16, and QUORL.exe takes each character as it is, in code page 437 for the bulletin
# (one code page 437 lacks as ?). Typed (as a console, a shortcut or a task passes it), a title
# and a name with accents arrive as typed; from a batch file cmd reads in the OEM code page, they
# arrive as typed when the file is saved in that code page, and as the OEM reading of their
# UTF-8 bytes when it is saved as UTF-8: the title shows those characters and the name matches
# no caller, as the README says.
#   bash tests/wine/test_quorl_arguments.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-arguments

mkdir -p "$work/bin" "$work/out"
cp "$build/QUORL.exe" "$source_dir/examples/QUORL.CFG" "$work/bin/"
bbs=$(winpath "$source_dir/examples/bbs")
cd "$work/bin"

# A batch file in the given bytes: the title and the name, then the report REPORT.
batch() {  # FILE REPORT TITLE-BYTES NAME-BYTES
  printf '@echo off\r\nset RA=%s\r\nQUORL.exe "--title=%b" "--exclude=%b" %s\r\n' \
    "$bbs" "$3" "$4" "$(winpath "$work/out/$2")" >"$1"
}
batch oem.bat oem 'Caf\x82' 'ursula BR\x8eNDLI'
batch utf8.bat utf8 'Caf\xc3\xa9' 'ursula BR\xc3\x84NDLI'

rc=0
RA=$bbs wine QUORL.exe "--title=Café Łódź" "--exclude=ursula BRÄNDLI" "$(winpath "$work/out/typed")" \
  </dev/null >"$work/typed.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "typed: exit code $rc: $(cat "$work/typed.log")"
for form in oem utf8; do
  rc=0
  wine cmd /c "$form.bat" </dev/null >"$work/$form.log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "$form batch file: exit code $rc: $(cat "$work/$form.log")"
done

# The title row's text and whether Ursula Brändli is listed, as the bulletin has them.
hex() { od -An -tx1 | tr -d ' \n'; }
title() { LC_ALL=C sed -n '1{s/\r$//;s/^ *//;s/ *$//;p}' "$work/out/$1.ASC" | tr -d '\n' | hex; }
listed() { LC_ALL=C grep -c 'Ursula Br' "$work/out/$1.ASC" || true; }
expected_title() { printf '%b' "$1" | hex; }
while read -r form want_title want_listed; do
  [ -f "$work/out/$form.ASC" ] || { fail "$form: no bulletin"; continue; }
  [ "$(title "$form")" = "$(expected_title "$want_title")" ] ||
    fail "$form: the title's bytes are $(title "$form"), want $(expected_title "$want_title")"
  [ "$(listed "$form")" = "$want_listed" ] || fail "$form: Ursula Brändli listed $(listed "$form") times, want $want_listed"
done <<'CASES'
typed Caf\x82\x20?\xa2d? 0
oem Caf\x82 0
utf8 Caf\xc3\xa9 1
CASES

e2e_finish "QUORL.exe's arguments: UTF-16 taken as typed, a batch file as cmd reads it"
