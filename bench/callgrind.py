# The instructions a command executes, as valgrind's callgrind counts them: the figure of the
# benchmarks that the machine's load does not move. Imported by the bench/ scripts beside it.
import os
import subprocess
import sys


def instructions(command, bbs, work):
    """Instructions of one run of `command` (a list) with RA=bbs; its profile goes in `work`."""
    profile = os.path.join(work, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}"] + command,
                   env=dict(os.environ, RA=bbs), check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(profile) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    sys.exit("callgrind gave no summary")
