#!/usr/bin/env bash
# How the programs are linked, and what they still find on the system with the C library linked
# in: the link the build chose (a static PIE needs no shared library and still loads at a new
# address each run), the locale's own files for a locale named without its character set, and
# terminfo descriptions kept where TERMINFO_DIRS or ~/.terminfo say. Then, once, the link each
# configuration gives, a toolchain that cannot link a static PIE among them.
#   bash tests/e2e/test_linking.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup linking 'set -g status off' 'set -g escape-time 0'

cache() { sed -n "s/^$1:[A-Z]*=//p" "$2/CMakeCache.txt"; }
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' '; }

# check_link KIND PROGRAM: the program is linked as KIND says (cmake/program_link.cmake).
check_link() {
  local kind=$1 program=$2 what libraries
  what=$(file -b "$program")
  libraries=$(needed "$program")
  case $kind in
    static-pie)
      [[ $what == *"static-pie linked"* ]] || fail "$program: not a static PIE: $what"
      [ -z "$libraries" ] || fail "$program: a static PIE that needs $libraries"
      ;;
    static)
      [[ $what == *"statically linked"* ]] || fail "$program: not static: $what"
      ;;
    runtime)
      # Only the C library (and its loader) are shared.
      [[ $what == *"dynamically linked"* ]] || fail "$program: not dynamic: $what"
      for library in $libraries; do
        case $library in
          libc.so.* | libm.so.* | ld-linux*) ;;
          *) fail "$program: needs $library, which should be linked in" ;;
        esac
      done
      ;;
    shared)
      for library in libstdc++.so.6 libtinfo.so.6; do
        [[ " $libraries" == *" $library "* ]] || fail "$program: $library not shared ($libraries)"
      done
      ;;
    *) fail "$program: unknown link '$kind'" ;;
  esac
}

link=$(cache QUORL_PROGRAM_LINK "$build")
mkdir -p "$work/bin" "$work/out"
cp "$build/QUORL" "$build/QUORLCFG" "$work/bin/"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/"
for program in QUORL QUORLCFG; do
  check_link "$link" "$work/bin/$program"
done
# Hardened as a distribution's programs are: relocations bound at start-up and then read-only.
if [ "$(cache QUORL_HARDEN "$build")" = ON ] && [ "$(cache QUORL_SANITIZE "$build")" != ON ]; then
  for program in QUORL QUORLCFG; do
    readelf -lW "$work/bin/$program" | grep -q GNU_RELRO || fail "$program: no read-only relocations"
    readelf -dW "$work/bin/$program" | grep -q BIND_NOW || fail "$program: not bound at start-up"
  done
fi

# ---------------------------------------------------------------- the locale's files
# A locale named without its character set is read from its files (here LOCPATH's), as the
# terminal's locale sets it; a name the system lacks is the C locale.
mkdir -p "$work/locale"
localedef -c -f IBM437 -i en_US "$work/locale/en_US" >/dev/null 2>&1 || true
localedef -c -f UTF-8 -i de_DE "$work/locale/de_DE" >/dev/null 2>&1 || true
[ -d "$work/locale/en_US" ] && [ -d "$work/locale/de_DE" ] || die "localedef could not make the locales"
declare -A bullet_of=([en_US]=$'\xfe' [de_DE]=$'\xe2\x96\xa0' [xx_YY]='*')
for name in en_US de_DE xx_YY; do
  env -u LANG -u LC_CTYPE LOCPATH="$work/locale" LC_ALL=$name TERM=xterm RA="$source_dir/examples/bbs" \
    "$work/bin/QUORL" "$work/out/r" >"$work/log-$name" 2>&1 || fail "$name: QUORL ended with $?"
  LC_ALL=C grep -qaF "${bullet_of[$name]} Reading [" "$work/log-$name" ||
    fail "$name: the log lines are not in the locale's character set: $(head -c 200 "$work/log-$name" | od -An -c | head -3)"
done

# ---------------------------------------------------------------- terminfo where it is kept
# A terminal of our own, whose F10 no built-in table knows: QUORLCFG ends on it only when it read
# the description, from a directory TERMINFO_DIRS names or from ~/.terminfo.
mkdir -p "$work/terminfo" "$work/home/.terminfo"
printf 'quorl-test|a terminal only this test knows,\n\tkf10=\\E[99~, use=xterm,\n' >"$work/quorl-test.src"
tic -x -o "$work/terminfo" "$work/quorl-test.src" 2>/dev/null || die "tic could not compile the description"
tic -x -o "$work/home/.terminfo" "$work/quorl-test.src" 2>/dev/null || die "tic could not compile the description"
e2e_start dirs 80 25 env TERM=quorl-test TERMINFO_DIRS="$work/terminfo" HOME="$work/nowhere" "$work/bin/QUORLCFG"
e2e_start home 80 25 env TERM=quorl-test HOME="$work/home" "$work/bin/QUORLCFG"
wait_for dirs "Press F10 when ready" || true
wait_for home "Press F10 when ready" || true
# Two runs at once of a position-independent program lie at two addresses.
start_of() { grep -m 1 -F "$work/bin/QUORLCFG" "/proc/$(cat "$work/$1/pid")/maps" | cut -d- -f1; }
if [ "$link" != static ] && [ "$(cat /proc/sys/kernel/randomize_va_space 2>/dev/null)" != 0 ]; then
  first=$(start_of dirs) second=$(start_of home)
  [ -n "$first" ] && [ "$first" != "$second" ] || fail "QUORLCFG loaded at $first both times"
fi
for name in dirs home; do
  t send-keys -t "$name" -H 1b 5b 39 39 7e
  expect_exit "$name" 0 "$name: F10 as the description gives it"
  same_stty "$name"
done

# ---------------------------------------------------------------- each configuration's link
# Once, with the normal build (a sanitizer build links shared whatever is asked): QUORL built
# quickly in builds of its own, with the compiler of BUILD_DIR.
if [ "$(cache QUORL_SANITIZE "$build")" = ON ]; then
  e2e_finish "linking: all checks passed (the configurations are checked with the normal build)"
  exit 0
fi
compiler=$(cache CMAKE_CXX_COMPILER "$build")
# A compiler that cannot link a static PIE, as one without the C library's archive says.
cat >"$work/no-static-pie" <<EOF
#!/usr/bin/env bash
for argument in "\$@"; do
  if [ "\$argument" = -static-pie ]; then
    echo "ld: cannot find rcrt1.o: No such file or directory" >&2
    exit 1
  fi
done
exec "$compiler" "\$@"
EOF
chmod +x "$work/no-static-pie"
reason="QUORL and QUORLCFG: linked with the shared C library, not -static-pie: $work/no-static-pie cannot link -static-pie (cannot find rcrt1.o: No such file or directory)"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
# Each row: the link wanted, the compiler, the options.
while read -r want cxx options; do
  n=$((${n:-0} + 1))
  dir=$work/config$n
  # shellcheck disable=SC2086 # the options are split on purpose
  cmake -S "$source_dir" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DQUORL_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 $options >"$dir.log" 2>&1 ||
    { fail "configure with $options failed: $(tail -5 "$dir.log")"; continue; }
  lines=$(grep -c 'QUORL and QUORLCFG:' "$dir.log" || true)
  if [ "$cxx" = "$work/no-static-pie" ]; then
    [ "$lines" = 1 ] && grep -qxF -- "-- $reason" "$dir.log" ||
      fail "$options with a compiler that cannot: no line saying why: $(grep 'QUORL and' "$dir.log")"
  elif [ "$lines" != 0 ]; then
    fail "$options: a line where nothing failed: $(grep 'QUORL and' "$dir.log")"
  fi
  [ "$(cache QUORL_PROGRAM_LINK "$dir")" = "$want" ] ||
    fail "$options: linked '$(cache QUORL_PROGRAM_LINK "$dir")', want '$want'"
  cmake --build "$dir" -j "$jobs" --target QUORL >"$dir.build.log" 2>&1 ||
    { fail "building QUORL with $options failed: $(tail -5 "$dir.build.log")"; continue; }
  check_link "$want" "$dir/QUORL"
  cp "$source_dir/examples/QUORL.CFG" "$dir/"
  [ "$(env RA="$source_dir/examples/bbs" "$dir/QUORL" "$work/out/c$n" 2>&1 | tail -n 1)" = "$(
    env RA="$source_dir/examples/bbs" "$work/bin/QUORL" "$work/out/d$n" 2>&1 | tail -n 1)" ] ||
    fail "$options: QUORL's run differs from the build's"
  cmp -s "$work/out/c$n.ANS" "$work/out/d$n.ANS" || fail "$options: another bulletin"
done <<EOF
runtime $work/no-static-pie
runtime $compiler -DQUORL_STATIC_PIE=OFF
shared $compiler -DQUORL_STATIC_RUNTIME=OFF
static $compiler -DQUORL_STATIC=ON
EOF
e2e_finish "linking: all checks passed"
