"""tarvex: bit-exact N-dimensional linear algebra over numpy arrays, in place.

RN, RMxN and GaussElimReal work on float32 arrays, LRN, LRMxN and GaussElimLongReal on float64
ones: vectors are 1-D arrays, matrices 2-D C-contiguous arrays, and results are written into the
arrays given, which must be writable. An array of another dtype, order, layout or number of
dimensions raises TypeError or ValueError naming the argument; nothing is ever copied. Every
result is the bits of the C++ library's: elements widened to double, one IEEE operation at a
time in the documented order. A violated precondition raises a subclass of Fault.
"""

from ._faults import AssertionFault, Fault, RangeFault, SubscriptFault
from ._tarvex import GaussElimLongReal, GaussElimReal, LRMxN, LRN, RMxN, RN, SeededRandom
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
    "SubscriptFault",
    "__version__",
]
