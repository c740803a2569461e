#!/usr/bin/env python3
# The caller loop of QUORL against a build before a change, run by hand (never part of the tests):
#   python3 bench/bench_caller_loop.py BUILD_DIR BASE_BUILD_DIR [RECORDS] [RUNS] [CPU]
# Over a RECORDS-record lastcall.bbs (default 1,000,000) on tmpfs: both bulletins compared byte
# for byte, then the two programs run in turn RUNS times each (default 21), pinned to processor
# CPU (default 1), with the user, system and wall time of each run as the kernel accounts them
# (wait4's resource usage, in microseconds); medians, and the ratios taken pair by pair. With
# valgrind installed, the instructions each executes over 100,000 records (callgrind), the
# figure that does not move with the machine's load.
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from callgrind import instructions


def build(directory):
    subprocess.run(["cmake", "--build", directory, "--target", "QUORL", "make_lastcall"],
                   check=True, stdout=subprocess.DEVNULL)


def timed(program, bbs, out, cpu):
    """One run: (user, system, wall) seconds."""
    env = dict(os.environ, RA=bbs)
    start = time.perf_counter()
    child = subprocess.Popen([program, out], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL,
                             preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} failed with {status}")
    return usage.ru_utime, usage.ru_stime, wall


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: bench_caller_loop.py BUILD_DIR BASE_BUILD_DIR [RECORDS] [RUNS] [CPU]")
    new, base = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    records = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 21
    cpu = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build(new)
    build(base)

    top = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="bench_caller_loop.", dir=top)
    try:
        programs = {}
        for name, directory in (("new", new), ("base", base)):
            os.makedirs(os.path.join(work, name))
            programs[name] = os.path.join(work, name, "QUORL")
            shutil.copy(os.path.join(directory, "QUORL"), programs[name])
            shutil.copy(os.path.join(source, "examples", "QUORL.CFG"), os.path.join(work, name))
        bbs = os.path.join(work, "bbs")
        small = os.path.join(work, "small")
        for directory, count in ((bbs, records), (small, 100000)):
            os.makedirs(directory)
            subprocess.run([os.path.join(new, "make_lastcall"), str(count),
                            os.path.join(directory, "lastcall.bbs")], check=True)
        outs = {name: os.path.join(work, name, "out") for name in programs}

        for name in programs:  # warm-up, and the bulletins to compare
            timed(programs[name], bbs, outs[name], cpu)
        for extension in ("ANS", "ASC"):
            if subprocess.run(["cmp", f"{outs['new']}.{extension}",
                               f"{outs['base']}.{extension}"]).returncode != 0:
                sys.exit(f"the .{extension} differs from the base build's")
        print(f"bulletins: byte-identical to the base build's ({records} records)")

        figures = {name: [] for name in programs}
        for _ in range(runs):
            for name in programs:
                figures[name].append(timed(programs[name], bbs, outs[name], cpu))
        print(f"{records} records, {runs} runs each in turn on processor {cpu}, medians:")
        for name in programs:
            user, system, wall = (statistics.median(f[i] for f in figures[name]) for i in range(3))
            print(f"  {name:5} user {user * 1e3:7.1f} ms ({user * 1e9 / records:5.1f} ns a record)"
                  f"  sys {system * 1e3:7.1f} ms  wall {wall * 1e3:7.1f} ms")
        pairs = list(zip(figures["new"], figures["base"]))
        print("  new/base, pair by pair: wall %.3f, user+sys %.3f, user %.3f" % (
            statistics.median(a[2] / b[2] for a, b in pairs),
            statistics.median((a[0] + a[1]) / (b[0] + b[1]) for a, b in pairs),
            statistics.median(a[0] / b[0] if b[0] > 0 else 0 for a, b in pairs)))

        if shutil.which("valgrind"):
            counts = {name: instructions([programs[name], outs[name]], small, work)
                      for name in programs}
            print("instructions over 100000 records (callgrind): " + ", ".join(
                f"{name} {counts[name]:,} ({counts[name] / 100000:.0f} a record)"
                for name in programs) + f", new/base {counts['new'] / counts['base']:.3f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
