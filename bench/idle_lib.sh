# The idle-CPU figure both idle benchmarks print: utime+stime from /proc/PID/stat and the
# scheduler's own nanoseconds from /proc/PID/schedstat over SECONDS of waiting.
#   idle_cpu_report PID SECONDS LABEL
idle_cpu_report() {
  local pid=$1 seconds=$2 label=$3 t0 n0 t1 n1
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  nanoseconds() { awk '{print $1}' "/proc/$pid/schedstat"; }
  t0=$(ticks)
  n0=$(nanoseconds)
  sleep "$seconds"
  t1=$(ticks)
  n1=$(nanoseconds)
  awk -v t="$((t1 - t0))" -v n="$((n1 - n0))" -v s="$seconds" -v hz="$(getconf CLK_TCK)" -v what="$label" 'BEGIN {
    printf "%s %d s for a key: %d ticks utime+stime (%.2f%% of a core); scheduler: %.1f ms (%.3f%%)\n",
           what, s, t, 100 * t / hz / s, n / 1e6, 100 * n / 1e9 / s
  }'
}
