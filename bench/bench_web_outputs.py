#!/usr/bin/env python3
# The web copy and the JSON beside the reports, run by hand (never part of the tests):
#   python3 bench/bench_web_outputs.py BUILD_DIR [BASE_BUILD_DIR] [RECORDS] [RUNS] [CPU]
# 1. With BASE_BUILD_DIR (a build of the sources before a change): all four outputs of both
#    builds compared byte for byte (the time of the run left out), under every option that
#    shapes them and four colour files, over the sample BBS, the fuzz corpus's caller files, a
#    file of odd records (a byte to escape at every place of every text, every code page 437
#    byte, control bytes, lengths past their fields, names running into the handle) and one of
#    RECORDS records (default 1,000,000).
# 2. QUORL writing all four outputs over RECORDS records against cat doing the same I/O (reading
#    lastcall.bbs once, writing the four files' bytes), taken in turn RUNS times (default 21),
#    pinned to processor CPU (default 1): user, system and wall time as the kernel accounts them,
#    medians, the ratio pair by pair; the same for BASE_BUILD_DIR's QUORL.
# 3. With valgrind installed, the instructions of a run with all four outputs over 100,000
#    records (callgrind), the figure the machine's load does not move.
# Works on tmpfs (/dev/shm) when it can.
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from callgrind import instructions

OPTION_SETS = [
    [],
    ["--columns=40"],
    ["--handles"],
    ["--handles", "--columns=40"],
    ["--label=38400:Tel<&", "--label=1200:\"Q'>", b"--label=300:\x81\xe1"],
    ["--label=9600:Telnet", "--label=64000:Modem", "--columns=40", "--handles"],
    ["--all-speeds"],
    ["--exclude=john", "--exclude=ann"],
    ["--last=5"],
    ["--last=300", "--all-speeds"],
    ["--rows=25"],
    ["--rows=11", "--columns=40"],
    ["--merge-within=10"],
    ["--merge-within=1440", "--last=7"],
    ["--json-all", "--last=9"],
    ["--json-all", "--rows=30", "--merge-within=5"],
    [b"--title=<Board & \"Co\"> \x81"],
    ["--safe-ansi", b"--html-footer=<a href=\"x\">&amp;\xe1\x01"],
    ["--board-stats"],
    ["--board-stats", "--columns=40", "--label=9600:Telnet"],
]
# QUORL.CFG: the sample's; values that are no colour code (the colour before stays), blinking
# codes; every slot another code.
COLOUR_FILES = [
    None,
    bytes.fromhex("0f0007000c000b000a00090007000e000f00"),
    bytes.fromhex("2800ffff130030001f001000630007002000"),
    bytes.fromhex("010002000300040005000600180019001a00"),
]


def record(line, name, handle, location, speed, log_on, log_off, attribute=0):
    r = bytearray(118)
    r[0] = line
    for offset, text, room in ((1, name, 35), (37, handle, 35), (73, location, 25),
                               (105, log_on, 5), (111, log_off, 6)):
        r[offset] = len(text)
        r[offset + 1:offset + 1 + min(len(text), room)] = text[:room]
    r[99:101] = speed.to_bytes(2, "little")
    if len(log_off) <= 5:
        r[117] = attribute
    return bytes(r)


def odd_records():
    """Records that take every path of the writers' escaping and cutting."""
    rnd = random.Random(1)
    speeds = [300, 1200, 2400, 9600, 14400, 28800, 33600, 38400, 57600, 64000, 115, 65535, 1]
    out = []
    for ch in b"<>&\"'\\\x81\xff\x7f\x01":
        for at in range(35):
            for field in range(3):
                room = 35 if field < 2 else 25
                if at >= room:
                    continue
                text = bytearray(b"A" * room)
                text[at] = ch
                for length in (at + 1, room):
                    t = bytes(text[:length])
                    out.append(record(1 + len(out) % 255, t if field == 0 else b"Jo",
                                      t if field == 1 else b"", t if field == 2 else b"Here",
                                      speeds[len(out) % len(speeds)], b"10:00", b"10:05"))
    alphabets = [bytes(range(0x20, 0x7f)), b"<>&\"'\\ab ", bytes(range(256)), b"  \x00\x01x"]
    for _ in range(6000):
        a = rnd.choice(alphabets)
        text = lambda n: bytes(rnd.choice(a) for _ in range(n))  # noqa: E731
        r = bytearray(record(rnd.randrange(256), text(rnd.choice([0, 1, 15, 16, 17, 25, 26, 35])),
                             text(rnd.choice([0, 1, 10, 35])), text(rnd.choice([0, 15, 16, 25])),
                             rnd.choice(speeds), rnd.choice([b"10:00", b"", b"<&\">'", text(5)]),
                             rnd.choice([b"10:05", b"", b"\\\"<&>", text(6)]),
                             rnd.choice([0, 0, 1, 3])))
        roll = rnd.random()
        if roll < 0.05:  # a name running into the handle's bytes
            r[1] = rnd.choice([36, 50, 71])
            r[2:2 + r[1]] = text(r[1])
        elif roll < 0.08:  # a length past its field: a record no BBS writes
            r[rnd.choice([73, 105, 111])] = rnd.choice([26, 12, 255])
        out.append(bytes(r))
    return b"".join(out)


def normalised(path):
    """The output with the time of the run left out."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    data = re.sub(rb'datetime="[^"]*">[^<]*<', b"TIME<", data)
    return re.sub(rb'"time": "[^"]*"', b"TIME", data)


def run(program, bbs, out, options, cpu=None):
    """One run with all four outputs: (exit code, user, system, wall)."""
    args = [os.fsencode(program)] + [o if isinstance(o, bytes) else o.encode() for o in options]
    args += [b"--html=" + os.fsencode(out) + b".html", b"--json=" + os.fsencode(out) + b".json",
             os.fsencode(out)]
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    start = time.perf_counter()
    child = subprocess.Popen(args, env=dict(os.environ, RA=bbs), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=pin)
    _, status, usage = os.wait4(child.pid, 0)
    return (os.waitstatus_to_exitcode(status), usage.ru_utime, usage.ru_stime,
            time.perf_counter() - start)


def cat_copy(bbs, out, copy, cpu):
    """cat doing a run's I/O: the caller file read once, the four outputs' bytes written."""
    script = f'cat "{bbs}/lastcall.bbs" >/dev/null'
    for ext in ("ANS", "ASC", "html", "json"):
        script += f'; cat "{out}.{ext}" >"{copy}.{ext}"'
    start = time.perf_counter()
    child = subprocess.Popen(["sh", "-c", script], preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
    _, status, usage = os.wait4(child.pid, 0)
    return 0, usage.ru_utime, usage.ru_stime, time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: bench_web_outputs.py BUILD_DIR [BASE_BUILD_DIR] [RECORDS] [RUNS] [CPU]")
    builds = {"new": os.path.abspath(sys.argv[1])}
    if len(sys.argv) > 2 and sys.argv[2] != "-":
        builds["base"] = os.path.abspath(sys.argv[2])
    records = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 21
    cpu = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for directory in builds.values():
        subprocess.run(["cmake", "--build", directory, "--target", "QUORL", "make_lastcall"],
                       check=True, stdout=subprocess.DEVNULL)

    top = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    work = tempfile.mkdtemp(prefix="bench_web_outputs.", dir=top)
    try:
        # The BBS directories, each with the board's statistics files beside lastcall.bbs.
        sample = os.path.join(source, "examples", "bbs")
        inputs = {}

        def bbs(name, data):
            directory = os.path.join(work, "in", name)
            os.makedirs(directory)
            for board_file in ("SYSINFO.BBS", "TIMELOG.BBS", "USERON.BBS"):
                shutil.copy(os.path.join(sample, board_file), directory)
            if data is not None:
                with open(os.path.join(directory, "lastcall.bbs"), "wb") as f:
                    f.write(data)
                # Dated a minute back, as a BBS leaves it: no run waits for it to stand still.
                stamp = time.time() - 60
                os.utime(os.path.join(directory, "lastcall.bbs"), (stamp, stamp))
            inputs[name] = directory
            return directory

        with open(os.path.join(sample, "lastcall.bbs"), "rb") as f:
            bbs("sample", f.read())
        corpus = os.path.join(source, "fuzz", "corpus", "bulletin")
        for name in sorted(os.listdir(corpus)):
            with open(os.path.join(corpus, name), "rb") as f:
                data = f.read()
            bbs("corpus-" + name, data[1 + data[0] % 32:] if data else b"")
        bbs("odd", odd_records())
        big = bbs("big", None)
        subprocess.run([os.path.join(builds["new"], "make_lastcall"), str(records),
                        os.path.join(big, "lastcall.bbs")], check=True)
        small = bbs("small", None)
        subprocess.run([os.path.join(builds["new"], "make_lastcall"), "100000",
                        os.path.join(small, "lastcall.bbs")], check=True)

        # Each build's QUORL beside each colour file.
        programs = {}
        for name, directory in builds.items():
            for i, colours in enumerate(COLOUR_FILES):
                folder = os.path.join(work, f"{name}{i}")
                os.makedirs(folder)
                programs[name, i] = os.path.join(folder, "QUORL")
                shutil.copy(os.path.join(directory, "QUORL"), programs[name, i])
                config = os.path.join(folder, "QUORL.CFG")
                if colours is None:
                    shutil.copy(os.path.join(source, "examples", "QUORL.CFG"), config)
                else:
                    with open(config, "wb") as f:
                        f.write(colours)
        outs = {name: os.path.join(work, name + "-out", "q") for name in builds}
        for out in outs.values():
            os.makedirs(os.path.dirname(out))

        if "base" in builds:
            compared = 0
            for input_name, directory in inputs.items():
                if input_name == "small":
                    continue
                for i in range(len(COLOUR_FILES)):
                    for options in OPTION_SETS:
                        results = {}
                        for name in builds:
                            for ext in ("ANS", "ASC", "html", "json"):
                                if os.path.exists(f"{outs[name]}.{ext}"):
                                    os.remove(f"{outs[name]}.{ext}")
                            code = run(programs[name, i], directory, outs[name], options)[0]
                            results[name] = [code] + [normalised(f"{outs[name]}.{ext}")
                                                      for ext in ("ANS", "ASC", "html", "json")]
                        compared += 1
                        if results["new"] != results["base"]:
                            sys.exit(f"differs from the base build's: {input_name}, colours {i}, "
                                     f"options {options}")
            print(f"all four outputs byte-identical to the base build's (the time left out): "
                  f"{compared} runs ({len(inputs) - 1} caller files, {len(COLOUR_FILES)} colour "
                  f"files, {len(OPTION_SETS)} option sets)")

        copy = os.path.join(work, "copy")
        figures = {name: [] for name in builds}
        figures["cat"] = []
        for name in builds:  # warm-up
            run(programs[name, 0], big, outs[name], [], cpu)
        for _ in range(runs):
            for name in builds:
                figures[name].append(run(programs[name, 0], big, outs[name], [], cpu))
                figures["cat"].append(cat_copy(big, outs[name], copy, cpu))
        sizes = [os.path.getsize(f"{outs['new']}.{ext}") for ext in ("ANS", "ASC", "html", "json")]
        print(f"{records} records, all four outputs ({sum(sizes):,} bytes: .ANS {sizes[0]:,}, "
              f".ASC {sizes[1]:,}, .html {sizes[2]:,}, .json {sizes[3]:,}), {runs} runs each in "
              f"turn on processor {cpu}, medians:")
        cats = {name: figures["cat"][k::len(builds)] for k, name in enumerate(builds)}
        for name in builds:
            user, system, wall = (statistics.median(f[i] for f in figures[name]) for i in (1, 2, 3))
            pairs = list(zip(figures[name], cats[name]))
            print(f"  {name:5} user {user * 1e3:6.1f} ms  sys {system * 1e3:6.1f} ms  wall "
                  f"{wall * 1e3:6.1f} ms; /cat of its I/O, pair by pair: wall %.3f, user+sys %.3f"
                  % (statistics.median(a[3] / b[3] for a, b in pairs),
                     statistics.median((a[1] + a[2]) / (b[1] + b[2]) for a, b in pairs)))
        user, system, wall = (statistics.median(f[i] for f in figures["cat"]) for i in (1, 2, 3))
        print(f"  cat   user {user * 1e3:6.1f} ms  sys {system * 1e3:6.1f} ms  wall "
              f"{wall * 1e3:6.1f} ms")
        if "base" in builds:
            pairs = list(zip(figures["new"], figures["base"]))
            print("  new/base, pair by pair: wall %.3f, user+sys %.3f" % (
                statistics.median(a[3] / b[3] for a, b in pairs),
                statistics.median((a[1] + a[2]) / (b[1] + b[2]) for a, b in pairs)))

        if shutil.which("valgrind"):
            counts = {name: instructions([programs[name, 0], f"--html={outs[name]}.html",
                                          f"--json={outs[name]}.json", outs[name]], small, work)
                      for name in builds}
            print("instructions over 100000 records, all four outputs (callgrind): " + ", ".join(
                f"{name} {counts[name]:,} ({counts[name] / 100000:.0f} a record)"
                for name in builds) + (f", new/base {counts['new'] / counts['base']:.3f}"
                                       if "base" in counts else ""))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
