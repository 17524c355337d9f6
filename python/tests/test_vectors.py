# SPDX-License-Identifier: MIT
"""Every vector operation of RN and LRN against its documented order, on the caller's arrays."""

import math

import numpy as np
import pytest

import tarvex
from conftest import VECTOR_INSTANCES
from reference import bits, decompose, dot, double_bits, linf, sin, total, widen

A = [1.5, -2.25, 0.1, 3e-3, 7.0]
B = [0.3, 1e-4, -5.5, 2.0, 1.0 / 3.0]
W = [0.7, -1.0, 1e-3, 3.0, 0.1]


class Counting:
    """A random source whose draws are 1/8, 2/8, ...; the Gaussian ones negated."""

    def __init__(self):
        self.draws = 0

    def _next(self):
        self.draws += 1
        return self.draws / 8

    def UniformReal(self):
        return self._next()

    UniformLongReal = UniformReal

    def GaussianReal(self):
        return -self._next()

    GaussianLongReal = GaussianReal


def rounded(dtype, values):
    return [dtype(v) for v in values]


# Each case: the call on (V, a, b), and the expected (a, b, result) from the widened elements
# (x, y) and the element type `st`, which rounds a double when it is stored. The conversions,
# which take arrays of both dtypes, have their own test.
CASES = {
    "Dim": (lambda V, a, b: V.Dim(a), lambda x, y, st: (x, y, len(x))),
    "Fill": (lambda V, a, b: V.Fill(a, 0.1), lambda x, y, st: ([st(0.1)] * len(x), y, None)),
    "Axis": (lambda V, a, b: V.Axis(a, 2), lambda x, y, st: ([0, 0, 1, 0, 0], y, None)),
    "Get": (lambda V, a, b: V.Get(a, 2), lambda x, y, st: (x, y, x[2])),
    "Set": (lambda V, a, b: V.Set(a, 1, 0.1), lambda x, y, st: ([x[0], st(0.1)] + x[2:], y, None)),
    "Add": (lambda V, a, b: V.Add(a, b),
            lambda x, y, st: ([st(p + q) for p, q in zip(x, y)], y, None)),
    "Sub": (lambda V, a, b: V.Sub(a, b),
            lambda x, y, st: ([st(p - q) for p, q in zip(x, y)], y, None)),
    "Neg": (lambda V, a, b: V.Neg(a), lambda x, y, st: ([-p for p in x], y, None)),
    "Scale": (lambda V, a, b: V.Scale(0.7, a), lambda x, y, st: ([st(0.7 * p) for p in x], y, None)),
    "Weigh": (lambda V, a, b: V.Weigh(np.array(W), a),
              lambda x, y, st: ([st(w * p) for w, p in zip(W, x)], y, None)),
    "Mix": (lambda V, a, b: V.Mix(0.3, a, 1.7, b),
            lambda x, y, st: ([st(0.3 * p + 1.7 * q) for p, q in zip(x, y)], y, None)),
    "Modify": (lambda V, a, b: V.Modify(a, 0.25, b),
               lambda x, y, st: ([st(p + 0.25 * q) for p, q in zip(x, y)], y, True)),
    "Norm": (lambda V, a, b: V.Norm(a), lambda x, y, st: (x, y, math.sqrt(dot(x, x)))),
    "NormSqr": (lambda V, a, b: V.NormSqr(a), lambda x, y, st: (x, y, dot(x, x))),
    "Dir": (lambda V, a, b: V.Dir(a),
            lambda x, y, st: ([st(p * (1.0 / math.sqrt(dot(x, x)))) for p in x], y,
                              math.sqrt(dot(x, x)))),
    "Dist": (lambda V, a, b: V.Dist(a, b),
             lambda x, y, st: (x, y, math.sqrt(total((p - q) * (p - q) for p, q in zip(x, y))))),
    "DistSqr": (lambda V, a, b: V.DistSqr(a, b),
                lambda x, y, st: (x, y, total((p - q) * (p - q) for p, q in zip(x, y)))),
    "LInfNorm": (lambda V, a, b: V.LInfNorm(a), lambda x, y, st: (x, y, linf(x))),
    "LInfDist": (lambda V, a, b: V.LInfDist(a, b),
                 lambda x, y, st: (x, y, linf(p - q for p, q in zip(x, y)))),
    "LInfDir": (lambda V, a, b: V.LInfDir(a),
                lambda x, y, st: ([st(p * (1.0 / linf(x))) for p in x], y, linf(x))),
    "Dot": (lambda V, a, b: V.Dot(a, b), lambda x, y, st: (x, y, dot(x, y))),
    "Cos": (lambda V, a, b: V.Cos(a, b),
            lambda x, y, st: (x, y, dot(x, y) / (math.sqrt(dot(x, x)) * math.sqrt(dot(y, y))))),
    "Sin": (lambda V, a, b: V.Sin(a, b), lambda x, y, st: (x, y, sin(x, y))),
    "Decompose": (lambda V, a, b: V.Decompose(a, b),
                  lambda x, y, st: (*decompose(x, y, st), None)),
    "URandom": (lambda V, a, b: V.URandom(a, Counting(), -1.0, 3.0),
                lambda x, y, st: ([st(4.0 * st(k / 8) + -1.0) for k in range(1, 6)], y, None)),
    "NRandom": (lambda V, a, b: V.NRandom(a, Counting(), 10.0, 0.5),
                lambda x, y, st: ([st(st(-k / 8) * 0.5 + 10.0) for k in range(1, 6)], y, None)),
}


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
@pytest.mark.parametrize("name", list(CASES))
def test_operation_writes_the_documented_bits_in_place(instance, name):
    V, dtype = instance
    call, expected = CASES[name]
    a, b = np.array(A, dtype), np.array(B, dtype)
    x, y = widen(a), widen(b)
    result = call(V, a, b)
    want_a, want_b, want_result = expected(x, y, dtype)
    assert bits(a) == bits(np.array(want_a, dtype))
    assert bits(b) == bits(np.array(want_b, dtype))
    if isinstance(want_result, float):
        assert type(result) is float and double_bits(result) == double_bits(want_result)
    else:
        assert result == want_result


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_conversions_copy_widen_or_round(instance):
    V, dtype = instance
    a = np.array([0.1, -1e-40, 3e38, -0.0], dtype)
    to_real, to_long_real = np.zeros(4, np.float32), np.zeros(4, np.float64)
    V.ToReal(a, to_real)
    V.ToLongReal(a, to_long_real)
    assert bits(to_real) == bits(a.astype(np.float32))
    assert bits(to_long_real) == bits(a.astype(np.float64))

    from_real, from_long_real = np.zeros(4, dtype), np.zeros(4, dtype)
    V.FromReal(from_real, np.array([0.1, 2.5, -0.0, 1e-45], np.float32))
    V.FromLongReal(from_long_real, np.array([0.1, 1e300, -0.0, 1e-46]))
    assert bits(from_real) == bits(np.array([0.1, 2.5, -0.0, 1e-45], np.float32).astype(dtype))
    with np.errstate(over="ignore"):  # 1e300 rounds to float32 infinity, as it should
        assert bits(from_long_real) == bits(np.array([0.1, 1e300, -0.0, 1e-46]).astype(dtype))


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_neg_flips_only_the_sign_bit_of_a_nan(instance):
    V, dtype = instance
    a = np.array([np.nan, 0.0], dtype)
    before = bits(a)
    V.Neg(a)
    sign = 1 << (8 * a.itemsize - 1)
    assert bits(a) == [before[0] ^ sign, before[1] ^ sign]


def test_modify_reports_an_increment_lost_in_float32():
    a = np.array([1.0, 2.0], np.float32)
    assert tarvex.RN.Modify(a, 1e-12, np.array([1.0, 1.0], np.float32)) is False
    assert tarvex.LRN.Modify(a.astype(np.float64), 1e-12, np.array([1.0, 1.0])) is True


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_angles_of_axes_are_exact(instance):
    V, dtype = instance
    x, y = np.array([1, 0], dtype), np.array([0, 1], dtype)
    assert V.Sin(x, y) == 1.0 and V.Cos(x, y) == 0.0
    assert V.Sin(x, x) == 0.0


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_the_same_array_twice_reads_its_old_values(instance):
    V, dtype = instance
    a = np.array([1.5, -2.0, 0.25], dtype)
    V.Add(a, a)
    assert a.tolist() == [3.0, -4.0, 0.5]
    V.Sub(a, a)
    assert bits(a) == bits(np.zeros(3, dtype))
    b = np.array([3.0, -4.0], dtype)
    V.Decompose(b, b)
    assert bits(b) == bits(np.zeros(2, dtype))


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_rows_of_a_matrix_are_vectors(instance):
    V, dtype = instance
    m = np.array([[1.0, 2.0, 3.0], [10.0, 20.0, 30.0]], dtype)
    V.Add(m[0], m[1])
    V.Scale(0.5, m[1])
    assert m.tolist() == [[11.0, 22.0, 33.0], [5.0, 10.0, 15.0]]
    assert V.Dot(m[0], m[1]) == dot(m[0], m[1])


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_empty_vectors_are_valid(instance):
    V, dtype = instance
    empty = np.zeros(0, dtype)
    assert V.Dim(empty) == 0 and V.NormSqr(empty) == 0.0
    assert math.isnan(V.Cos(empty, empty))
    assert V.ToText(empty) == "()"
