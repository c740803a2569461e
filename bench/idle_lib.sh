# The idle figures both idle benchmarks print over SECONDS of waiting: utime+stime from
# /proc/PID/stat, the scheduler's own nanoseconds from /proc/PID/schedstat, and the wake-ups (the
# times its threads gave up the processor, voluntary_ctxt_switches and nonvoluntary_ctxt_switches
# of every /proc/PID/task/*/status, summed).
#   idle_cpu_report PID SECONDS LABEL
idle_cpu_report() {
  local pid=$1 seconds=$2 label=$3 t0 n0 w0 t1 n1 w1
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  nanoseconds() { awk '{print $1}' "/proc/$pid/schedstat"; }
  switches() { cat /proc/"$pid"/task/*/status | awk '/_ctxt_switches:/ {n += $2} END {print n}'; }
  t0=$(ticks)
  n0=$(nanoseconds)
  w0=$(switches)
  sleep "$seconds"
  t1=$(ticks)
  n1=$(nanoseconds)
  w1=$(switches)
  awk -v t="$((t1 - t0))" -v n="$((n1 - n0))" -v w="$((w1 - w0))" -v s="$seconds" \
    -v hz="$(getconf CLK_TCK)" -v what="$label" 'BEGIN {
    printf "%s %d s for a key: %d ticks utime+stime (%.2f%% of a core); scheduler: %.1f ms (%.3f%%); %d wake-ups (%.1f a second)\n",
           what, s, t, 100 * t / hz / s, n / 1e6, 100 * n / 1e9 / s, w, w / s
  }'
}
