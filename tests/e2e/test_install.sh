#!/usr/bin/env bash
# `cmake --install` as people use it: with DESTDIR and a --prefix other than the configured one
# (for /usr too), and as a user without root into a prefix of the user's own, after the user's
# own configure and build. Every file lands under DESTDIR/prefix and nothing is written outside
# it (strace), an existing QUORL.CFG is kept, the man pages and schedules name the prefix's
# paths; the installed QUORL reads the prefix's QUORL.CFG, from the prefix and from a copy of
# the tree moved elsewhere, and never one a build or another installation left on the machine.
#   bash tests/e2e/test_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup install
command -v strace >/dev/null || die "strace is not installed"

chmod 755 "$work"

# The unprivileged user when run as root (nobody), else ourselves; HOME a directory of its own.
user=(env HOME="$work/user")
[ "$(id -u)" = 0 ] && user+=(setpriv --reuid=65534 --regid=65534 --clear-groups)
as_user() { "${user[@]}" "$@"; }

# The user's own copy of the sources, as a user gets them: the checkout may lie where only its
# owner may enter (root's /root, a mktemp -d directory), which nobody cannot read.
mkdir -p "$work/user/src"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/user/src" -xf -
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$work/user"
user_source=$work/user/src
sample=$user_source/examples/bbs

# traced_install LOG COMMAND...: the install under strace, the paths of every successful call
# that writes (creates, opens for writing, renames, links, removes, changes modes, owners or
# times) in LOG.paths, one a line; the install's own output in LOG.
traced_install() {
  local log=$1
  shift
  strace -f -qq -y -o "$log.strace" -e trace=creat,open,openat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,chmod,fchmod,fchmodat,chown,fchown,lchown,fchownat,truncate,ftruncate,utimensat \
    "$@" >"$log" 2>&1 || die "install failed: $(cat "$log")"
  sed -E 's/^[0-9]+ +//' "$log.strace" | grep -v ' = -1' |
    grep -E '^(creat|mkdir|rename|link|symlink|unlink|rmdir|chmod|fchmod|chown|fchown|lchown|truncate|ftruncate|utimensat)|^open.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)' |
    sed -E 's/\) += -?[0-9]+(<[^>]*>)?$//; s/AT_FDCWD<[^>]*>, //g; s/[0-9]+<([^>]*)>, "([^/"][^"]*)"/"\1\/\2"/g' |
    grep -oE '"[^"]*"|<[^>]*>' | tr -d '"<>' | sort -u >"$log.paths"
}

# written_only_under LOG DIR BUILD: nothing written but under DIR and the build's manifest.
written_only_under() {
  local outside
  outside=$(grep -v -e "^$2\(/\|\$\)" -e "^$3/install_manifest.txt\$" "$1.paths" || true)
  [ -z "$outside" ] || fail "$1: written outside $2: $(echo $outside)"
  [ -s "$1.paths" ] || fail "$1: strace saw nothing written"
}

# The files an install must give, under PREFIX; CONFIG is the prefix's configuration directory.
expect_tree() {  # expect_tree ROOT PREFIX CONFIG
  local root=$1 prefix=$2 config=$3 doc=$2/share/doc/quorl file
  for file in "$prefix/bin/QUORL" "$prefix/bin/QUORLCFG" "$config/QUORL.CFG" \
    "$prefix/share/man/man1/QUORL.1.gz" "$prefix/share/man/man1/QUORLCFG.1.gz" "$doc/README.md" \
    "$doc/copyright" "$doc/changelog.gz" "$doc/examples/QUORL.CFG" "$doc/examples/bbs/lastcall.bbs" \
    "$doc/examples/quorl.service" "$doc/examples/quorl.timer" "$doc/examples/quorl.path" \
    "$doc/examples/quorl.cron" "$doc/pictures/bulletin.png" "$doc/pictures/quorlcfg.png"; do
    [ -f "$root$file" ] || fail "$root: no $file"
  done
  cmp -s "$root$config/QUORL.CFG" "$source_dir/examples/QUORL.CFG" || fail "$root$config/QUORL.CFG"
}

# The man pages and schedules name the prefix's programs, configuration and examples; /usr's
# are the sources as they are.
expect_paths_named() {  # expect_paths_named ROOT PREFIX CONFIG
  local root=$1 prefix=$2 config=$3 man=$1$2/share/man/man1 ex=$1$2/share/doc/quorl/examples
  if [ "$prefix" = /usr ]; then
    for page in QUORL QUORLCFG; do
      zcat "$man/$page.1.gz" | cmp -s - "$source_dir/man/$page.1" || fail "/usr: $page.1 changed"
    done
    cmp -s "$ex/quorl.cron" "$source_dir/examples/quorl.cron" || fail "/usr: quorl.cron changed"
    return
  fi
  zcat "$man/QUORL.1.gz" >"$work/QUORL.1"
  zcat "$man/QUORLCFG.1.gz" >"$work/QUORLCFG.1"
  grep -qF ".I $config/" "$work/QUORL.1" || fail "QUORL.1 does not name $config/"
  grep -qF " $prefix/bin/QUORL " "$work/QUORL.1" || fail "QUORL.1's cron line does not run $prefix/bin/QUORL"
  grep -qF "$prefix/share/doc/quorl/examples/" "$work/QUORL.1" || fail "QUORL.1 does not name the examples"
  grep -qF "cd $config && sudo QUORLCFG" "$work/QUORLCFG.1" || fail "QUORLCFG.1 does not name $config"
  grep -qF " $prefix/bin/QUORL " "$ex/quorl.cron" || fail "quorl.cron does not run $prefix/bin/QUORL"
  grep -qxF "ExecStart=$prefix/bin/QUORL --quiet --strict /srv/bbs/txtfiles/quorl" "$ex/quorl.service" ||
    fail "quorl.service: $(grep ExecStart "$ex/quorl.service")"
  local unit
  for unit in quorl.service quorl.path quorl.timer; do
    grep -qxF "Documentation=man:$prefix/share/man/man1/QUORL.1.gz" "$ex/$unit" ||
      fail "$unit: $(grep Documentation "$ex/$unit")"
  done
  # Nothing of /usr's left: every path to a program, the configuration, the examples or the man
  # page is the prefix's (the systemd and cron directories are the system's own).
  local stray
  stray=$(cat "$work/QUORL.1" "$work/QUORLCFG.1" "$ex/quorl.cron" "$ex/quorl.service" "$ex/quorl.path" \
    "$ex/quorl.timer" | grep -oE '[^][ "(=:]*(/bin/QUORL|/etc/quorl|/doc/quorl|/man/man1/QUORL)' |
    grep -v "^$prefix/" || true)
  [ -z "$stray" ] || fail "$prefix: paths of another prefix: $(echo $stray)"
  for page in QUORL QUORLCFG; do
    warnings=$(groff -man -ww -z "$work/$page.1" 2>&1) || fail "installed $page.1: groff failed"
    [ -z "$warnings" ] || fail "installed $page.1: $warnings"
  done
}

# run_quorl LOG PROGRAM: QUORL on the sample BBS, its status lines in LOG.
run_quorl() {
  rm -rf "$work/user/out"
  as_user mkdir -p "$work/user/out"
  RA=$sample as_user "$2" "$work/user/out/lc" >"$1" 2>&1 || fail "$2 ended with $?"
}

# reads LOG CFG: the run read CFG and wrote both reports.
reads() {
  grep -qxF "■ Reading [$2]" <(tr -d '\r' <"$1") ||
    fail "$1: did not read $2: $(tr -d '\r' <"$1" | grep '^■' | head -3)"
  [ -s "$work/user/out/lc.ANS" ] && [ -s "$work/user/out/lc.ASC" ] || fail "$1: no reports"
}

# ---------------------------------------------------------------- DESTDIR, this build
for prefix in /usr /srv/quorl; do
  stage=$work/stage$(tr / - <<<"$prefix")
  config=$prefix/etc/quorl
  [ "$prefix" = /usr ] && config=/etc/quorl
  DESTDIR=$stage traced_install "$work/destdir.log" cmake --install "$build" --prefix "$prefix"
  written_only_under "$work/destdir.log" "$stage" "$build"
  expect_tree "$stage" "$prefix" "$config"
  expect_paths_named "$stage" "$prefix" "$config"
  # The sysop's colours there are kept by the next install.
  printf '\x02\x00%.0s' 1 2 3 4 5 6 7 8 9 >"$stage$config/QUORL.CFG"
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/again.log" 2>&1 ||
    fail "second install: $(cat "$work/again.log")"
  [ "$(od -An -tx1 "$stage$config/QUORL.CFG" | tr -d ' \n')" = "$(printf '0200%.0s' 1 2 3 4 5 6 7 8 9)" ] ||
    fail "$prefix: the install replaced the QUORL.CFG there"
  grep -qF "Kept: $stage$config/QUORL.CFG" "$work/again.log" || fail "$prefix: no word of the kept QUORL.CFG"
done

# ---------------------------------------------------------------- a user's own build and prefix
if [ "$(sed -n 's/^QUORL_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")" = ON ]; then
  # The user's build is the same in every build of the tests: the plain one makes it.
  echo "sanitizer build: the user's own build and install are left to the plain build"
  prefix=$work/stage-srv-quorl/srv/quorl
  [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$work/stage-srv-quorl"
else
  # As the README has it, configured for the default prefix and installed under another.
  as_user cmake -S "$user_source" -B "$work/user/build" -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=OFF \
    >"$work/configure.log" 2>&1 || die "the user's configure: $(tail -5 "$work/configure.log")"
  as_user cmake --build "$work/user/build" -j 2 >"$work/build.log" 2>&1 ||
    die "the user's build: $(tail -5 "$work/build.log")"
  prefix=$work/user/quorl
  traced_install "$work/user.log" "${user[@]}" cmake --install "$work/user/build" --prefix "$prefix"
  written_only_under "$work/user.log" "$prefix" "$work/user/build"
  expect_tree "" "$prefix" "$prefix/etc/quorl"
  expect_paths_named "" "$prefix" "$prefix/etc/quorl"
  # systemd-analyze verify finds the installed program and man page from the units alone,
  # without a MANPATH that names the prefix.
  if command -v systemd-analyze >/dev/null && command -v man >/dev/null; then
    units=$prefix/share/doc/quorl/examples
    (cd "$units" && env -u MANPATH systemd-analyze verify quorl.service quorl.path quorl.timer) \
      >"$work/verify.log" 2>&1 || fail "systemd-analyze verify of $units: $(cat "$work/verify.log")"
  else
    echo "no systemd-analyze or man: the installed units are not verified (apt-get install systemd man-db)"
  fi
fi

# ---------------------------------------------------------------- the installed QUORL runs
run_quorl "$work/run.log" "$prefix/bin/QUORL"
reads "$work/run.log" "$prefix/etc/quorl/QUORL.CFG"
# The tree moved elsewhere reads its own, as does a copy; a QUORL.CFG beside the program wins.
moved=$work/user/moved
as_user mv "$prefix" "$moved"
run_quorl "$work/moved.log" "$moved/bin/QUORL"
reads "$work/moved.log" "$moved/etc/quorl/QUORL.CFG"
as_user cp "$user_source/examples/QUORL.CFG" "$moved/bin/QUORL.CFG"
run_quorl "$work/beside.log" "$moved/bin/QUORL"
reads "$work/beside.log" "$moved/bin/QUORL.CFG"
as_user rm "$moved/bin/QUORL.CFG" "$moved/etc/quorl/QUORL.CFG"

# Without its own, neither the installed QUORL nor this build's reads one that the package or
# the tarball left in /etc/quorl or /usr/local/etc/quorl (planted there in a mount namespace of
# this test's own, over copies of those directories that go with it).
planted() {  # planted COMMAND...: COMMAND with QUORL.CFG in /etc/quorl and /usr/local/etc/quorl
  # shellcheck disable=SC2016
  unshare -m --propagation private bash -c '
    set -e
    for dir in /etc /usr/local; do
      layer=$(mktemp -d "$0/layer.XXXXXX")
      mkdir "$layer/upper" "$layer/work"
      mount -t overlay overlay -o "lowerdir=$dir,upperdir=$layer/upper,workdir=$layer/work" "$dir"
    done
    mkdir -p /etc/quorl /usr/local/etc/quorl
    cp "$1" /etc/quorl/QUORL.CFG
    cp "$1" /usr/local/etc/quorl/QUORL.CFG
    shift
    exec "$@"' "$work" "$source_dir/examples/QUORL.CFG" "$@"
}
host_dirs=$(ls -d /etc/quorl /usr/local/etc/quorl 2>/dev/null || true)
if [ "$(id -u)" = 0 ] && planted true 2>/dev/null; then
  rm -rf "$work/user/out"
  as_user mkdir -p "$work/user/out"
  for program in "$moved/bin/QUORL" "$build/QUORL"; do
    rc=0
    RA=$sample planted "$program" "$work/user/out/lc" >"$work/planted.log" 2>&1 || rc=$?
    [ "$rc" = 0 ] || fail "$program with QUORL.CFG planted: exit code $rc"
    grep -qF "■ QUORL.CFG not found." "$work/planted.log" ||
      fail "$program read a QUORL.CFG not its own: $(tr -d '\r' <"$work/planted.log" | grep '^■' | head -2)"
  done
  [ "$(ls -d /etc/quorl /usr/local/etc/quorl 2>/dev/null || true)" = "$host_dirs" ] ||
    fail "the planted QUORL.CFG reached the machine's own directories"
else
  echo "not root, or no mount namespace with overlays: the planted QUORL.CFG runs are skipped"
fi

e2e_finish "install: DESTDIR and --prefix, a user's own prefix, moved trees, no stray QUORL.CFG"
