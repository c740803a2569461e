#!/usr/bin/env bash
# Makes the Windows zip from a Windows build: one folder that a sysop unpacks and runs, holding
# QUORL.exe and QUORLCFG.exe stripped (each under 500 KB, as the README says), the default
# QUORL.CFG beside them, README.TXT made from the README's Windows section and the man pages as
# they stand (packaging/make-windows-readme.sh), and the sample BBS. Prints the zip's path.
#   packaging/make-windows-zip.sh WINDOWS_BUILD_DIR [OUT_DIR]     (default: build-packages)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: packaging/make-windows-zip.sh WINDOWS_BUILD_DIR [OUT_DIR]}" && pwd)
out=$(mkdir -p "${2:-build-packages}" && cd "${2:-build-packages}" && pwd)

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
[ -f "$build/QUORL.exe" ] && [ -f "$build/QUORLCFG.exe" ] || { echo "$build has no QUORL.exe and QUORLCFG.exe" >&2; exit 1; }
strip=$(cache CMAKE_STRIP)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
name=quorl-$version-windows-x86_64

stage=$(mktemp -d "${TMPDIR:-/tmp}/quorl-zip.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/bbs"
# The README states the bound: under 500 KB each.
size_bound=512000
for program in QUORL QUORLCFG; do
  "$strip" -o "$stage/$name/$program.exe" "$build/$program.exe"
  size=$(stat -c %s "$stage/$name/$program.exe")
  if [ "$size" -ge "$size_bound" ]; then
    echo "$program.exe is $size bytes stripped; the README says under 500 KB ($size_bound bytes)" >&2
    exit 1
  fi
done
cp "$source_dir/examples/QUORL.CFG" "$stage/$name/QUORL.CFG"
"$source_dir/packaging/make-windows-readme.sh" "$version" "$stage/$name/README.TXT"
for file in lastcall.bbs SYSINFO.BBS TIMELOG.BBS USERON.BBS; do
  cp "$source_dir/examples/bbs/$file" "$stage/$name/bbs/$file"
done

rm -f "$out/$name.zip"
(cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
echo "$out/$name.zip"
