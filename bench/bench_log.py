#!/usr/bin/env python3
# A run of QUORL with its output appended to a log (cron, a BBS event) against a build before a
# change, run by hand (never part of the tests):
#   python3 bench/bench_log.py BUILD_DIR BASE_BUILD_DIR [RUNS] [CPU]
# Over a 20-record lastcall.bbs on tmpfs, both reports there from a run before: the two programs
# run in turn RUNS times each (default 201), pinned to processor CPU (default 1), standard output
# appended to a log file; the wall time and the user + system time of each run as the kernel
# accounts them (wait4), medians, and the ratios taken pair by pair. With valgrind, the
# instructions of a run (callgrind); with strace, the write calls and the system calls in all.
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def build(directory):
    subprocess.run(["cmake", "--build", directory, "--target", "QUORL", "make_lastcall"],
                   check=True, stdout=subprocess.DEVNULL)


def timed(program, bbs, out, log, cpu):
    """One run, its output appended to the log: (user + system, wall) seconds."""
    env = dict(os.environ, RA=bbs)
    with open(log, "ab") as output:
        start = time.perf_counter()
        child = subprocess.Popen([program, out], env=env, stdout=output, stderr=output,
                                 stdin=subprocess.DEVNULL,
                                 preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} failed with {status}")
    return usage.ru_utime + usage.ru_stime, wall


def traced(command, log):
    """What valgrind or strace writes to its own file, the run's output appended to the log."""
    with open(log, "ab") as output:
        subprocess.run(command, check=True, stdout=output, stderr=subprocess.DEVNULL)


def instructions(program, bbs, out, log, work):
    profile = os.path.join(work, "callgrind.out")
    os.environ["RA"] = bbs
    traced(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}", program, out], log)
    with open(profile) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    sys.exit("callgrind gave no summary")


def calls(program, bbs, out, log, work):
    """(write calls, all calls) of one run, as strace -c counts them."""
    table = os.path.join(work, "calls.txt")
    os.environ["RA"] = bbs
    traced(["strace", "-c", "-o", table, program, out], log)
    writes = total = 0
    with open(table) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and fields[-1] == "write":
                writes = int(fields[3])
            if fields and fields[-1] == "total":
                total = int(fields[3])
    return writes, total


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: bench_log.py BUILD_DIR BASE_BUILD_DIR [RUNS] [CPU]")
    new, base = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 201
    cpu = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build(new)
    build(base)
    parent = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="bench_log.", dir=parent)
    try:
        bbs = os.path.join(work, "bbs")
        os.mkdir(bbs)
        subprocess.run([os.path.join(new, "make_lastcall"), "20",
                        os.path.join(bbs, "lastcall.bbs")], check=True)
        programs = {}
        for name, directory in (("new", new), ("base", base)):
            own = os.path.join(work, name)
            os.mkdir(own)
            shutil.copy(os.path.join(directory, "QUORL"), own)
            shutil.copy(os.path.join(source, "examples", "QUORL.CFG"), own)
            programs[name] = (os.path.join(own, "QUORL"), os.path.join(own, "quorl"),
                              os.path.join(own, "quorl.log"))
        for program, out, log in programs.values():
            timed(program, bbs, out, log, cpu)  # the reports there, as on a BBS
        times = {name: [] for name in programs}
        for _ in range(runs):
            for name, (program, out, log) in programs.items():
                times[name].append(timed(program, bbs, out, log, cpu))
        print(f"20 records, output appended to a log, {runs} runs each in turn on processor "
              f"{cpu}, medians:")
        for name in programs:
            cpu_times, walls = zip(*times[name])
            print(f"  {name:5} wall {statistics.median(walls) * 1e3:7.3f} ms  user+sys "
                  f"{statistics.median(cpu_times) * 1e3:7.3f} ms")
        pairs = list(zip(times["new"], times["base"]))
        print(f"  new/base, pair by pair: wall "
              f"{statistics.median(n[1] / b[1] for n, b in pairs):.3f}, user+sys "
              f"{statistics.median(n[0] / b[0] for n, b in pairs if b[0] > 0):.3f}")
        if shutil.which("valgrind"):
            counts = {name: instructions(program, bbs, out, log, work)
                      for name, (program, out, log) in programs.items()}
            print(f"instructions (callgrind): new {counts['new']:,}, base {counts['base']:,}, "
                  f"new/base {counts['new'] / counts['base']:.4f}")
        if shutil.which("strace"):
            for name, (program, out, log) in programs.items():
                writes, total = calls(program, bbs, out, log, work)
                print(f"system calls (strace -c): {name:5} {writes} write of {total} in all")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
