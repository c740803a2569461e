#!/usr/bin/env bash
# tests/run.sh on a machine that lacks some of what its stages need (hidden here in a mount
# namespace of the test's own: the terminfo entries ncurses-term gives, tmux): it names each
# missing package with the line that installs it and ends with 1 before it builds or runs
# anything, naming only what the stages asked for need.
#   bash tests/e2e/test_prerequisites.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
  echo "needs root and a mount namespace to hide what the machine has"
  exit 77
fi
e2e_setup prerequisites

# A copy of tests/run.sh alone: should its check let a stage through, that stage finds nothing
# to build instead of building this checkout a second time.
mkdir -p "$work/src/tests"
cp "$source_dir/tests/run.sh" "$work/src/tests/run.sh"
: >"$work/not-a-program"
chmod 644 "$work/not-a-program"

# without COMMAND...: COMMAND where /usr/share/terminfo is empty and tmux is no program.
without() {
  # shellcheck disable=SC2016
  unshare -m --propagation private bash -c '
    set -e
    mount -t tmpfs tmpfs /usr/share/terminfo
    tmux=$(command -v tmux) && mount --bind "$0" "$tmux"
    exec "$@"' "$work/not-a-program" "$@"
}

rc=0
CI= without timeout 60 "$work/src/tests/run.sh" unit e2e >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 1 ] || fail "unit and e2e without ncurses-term and tmux: exit code $rc, want 1"
grep -qF "ncurses-term (the terminfo entry scoansi)" "$work/err" || fail "ncurses-term not named: $(cat "$work/err")"
grep -qF "tmux (tmux)" "$work/err" || fail "tmux not named: $(cat "$work/err")"
grep -qxE "  (sudo )?apt-get install -y ncurses-term tmux" "$work/err" ||
  fail "no install line for both: $(cat "$work/err")"
[ -s "$work/out" ] && fail "something ran before the check: $(head -5 "$work/out")"
[ "$(head -n 1 "$work/err")" = "tests/run.sh: these are missing here, from the packages named:" ] ||
  fail "the first line said: $(head -n 1 "$work/err")"

# Only the stages asked for count: e2e alone needs tmux, not the terminfo entries.
rc=0
CI= without timeout 60 "$work/src/tests/run.sh" e2e >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 1 ] || fail "e2e without tmux: exit code $rc, want 1"
grep -qxE "  (sudo )?apt-get install -y tmux" "$work/err" || fail "e2e: $(cat "$work/err")"
[ -s "$work/out" ] && fail "e2e: something ran before the check: $(head -5 "$work/out")"

e2e_finish "prerequisites: each missing package named with its install line, before anything runs"
