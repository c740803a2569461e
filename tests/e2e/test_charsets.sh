#!/usr/bin/env bash
# Both programs under each character set a terminal may take: UTF-8, code page 437 (a locale
# made here with localedef, or TERM naming a code page 437 terminal) and ASCII (the C locale).
# The bytes the programs send are read raw from the pane, and QUORL's log lines from a file.
#   bash tests/e2e/test_charsets.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup charsets 'set -g status off'

mkdir -p "$work/bin" "$work/out" "$work/locale"
cp "$build/QUORL" "$build/QUORLCFG" "$work/bin/"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/"
# A code page 437 locale of our own: the system need not have one.
localedef -c -f IBM437 -i en_US "$work/locale/en_US.IBM437" >/dev/null 2>&1 || true
[ -d "$work/locale/en_US.IBM437" ] || die "localedef could not make en_US.IBM437"

# Each case: a name and the environment the program runs in.
declare -A env_of=(
  [utf8]="LC_ALL=C.UTF-8 TERM=xterm-256color"
  [cp437]="LOCPATH=$work/locale LC_ALL=en_US.IBM437 TERM=xterm-256color"
  [syncterm]="LC_ALL=C.UTF-8 TERM=syncterm"
  [ascii]="LC_ALL=C TERM=xterm-256color"
)
# What each must send for the bullet of QUORL's status lines and the corner of QUORLCFG's box.
declare -A bullet_of=([utf8]=$'\xe2\x96\xa0' [cp437]=$'\xfe' [syncterm]=$'\xfe' [ascii]='*')
declare -A corner_of=([utf8]=$'\xe2\x94\x8c' [cp437]=$'\xda' [syncterm]=$'\xda' [ascii]='+')

# has FILE BYTES: the file holds the bytes (a plain fixed string, any bytes).
has() { LC_ALL=C grep -qaF -- "$2" "$1"; }
# Any byte above 7Fh, or UTF-8's lead of the box and block characters.
has_high() { LC_ALL=C grep -qaP '[\x80-\xff]' "$1"; }
has_utf8_box() { LC_ALL=C grep -qaP '\xe2[\x94-\x96]' "$1"; }

# The bytes fit the character set: ASCII has nothing above 7Fh, code page 437 no UTF-8.
check_bytes() {
  local what=$1 set=$2 file=$3
  case $set in
    ascii) if has_high "$file"; then fail "$what: a byte above 7Fh in ASCII"; fi ;;
    cp437 | syncterm) if has_utf8_box "$file"; then fail "$what: UTF-8 sent to a code page 437 terminal"; fi ;;
  esac
}

# run_in_pane NAME SET PROGRAM [ARG...]: the program in a pane whose output is recorded raw
# in $work/NAME.raw from its first byte.
run_in_pane() {
  local name=$1 set=$2
  shift 2
  # The program waits for the recording to be set up.
  # shellcheck disable=SC2086
  e2e_start "$name" 80 25 bash -c 'until [ -e "$0" ]; do sleep 0.05; done; exec env "$@"' \
    "$work/$name.go" ${env_of[$set]} "$@"
  t pipe-pane -t "$name" "cat >>'$work/$name.raw'"
  touch "$work/$name.go"
}

for set in utf8 cp437 syncterm ascii; do
  # ---------------------------------------------------------------- QUORL's log lines
  log=$work/quorl-$set.log
  # shellcheck disable=SC2086
  env ${env_of[$set]} RA="$source_dir/examples/bbs" "$work/bin/QUORL" "$work/out/log-$set" \
    >"$log" 2>&1 || fail "$set: QUORL with a log ended with $?"
  has "$log" "${bullet_of[$set]} Reading [" || fail "$set: log lines without '${bullet_of[$set]} Reading ['"
  has "$log" "${bullet_of[$set]} Quorlist v1.0 finished." || fail "$set: log lines without the end line"
  check_bytes "$set log" "$set" "$log"

  # ---------------------------------------------------------------- QUORL on a terminal
  run_in_pane "quorl-$set" "$set" env RA="$source_dir/examples/bbs" "$work/bin/QUORL" "$work/out/pty-$set"
  expect_exit "quorl-$set" 0 "$set: QUORL on a terminal"
  raw=$work/quorl-$set.raw
  has "$raw" "Quorlist v1.0 finished." || fail "$set: QUORL did not show its end line"
  check_bytes "$set QUORL" "$set" "$raw"
  case $set in
    cp437 | syncterm) has "$raw" $'\xfe' || fail "$set: QUORL sent no code page 437 bullet" ;;
    *) shows "quorl-$set" "${bullet_of[$set]} Quorlist v1.0 finished." ||
      fail "$set: the terminal shows no '${bullet_of[$set]} Quorlist v1.0 finished.'" ;;
  esac
  same_stty "quorl-$set"
  # The reports are code page 437 whatever the terminal takes.
  cmp -s "$work/out/log-$set.ANS" "$work/out/log-utf8.ANS" || fail "$set: the .ANS differs from UTF-8's"

  # ---------------------------------------------------------------- QUORLCFG
  run_in_pane "cfg-$set" "$set" "$work/bin/QUORLCFG"
  if e2e_poll has "$work/cfg-$set.raw" "Press F10 when ready"; then
    has "$work/cfg-$set.raw" "${corner_of[$set]}" || fail "$set: QUORLCFG's box corner is not '${corner_of[$set]}'"
    if [ "$set" = ascii ]; then
      # ASCII stand-ins keep the screen's layout: the box's top and bottom rows as shown.
      wait_for cfg-ascii "Press F10 when ready"
      [ "$(screen cfg-ascii | sed -n 1p)" = \
        " +-------------------------------QUORLCFG v1.0--------------------------------+" ] ||
        fail "ASCII: top row '$(screen cfg-ascii | sed -n 1p)'"
      [ "$(screen cfg-ascii | sed -n 24p)" = \
        " +---------------------------Press F10 when ready-----------------------------+" ] ||
        fail "ASCII: bottom row '$(screen cfg-ascii | sed -n 24p)'"
    fi
    t send-keys -t "cfg-$set" 3 F10
    expect_exit "cfg-$set" 0 "$set: QUORLCFG"
    check_bytes "$set QUORLCFG" "$set" "$work/cfg-$set.raw"
    saved=$(od -An -tx1 -v -N 2 "$work/cfg-$set/run/QUORL.CFG" 2>/dev/null | tr -d ' \n')
    [ "$saved" = "0d00" ] || fail "$set: QUORLCFG saved '$saved' for the first slot"
    same_stty "cfg-$set"
  else
    fail "$set: QUORLCFG's screen never came"
  fi
done

e2e_finish "character sets: all checks passed"
