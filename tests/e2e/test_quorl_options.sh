#!/usr/bin/env bash
# QUORL's bulletin options in a real terminal (tmux): without options the bulletin of the sample
# BBS is byte for byte what the build before the options wrote (tests/e2e/golden); with all of
# them at once the run shows its usual status lines and the bulletin the options ask for, whose
# .ANS, shown after other output, starts at the top and leaves the terminal's colours as they
# were; the bulletin fitted to a caller's 80x25 and 40x25 screen with the prompt below; --strict
# ends a failed check with 1 after the same screen.
#   bash tests/e2e/test_quorl_options.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-options

mkdir -p "$work/bin" "$work/out"
cp "$build/QUORL" "$source_dir/examples/QUORL.CFG" "$work/bin/"
bbs=$source_dir/examples/bbs

# ---- no option: the previous build's bytes
RA="$bbs" "$work/bin/QUORL" "$work/out/plain" >/dev/null || die "QUORL without options ended with $?"
for ext in ANS ASC; do
  cmp "$source_dir/tests/e2e/golden/sample.$ext" "$work/out/plain.$ext" >&2 ||
    fail "without options the .$ext differs from the previous build's"
done

# ---- every option at once, in a terminal, the name given in UTF-8 as a sysop types it
e2e_start all 80 30 env RA="$bbs" "$work/bin/QUORL" --last=5 --exclude="  ursula BRÄNDLI" \
  "$work/out/board" --all-speeds --title "Hafenstadt BBS" --safe-ansi --strict
expect_exit all 0 "QUORL with every option"
wait_for all "Quorlist v1.0 finished." || true
same_stty all
for line in "■ Reading [$work/bin/QUORL.CFG]" "■ Reading [$bbs/lastcall.bbs]" \
  "■ Writing [$work/out/board.ANS]" "■ Writing [$work/out/board.ASC]"; do
  shows all "$line" || fail "with every option the screen lacks '$line'"
done
[ "$(screen all | grep -c '^■')" = 5 ] || fail "with every option: $(screen all | grep '^■')"

plain=$(iconv -f CP437 -t UTF-8 "$work/out/board.ASC" | tr -d '\r')
expected=$(cat <<'TEXT'
                               Hafenstadt BBS
════════════════════════════════════════════════════════════════════════════
 Line Name                      Speed Location                  LogOn LogOff
────────────────────────────────────────────────────────────────────────────
 2    Jean-Luc Moreau           19200 Lyon, France              12:48 13:30
 1    Oskar Nowak               33600 Brno, Czech Republic      13:35 14:01
 3    Fatima Benali             14400 Casablanca, Morocco       14:05 14:50
 2    Hiroshi Tanaka            64000 Osaka, Japan              15:10 15:12
 3    Ben O'Connor               1200 Galway, Ireland           17:02 17:40


 Callers at  1200 Bps :   1
 Callers at 14400 Bps :   1
 Callers at 19200 Bps :   1
 Callers at 33600 Bps :   1
 Callers at 64000 Bps :   1

        Total Callers :   5
TEXT
)
if [ "$plain" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$plain") >&2 || true
  fail "the plain bulletin with every option"
fi

# The .ANS as a caller's ordinary terminal shows it, after other output: the clear homes the
# cursor, so the title is on the second row (below the set-up line's end); what follows is in
# the terminal's own colours again.
e2e_start --after "AFTER" show 80 30 bash -c 'seq 12; iconv -f CP437 -t UTF-8 "$0"' \
  "$work/out/board.ANS"
wait_for show "AFTER" || true
t capture-pane -p -e -t show >"$work/show.sgr"
"$build/sgr_cells" "$work/show.sgr" >"$work/show.cells"
mapfile -t texts < <(cut -f1 "$work/show.cells" | sed 's/ *$//')
mapfile -t colours < <(cut -f2 "$work/show.cells")
[ "${texts[1]}" = "                               Hafenstadt BBS" ] ||
  fail "the title is not on the second row: '${texts[1]}'"
[ "${colours[1]:31:14}" = "eeeeeeeeeeeeee" ] || fail "title colours: '${colours[1]}'"
after=-1
for i in "${!texts[@]}"; do [ "${texts[$i]}" = AFTER ] && after=$i; done
[ "$after" -ge 0 ] || fail "no AFTER line on the screen"
[ "$after" -lt 0 ] || [ "${colours[$after]}" = "....." ] ||
  fail "after the bulletin the terminal's colours are not reset: '${colours[$after]}'"

# ---- a caller's screen: the .ANS and then the BBS's prompt, without a line end after it, in a
# terminal of 80x25 and one of 40x25. With --rows=25 the whole bulletin is on the screen with
# the prompt on the last row (without it the sample's 31 lines scroll the title away); with
# --columns=40 too, no line breaks in the narrow terminal.
prompted='iconv -f CP437 -t UTF-8 "$0"; printf "Press [Enter]"; exec sleep 600'
for form in "wide 80" "narrow 40"; do
  read -r name columns <<<"$form"
  options=(--rows=25)
  [ "$name" = wide ] || options+=(--columns=40)
  RA="$bbs" "$work/bin/QUORL" "${options[@]}" "$work/out/$name" >/dev/null ||
    fail "QUORL ${options[*]} ended with $?"
  e2e_start "$name" "$columns" 25 bash -c "$prompted" "$work/out/$name.ANS"
  wait_for "$name" "Press [Enter]" || continue
  plain=$(iconv -f CP437 -t UTF-8 "$work/out/$name.ASC" | tr -d '\r' | sed 's/ *$//')
  lines=$(wc -l <<<"$plain")
  [ "$lines" -le 23 ] || fail "$name: $lines lines leave no row for the prompt"
  shown=$(screen "$name" | sed -n "2,$((lines + 1))p")
  [ "$shown" = "$plain" ] || {
    diff <(echo "$plain") <(echo "$shown") >&2
    fail "$name: the bulletin is not on the screen as written"
  }
  [ "$(screen "$name" | sed -n "$((lines + 2))p")" = "Press [Enter]" ] ||
    fail "$name: the prompt is not below the bulletin"
done
e2e_start scrolled 80 25 bash -c "$prompted" "$work/out/plain.ANS"
wait_for scrolled "Press [Enter]" || true
[[ $(screen scrolled | sed -n 2p) != *"Quorlister Generator"* ]] ||
  fail "without --rows the sample's title stayed on an 80x25 screen: the check sees nothing"

# ---- --strict: a failed check (no lastcall.bbs) ends with 1, with the same screen as without
for strict in "" --strict; do
  name=check${strict:+-strict}
  # shellcheck disable=SC2086 # an empty $strict is no argument
  e2e_start "$name" 80 25 env RA="$work/out" "$work/bin/QUORL" $strict "$work/out/board"
done
expect_exit check 0 "failed check without --strict"
expect_exit check-strict 1 "failed check with --strict"
wait_for check-strict "Unable to open [" || true
[ "$(screen check)" = "$(screen check-strict)" ] ||
  fail "--strict changed the screen: $(screen check-strict)"
same_stty check-strict

e2e_finish "options: the default bulletin unchanged, every option in a terminal, --rows and \
--columns=40 on a caller's screen, --strict"
