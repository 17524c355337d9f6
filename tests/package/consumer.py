# SPDX-License-Identifier: MIT
"""The installed Python package: it must come from the directory given as the first argument
(a prefix, a virtual environment) and load the libtarvex installed there; the second argument is
the version it must say it is."""

import sys

import numpy

import tarvex

root, version = sys.argv[1:]
assert tarvex.__file__.startswith(root), tarvex.__file__
assert tarvex.__version__ == version, tarvex.__version__
with open("/proc/self/maps") as maps:
    libraries = {line.split()[-1] for line in maps if "libtarvex" in line}
assert libraries and all(path.startswith(root) for path in libraries), libraries
a = numpy.array([3.0, 4.0], numpy.float32)
assert tarvex.RN.Norm(a) == 5.0
try:
    tarvex.LRN.Add(numpy.ones(2), numpy.ones(3))
    raise SystemExit("no fault")
except tarvex.AssertionFault as fault:
    assert fault.instance == "LRN"
print(f"python consumer: tarvex {tarvex.__version__} from {tarvex.__file__}: ok")
