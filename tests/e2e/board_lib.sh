# A board's directories for the scripts that run QUORL beside writers of lastcall.bbs, as a timer
# runs it, and what they read back from its runs. Source it after lib.sh's e2e_setup, with $build
# and $source_dir set.

mkdir -p "$work/bin" "$work/bbs" "$work/out"
cp "$build/QUORL" "$work/bin/QUORL"
cp "$source_dir/examples/QUORL.CFG" "$work/bin/QUORL.CFG"
writer=$build/board_writer
caller_file=$work/bbs/lastcall.bbs

# quorl NAME [OPTION...]: a run as the timer makes it, its lines in $work/NAME.log, its exit
# code in $rc.
quorl() {
  local name=$1
  shift
  rc=0
  RA="$work/bbs" "$work/bin/QUORL" "$@" "$work/out/lc" >"$work/$name.log" 2>&1 || rc=$?
}
lines_of() { tr -d '\r' <"$work/$1.log" | grep '^■' || true; }
# The callers' names in the plain bulletin, in its order.
rows_of() {
  tr -d '\r' <"$1" | sed -n '5,/^$/p' | sed '/^$/d' | cut -c7-31 | sed 's/ *$//'
}
total_of() { tr -d '\r' <"$1" | sed -n 's/^        Total Callers : *//p'; }
# writing: whether any writer whose process is in the array nodes is still at work.
writing() {
  local pid
  for pid in "${nodes[@]}"; do kill -0 "$pid" 2>/dev/null && return 0; done
  return 1
}
