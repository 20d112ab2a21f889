#!/usr/bin/env python3
# Start of sonexa-cli to its first frame: starts the program on the far end of a fresh pseudo-terminal and
# times from just before the start to the first byte the program writes there (its connect frame).
# Usage: cli_first_frame.py SONEXA_CLI [RUNS]   prints the median and the range in ms.
import os
import pty
import select
import statistics
import subprocess
import sys
import time

program = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
times = []
for _ in range(runs):
    master, slave = pty.openpty()
    path = os.ttyname(slave)
    start = time.monotonic()
    child = subprocess.Popen([program, "--no-system-ports", "--port", path, "presets"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ready, _, _ = select.select([master], [], [], 5.0)
    if ready:
        os.read(master, 64)
        times.append((time.monotonic() - start) * 1000.0)
    child.kill()
    child.wait()
    os.close(master)
    os.close(slave)
if not times:
    sys.exit("no frame from " + program)
print("%.1f %.1f %.1f" % (statistics.median(times), min(times), max(times)))
