#!/usr/bin/python3
"""The periodogram core against astropy's Lomb-Scargle periodogram, on the same points and
the same trial periods, in one run.

    bench/pgbench.py [BUILD]       (BUILD defaults to build; needs BUILD/bench/pgbench)

Two cases: 4999 synthetic points over 561 periods, and the first 4999 accepted observations
of the real AQLeta file over 5 to 10 days. For each: the time of one whole grid and the
period of the highest peak, for both, and the time ratio.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from astropy.timeseries import LombScargle

here = os.path.dirname(os.path.abspath(__file__))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
pgbench = os.path.join(build, "bench", "pgbench")
aql = os.path.join(here, "..", "..", "shared", "data", "aavso", "AQLeta.std")

cases = [
    ("synthetic, 4999 points x 561 periods", ["5.0", "10.6", "0.01"], None),
    ("AQLeta, first 4999 observations, 5 to 10 d by 0.001", ["5", "10", "0.001"], aql),
]


def astropy_time(t, y, freq):
    ls = LombScargle(t, y)
    best = None
    power = None
    for _ in range(3):
        a = time.perf_counter()
        power = ls.power(freq)
        d = time.perf_counter() - a
        best = d if best is None else min(best, d)
    return best, power


print("%-52s %8s %7s %10s %10s %8s %9s %9s" % ("case", "points", "periods", "core s",
                                             "astropy s", "ratio", "core P", "astropy P"))
with tempfile.TemporaryDirectory() as tmp:
    for name, grid, report in cases:
        if report and not os.path.exists(report):
            print("%-52s (no shared data)" % name)
            continue
        pts = os.path.join(tmp, "points.txt")
        args = [pgbench, pts] + grid + ([report] if report else [])
        n, periods, secs, peak = subprocess.check_output(args, text=True).split()
        data = np.loadtxt(pts)
        s, e, st = (float(v) for v in grid)
        sx, ex, tx = (int(np.floor(v * 10000 + 0.5)) for v in (s, e, st))
        trial = np.arange(sx, ex + 1, tx) / 10000.0
        asec, power = astropy_time(data[:, 0], data[:, 1], 1.0 / trial)
        apeak = trial[int(np.argmax(power))]
        print("%-52s %8s %7s %10.4f %10.4f %8.1f %9s %9.4f" % (name, n, periods, float(secs),
                                                            asec, asec / float(secs), peak,
                                                            apeak))
