# SPDX-License-Identifier: MIT
"""The documented order of each operation, written out in Python floats (IEEE doubles, one
operation at a time), to check the library's bits against."""

import math

import numpy as np


def bits(array):
    """The bit patterns of an array's elements, so that -0.0, +0.0 and NaNs compare exactly."""
    array = np.asarray(array)
    return array.view(np.uint32 if array.itemsize == 4 else np.uint64).tolist()


def double_bits(x):
    return np.float64(x).view(np.uint64).item()


def widen(array):
    return [float(x) for x in np.asarray(array).ravel()]


def total(terms):
    """A sum from +0.0, left to right."""
    s = 0.0
    for term in terms:
        s += term
    return s


def dot(a, b):
    return total(x * y for x, y in zip(widen(a), widen(b)))


def linf(values):
    largest = 0.0
    for value in values:
        magnitude = abs(value)
        if not magnitude <= largest:
            largest = magnitude
    return largest


def sin(a, b):
    a, b = widen(a), widen(b)
    na = 1.0 / math.sqrt(total(x * x for x in a))
    nb = 1.0 / math.sqrt(total(y * y for y in b))
    ss = dd = 0.0
    for x, y in zip(a, b):
        ai, bi = x * na, y * nb
        si, di = ai + bi, ai - bi
        ss += si * si
        dd += di * di
    root = math.sqrt(dd * ss)
    return (root + root) / (dd + ss)


def decompose(a, b, dtype):
    """The new a and b."""
    a, b = widen(a), widen(b)
    sab = total(x * y for x, y in zip(a, b))
    sbb = total(y * y for y in b)
    if sbb == 0.0:
        return a, b
    if sab == 0.0:
        return a, [0.0] * len(b)
    s = sab / sbb
    projection = [s * y for y in b]
    return [dtype(x - p) for x, p in zip(a, projection)], [dtype(p) for p in projection]


def mul_in_place(m, n, r):
    """r := m n row by row, reading every operand as it stands when read, so that an r that
    shares storage with m or n gets the documented result."""
    rows, inner = m.shape
    cols = n.shape[1]
    for i in range(rows):
        for j in range(cols):
            r[i, j] = total(float(m[i, k]) * float(n[k, j]) for k in range(inner))


def map_row_in_place(a, m, r):
    for j in range(m.shape[1]):
        r[j] = total(float(a[k]) * float(m[k, j]) for k in range(m.shape[0]))


def map_col_in_place(m, a, r):
    for i in range(m.shape[0]):
        r[i] = total(float(m[i, k]) * float(a[k]) for k in range(m.shape[1]))


class MersenneTwister64:
    """std::mt19937_64, whose outputs the C++ standard fixes."""

    def __init__(self, seed):
        self.state = [seed & 0xFFFFFFFFFFFFFFFF]
        for i in range(1, 312):
            previous = self.state[-1]
            self.state.append((6364136223846793005 * (previous ^ (previous >> 62)) + i)
                              & 0xFFFFFFFFFFFFFFFF)
        self.index = 312

    def __call__(self):
        if self.index >= 312:
            for i in range(312):
                y = (self.state[i] & 0xFFFFFFFF80000000) | (self.state[(i + 1) % 312] & 0x7FFFFFFF)
                value = self.state[(i + 156) % 312] ^ (y >> 1)
                if y & 1:
                    value ^= 0xB5026F5AA96619E9
                self.state[i] = value
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        y ^= y >> 43
        return y
