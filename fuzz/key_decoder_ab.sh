#!/usr/bin/env bash
# A/B of the key decoder: the one of another revision against this tree's, over the fuzz corpus
# (or the corpus directories named), byte by byte and with the wait for a lone Esc running out
# at every place: every result must be the same. Builds the other revision's decoder files
# (platform/terminal/key_*, but the key pump) in a namespace of their own beside this tree's,
# linked with BUILD_DIR's libraries (a normal build of this tree).
#   fuzz/key_decoder_ab.sh BUILD_DIR REVISION [CORPUS_DIR...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: fuzz/key_decoder_ab.sh BUILD_DIR REVISION [CORPUS_DIR...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
revision=$2
shift 2
[ $# -gt 0 ] || set -- "$root/fuzz/corpus/key_decoder"
work=$(mktemp -d "${TMPDIR:-/tmp}/key-decoder-ab.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/old"
git -C "$root" ls-tree --name-only "$revision" platform/terminal/ |
  grep -E '/key_[a-z_]+\.(h|cpp)$' | grep -v '/key_pump\.' | while read -r file; do
  git -C "$root" show "$revision:$file" |
    sed -E 's|#include "platform/terminal/(key_[a-z_]+\.h)"|#include "\1"|;
            s|^namespace pc::term \{|namespace pc::term_old {|' >"$work/old/$(basename "$file")"
done
lib=$build/platform
c++ -std=c++20 -O2 -I"$root" -I"$work" "$root/fuzz/key_decoder_ab.cpp" "$work"/old/*.cpp \
  "$lib/libpc_terminal.a" "$lib/libpc_real.a" "$lib/libpc_core.a" "$lib/libpc_files.a" -ltinfo \
  -o "$work/key_decoder_ab"
inputs=()
for dir in "$@"; do
  for f in "$dir"/*; do [ -f "$f" ] && inputs+=("$f"); done
done
# The terminals' own key strings, as their descriptions here give them.
"$work/key_decoder_ab" xterm xterm-256color rxvt rxvt-unicode linux screen tmux-256color vt100 \
  vt220 putty konsole ansi scoansi -- "${inputs[@]}"
