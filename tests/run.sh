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
# Before anything is built, what the stages need is looked for; what is missing is named with
# the line that installs it.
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

# What the stages asked for need, by the commands and files they use, each with the Debian
# package that gives it (the list CI installs, .ci/run): all that is missing is named, with the
# line that installs it, before any test runs. The Windows stage alone is skipped instead (with
# the same words) where CI does not ask for it.
missing=() missing_windows=()
need() {  # need [--windows] PACKAGE WHAT COMMAND-OR-/FILE...: present when any one is there
  local for_windows=false
  if [ "$1" = --windows ]; then
    for_windows=true
    shift
  fi
  local package=$1 what=$2 thing
  shift 2
  for thing in "$@"; do
    if [[ $thing == /* ]]; then
      [ -e "$thing" ] && return 0
    else
      local found
      found=$(command -v "$thing" 2>/dev/null) && [ -x "$found" ] && return 0
    fi
  done
  if $for_windows; then
    missing_windows+=("$package ($what)")
  else
    missing+=("$package ($what)")
  fi
}
terminfo() { printf '%s\n' /etc/terminfo/"${1:0:1}/$1" /lib/terminfo/"${1:0:1}/$1" /usr/share/terminfo/"${1:0:1}/$1"; }
need cmake cmake cmake
need make make make
need g++ g++ g++
need libncurses-dev "term.h, libtinfo" /usr/include/term.h /usr/include/ncurses/term.h
if $unit || $e2e || $sanitize || $windows; then
  need libgtest-dev GoogleTest /usr/include/gtest/gtest.h
fi
if $unit || $sanitize; then
  # shellcheck disable=SC2046 # the entry's possible places
  need ncurses-term "the terminfo entry scoansi" $(terminfo scoansi)
fi
if $e2e; then
  need tmux tmux tmux
  need strace strace strace
  need util-linux "setpriv, flock, unshare" setpriv
  need procps pgrep pgrep
  need groff-base groff groff
  need python3 python3 python3
  need chromium chromium chromium
  need locales "the IBM437 character map for localedef" /usr/share/i18n/charmaps/IBM437.gz
  need fonts-dejavu-core "a monospace font" /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
fi
if $package; then
  need dpkg-dev dpkg-shlibdeps dpkg-shlibdeps
  need lintian lintian lintian
  need file file file
fi
if $windows; then
  need --windows g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix
  need --windows wine wine wine
  need --windows wine64 "wine's 64-bit loader" /usr/lib/wine/wine64 wine64
  need --windows libgtest-dev "GoogleTest's sources" /usr/src/googletest/CMakeLists.txt
fi
install_line() {
  local packages=() entry
  for entry in "$@"; do packages+=("${entry%% *}"); done
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo "
  echo "  ${sudo}apt-get install -y $(printf '%s\n' "${packages[@]}" | sort -u | tr '\n' ' ' | sed 's/ $//')"
}
if [ ${#missing[@]} -gt 0 ]; then
  {
    echo "tests/run.sh: these are missing here, from the packages named:"
    printf '  %s\n' "${missing[@]}" "${missing_windows[@]}"
    echo "Install them with:"
    install_line "${missing[@]}" "${missing_windows[@]}"
  } >&2
  exit 1
fi
if [ ${#missing_windows[@]} -gt 0 ]; then
  {
    echo "tests/run.sh: the Windows build and tests need what is missing here:"
    printf '  %s\n' "${missing_windows[@]}"
    echo "Install them with:"
    install_line "${missing_windows[@]}"
  } >&2
  # CI installs them: there a missing one is a failure, not a skip.
  [ "${CI:-}" != true ] || exit 1
  echo "Windows build and tests skipped" >&2
  windows=false
fi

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
