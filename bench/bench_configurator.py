#!/usr/bin/env python3
"""QUORLCFG in an 80x25 pseudo-terminal: bytes sent to the terminal for the first paint and for
each keystroke while a field is edited, and the processor time it takes while it waits idle.

Usage: bench/bench_configurator.py [BUILD_DIR]   (default: build)
Goal: idle at most 1% of one core.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import time

QUIET = 0.3  # seconds without output that end a measurement


def read_until_quiet(fd, quiet=QUIET, limit=10.0):
    data = bytearray()
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return bytes(data)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    program = os.path.join(build, "QUORLCFG")
    workdir = tempfile.mkdtemp(prefix="bench-quorlcfg-")

    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(workdir)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execve(program, [program], env)

    first = read_until_quiet(fd, quiet=0.5)
    print(f"first paint: {len(first)} bytes")

    # Slot 1 holds 15 with the cursor on the 5, in overwrite mode.
    keys = [
        ("digit 3 (overwrite)", b"3"),  # 13
        ("Left", b"\x1b[D"),
        ("Del", b"\x1b[3~"),  # 3
        ("digit 1", b"1"),  # 1
        ("Home", b"\x1b[H"),
        ("End", b"\x1b[F"),
        ("Backspace", b"\x7f"),  # empty
        ("digit 1 (empty field)", b"1"),
        ("Ins", b"\x1b[2~"),
        ("digit 2 (insert)", b"2"),  # 12
    ]
    sizes = []
    for name, seq in keys:
        os.write(fd, seq)
        got = read_until_quiet(fd)
        sizes.append(len(got))
        print(f"  {name:22s} {len(got):5d} bytes")
    print(f"per keystroke in a field: mean {sum(sizes) / len(sizes):.1f}, max {max(sizes)} bytes")

    for name, seq in [("Enter (next field)", b"\r"), ("Up (previous field)", b"\x1b[A")]:
        os.write(fd, seq)
        print(f"  {name:22s} {len(read_until_quiet(fd)):5d} bytes")
    os.write(fd, b"\x1b[H\x1b[3~\x1b[3~0\r")  # empty the field, type 0: the range message
    print(f"  {'range message':22s} {len(read_until_quiet(fd)):5d} bytes")
    os.write(fd, b"x")
    print(f"  {'message closed':22s} {len(read_until_quiet(fd)):5d} bytes")

    hz = os.sysconf("SC_CLK_TCK")
    before, start = cpu_ticks(pid), time.monotonic()
    idle_output = bytearray()
    while time.monotonic() - start < 5.0:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if ready:
            idle_output += os.read(fd, 65536)
    after, elapsed = cpu_ticks(pid), time.monotonic() - start
    used = (after - before) / hz
    print(f"idle {elapsed:.1f} s: {used:.3f} s of processor = {100 * used / elapsed:.2f}% of a core"
          f" (goal 1%), {len(idle_output)} bytes sent")

    # Put the field right (Esc on nothing here: Backspace and a valid number) and save.
    os.write(fd, b"\x7f5\x1b[21~")
    read_until_quiet(fd)
    try:
        _, status = os.waitpid(pid, 0)
        print(f"exit code {os.waitstatus_to_exitcode(status)};"
              f" saved {os.path.getsize(os.path.join(workdir, 'QUORL.CFG'))} bytes")
    except (ChildProcessError, FileNotFoundError) as e:
        print(f"end: {e}")
        os.kill(pid, signal.SIGKILL)


if __name__ == "__main__":
    main()
