#!/usr/bin/env bash
# QUORL.exe's own console under wine: in tmux at 80x25 the status lines on the screen, in their
# colours, with the shell's next line right below the last of them as on Linux, also in a
# window of 10 rows, and the console given back as found; run as a BBS event (standard output
# to a file) the same lines as a log with CR LF ends, whose host line gives the Windows version
# the system reports; RA outside ASCII.
#   bash tests/wine/test_quorl_console.sh WINDOWS_BUILD_DIR SOURCE_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
linux_build=${3:+$(cd "$3" && pwd)}
source "$(dirname "$0")/lib.sh"
wine_setup wine-console
printf '%s\n' 'set -g status off' >"$work/tmux.conf"

mkdir -p "$work/bin" "$work/out"
cp "$build/QUORL.exe" "$work/bin/QUORL.exe"
cp "$build/QUORL.exe" "$work/bin/OLDHOST.exe"  # the same program, told an older Windows
printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' >"$work/bin/QUORL.CFG"
# Wine answers each program with the Windows version its prefix gives that program's name.
wine reg add 'HKCU\Software\Wine\AppDefaults\QUORL.exe' /v Version /d win10 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\AppDefaults\OLDHOST.exe' /v Version /d win7 /f >/dev/null 2>&1
export RA
RA=$(winpath "$source_dir/examples/bbs")
base=$(winpath "$work/out/quorl")

# ---------------------------------------------------------------- on the screen
# Run by the console probe, which then tells whether the console is as it found it.
e2e_start --after "next line" screen 80 25 wine "$build/console_probe.exe" \
  "$(winpath "$work/bin/QUORL.exe")" "$base"
expect_exit screen 0 "QUORL.exe on the screen"
e2e_poll shows screen "next line" || true
cat >"$work/expected" <<TEXT
Quorlist v1.0

Detected: Windows Version 10.0

■ Reading [$(upper "$(winpath "$work/bin/QUORL.CFG")")]

■ Reading [$(upper "$RA")\\LASTCALL.BBS]

■ Writing [$(upper "$base").ANS]

■ Writing [$(upper "$base").ASC]

■ Quorlist v1.0 finished.

console as found
next line
TEXT
screen screen | sed -n '1,16p' >"$work/got"
diff -u "$work/expected" "$work/got" >&2 || fail "the screen differs"
# The colours, as the Linux build's helper reads them from the pane: white lines, a light cyan
# bullet, paths in light grey (which wine's console leaves in the terminal's default colour).
if [ -n "$linux_build" ] && [ -x "$linux_build/sgr_cells" ]; then
  t capture-pane -p -e -t screen >"$work/screen.sgr"
  "$linux_build/sgr_cells" "$work/screen.sgr" >"$work/screen.cells"
  while IFS=$'\t' read -r text colours; do
    colours=${colours//./7}
    case $text in
      "■ Reading ["* | "■ Writing ["*)
        printf -v grey '%*s' $((${#text} - 12)) ''
        want="ccfffffffff${grey// /7}f"
        ;;
      "■ "*)
        printf -v white '%*s' $((${#text} - 2)) ''
        want="cc${white// /f}"
        ;;
      "" | "console as found" | "next line") continue ;;
      *)
        printf -v white '%*s' ${#text} ''
        want=${white// /f}
        ;;
    esac
    [ "$colours" = "$want" ] || fail "colours of '$text': $colours, want $want"
  done < <(sed -n '1,13p' "$work/screen.cells")
fi
[ -f "$work/out/quorl.ANS" ] && [ -f "$work/out/quorl.ASC" ] || fail "no reports written"
same_stty screen

# ---------------------------------------------------------------- a window of 10 rows
# As a terminal scrolls, the last lines written stay in sight, down to the finished line, and
# the shell goes on right below them: the end of what the 25-row window showed.
e2e_start --after "next line" short 80 10 wine "$work/bin/QUORL.exe" "$base"
expect_exit short 0 "QUORL.exe in 10 rows"
e2e_poll shows short "next line" || true
screen short | sed '/^next line$/q' >"$work/short.lines"
grep -qxF "■ Quorlist v1.0 finished." "$work/short.lines" || fail "80x10: the last line is not in sight"
n=$(wc -l <"$work/short.lines")
[ "$n" -ge 8 ] || fail "80x10: only $n lines down to the shell's"
diff -u <(grep -vxF "console as found" "$work/expected" | tail -n "$n") "$work/short.lines" >&2 ||
  fail "80x10: not the last lines of the run"
same_stty short

# ---------------------------------------------------------------- as a log
wine_run "$work/log.txt" "$work/bin/QUORL.exe" "$base"
[ "$rc" = 0 ] || fail "log run: exit code $rc"
head -c 51 "$work/log.txt" >"$work/log.head"
printf 'Quorlist v1.0\r\n\r\nDetected: Windows Version 10.0\r\n\r\n' >"$work/log.want"
cmp -s "$work/log.want" "$work/log.head" || fail "log start: $(od -c "$work/log.head" | head -5)"
# Every line ends with CR LF, the last one too.
bare=$(tr -d '\r' <"$work/log.txt" | wc -l)
crlf=$(grep -c $'\r$' "$work/log.txt" || true)
[ "$bare" = "$crlf" ] || fail "log: $bare lines, $crlf of them with CR LF"
[ "$(tail -c 2 "$work/log.txt" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "log: last line not ended"

wine_run "$work/old.txt" "$work/bin/OLDHOST.exe" "$base"
tr -d '\r' <"$work/old.txt" | grep -qx 'Detected: Windows Version 6.1' ||
  fail "host line of an older Windows: $(tr -d '\r' <"$work/old.txt" | grep Detected || true)"

# The environment read as UTF-16: a BBS directory named outside ASCII is found and shown as
# its characters.
mkdir -p "$work/bbs é"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/bbs é/lastcall.bbs"
RA=$(winpath "$work/bbs é") wine_run "$work/utf.txt" "$work/bin/QUORL.exe" "$base"
[ "$rc" = 0 ] || fail "RA outside ASCII: exit code $rc"
tr -d '\r' <"$work/utf.txt" | grep -qxF "■ Reading [$(upper "$(winpath "$work")")\\BBS é\\LASTCALL.BBS]" ||
  fail "RA outside ASCII: $(tr -d '\r' <"$work/utf.txt" | grep LASTCALL || true)"

e2e_finish "QUORL.exe console under wine: all checks passed"
