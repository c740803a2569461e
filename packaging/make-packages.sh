#!/usr/bin/env bash
# Makes the Debian package (linked dynamically, installed under /usr, QUORL.CFG in /etc/quorl),
# the tarball (linked statically for any Linux machine, under /usr/local) and, with mingw-w64,
# the Windows zip (packaging/make-windows-zip.sh), each from a Release build of its own; checks
# the package with lintian and prints the sizes.
#   packaging/make-packages.sh [OUT_DIR]     (default: build-packages)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build-packages}" && cd "${1:-build-packages}" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 6 ] || jobs=6

build() {  # build DIR CMAKE-OPTION...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORL_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target QUORL QUORLCFG changelog >/dev/null
}

# Debian wants the shared libraries (lintian refuses a terminfo library linked in, and the
# packaged C++ run-time then gets its fixes through its own package) and its own build flags.
build build-deb -DQUORL_STATIC=OFF -DQUORL_STATIC_RUNTIME=OFF -DQUORL_DEBIAN_FLAGS=ON -DCMAKE_INSTALL_PREFIX=/usr
(cd build-deb && cpack -G DEB -B "$out" >/dev/null)
build build-tgz -DQUORL_STATIC=ON -DCMAKE_INSTALL_PREFIX=/usr/local
(cd build-tgz && cpack -G TGZ -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"

if readelf -l build-tgz/QUORL build-tgz/QUORLCFG | grep -q INTERP; then
  echo "the tarball's programs are not static" >&2
  exit 1
fi
lintian --fail-on error "$out"/quorl_*.deb
made=("$out"/quorl_*.deb "$out"/quorl-*.tar.gz)

if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  build build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
  made+=("$(packaging/make-windows-zip.sh build-win "$out")")
else
  echo "no Windows zip: it needs g++-mingw-w64-x86-64-posix" >&2
fi
ls -l "${made[@]}"
