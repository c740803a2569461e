#!/usr/bin/env bash
# QUORL.exe's five start-up checks under wine, in log mode: each failed check's lines with
# Windows paths and exit code 0; a report base that is a device name or holds a character no
# name may have; FIFOs where files are read or replaced; a base in a subdirectory given with a
# backslash keeps its temporaries there; a base outside ASCII is created under its real name.
#   bash tests/wine/test_quorl_checks.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
wine_setup wine-checks

mkdir -p "$work/bin" "$work/run/sub" "$work/bbs"
cp "$build/QUORL.exe" "$work/bin/QUORL.exe"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/bbs/lastcall.bbs"
quorl=$work/bin/QUORL.exe
cd "$work/run"

syntax_tail=$(cat <<'TEXT'
■ Syntax:

■ QUORL <Files to create without extension>

■ Example: QUORL C:\RA\TXTFILES\QUORL
TEXT
)

# check_case WHAT EXPECTED-LAST-LINES ARG...: the run's status lines from its first bullet on.
check_case() {
  local what=$1 expected=$2
  shift 2
  wine_run "$work/log.txt" "$quorl" "$@"
  [ "$rc" = 0 ] || fail "$what: exit code $rc"
  local got
  got=$(tr -d '\r' <"$work/log.txt" | sed -n '/^■/,$p' | sed 's/ *$//')
  expect_text "$what" "$expected" "$got"
}

# ---- 1: no QUORL.CFG beside the program
check_case "check 1" "$(printf '■ QUORL.CFG not found.\n\n■ Run QUORLCFG to create QUORL.CFG')" lc
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' >"$work/bin/QUORL.CFG"

# ---- 2: no parameter
check_case "check 2" "$(printf '■ Invalid number of parameters found!\n\n%s' "$syntax_tail")"

# ---- 3: an extension after the last backslash; a dot in a directory name is no extension
ext_help=$(sed 's/<Files to create without extension>/<Files to create WITHOUT extension>/' <<<"$syntax_tail")
check_case "check 3" "$(printf '■ Error!\n\n%s' "$ext_help")" 'C:\TXT\LC.TXT'
check_case "check 3, final dot" "$(printf '■ Error!\n\n%s' "$ext_help")" 'LC.'

# ---- 4: no lastcall.bbs in RA (RA gets its backslash)
export RA
RA=$(winpath "$work/nowhere")
check_case "check 4" "■ Unable to open [$(upper "$RA")\\LASTCALL.BBS]" lc
RA=$(winpath "$work/bbs")

# ---- 5: a directory that does not exist; device names
check_case "check 5" "■ Unable to create [$(upper "$(winpath "$work/missing")")\\LC.ANS/ASC]" \
  "$(winpath "$work/missing")\\lc"
for device in NUL con 'sub\AUX' COM1 lpt9; do
  check_case "check 5, device $device" "■ Unable to create [$(upper "$device").ANS/ASC]" "$device"
done
# COM and LPT with a superscript digit are devices too (shown as code page 437 has them).
check_case "check 5, device COM¹" "■ Unable to create [COM?.ANS/ASC]" 'COM¹'
check_case "check 5, device lpt³" "■ Unable to create [SUB\\LPT?.ANS/ASC]" 'sub\lpt³'
check_case "check 5, device COM²" "■ Unable to create [COM².ANS/ASC]" 'COM²'
# A character no Windows name may have (once run-time error 3 after the checks).
for name in 'a*b' 'q?' 'a<b' 'a>b' 'a|b' 'a"b' 'sub\lc*'; do
  check_case "check 5, $name" "■ Unable to create [$(upper "$name").ANS/ASC]" "$name"
done
[ -z "$(ls -A "$work/run/sub")" ] || fail "files left by the failed checks: $(ls -A "$work/run/sub")"
[ "$(ls -A "$work/run" | tr '\n' ' ')" = "sub " ] || fail "files left by the failed checks: $(ls -A "$work/run")"

# ---- a FIFO where a file is read (no writer: an open would wait for ever), and a report that
# is a FIFO or a Linux link to a device: not files, and the checks say so at once
mkdir -p "$work/fifo" "$work/fifo-bin" "$work/odd"
mkfifo "$work/fifo/lastcall.bbs"
RA=$(winpath "$work/fifo") timeout 60 wine "$quorl" lc >"$work/log.txt" 2>&1 </dev/null && rc=0 || rc=$?
[ "$rc" = 0 ] || fail "lastcall.bbs as a FIFO: exit code $rc"
[ "$(status_lines "$work/log.txt")" = "■ Unable to open [$(upper "$(winpath "$work/fifo")")\\LASTCALL.BBS]" ] ||
  fail "lastcall.bbs as a FIFO: $(status_lines "$work/log.txt")"
cp "$quorl" "$work/fifo-bin/QUORL.exe"
mkfifo "$work/fifo-bin/QUORL.CFG"
timeout 60 wine "$work/fifo-bin/QUORL.exe" lc >"$work/log.txt" 2>&1 </dev/null && rc=0 || rc=$?
[ "$rc" = 0 ] || fail "QUORL.CFG as a FIFO: exit code $rc"
status_lines "$work/log.txt" | grep -qx '■ QUORL.CFG not found.' || fail "QUORL.CFG as a FIFO: $(status_lines "$work/log.txt")"
mkfifo "$work/odd/pipe.ASC"
ln -s /dev/null "$work/odd/null.ANS"
for base in pipe null; do
  item="$(upper "$(winpath "$work/odd/$base")").ANS/ASC"
  check_case "check 5, $base" "■ Unable to create [$item]" "$(winpath "$work/odd/$base")"
done
[ -p "$work/odd/pipe.ASC" ] && [ "$(ls -A "$work/odd" | tr '\n' ' ')" = "null.ANS pipe.ASC " ] ||
  fail "the FIFO or the link changed: $(ls -lA "$work/odd")"

# ---- a base in a subdirectory given with a backslash: reports and nothing else land there
wine_run "$work/log.txt" "$quorl" 'sub\T'
[ "$rc" = 0 ] || fail "sub\\T: exit code $rc"
[ "$(ls -A "$work/run/sub" | tr '\n' ' ')" = "T.ANS T.ASC " ] || fail "sub holds: $(ls -A "$work/run/sub")"
[ "$(ls -A "$work/run" | tr '\n' ' ')" = "sub " ] || fail "current directory holds: $(ls -A "$work/run")"
tr -d '\r' <"$work/log.txt" | grep -qx '■ Writing \[SUB\\T.ANS\]' || fail "sub\\T: $(status_lines "$work/log.txt")"

# ---- a base outside ASCII: the files get their real names
mkdir -p "$work/run/café"
wine_run "$work/log.txt" "$quorl" 'café\Grüße'
[ "$rc" = 0 ] || fail "café: exit code $rc"
[ "$(ls -A "$work/run/café" | tr '\n' ' ')" = "Grüße.ANS Grüße.ASC " ] ||
  fail "café holds: $(ls -A "$work/run/café")"

e2e_finish PASS
