#!/usr/bin/env bash
# Runs QUORL from BUILD_DIR on the sample BBS in examples/bbs and shows the bulletin it wrote.
#   examples/demo.sh build
set -euo pipefail

build=$(cd "${1:?usage: examples/demo.sh BUILD_DIR}" && pwd)
examples=$(cd "$(dirname "$0")" && pwd)

# QUORL reads its colours from beside its own binary.
cp "$examples/QUORL.CFG" "$build/QUORL.CFG"
mkdir -p "$build/demo"
rm -f "$build/demo/QUORL.ANS" "$build/demo/QUORL.ASC"
RA="$examples/bbs" "$build/QUORL" "$build/demo/QUORL"
# QUORL ends with 0 also when a check failed; its own lines on the screen say why.
[ -f "$build/demo/QUORL.ANS" ] || exit 1

# The bulletin is code page 437 with ANSI colours, as a caller's terminal gets it.
iconv -f CP437 -t UTF-8 "$build/demo/QUORL.ANS"
printf '\033[0m\n'
echo "Bulletin written to $build/demo/QUORL.ANS and $build/demo/QUORL.ASC"
