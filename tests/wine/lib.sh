# Plumbing of the end-to-end tests of the Windows programs under wine: a work directory, Windows
# names for Linux paths (wine's drive Z: is /), and a run of a program with standard output to a
# file, as a scheduled task or a BBS event runs it. Source it after `set -euo pipefail`.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

wine_setup() {  # wine_setup NAME
  e2e_setup "$1"
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEPREFIX=${WINEPREFIX:-/tmp/quorl-wine-$(id -u)}
  command -v wine >/dev/null || die "wine is not installed"
}

# Wine answers more slowly than a Linux program, most of all on a loaded machine: each wait of
# a script lasts up to half a minute.
e2e_wait_seconds=30

# The Windows name of a Linux path: Z: followed by the path with backslashes.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

upper() { tr a-z A-Z <<<"$1"; }

# wine_run OUT_FILE PROGRAM [ARG...]: runs under wine in the current directory, standard output
# to OUT_FILE; sets $rc to the exit code.
wine_run() {
  local out=$1
  shift
  rc=0
  wine "$@" >"$out" 2>"$out.err" </dev/null || rc=$?
}

# The status lines of a log (bulleted lines, CR LF ends removed).
status_lines() { tr -d '\r' <"$1" | grep '^■' || true; }

# expect_text WHAT EXPECTED ACTUAL
expect_text() {
  if [ "$2" != "$3" ]; then
    diff <(echo "$2") <(echo "$3") >&2 || true
    fail "$1"
  fi
}

# wait_started NAME: QUORLCFG.exe's first screen. A program's start under wine takes seconds
# more than on Linux: up to a minute for the screen.
wait_started() {
  for _ in 1 2; do
    e2e_poll shows "$1" "Press F10 when ready" && return 0
  done
  fail "$1: the screen never came"
  screen "$1" >&2
  return 1
}
