# SPDX-License-Identifier: MIT
"""A first look at the tarvex package: numpy-style functions that return new arrays, the
operations in place on numpy arrays, faults as exceptions, printing and seeded random fills.

Run from the repository, after building with the dev preset:
    PYTHONPATH=build/dev/python /usr/bin/python3 python/examples/quick_start.py
"""

import sys

import numpy as np

import tarvex

# New arrays, numpy-style, with the library's bits: the same on every CPU and thread count.
m = np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]])
n = np.array([[1.0, 0.0], [0.0, 1.0], [1.0, 1.0]])
print("matmul(m, n) =", tarvex.matmul(m, n).tolist())
A = np.array([[2.0, 1.0], [1.0, 3.0]])
print("solve(A, [3, 5]) =", tarvex.solve(A, np.array([3.0, 5.0])).tolist())
try:
    tarvex.solve(np.ones((2, 2)), np.ones(2))
except np.linalg.LinAlgError as unsolved:
    print("unsolved:", unsolved)

# float32 arrays go to RN and RMxN, float64 arrays to LRN and LRMxN; results land in place.
a = np.array([3.0, 4.0], np.float32)
b = np.array([1.0, -2.0], np.float32)
print("Norm(a) =", tarvex.RN.Norm(a))
tarvex.RN.Mix(0.5, a, 2.0, b)
print("a after Mix(0.5, a, 2.0, b):", tarvex.RN.ToText(a))

r = np.zeros((2, 2))
tarvex.LRMxN.Mul(m, n, r)
tarvex.LRMxN.Print(sys.stdout, r, "", "\n", "\n", "", "  ", "", align=True)

# A slice whose rows are contiguous is used in place, whatever its row stride: the 2 x 2 block
# of the 3 x 3 identity, squared into a block of another array.
eye = np.zeros((3, 3))
tarvex.LRMxN.Identity(eye)
square = np.full((3, 3), -1.0)
tarvex.LRMxN.Mul(eye[:2, :2], eye[:2, :2], square[1:, 1:])
print("the identity's 2 x 2 block squared: %g %g %g %g" % tuple(square[1:, 1:].ravel()))

# Nothing is converted: a float64 array where float32 is needed is refused, not copied.
try:
    tarvex.RN.Add(a, np.ones(2))
except TypeError as refused:
    print("refused:", refused)

# A violated precondition raises a Fault; the interpreter goes on.
try:
    tarvex.LRN.Dot(np.ones(2), np.ones(3))
except tarvex.AssertionFault as fault:
    print("fault:", fault.kind, "in", fault.instance, "at line", fault.line)

# The same numbers for a seed on every machine.
v = np.zeros(4)
tarvex.LRN.URandom(v, tarvex.SeededRandom(42), -1.0, 1.0)
print("URandom:", tarvex.LRN.ToText(v))
