#!/usr/bin/env bash
# The man pages format without a warning (groff -man -ww) and have their EXAMPLES; the
# schedules in examples/ run QUORL as written: the systemd service's environment and command,
# and the cron job in its shell, each pointed at a sample BBS here, write the bulletin and log
# nothing; the cron job's exit code is QUORL's, and logger's when logger fails; a failed check
# is a failure for both, with its one line in the log; the path unit watches the lastcall.bbs
# the service reads.
#   bash tests/e2e/test_docs.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
source "$(dirname "$0")/lib.sh"
e2e_setup docs

for page in QUORL QUORLCFG; do
  warnings=$(groff -man -ww -z "$source/man/$page.1" 2>&1) || fail "$page.1: groff failed"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  grep -q '^\.SH EXAMPLES' "$source/man/$page.1" || fail "$page.1 has no EXAMPLES"
done

# Every option QUORL --help lists has its entry in the manual page.
options=$("$build/QUORL" --help | sed -n '/^Options/,/^$/p' | grep -oE '^  --[a-z-]+' | sed 's/^  //')
[ -n "$options" ] || fail "QUORL --help lists no options"
for option in $options; do
  grep -qF ".B ${option//-/\\-}" "$source/man/QUORL.1" ||
    grep -qF ".BI ${option//-/\\-}=" "$source/man/QUORL.1" || fail "QUORL.1 has no entry for $option"
done

# The examples' /usr/bin/QUORL and /srv/bbs, here.
mkdir -p "$work/usr/bin" "$work/srv/bbs/txtfiles" "$work/bin"
cp "$build/QUORL" "$work/usr/bin/QUORL"
cp "$source/examples/QUORL.CFG" "$work/usr/bin/"
cp "$source/examples/bbs/lastcall.bbs" "$work/srv/bbs/"
here() { sed -e "s|/usr/bin/QUORL|$work/usr/bin/QUORL|g" -e "s|/srv/bbs|$work/srv/bbs|g"; }
bulletin=$work/srv/bbs/txtfiles/quorl

# The service: its Environment= and ExecStart= as systemd would run them.
ra=$(sed -n 's/^Environment=RA=//p' "$source/examples/quorl.service" | here)
command=$(sed -n 's/^ExecStart=//p' "$source/examples/quorl.service" | here)
[ -n "$ra" ] && [ -n "$command" ] || die "quorl.service: no Environment=RA= or ExecStart="
rc=0
env RA="$ra" $command >"$work/service.log" 2>&1 </dev/null || rc=$?
[ "$rc" = 0 ] || fail "service command: exit code $rc"
[ -s "$bulletin.ANS" ] && [ -s "$bulletin.ASC" ] || fail "service command wrote no bulletin"
[ -s "$work/service.log" ] && fail "a good run logged: $(cat "$work/service.log")"
grep -q '^OnCalendar=' "$source/examples/quorl.timer" || fail "quorl.timer has no OnCalendar="
# The path unit starts the service when the lastcall.bbs it reads changes.
watched=$(sed -n 's/^PathChanged=//p' "$source/examples/quorl.path" | here)
[ "$watched" = "$ra/lastcall.bbs" ] || fail "quorl.path watches '$watched', the service reads $ra/lastcall.bbs"
grep -qx 'Unit=quorl.service' "$source/examples/quorl.path" || fail "quorl.path starts no quorl.service"

# The cron file as cron runs it: its SHELL, and the job's command (after five time fields and the
# user) given to that shell with -c, logger stubbed.
rm -f "$bulletin.ANS" "$bulletin.ASC"
crontab=$(grep -v '^#' "$source/examples/quorl.cron" | grep -v '^$' | here)
shell=$(sed -n 's/^SHELL=//p' <<<"$crontab")
line=$(grep -v '^[A-Z_]*=' <<<"$crontab")
[ "$(wc -l <<<"$line")" = 1 ] || fail "cron file: not one job: $line"
[ "$(echo "$line" | awk '{print $6}')" = bbs ] || fail "cron line: no user field: $line"
job=$(echo "$line" | cut -d' ' -f7-)
cron_job() {  # cron_job LOGGER-EXIT-CODE: the job's exit code in $rc
  printf '#!/bin/sh\ncat >>"%s"\nexit %s\n' "$work/journal" "$1" >"$work/bin/logger"
  chmod +x "$work/bin/logger"
  rc=0
  (cd / && env -i PATH="$work/bin:/usr/bin:/bin" SHELL="${shell:-/bin/sh}" "${shell:-/bin/sh}" -c "$job") ||
    rc=$?
}
cron_job 0
[ "$rc" = 0 ] || fail "cron job: exit code $rc"
[ -s "$bulletin.ANS" ] && [ -s "$bulletin.ASC" ] || fail "cron job wrote no bulletin"
[ -s "$work/journal" ] && fail "a good cron run logged: $(cat "$work/journal")"
# The job's exit code is QUORL's, not logger's: a run-time error (a QUORL.CFG cut short)...
head -c 5 "$source/examples/QUORL.CFG" >"$work/usr/bin/QUORL.CFG"
cron_job 0
[ "$rc" = 100 ] || fail "cron job after runtime error 100: exit code $rc"
grep -qx "QUORL: Runtime error 100 at ReadReportColours (the file ends too early) \[$work/usr/bin/QUORL.CFG\]" \
  "$work/journal" || fail "cron log has no runtime error: $(cat "$work/journal")"
cp "$source/examples/QUORL.CFG" "$work/usr/bin/"
# ... and a logger that fails fails the job.
cron_job 1
[ "$rc" = 1 ] || fail "cron job whose logger failed: exit code $rc"
# Where no syslog socket takes the lines, the real logger of the line says so and fails, rather
# than losing them without a word (only tried where there is no socket, to log nothing).
if [ ! -e /dev/log ] && command -v logger >/dev/null; then
  rm -f "$work/bin/logger"
  rc=0
  (cd / && env -i PATH="$work/bin:/usr/bin:/bin" "${shell:-/bin/sh}" -c "$job") 2>"$work/logger.err" ||
    rc=$?
  [ "$rc" != 0 ] || fail "cron job without a syslog socket: exit code 0, the lines lost"
  grep -q 'logger' "$work/logger.err" || fail "cron job without a syslog socket: no word on it"
fi

# Both schedules run QUORL with --strict: a failed check (no lastcall.bbs) is a failed service
# and a line in the journal, not a success over a stale bulletin.
mv "$work/srv/bbs/lastcall.bbs" "$work/lastcall.bbs"
rc=0
env RA="$ra" $command >"$work/service-failed.log" 2>&1 </dev/null || rc=$?
[ "$rc" = 1 ] || fail "service command without lastcall.bbs: exit code $rc, want 1"
grep -qx "QUORL: lastcall.bbs not found in the BBS directory $ra (RA) \[$ra/lastcall.bbs\]" \
  "$work/service-failed.log" || fail "service log: $(cat "$work/service-failed.log")"
: >"$work/journal"
cron_job 0
[ "$rc" = 1 ] || fail "cron job without lastcall.bbs: exit code $rc, want 1"
[ "$(cat "$work/journal")" = "QUORL: lastcall.bbs not found in the BBS directory $ra (RA) [$ra/lastcall.bbs]" ] ||
  fail "failed cron log: $(cat "$work/journal")"
mv "$work/lastcall.bbs" "$work/srv/bbs/lastcall.bbs"

e2e_finish "docs: man pages clean, the service and the cron line run QUORL"
