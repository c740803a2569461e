#!/usr/bin/env bash
# The Debian package and the tarball that cpack makes from this build: what they hold (both
# programs, compressed man pages, README with its pictures, copyright, changelog, QUORL.CFG as a
# conffile under /etc/quorl, the examples), that lintian finds no error and none of the
# hardening tags, that the packaged programs run, and that the systemd units pass
# systemd-analyze: verified, the service's exposure at most 1.0, and a run's system calls all
# within the service's filter. Needs a build configured for /usr without sanitizers, with the
# shared run-time and Debian's flags, as the package is (tests/run.sh's build-tests-package);
# skipped (77) in any other.
#   bash tests/e2e/test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup package

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cache CMAKE_INSTALL_PREFIX)" != /usr ] || [ "$(cache QUORL_SANITIZE)" = ON ] ||
  [ "$(cache QUORL_STATIC_RUNTIME)" != OFF ] || [ "$(cache QUORL_DEBIAN_FLAGS)" != ON ]; then
  echo "skipped: the package is made from a build for /usr without sanitizers," \
    "with the shared run-time and Debian's flags (-DQUORL_STATIC_RUNTIME=OFF -DQUORL_DEBIAN_FLAGS=ON)"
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
  "$doc/examples/quorl.path" "$doc/examples/quorl.cron" "$doc/pictures/bulletin.png"
  "$doc/pictures/quorlcfg.png" "$doc/pictures/webcopy.png" etc/quorl/QUORL.CFG)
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

# lintian leaves a file of its own in its temporary directory: that one is in $work. Besides
# errors, none of the tags of a package built without the distribution's hardening or stripped
# short of Debian's way, nor a path that names a directory twice.
mkdir "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --fail-on error -I --pedantic --tag-display-limit 0 "$deb" \
  >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"
unwanted=$(grep -E ' (hardening-[a-z-]+|binary-has-unneeded-section|repeated-path-segment) ' "$work/lintian.log" || true)
[ -z "$unwanted" ] || fail "lintian: $unwanted"

# The packaged programs: stripped, and they run.
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
for program in QUORL QUORLCFG; do
  file "$work/root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  [ "$("$work/root/usr/bin/$program" --version)" = "$program 1.0" ] || fail "packaged $program --version"
done
cmp -s "$work/root/etc/quorl/QUORL.CFG" "$2/examples/QUORL.CFG" || fail "packaged QUORL.CFG"
zcat "$work/root/usr/share/man/man1/QUORL.1.gz" | cmp -s - "$2/man/QUORL.1" || fail "packaged QUORL.1"
# The README's pictures are where its links say.
links=$(grep -oE '\]\([^)]*\.png\)' "$work/root/$doc/README.md" | sed 's/^](//; s/)$//')
[ -n "$links" ] || fail "the packaged README links no picture"
for link in $links; do
  [ -f "$work/root/$doc/$link" ] || fail "the packaged README links $link, which is not in the package"
done

# ---------------------------------------------------------------- the systemd units
units=$work/root/$doc/examples
if ! command -v systemd-analyze >/dev/null; then
  echo "no systemd-analyze: the units' checks are skipped (apt-get install systemd)"
else
  # Verified as installed on a machine: the package's paths, here under the unpacked root.
  mkdir "$work/units"
  for unit in quorl.service quorl.path quorl.timer; do
    sed "s|=/usr/|=$work/root/usr/|; s|=man:/usr/|=man:$work/root/usr/|" "$units/$unit" >"$work/units/$unit"
  done
  man=(--man=yes)
  command -v man >/dev/null || { man=(--man=no); echo "no man: the units' man page is not looked up (apt-get install man-db)"; }
  (cd "$work/units" && systemd-analyze verify "${man[@]}" quorl.service quorl.path quorl.timer) \
    >"$work/verify.log" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify.log")"
  grep -qx 'ExecStart=/usr/bin/QUORL --quiet --strict /srv/bbs/txtfiles/quorl' "$units/quorl.service" ||
    fail "quorl.service: $(grep ExecStart "$units/quorl.service")"
  grep -qx 'PathChanged=/srv/bbs/lastcall.bbs' "$units/quorl.path" && grep -qx 'Unit=quorl.service' "$units/quorl.path" ||
    fail "quorl.path does not start quorl.service on a change of lastcall.bbs"
  # The sandbox's score, and what it must leave: the bulletin readable by the nodes, the home
  # directories' line for a board under /home.
  systemd-analyze security --offline=yes "$units/quorl.service" >"$work/security.log" 2>&1 ||
    fail "systemd-analyze security: $(cat "$work/security.log")"
  exposure=$(sed -n 's/.*Overall exposure level for quorl.service: \([0-9.]*\).*/\1/p' "$work/security.log")
  echo "quorl.service exposure: $exposure"
  awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 1.0) }' || fail "quorl.service exposure '$exposure', want at most 1.0"
  grep -qx 'UMask=0022' "$units/quorl.service" || fail "quorl.service: the bulletin must stay readable (UMask=0022)"
  grep -qx '#ProtectHome=read-only' "$units/quorl.service" || fail "quorl.service: no line for a board under /home"
  # Every system call of runs as the timer makes them (the bulletin written, then replaced with
  # the web copy and JSON) is one the service's filter lets through.
  if command -v strace >/dev/null; then
    filter_calls() {  # the calls of a filter's groups and names, groups opened recursively
      local name
      for name in "$@"; do
        case $name in
          @*) filter_calls $(systemd-analyze syscall-filter "$name" | sed -n '2,$p' | sed 's/^ *//' | grep -v -e '^#' -e '^$') ;;
          *) echo "$name" ;;
        esac
      done
    }
    # In the unit's order, as systemd combines them: the first list is the one allowed, each
    # later one takes its calls out (~) or puts them in.
    : >"$work/allowed.txt"
    while IFS= read -r value; do
      if [[ $value == '~'* ]]; then
        # shellcheck disable=SC2086 # the names are split on purpose
        comm -23 "$work/allowed.txt" <(filter_calls ${value#\~} | sort -u) >"$work/next.txt"
      else
        # shellcheck disable=SC2086
        sort -u "$work/allowed.txt" <(filter_calls $value) >"$work/next.txt"
      fi
      mv "$work/next.txt" "$work/allowed.txt"
    done < <(sed -n 's/^SystemCallFilter=//p' "$units/quorl.service")
    mkdir -p "$work/timer/out" "$work/timer/bin"
    cp "$2/examples/bbs/lastcall.bbs" "$work/timer/"
    cp "$work/root/usr/bin/QUORL" "$2/examples/QUORL.CFG" "$work/timer/bin/"
    for _ in 1 2; do
      RA=$work/timer strace -f -qq -o "$work/calls.txt" "$work/timer/bin/QUORL" --quiet --strict \
        --html="$work/timer/out/q.html" --json="$work/timer/out/q.json" "$work/timer/out/q" ||
        fail "the packaged QUORL failed under strace"
      sed -E 's/^[0-9]+ +//; s/\(.*//' "$work/calls.txt" | grep -E '^[a-z0-9_]+$' | sort -u >"$work/used.txt"
      outside=$(comm -23 "$work/used.txt" "$work/allowed.txt" | grep -vx execve || true)
      [ -z "$outside" ] || fail "system calls quorl.service's filter refuses: $(echo $outside)"
    done
  fi
fi

e2e_finish "package: contents, conffile, lintian, packaged programs run"
