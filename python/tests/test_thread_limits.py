# SPDX-License-Identifier: MIT
"""A process that may start no more threads: the calls run on the calling thread with the bits
of any thread count, rather than ending the interpreter, and start their workers once threads
can start again (a while after)."""

import os
import subprocess
import sys
import textwrap

import pytest

# Runs as a fresh interpreter: numpy's OpenBLAS starts its threads as it is imported, before
# the limit. Root is not held to the limit on a user's processes, so as root the script first
# becomes a user no other process has; its threads are then all the user's processes.
SCRIPT = textwrap.dedent("""
    import os, resource, sys, time
    sys.path[:0] = [{tests!r}]
    import numpy as np
    import tarvex
    from test_fork import operands, product, threads_of_this_process
    m, n = operands()
    with tarvex.num_threads(1):
        expected = product(m, n).tobytes()
    if os.geteuid() == 0:
        unused = 0x7ff00000 + os.getpid() % 0x10000
        os.setresgid(unused, unused, unused)
        os.setresuid(unused, unused, unused)
    threads = threads_of_this_process()
    hard = resource.getrlimit(resource.RLIMIT_NPROC)[1]
    resource.setrlimit(resource.RLIMIT_NPROC, (threads, hard))
    tarvex.set_num_threads(4)
    assert product(m, n).tobytes() == expected
    assert tarvex.matmul(m, n).tobytes() == expected
    assert threads_of_this_process() == threads, "a thread started past the limit"
    resource.setrlimit(resource.RLIMIT_NPROC, (hard, hard))
    # A failed start is tried again after a delay that doubles, to about a second at most.
    until = time.monotonic() + 5
    while True:
        assert product(m, n).tobytes() == expected
        if threads_of_this_process() > threads or time.monotonic() > until:
            break
    assert threads_of_this_process() > threads, "no worker started once threads could"
""")


@pytest.mark.skipif(os.geteuid() != 0, reason="only root can limit its own threads exactly")
def test_products_run_on_the_calling_thread_when_no_thread_can_start():
    run = subprocess.run(
        [sys.executable, "-c", SCRIPT.format(tests=os.path.dirname(__file__))],
        capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
