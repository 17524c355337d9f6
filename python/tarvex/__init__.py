# SPDX-License-Identifier: MIT
"""tarvex: bit-exact N-dimensional linear algebra over numpy arrays.

Two layers over one library. The functions matmul, dot, solve, inv, det and triangularize take
float32 or float64 arrays and return new ones, numpy-style. The instance classes mirror the C++
library and work in place: RN, RMxN, GaussElimReal and SolverReal on float32 arrays, LRN, LRMxN,
GaussElimLongReal and SolverLongReal on float64 ones; vectors are 1-D arrays, matrices 2-D
C-contiguous arrays, results are written into the arrays given, which must be writable, and an
array of another dtype, order, layout or number of dimensions raises TypeError or ValueError
naming the argument: nothing is ever copied. Either way every result is the bits of the C++
library's: elements widened to double, one IEEE operation at a time in the documented order, the
same on every CPU, kernel target and thread count. A violated precondition raises a subclass of
Fault, which is also the built-in exception of its kind.
"""

from ._control import (get_num_threads, kernel_target, kernel_targets, num_threads,
                       set_kernel_target, set_num_threads)
from ._faults import AssertionFault, Fault, RangeFault, SubscriptFault
from ._linalg import SolveError, det, dot, inv, matmul, solve, triangularize
from ._tarvex import (GaussElimLongReal, GaussElimReal, LRMxN, LRN, RMxN, RN, SeededRandom,
                      SolverLongReal, SolverReal, SolveStatus)
from ._version import __version__

__all__ = [
    "AssertionFault",
    "Fault",
    "GaussElimLongReal",
    "GaussElimReal",
    "LRMxN",
    "LRN",
    "RMxN",
    "RN",
    "RangeFault",
    "SeededRandom",
    "SolveError",
    "SolveStatus",
    "SolverLongReal",
    "SolverReal",
    "SubscriptFault",
    "det",
    "dot",
    "get_num_threads",
    "inv",
    "kernel_target",
    "kernel_targets",
    "matmul",
    "num_threads",
    "set_kernel_target",
    "set_num_threads",
    "solve",
    "triangularize",
    "__version__",
]
