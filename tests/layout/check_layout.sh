#!/usr/bin/env bash
# The house rules over every tracked source, build and manual page file: each opens with a line
# on its job, no two units include each other, nothing above platform/ calls the OS directly,
# the two real machines share only what platform/real/ holds, and the file layer keeps to
# platform/files/, where only the file system of each OS reaches that OS, and is reached from
# above only through pc.h.
#   bash tests/layout/check_layout.sh SOURCE_DIR
set -euo pipefail
cd "$1"
# The file list comes from git; a copy without its history has none to check.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
mapfile -t scripts < <(git ls-files '*.sh' 'CMakeLists.txt' '*/CMakeLists.txt')
mapfile -t pages < <(git ls-files 'man/*.1')

# ---------------------------------------------------------------- a first line on the file's job
for f in "${sources[@]}"; do
  [[ $(head -n 1 "$f") == "// "* ]] || fail "$f: does not open with a comment on its job"
done
for f in "${scripts[@]}"; do
  first=$(head -n 1 "$f")
  [[ $first == "#!"* ]] && first=$(sed -n 2p "$f")
  [[ $first == "# "* ]] || fail "$f: does not open with a comment on its job"
done
for f in "${pages[@]}"; do
  [[ $(head -n 1 "$f") == '.\" '* ]] || fail "$f: does not open with a comment on its job"
done

# ---------------------------------------------------------------- no two units include each other
# A unit is a file without its extension (a .h and its .cpp are one unit). Includes are named
# from the source root, beside the including file, or from the unit tests' root.
edges=$(
  for f in "${sources[@]}"; do
    dir=$(dirname "$f")
    grep -o '^#include "[^"]*"' "$f" | sed 's/^#include "//; s/"$//' | while read -r inc; do
      if [ -e "$inc" ]; then
        target=$inc
      elif [ -e "$dir/$inc" ]; then
        target=$dir/$inc
      elif [ -e "tests/unit/$inc" ]; then
        target=tests/unit/$inc
      else
        continue
      fi
      from=${f%.*}
      to=${target%.*}
      [ "$from" != "$to" ] && echo "$from $to"
    done
  done | sort -u
)
while read -r from to; do
  [ -n "$from" ] || continue
  grep -qx "$to $from" <<<"$edges" && [[ $from < $to ]] && fail "$from and $to include each other"
done <<<"$edges"

# ---------------------------------------------------------------- nothing above platform/ reaches the OS
# The toolkit and the programs call the stand-in PC's services only.
for f in "${sources[@]}"; do
  case $f in
    toolkit/* | common/* | generator/* | configurator/*) ;;
    *) continue ;;
  esac
  if grep -n -E '^#include *<(unistd|fcntl|termios|signal|csignal|poll|dirent|pwd|grp|locale|clocale|langinfo|curses|term|windows|io|conio)\.h?>|^#include *<sys/|^#include *"platform/terminal/' "$f"; then
    fail "$f: reaches the operating system or a machine directly"
  fi
  if grep -n -E '\b(std::)?(getenv|isatty|ioctl|tcsetattr|tcgetattr|sigaction|nanosleep|setlocale|fopen|_exit)\s*\(' "$f"; then
    fail "$f: calls the operating system directly"
  fi
done

# ---------------------------------------------------------------- the machines keep to their rooms
# What both real machines share (platform/real/) is pure: no terminal, console or OS of its own.
# Neither machine reaches into the other's files; what they have in common lives in real/.
for f in "${sources[@]}"; do
  case $f in
    platform/real/*)
      if grep -n -E '^#include *<(unistd|fcntl|termios|signal|poll|dirent|pwd|grp|langinfo|curses|term|windows|io|conio)\.h>|^#include *<sys/|^#include *"platform/(terminal|windows)/' "$f"; then
        fail "$f: a shared part of the real machines reaches a machine or the operating system"
      fi
      ;;
    platform/terminal/*)
      if grep -n -E '^#include *"platform/windows/' "$f"; then
        fail "$f: the terminal machine reaches into the Windows one"
      fi
      ;;
    platform/windows/*)
      if grep -n -E '^#include *"platform/terminal/' "$f"; then
        fail "$f: the Windows machine reaches into the terminal one"
      fi
      ;;
  esac
done

# ---------------------------------------------------------------- the file layer in its room
# platform/files/ holds the file layer whole: the DOS-style files over the host's file system
# (file_system.h), one file for each OS's, the path rules of both kinds. It reaches no machine
# (the run-time's pending break and end are the core's, in machine.h); of its files only
# file_system_posix.cpp and file_system_windows.cpp reach an OS, and each only its own. The
# host's file system is the file layer's alone: no machine and nothing above platform/ asks it
# past the DOS-style files. Above platform/ the file layer is pc.h's services only: none of its
# headers is included there (the fault hook is the scripted machine's and the tests').
posix_headers='unistd|fcntl|termios|signal|csignal|poll|dirent|pwd|grp|langinfo|locale|clocale|curses|term'
windows_headers='windows|io|conio|aclapi|winioctl'
for f in "${sources[@]}"; do
  case $f in
    platform/files/*)
      if grep -n -E '^#include *"platform/(terminal|windows|real)/|^#include *"platform/scripted\.h"' "$f"; then
        fail "$f: the file layer reaches a machine"
      fi
      case $f in
        platform/files/file_system_posix.cpp) os_headers="$windows_headers" ;;
        platform/files/file_system_windows.cpp) os_headers="$posix_headers" ;;
        *) os_headers="$posix_headers|$windows_headers" ;;
      esac
      if grep -n -E "^#include *<($os_headers)\.h>" "$f" || { [[ $f != */file_system_posix.cpp ]] && grep -n -E '^#include *<sys/' "$f"; }; then
        fail "$f: a part of the file layer reaches an operating system that is not its own"
      fi
      ;;
    tests/*) ;;
    toolkit/* | common/* | generator/* | configurator/*)
      if grep -n -E '^#include *"platform/files/' "$f"; then
        fail "$f: reaches into the file layer past pc.h"
      fi
      ;;
    *)
      if grep -n -E '^#include *"platform/files/file_system\.h"' "$f"; then
        fail "$f: reaches the host's file system past the DOS-style file layer"
      fi
      ;;
  esac
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "layout: all checks passed"
