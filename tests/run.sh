#!/usr/bin/env bash
# Builds everything and runs every test twice: in a normal build with warnings as errors (for
# /usr, as the Debian package is, so that its test can make and check the package), and in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. Both build directories are the
# tests' own: a build/ of yours keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 6 ] || jobs=6
export LANG=C.UTF-8 LC_ALL=C.UTF-8

run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DQUORL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run build-tests -DCMAKE_INSTALL_PREFIX=/usr
run build-tests-sanitize -DQUORL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
