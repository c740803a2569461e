#!/usr/bin/env bash
# Builds everything and runs every test twice: in a normal build with warnings as errors, and
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
export LANG=C.UTF-8 LC_ALL=C.UTF-8

run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DQUORL_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run build
run build-sanitize -DQUORL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
