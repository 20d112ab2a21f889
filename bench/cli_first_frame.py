#!/usr/bin/env python3
# Start of sonexa-cli to its first frame: starts the program on the far end of a fresh pseudo-terminal and
# times from just before the start to the first byte the program writes there (its connect frame).
# Usage: cli_first_frame.py SONEXA_CLI [RUNS]   prints the median, min and max wall time in ms, then the
# median, min and max CPU time the program had used by then (scheduler statistics), in ms. On a busy
# machine the wall time mostly measures the wait for a core; the CPU time is the program's own cost.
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
cpu = []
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
        try:
            with open("/proc/%d/schedstat" % child.pid) as f:
                cpu.append(int(f.read().split()[0]) / 1e6)
        except OSError:
            pass
    child.kill()
    child.wait()
    os.close(master)
    os.close(slave)
if not times:
    sys.exit("no frame from " + program)
print("%.1f %.1f %.1f %.1f %.1f %.1f" % (statistics.median(times), min(times), max(times),
                                        statistics.median(cpu or [0]), min(cpu or [0]), max(cpu or [0])))
