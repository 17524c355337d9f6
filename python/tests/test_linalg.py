# SPDX-License-Identifier: MIT
"""The numpy-style functions: new arrays whose bits are those of the in-place operation on a fresh
output, numpy's shapes, and errors a numpy user catches."""

import pickle

import numpy as np
import pytest

import reference
import tarvex
from reference import bits

DTYPES = [pytest.param(np.float32, id="float32"), pytest.param(np.float64, id="float64")]
MATRIX = {np.float32: tarvex.RMxN, np.float64: tarvex.LRMxN}
SOLVER = {np.float32: tarvex.SolverReal, np.float64: tarvex.SolverLongReal}
ELIMINATION = {np.float32: tarvex.GaussElimReal, np.float64: tarvex.GaussElimLongReal}


def random(dtype, *shape, seed=1):
    return np.random.default_rng(seed).standard_normal(shape).astype(dtype)


def reference_product(a, b):
    """a b for 2-D arrays, in the documented order, rounded to their dtype."""
    r = np.empty((a.shape[0], b.shape[1]), a.dtype)
    reference.mul_in_place(a, b, r)
    return r


# (shape of a, shape of b) as numpy.matmul takes them
MATMUL_SHAPES = [
    pytest.param((5, 7), (7, 3), id="matrices"),
    pytest.param((7,), (7, 3), id="row-vector"),
    pytest.param((5, 7), (7,), id="column-vector"),
    pytest.param((7,), (7,), id="vectors"),
    pytest.param((2, 5, 7), (7, 3), id="stack-by-matrix"),
    pytest.param((2, 1, 5, 7), (3, 7, 4), id="broadcast-stacks"),
]


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("a_shape, b_shape", MATMUL_SHAPES)
def test_matmul_has_numpys_shapes_and_the_documented_bits(a_shape, b_shape, dtype):
    a, b = random(dtype, *a_shape, seed=2), random(dtype, *b_shape, seed=3)
    r = tarvex.matmul(a, b)
    expected_shape = np.matmul(a, b).shape
    assert r.shape == expected_shape and r.dtype == dtype
    # Every element is the sequential sum of its row of a and column of b.
    a2 = a.reshape(a_shape if len(a_shape) > 1 else (1, -1))
    b2 = b.reshape(b_shape if len(b_shape) > 1 else (-1, 1))
    batch = np.broadcast_shapes(a2.shape[:-2], b2.shape[:-2])
    a_full = np.broadcast_to(a2, batch + a2.shape[-2:])
    b_full = np.broadcast_to(b2, batch + b2.shape[-2:])
    expected = np.stack([reference_product(a_full[i], b_full[i]) for i in np.ndindex(batch)])
    assert bits(np.reshape(r, -1)) == bits(expected.reshape(-1))


@pytest.mark.parametrize("dtype", DTYPES)
def test_a_vector_product_is_a_scalar_of_the_dtype(dtype):
    a, b = random(dtype, 9, seed=4), random(dtype, 9, seed=5)
    for product in (tarvex.matmul(a, b), tarvex.dot(a, b)):
        assert type(product) is np.dtype(dtype).type
        assert bits(product) == bits(dtype(reference.dot(a, b)))


# (shape of a, shape of b) as numpy.dot takes them
DOT_SHAPES = [
    pytest.param((5, 7), (7, 3), id="matrices"),
    pytest.param((5, 7), (7,), id="matrix-vector"),
    pytest.param((7,), (7, 3), id="vector-matrix"),
    pytest.param((2, 3, 7), (7,), id="stack-vector"),
    pytest.param((2, 3, 7), (4, 7, 2), id="stacks"),
]


@pytest.mark.parametrize("a_shape, b_shape", DOT_SHAPES)
def test_dot_sums_over_as_last_axis_and_bs_second_to_last(a_shape, b_shape):
    a, b = random(np.float32, *a_shape, seed=6), random(np.float32, *b_shape, seed=7)
    r = tarvex.dot(a, b)
    expected = np.dot(a, b)
    assert r.shape == expected.shape and r.dtype == np.float32
    np.testing.assert_allclose(r, expected, rtol=1e-5, atol=1e-5)
    # Element by element, the sequential sum in double rounded once to float32.
    for index in np.ndindex(r.shape):
        row = a[index[:a.ndim - 1]]
        rest = index[a.ndim - 1:]
        column = b[(*rest[:-1], slice(None), rest[-1])] if b.ndim > 1 else b
        assert bits(r[index]) == bits(np.float32(reference.dot(row, column)))


def test_inputs_as_users_hold_them_give_the_bits_of_contiguous_copies():
    base = random(np.float64, 8, 12, seed=8)
    m = base[1::2, 2:9]  # strided rows, a sub-block
    n = random(np.float64, 9, 7, seed=9).T  # transposed: Fortran order
    read_only = np.array(m)
    read_only.flags.writeable = False
    big_endian = m.astype(">f8")
    expected = tarvex.matmul(np.ascontiguousarray(m), np.ascontiguousarray(n))
    for a in (m, read_only, big_endian, m.tolist()):
        assert bits(tarvex.matmul(a, n)) == bits(expected)
    assert bits(tarvex.dot(m, n)) == bits(expected)
    assert big_endian.dtype.byteorder == ">"  # the input is left as it was


@pytest.mark.parametrize("function", [tarvex.matmul, tarvex.dot])
def test_out_receives_the_result_even_when_it_is_an_input(function):
    a, b = random(np.float64, 4, 4, seed=10), random(np.float64, 4, 4, seed=11)
    expected = function(a, b)
    out = np.empty((4, 4))
    assert function(a, b, out=out) is out and bits(out) == bits(expected)
    # Written in place, Mul would read a's rows as it rewrites them; out=a is a fresh output.
    a_copy = a.copy()
    assert function(a_copy, b, out=a_copy) is a_copy and bits(a_copy) == bits(expected)
    strided = np.empty((4, 8))[:, ::2]
    assert function(a, b, out=strided) is strided and bits(strided) == bits(expected)


@pytest.mark.parametrize("out, error", [
    pytest.param(np.empty((4, 3)), ValueError, id="shape"),
    pytest.param(np.empty((4, 4), np.float32), ValueError, id="dtype"),
    pytest.param([[0.0] * 4] * 4, TypeError, id="list"),
])
def test_an_out_that_cannot_hold_the_result_is_refused(out, error):
    with pytest.raises(error, match="tarvex.matmul: out must be"):
        tarvex.matmul(np.ones((4, 4)), np.ones((4, 4)), out=out)


@pytest.mark.parametrize("a_shape, b_shape, shape", [
    pytest.param((3, 0), (0, 2), (3, 2), id="no-inner-terms"),
    pytest.param((0, 4), (4, 2), (0, 2), id="no-rows"),
    pytest.param((3, 4), (4, 0), (3, 0), id="no-columns"),
])
def test_empty_products_are_empty_sums(a_shape, b_shape, shape):
    r = tarvex.matmul(np.ones(a_shape), np.ones(b_shape))
    assert r.shape == shape and bits(r) == bits(np.zeros(shape))  # +0.0, never -0.0


@pytest.mark.parametrize("function", [tarvex.matmul, tarvex.dot])
@pytest.mark.parametrize("a, b, words", [
    pytest.param(np.ones((2, 2), np.int64), np.ones((2, 2)), "a must be an array of float32 or "
                 "float64, not int64", id="int"),
    pytest.param(np.ones((2, 2)), np.ones((2, 2), np.float16), "b must be an array of float32 or "
                 "float64, not float16", id="float16"),
    pytest.param(np.ones((2, 2), np.float32), np.ones((2, 2)), "a is float32 and b is float64",
                 id="mixed"),
    pytest.param(np.ones((2, 2), np.complex128), np.ones((2, 2)), "not complex128",
                 id="complex"),
])
def test_no_dtype_is_converted(function, a, b, words):
    with pytest.raises(TypeError, match=words):
        function(a, b)


@pytest.mark.parametrize("call, words", [
    pytest.param(lambda: tarvex.matmul(np.ones((2, 3)), np.ones((2, 3))), "do not conform: 3 != 2",
                 id="matmul-shapes"),
    pytest.param(lambda: tarvex.dot(np.ones(3), np.ones(4)), "do not conform: 3 != 4",
                 id="dot-shapes"),
    pytest.param(lambda: tarvex.matmul(np.float64(2.0), np.ones(2)), "at least one dimension",
                 id="scalar"),
    pytest.param(lambda: tarvex.solve(np.ones((2, 3)), np.ones(2)), "A must be a square matrix",
                 id="solve-not-square"),
    pytest.param(lambda: tarvex.solve(np.eye(2), np.ones(3)), "B must be a vector or a matrix of 2",
                 id="solve-rows"),
    pytest.param(lambda: tarvex.inv(np.ones(3)), "A must be a square matrix", id="inv-vector"),
    pytest.param(lambda: tarvex.triangularize(np.ones(3)), "m must be a matrix",
                 id="triangularize-vector"),
])
def test_shapes_that_do_not_fit_are_value_errors(call, words):
    with pytest.raises(ValueError, match=words):
        call()


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("rhs_shape", [(6,), (6, 3)], ids=["vector", "matrix"])
def test_solve_is_the_solver_on_the_augmented_matrix(dtype, rhs_shape):
    A, B = random(dtype, 6, 6, seed=12), random(dtype, *rhs_shape, seed=13)
    X = tarvex.solve(A, B)
    ab = np.hstack([A, B.reshape(6, -1)])
    assert SOLVER[dtype].Solve(ab) == tarvex.SolveStatus.Solved
    assert X.shape == B.shape and X.dtype == dtype
    assert bits(X.reshape(6, -1)) == bits(ab[:, 6:])
    np.testing.assert_allclose(A.astype(np.float64) @ X, B, rtol=1e-3, atol=1e-3)


@pytest.mark.parametrize("dtype", DTYPES)
def test_inv_and_det_are_the_solvers(dtype):
    A = random(dtype, 5, 5, seed=14)
    ai = np.hstack([A, np.full_like(A, np.nan)])  # the right half is never read
    assert SOLVER[dtype].Inverse(ai) == tarvex.SolveStatus.Solved
    assert bits(tarvex.inv(A)) == bits(ai[:, 5:])
    a = A.copy()
    expected = SOLVER[dtype].Determinant(a)
    determinant = tarvex.det(A)
    assert type(determinant) is np.float64 and bits(determinant) == reference.double_bits(expected)
    assert bits(a) != bits(A)  # the solver's own works in place; det left A alone


@pytest.mark.parametrize("A, status", [
    pytest.param(np.array([[1.0, 2.0], [2.0, 4.0]]), tarvex.SolveStatus.Singular, id="singular"),
    pytest.param(np.array([[1.0, np.nan], [2.0, 4.0]]), tarvex.SolveStatus.NotFinite,
                 id="not-finite"),
    pytest.param(np.array([[1e-300, 1.0], [0.0, 1e-300]]), tarvex.SolveStatus.Overflow,
                 id="overflow"),
])
@pytest.mark.parametrize("function", [
    pytest.param(lambda A: tarvex.solve(A, np.ones(2)), id="solve"),
    pytest.param(tarvex.inv, id="inv"),
])
def test_an_unsolved_system_is_a_linalg_error_naming_the_status(function, A, status):
    with pytest.raises(np.linalg.LinAlgError) as raised:
        function(A)
    assert isinstance(raised.value, tarvex.SolveError) and raised.value.status == status
    assert f"(SolveStatus.{status.name})" in str(raised.value)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert (type(copy), copy.status, str(copy)) == (tarvex.SolveError, status, str(raised.value))


def test_det_of_a_singular_matrix_is_zero_not_an_error():
    assert tarvex.det(np.array([[1.0, 2.0], [2.0, 4.0]])) == 0.0


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("total", [False, True])
def test_triangularize_returns_an_eliminated_copy(dtype, total):
    stack = random(dtype, 3, 4, 5, seed=15)
    stack[1, :, 0] = 0.0  # a zero pivot column, where total changes the result
    original = stack.copy()
    result = tarvex.triangularize(stack, total=total)
    assert bits(stack) == bits(original)
    for k in range(3):
        m = original[k].copy()
        ELIMINATION[dtype].Triangularize(m, total)
        assert bits(result[k]) == bits(m)
    assert bits(tarvex.triangularize(original[0].T, total)) == bits(
        tarvex.triangularize(np.ascontiguousarray(original[0].T), total))


def test_the_solver_classes_fault_for_their_instance():
    with pytest.raises(tarvex.AssertionFault) as raised:
        tarvex.SolverLongReal.Determinant(np.ones((2, 3)))
    assert raised.value.instance == "SolverLongReal"
    with pytest.raises(tarvex.SubscriptFault) as raised:
        tarvex.SolverReal.Solve(np.ones((0, 1), np.float32))
    assert raised.value.instance == "SolverReal"
