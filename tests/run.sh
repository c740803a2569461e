#!/usr/bin/env bash
# Builds everything and runs every test: in a normal build with warnings as errors (for /usr, as
# the Debian package is), in the programs linked as the package links them (its test makes and
# checks the package), in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and in
# the Windows cross build, whose tests run under wine (one wine server for all of them, in a
# prefix of the run's own). The build directories are the tests' own: a build/ of yours keeps
# its settings.
#   tests/run.sh              every stage, in this order
#   tests/run.sh STAGE...     only these, for a quicker loop: unit (the unit tests and the layout
#                             check), e2e (the programs in tmux), package, sanitize, windows
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 6 ] || jobs=6
export LANG=C.UTF-8 LC_ALL=C.UTF-8

usage() {
  echo "usage: tests/run.sh [unit|e2e|package|sanitize|windows]..." >&2
  exit 2
}

# The stages asked for; none: all of them, the normal build's tests in one run.
unit=false e2e=false package=false sanitize=false windows=false
[ $# -gt 0 ] || set -- unit e2e package sanitize windows
for stage in "$@"; do
  case $stage in
    unit | e2e | package | sanitize | windows) printf -v "$stage" true ;;
    *) usage ;;
  esac
done

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DQUORL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
run() {
  local dir=$1
  shift
  configure "$dir" "$@"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# The normal build; the Windows tests compare their bulletins with its programs'.
if $unit || $e2e || $windows; then
  configure build-tests -DCMAKE_INSTALL_PREFIX=/usr
  if $unit && $e2e; then
    ctest --test-dir build-tests --output-on-failure -j "$jobs"
  elif $unit; then
    ctest --test-dir build-tests --output-on-failure -j "$jobs" -E '^e2e\.'
  elif $e2e; then
    ctest --test-dir build-tests --output-on-failure -j "$jobs" -R '^e2e\.'
  fi
fi
if $package; then
  # The Debian package links the shared C++ run-time and terminfo library and is built with
  # Debian's flags, as Debian wants: it is made and checked in a build of its own, without the
  # tests.
  configure build-tests-package -DQUORL_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DQUORL_STATIC_RUNTIME=OFF \
    -DQUORL_DEBIAN_FLAGS=ON
  bash tests/e2e/test_package.sh build-tests-package .
fi
if $sanitize; then
  run build-tests-sanitize -DQUORL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
$windows || exit 0

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  echo "Windows build and tests need g++-mingw-w64-x86-64-posix, wine and wine64" >&2
  # CI installs them: there a missing one is a failure, not a skip.
  [ "${CI:-}" != true ] || exit 1
  echo "Windows build and tests skipped" >&2
  exit 0
fi
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/quorl-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# The wine server keeps its socket in /tmp/wine-XXXXXX/server-DEV-INODE (the prefix's device and
# inode, in hex): that goes with the prefix.
wine_server=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
end_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  local dir
  for dir in /tmp/wine-*/"$wine_server"; do
    [ -d "$dir" ] && [ -O "$dir" ] || continue
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true
  done
  rm -rf "$WINEPREFIX"
}
trap end_wine EXIT
wineserver -p
wineboot -i >/dev/null 2>&1
# The prefix plays Windows 10, the oldest system the programs are built for.
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
run build-tests-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUORL_LINUX_BUILD="$PWD/build-tests"
