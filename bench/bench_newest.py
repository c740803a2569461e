#!/usr/bin/env python3
# The newest callers of a long lastcall.bbs, run by hand (never part of the tests):
#   python3 bench/bench_newest.py BUILD_DIR [BASE_BUILD_DIR] [RECORDS] [RUNS] [CPU]
# QUORL --last=20 (and --rows=25, --last=20 --merge-within=10) over a RECORDS-record
# lastcall.bbs (default 10,000,000) against a plain run over a file of 20 records, taken in turn
# RUNS times each (default 51), pinned to processor CPU (default 1): the wall time of each run,
# medians, and the ratio pair by pair (goal for --last=20: at most 2). With BASE_BUILD_DIR, its
# --last=20 over the long file for the record. With valgrind installed, the instructions of
# each (callgrind), which the machine's load does not move. Works on tmpfs when it can.
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from callgrind import instructions


def timed(program, bbs, options, cpu, out):
    """Wall seconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen([program] + options + [out], env=dict(os.environ, RA=bbs),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
    _, status, _ = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} {' '.join(options)} failed with {status}")
    return wall


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: bench_newest.py BUILD_DIR [BASE_BUILD_DIR] [RECORDS] [RUNS] [CPU]")
    build = os.path.abspath(sys.argv[1])
    base = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] != "-" else None
    records = int(sys.argv[3]) if len(sys.argv) > 3 else 10000000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 51
    cpu = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for directory in [build] + ([base] if base else []):
        subprocess.run(["cmake", "--build", directory, "--target", "QUORL", "make_lastcall"],
                       check=True, stdout=subprocess.DEVNULL)

    top = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="bench_newest.", dir=top)
    try:
        programs = {}
        for name, directory in (("new", build), ("base", base)):
            if directory is None:
                continue
            os.makedirs(os.path.join(work, name))
            programs[name] = os.path.join(work, name, "QUORL")
            shutil.copy(os.path.join(directory, "QUORL"), programs[name])
            shutil.copy(os.path.join(source, "examples", "QUORL.CFG"), os.path.join(work, name))
        long_file, short_file = os.path.join(work, "long"), os.path.join(work, "short")
        for directory, count in ((long_file, records), (short_file, 20)):
            os.makedirs(directory)
            subprocess.run([os.path.join(build, "make_lastcall"), str(count),
                            os.path.join(directory, "lastcall.bbs")], check=True)
        out = os.path.join(work, "out")
        runs_of = [
            ("--last=20", programs["new"], long_file, ["--last=20"]),
            ("--rows=25", programs["new"], long_file, ["--rows=25"]),
            ("--last=20 --merge-within=10", programs["new"], long_file,
             ["--last=20", "--merge-within=10"]),
        ]
        if base:
            runs_of.append(("base --last=20", programs["base"], long_file, ["--last=20"]))
        plain = ("20 records, plain", programs["new"], short_file, [])
        for _, program, bbs, options in runs_of + [plain]:  # warm-up
            timed(program, bbs, options, cpu, out)
        # Each run against a plain run over 20 records, the two in turn: pairs of neighbours.
        print(f"{records} records against 20, {runs} pairs each in turn on processor {cpu}, "
              "medians of the wall time:")
        for name, program, bbs, options in runs_of:
            pairs = [(timed(program, bbs, options, cpu, out),
                      timed(plain[1], plain[2], plain[3], cpu, out)) for _ in range(runs)]
            print(f"  {name:30} {statistics.median(a for a, _ in pairs) * 1e3:8.2f} ms, plain "
                  f"{statistics.median(b for _, b in pairs) * 1e3:6.2f} ms; pair by pair: "
                  f"{statistics.median(a / b for a, b in pairs):.3f}")
        if shutil.which("valgrind"):
            print("instructions (callgrind): " + ", ".join(
                f"{name} {instructions([program] + options + [out], bbs, work):,}"
                for name, program, bbs, options in runs_of + [plain]))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
