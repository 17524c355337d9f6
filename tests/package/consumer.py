"""The installed Python package, found through PYTHONPATH alone: it must come from the prefix
given as the argument and load the libtarvex installed there."""

import sys

import numpy

import tarvex

prefix = sys.argv[1]
assert tarvex.__file__.startswith(prefix), tarvex.__file__
with open("/proc/self/maps") as maps:
    libraries = {line.split()[-1] for line in maps if "libtarvex" in line}
assert libraries and all(path.startswith(prefix) for path in libraries), libraries
a = numpy.array([3.0, 4.0], numpy.float32)
assert tarvex.RN.Norm(a) == 5.0
try:
    tarvex.LRN.Add(numpy.ones(2), numpy.ones(3))
    raise SystemExit("no fault")
except tarvex.AssertionFault as fault:
    assert fault.instance == "LRN"
print("python consumer: ok")
