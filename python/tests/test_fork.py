# SPDX-License-Identifier: MIT
"""A process forked after the library's workers started: the child computes the parent's bits on
workers of its own and exits cleanly however it ends, and a multiprocessing pool of forked
workers computes products with the parent's bits."""

import multiprocessing
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import tarvex


def threads_of_this_process():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    raise AssertionError("no Threads line in /proc/self/status")


def operands():
    rng = np.random.default_rng(31)
    return rng.standard_normal((96, 1024)), rng.standard_normal((1024, 1024))


def product(m, n):
    r = np.empty((m.shape[0], n.shape[1]))
    tarvex.LRMxN.Mul(m, n, r)  # large enough to be split among the workers
    return r


# The parent starts its workers, then forks; the child compares its product with the parent's,
# checks it ran on more than one thread, and ends as ENDING says; the parent exits with the
# child's status, or 100 + the signal that ended it.
CHILD = textwrap.dedent("""
    import os, sys
    sys.path[:0] = [{tests!r}]
    import tarvex
    from test_fork import operands, product, threads_of_this_process
    tarvex.set_num_threads(4)
    m, n = operands()
    expected = product(m, n).tobytes()
    assert threads_of_this_process() > 1
    pid = os.fork()
    if pid == 0:
        code = 0
        if {calls}:
            if product(m, n).tobytes() != expected:
                code = 1
            elif threads_of_this_process() < 2:
                code = 2
        if {ending!r} == "sys.exit":
            sys.exit(code)
        elif {ending!r} == "os._exit":
            os._exit(code)
        elif code:
            raise SystemExit(code)
        # "end": the script runs to its end
    else:
        status = os.waitpid(pid, 0)[1]
        sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 100 + os.WTERMSIG(status))
""")


@pytest.mark.parametrize("ending", ["sys.exit", "os._exit", "end"])
@pytest.mark.parametrize("calls", [False, True], ids=["no call", "a call"])
def test_a_forked_child_computes_and_exits_cleanly(ending, calls):
    script = CHILD.format(tests=os.path.dirname(__file__), calls=calls, ending=ending)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr


def product_and_threads(m, n):
    return product(m, n).tobytes(), threads_of_this_process()


def test_a_multiprocessing_fork_pool_computes_the_parents_bits():
    m, n = operands()
    with tarvex.num_threads(4):
        expected = product(m, n).tobytes()
        context = multiprocessing.get_context("fork")
        with context.Pool(2) as pool:
            results = pool.starmap(product_and_threads, [(m, n)] * 4)
    for bits, threads in results:
        assert bits == expected
        assert threads > 1  # each worker process has library workers of its own
