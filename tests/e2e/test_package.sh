#!/usr/bin/env bash
# The Debian package and the tarball that cpack makes from this build: what they hold (both
# programs, compressed man pages, README, copyright, changelog, QUORL.CFG as a conffile under
# /etc/quorl, the examples), that lintian finds no error, and that the packaged programs run.
# Needs a build configured for /usr without sanitizers and with the shared run-time, as the
# package is (tests/run.sh's build-tests-package); skipped (77) in any other.
#   bash tests/e2e/test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup package

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cache CMAKE_INSTALL_PREFIX)" != /usr ] || [ "$(cache QUORL_SANITIZE)" = ON ] ||
  [ "$(cache QUORL_STATIC_RUNTIME)" != OFF ]; then
  echo "skipped: the package is made from a build for /usr without sanitizers," \
    "with the shared run-time (-DQUORL_STATIC_RUNTIME=OFF)"
  exit 77
fi

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  die "cpack failed: $(cat "$work/cpack.log")"
deb=$(ls "$work"/out/quorl_*.deb)
tgz=$(ls "$work"/out/quorl-*.tar.gz)

doc=usr/share/doc/quorl
wanted=(usr/bin/QUORL usr/bin/QUORLCFG usr/share/man/man1/QUORL.1.gz usr/share/man/man1/QUORLCFG.1.gz
  "$doc/README.md" "$doc/copyright" "$doc/changelog.gz" "$doc/examples/QUORL.CFG"
  "$doc/examples/bbs/lastcall.bbs" "$doc/examples/quorl.service" "$doc/examples/quorl.timer"
  "$doc/examples/quorl.cron" "$doc/doc/bulletin.png" "$doc/doc/quorlcfg.png"
  "$doc/doc/webcopy.png" etc/quorl/QUORL.CFG)
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$work/deb.list"
tar -tzf "$tgz" | cut -d/ -f2- >"$work/tgz.list"
for file in "${wanted[@]}"; do
  grep -qx "$file" "$work/deb.list" || fail "package lacks $file"
  grep -qx "$file" "$work/tgz.list" || fail "tarball lacks $file"
done
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)" = /etc/quorl/QUORL.CFG ] ||
  fail "conffiles is not /etc/quorl/QUORL.CFG"
depends=$(dpkg-deb -f "$deb" Depends)
# The shared libraries the programs load, each from its Debian package.
for library in libc6 libstdc++6 libtinfo6; do
  [[ $depends == *"$library"* ]] || fail "dependencies lack $library: '$depends'"
done

# lintian leaves a file of its own in its temporary directory: that one is in $work.
mkdir "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --fail-on error --tag-display-limit 0 "$deb" \
  >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

# The packaged programs: stripped, and they run.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for program in QUORL QUORLCFG; do
  file "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  [ "$("$work/root/usr/bin/$program" --version)" = "$program 1.0" ] || fail "packaged $program --version"
done
cmp -s "$work/root/etc/quorl/QUORL.CFG" "$2/examples/QUORL.CFG" || fail "packaged QUORL.CFG"
zcat "$work/root/usr/share/man/man1/QUORL.1.gz" | cmp -s - "$2/man/QUORL.1" || fail "packaged QUORL.1"

e2e_finish "package: contents, conffile, lintian, packaged programs run"
