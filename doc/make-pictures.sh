#!/usr/bin/env bash
# Makes the README's pictures from the real programs' output: doc/bulletin.png from the .ANS
# that QUORL writes for the sample BBS, doc/bulletin40.png from its 40-column bulletin,
# doc/quorlcfg.png from QUORLCFG's first screen as a tmux terminal shows it, turned into the
# same ANSI form (ansilove renders all three), and doc/webcopy.png from the web copy of the
# same run as headless Chromium draws it on a phone.
#   doc/make-pictures.sh BUILD_DIR     (or: cmake --build BUILD_DIR --target pictures)
set -euo pipefail

build=$(cd "${1:?usage: doc/make-pictures.sh BUILD_DIR}" && pwd)
doc=$(cd "$(dirname "$0")" && pwd)
examples=$doc/../examples
for tool in ansilove tmux python3 chromium; do
  command -v "$tool" >/dev/null || { echo "make-pictures: $tool is needed" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/pictures.XXXXXX")
sock=pictures-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
# The tmux server's socket in the work directory, so that nothing is left in /tmp.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TMUX_TMPDIR=$work

# The bulletin of the sample BBS, in the sample colours.
mkdir -p "$work/bin"
cp "$build/QUORL" "$build/QUORLCFG" "$examples/QUORL.CFG" "$work/bin/"
RA="$examples/bbs" "$work/bin/QUORL" --html="$work/bulletin.html" "$work/bulletin" >"$work/quorl.log"
[ -s "$work/bulletin.ANS" ] || { cat "$work/quorl.log" >&2; exit 1; }
# As a VGA text screen draws it: 9-pixel cells, in which the line characters go on into the ninth
# column, so that rules and frames are unbroken lines; at twice the size, so that a viewer that
# scales the picture down keeps those one-pixel lines.
render() { ansilove -q -c "${3:-80}" -b 9 -r -o "$2" "$1"; }
render "$work/bulletin.ANS" "$doc/bulletin.png"
# The bulletin for 40-column terminals, as it fits a caller's 40x25 screen.
RA="$examples/bbs" "$work/bin/QUORL" --columns=40 --rows=25 "$work/bulletin40" >"$work/quorl40.log"
[ -s "$work/bulletin40.ANS" ] || { cat "$work/quorl40.log" >&2; exit 1; }
render "$work/bulletin40.ANS" "$doc/bulletin40.png" 40

# The web copy in a phone's 412 pixels, as tall as the page.
bash "$doc/render-page.sh" "$work/bulletin.html" "$doc/webcopy.png" 412 fit

# QUORLCFG in an 80x25 terminal, once its first field is drawn.
mkdir -p "$work/run"
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$work/run" \
  "'$work/bin/QUORLCFG'; sleep 60"
shown=""
for _ in $(seq 100); do
  shown=$(tmux -L "$sock" capture-pane -p -t 0)
  [[ $shown == *"Press F10 when ready"* && $shown == *":15"* ]] && break
  sleep 0.1
done
[[ $shown == *":15"* ]] || { echo "make-pictures: QUORLCFG did not show its screen" >&2; exit 1; }
tmux -L "$sock" capture-pane -p -e -t 0 >"$work/quorlcfg.pane"
tmux -L "$sock" send-keys -t 0 C-c
python3 "$doc/pane_to_ans.py" <"$work/quorlcfg.pane" >"$work/quorlcfg.ans"
render "$work/quorlcfg.ans" "$doc/quorlcfg.png"
echo "pictures: $doc/bulletin.png $doc/bulletin40.png $doc/quorlcfg.png $doc/webcopy.png"
