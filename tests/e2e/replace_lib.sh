# What the end-to-end tests of QUORL replacing its reports share: the binary in a directory of
# its own with the default QUORL.CFG, two BBS directories whose bulletins differ (a: the sample,
# b: its first three callers) and the pair each gives alone, a background holder stopped at the
# end, and helpers to compare a report and list a directory. Source it after lib.sh, with
# $build and $source_dir set, then call replace_setup NAME.

# replace_setup NAME: the work directory (readable by other users too) and the files above.
replace_setup() {
  e2e_setup "$1"
  holder=""
  trap replace_cleanup EXIT
  chmod 755 "$work"
  mkdir -p "$work/bin" "$work/a" "$work/b" "$work/expect"
  cp "$build/QUORL" "$work/bin/QUORL"
  printf '\x0f\x00\x07\x00\x0c\x00\x0b\x00\x0a\x00\x09\x00\x07\x00\x0e\x00\x0f\x00' \
    >"$work/bin/QUORL.CFG"
  cp "$source_dir/examples/bbs/lastcall.bbs" "$work/a/lastcall.bbs"
  head -c $((118 * 3)) "$source_dir/examples/bbs/lastcall.bbs" >"$work/b/lastcall.bbs"
  chmod -R a+rX "$work/bin" "$work/a" "$work/b"
  local bbs
  for bbs in a b; do
    RA="$work/$bbs" "$work/bin/QUORL" "$work/expect/$bbs" >"$work/last.out" 2>&1 ||
      die "the run for $bbs ended with $?"
  done
  cmp -s "$work/expect/a.ASC" "$work/expect/b.ASC" && die "the two caller files give one bulletin"
  return 0
}

# A process the test started in the background and keeps in $holder.
replace_cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  e2e_cleanup
}

# same FILE a|b EXT: FILE holds the report of that caller file.
same() { cmp -s "$1" "$work/expect/$2.$3"; }
# names DIR: the names in DIR, hidden ones too, on one line.
names() { ls -A "$1" | tr '\n' ' ' | sed 's/ $//'; }
