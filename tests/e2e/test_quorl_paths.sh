#!/usr/bin/env bash
# QUORL's status lines in a log (standard output to a file) name each path as the file system
# does: as typed, or as found on disk, in UTF-8; and a run as a user who may read QUORL.CFG and
# lastcall.bbs but not write them completes.
#   bash tests/e2e/test_quorl_paths.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup quorl-paths

mkdir -p "$work/bin" "$work/Bbs" "$work/Café €"
cp "$build/QUORL" "$work/bin/QUORL"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/quorl.cfg"
cp "$source_dir/examples/bbs/lastcall.bbs" "$work/Bbs/LASTCALL.BBS"

# ---- (a) mixed case, é and a character outside code page 437, in a log
RA="$work/Bbs" "$work/bin/QUORL" "$work/Café €/Lc" >"$work/status.txt" || die "QUORL ended with $?"
expected=$(cat <<TEXT
■ Reading [$work/bin/quorl.cfg]
■ Reading [$work/Bbs/LASTCALL.BBS]
■ Writing [$work/Café ?/Lc.ANS]
■ Writing [$work/Café ?/Lc.ASC]
■ Quorlist v1.0 finished.
TEXT
)
status=$(tr -d '\r' <"$work/status.txt" | grep '^■' || true)
if [ "$status" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$status") >&2 || true
  fail "status lines with mixed case and UTF-8"
fi
[ -f "$work/Café €/Lc.ANS" ] && [ -f "$work/Café €/Lc.ASC" ] ||
  fail "reports not under the names typed: $(ls "$work/Café €")"

# ---- (b) as a user who may read but not write QUORL.CFG and lastcall.bbs (root's, mode 0644)
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$work" "$work/bin" "$work/Bbs"
  chmod 644 "$work/bin/quorl.cfg" "$work/Bbs/LASTCALL.BBS"
  mkdir -p "$work/out"
  chown 65534:65534 "$work/out"
  rc=0
  RA="$work/Bbs" setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$work/bin/QUORL" "$work/out/lc" >"$work/nobody.txt" 2>&1 || rc=$?
  [ "$rc" = 0 ] || fail "run as an unprivileged user ended with $rc: $(tr -d '\r' <"$work/nobody.txt")"
  if grep -q "not found\|Unable to open" "$work/nobody.txt"; then
    fail "a readable file reported missing: $(tr -d '\r' <"$work/nobody.txt" | grep '^■')"
  fi
  [ -s "$work/out/lc.ANS" ] && [ -s "$work/out/lc.ASC" ] || fail "no reports from the unprivileged run"
  # A QUORL.CFG the user may not read at all is still missing to it.
  chmod 600 "$work/bin/quorl.cfg"
  RA="$work/Bbs" setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$work/bin/QUORL" "$work/out/lc" >"$work/unreadable.txt" 2>&1 || true
  grep -q "■ QUORL.CFG not found." "$work/unreadable.txt" ||
    fail "an unreadable QUORL.CFG: $(tr -d '\r' <"$work/unreadable.txt" | grep '^■')"
else
  echo "not root or no setpriv: the unprivileged run is skipped"
fi

e2e_finish PASS
