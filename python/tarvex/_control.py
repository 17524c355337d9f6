# SPDX-License-Identifier: MIT
"""How many threads the library runs on, and which kernel target: neither changes a bit of any
result, only how fast it comes."""

import contextlib
import operator

from . import _tarvex


def get_num_threads() -> int:
    """The number of threads a large product or elimination may use, the calling thread
    included: the one set_num_threads chose, else TARVEX_NUM_THREADS, else the CPUs this process
    may run on."""
    return _tarvex._thread_count()


def set_num_threads(n: int) -> None:
    """Lets every later call use up to n threads; 0 restores the default. Thread-safe; a call
    already running keeps its count."""
    count = operator.index(n)
    if count < 0:
        raise ValueError(f"tarvex.set_num_threads: n must be >= 0, not {count}")
    _tarvex._set_thread_count(count)


@contextlib.contextmanager
def num_threads(n: int):
    """Runs the body of a with statement on up to n threads, then restores the count before."""
    previous = get_num_threads()
    set_num_threads(n)
    try:
        yield
    finally:
        set_num_threads(previous)


def kernel_target() -> str:
    """The instruction set the fast paths run on, such as "avx3_dl", "avx2", "neon" or "scalar"
    (portable C++): the CPU's best, unless TARVEX_TARGET or set_kernel_target chose another."""
    return _tarvex._kernel_target()


def kernel_targets() -> list[str]:
    """Every target this build holds that this CPU runs, best first."""
    return _tarvex._kernel_targets()


def set_kernel_target(name: str) -> None:
    """Switches every later call to the named target, one of kernel_targets(); a ValueError names
    them otherwise."""
    if not isinstance(name, str) or not _tarvex._set_kernel_target(name):
        raise ValueError(f"tarvex.set_kernel_target: {name!r} is not one of this build's and "
                         f"CPU's targets: {', '.join(kernel_targets())}")
