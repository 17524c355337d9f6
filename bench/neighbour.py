# SPDX-License-Identifier: MIT
"""Rounds of numpy's a @ b (OpenBLAS's threads on Debian) alternating with rounds of
tarvex.LRMxN.Mul in one process, to show whether either library's idle threads take the cores
the other's next round needs. Run it on two cores, with Debian's interpreter and the build's
package:

    PYTHONPATH=build/dev/python taskset -c 0,1 /usr/bin/python3 bench/neighbour.py

Each line is one round of each (the time of `--calls` back-to-back products); the summary gives
each library's best, median and worst round and best / worst, which stays near 1 when neither
leaves its threads spinning on the cores between rounds. `--run` times instead a run of
MapCol calls (n = 1024) on the cores the process may use, the case the workers' spinning
between calls is for.
"""

import argparse
import os
import statistics
import time

import numpy as np
import tarvex


def timed(calls, operation):
    start = time.perf_counter()
    for _ in range(calls):
        operation()
    return time.perf_counter() - start


def summary(name, times):
    best, worst = min(times), max(times)
    print(f"{name:>7}: best {best * 1e3:8.3f} ms  median {statistics.median(times) * 1e3:8.3f} ms"
          f"  worst {worst * 1e3:8.3f} ms  best/worst {best / worst:.2f}")


def neighbours(args):
    rng = np.random.default_rng(1)
    a, b = rng.standard_normal((2, args.n, args.n))
    r = np.empty_like(a)
    numpy_times, tarvex_times = [], []
    for round_ in range(args.rounds + 1):
        t_numpy = timed(args.calls, lambda: np.matmul(a, b, out=r))
        t_tarvex = timed(args.calls, lambda: tarvex.LRMxN.Mul(a, b, r))
        if round_ == 0:
            continue  # warm-up: both pools start their threads
        numpy_times.append(t_numpy)
        tarvex_times.append(t_tarvex)
        if args.verbose:
            print(f"round {round_:3}: numpy {t_numpy * 1e3:8.3f} ms  tarvex {t_tarvex * 1e3:8.3f} ms")
        time.sleep(args.pause)
    summary("numpy", numpy_times)
    summary("tarvex", tarvex_times)


def run_of_calls(args):
    rng = np.random.default_rng(2)
    m = rng.standard_normal((1024, 1024))
    v = rng.standard_normal(1024)
    out = np.empty(1024)
    tarvex.LRMxN.MapCol(m, v, out)
    times = [timed(args.calls, lambda: tarvex.LRMxN.MapCol(m, v, out)) / args.calls
             for _ in range(args.rounds)]
    print(f"MapCol n = 1024 on {tarvex.get_num_threads()} threads, runs of {args.calls} calls:"
          f" best {min(times) * 1e6:.1f} us  median {statistics.median(times) * 1e6:.1f} us"
          f" a call")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--n", type=int, default=256, help="order of the square products")
    parser.add_argument("--calls", type=int, default=4, help="products in each round")
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--pause", type=float, default=0.0,
                        help="seconds between one pair of rounds and the next")
    parser.add_argument("--run", action="store_true", help="time runs of MapCol instead")
    parser.add_argument("--verbose", action="store_true", help="print every round")
    args = parser.parse_args()
    print(f"cores {sorted(os.sched_getaffinity(0))}, tarvex on {tarvex.get_num_threads()} threads,"
          f" load {os.getloadavg()[0]:.1f}")
    if args.run:
        run_of_calls(args)
    else:
        neighbours(args)


if __name__ == "__main__":
    main()
