# Plumbing shared by the end-to-end scripts and bench/idle_cpu.sh: a work directory, a tmux
# server of the run's own, a count of failures, polling, and panes that run a program and record
# how it left the terminal. Source it after `set -euo pipefail`, then call e2e_setup.

# e2e_setup NAME [TMUX-CONF-LINE...]: a fresh work directory in $work and a private tmux server
# on socket $sock, both gone when the script exits. With no lines tmux runs on its defaults.
# The server's socket lies in $work too (tmux leaves it behind where it ends).
e2e_setup() {
  local name=$1
  shift
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  sock=$name-$$
  work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  export TMUX_TMPDIR=$work
  trap e2e_cleanup EXIT
  printf '%s\n' "$@" >"$work/tmux.conf"
  failures=0
}

# Everything a test made goes, also what it made read-only or gave to another user.
e2e_cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  chmod -R u+rwX "$work" 2>/dev/null || true
  rm -rf "$work"
}

t() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }

# A failed check is counted and the script goes on, so one run reports every fault.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# For a fault the remaining checks cannot get past.
die() {
  fail "$@"
  exit 1
}

# e2e_finish MESSAGE: the script's verdict.
e2e_finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "$1"
}

# Runs the command every 0.1 s until it succeeds, for up to e2e_wait_seconds (10 s).
e2e_wait_seconds=10
e2e_poll() {
  for _ in $(seq $((e2e_wait_seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# e2e_start [--after TEXT] NAME COLUMNS ROWS PROGRAM [ARG...]: PROGRAM in a new session NAME,
# run in the empty directory $work/NAME/run. Kept in $work/NAME, out of the program's way: its
# pid, the terminal settings before and after (stty.before, stty.after) and, once both are
# there, its exit code (rc). --after has the pane print TEXT when the program has ended. The
# pane then stays open so its screen can still be read.
e2e_start() {
  local after=""
  if [ "$1" = --after ]; then
    printf -v after 'echo %q' "$2"
    shift 2
  fi
  local name=$1 columns=$2 rows=$3
  shift 3
  local dir=$work/$name command
  printf -v command ' %q' "$@"
  mkdir -p "$dir/run"
  cat >"$dir/pane.sh" <<EOF
cd "$dir/run"
stty -g >"$dir/stty.before"
(echo \$BASHPID >"$dir/pid"; exec$command)
echo \$? >"$dir/rc.tmp"
$after
stty -g >"$dir/stty.after"
mv "$dir/rc.tmp" "$dir/rc"
exec sleep 600
EOF
  t new-session -d -s "$name" -x "$columns" -y "$rows" "bash --norc --noprofile '$dir/pane.sh'"
}

# The pane's text, trailing blanks cut.
screen() { t capture-pane -p -t "$1" | sed 's/ *$//'; }

# Taken whole rather than through `grep -q`, whose early exit could fail the pipe.
shows() { [[ $(screen "$1") == *"$2"* ]]; }

# wait_for NAME TEXT: until the pane shows TEXT; if it never does, a failure and the screen.
wait_for() {
  e2e_poll shows "$1" "$2" && return 0
  fail "$1: never showed '$2'"
  screen "$1" >&2
  return 1
}

# expect_exit NAME CODE WHAT: NAME's program ends with exit code CODE.
expect_exit() {
  local name=$1 want=$2 what=$3 got
  if ! e2e_poll test -e "$work/$name/rc"; then
    fail "$what: did not end"
    return 0
  fi
  got=$(cat "$work/$name/rc")
  [ "$got" = "$want" ] || fail "$what: exit code $got, want $want"
}

# The terminal settings are what they were before the program ran.
same_stty() {
  cmp -s "$work/$1/stty.before" "$work/$1/stty.after" ||
    fail "$1: terminal settings changed: $(cat "$work/$1/stty.before") -> $(cat "$work/$1/stty.after")"
}

# bbs_being_written SOURCE_DIR DIR...: in each DIR the sample BBS's lastcall.bbs as it stands
# while a node is writing its record: it ends 50 bytes into it, so each run waits its second for
# the rest. $tail_offset is where that partial record begins.
bbs_being_written() {
  local sample=$1/examples/bbs/lastcall.bbs dir
  shift
  for dir in "$@"; do
    mkdir -p "$dir"
    { cat "$sample"; head -c 50 "$sample"; } >"$dir/lastcall.bbs"
  done
  tail_offset=$(wc -c <"$sample")
}
