# SPDX-License-Identifier: MIT
"""Every matrix and elimination operation, on the caller's 2-D arrays."""

import numpy as np
import pytest

import tarvex
from conftest import MATRIX_INSTANCES
from reference import bits, map_col_in_place, map_row_in_place, mul_in_place

M = [[0.1, -2.0, 3.5], [1e-3, 7.0, -0.3]]
N = [[1.0 / 3.0, 2.0], [-0.7, 5.0], [1e-3, 9.0]]


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_shape_access_and_construction(instance):
    X, dtype = instance
    m = np.array(M, dtype)
    assert (X.NRows(m), X.NCols(m)) == (2, 3)
    assert X.Get(m, 1, 2) == float(dtype(-0.3))
    X.Set(m, 0, 1, 0.1)
    assert m[0, 1] == dtype(0.1)
    X.Fill(m, 1.0 / 3.0)
    assert bits(m) == bits(np.full((2, 3), 1.0 / 3.0, dtype))
    X.Identity(m)
    assert m.tolist() == [[1, 0, 0], [0, 1, 0]]
    X.Diagonal(m, np.array([0.1, -5.0]))
    assert bits(m) == bits(np.array([[0.1, 0, 0], [0, -5.0, 0]], dtype))


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_products_give_the_documented_sums(instance):
    X, dtype = instance
    m, n = np.array(M, dtype), np.array(N, dtype)
    r, expected = np.zeros((2, 2), dtype), np.zeros((2, 2), dtype)
    X.Mul(m, n, r)
    mul_in_place(m, n, expected)
    assert bits(r) == bits(expected)

    a, r_row, row_expected = np.array([0.3, -1.5], dtype), np.zeros(3, dtype), np.zeros(3, dtype)
    X.MapRow(a, m, r_row)
    map_row_in_place(a, m, row_expected)
    assert bits(r_row) == bits(row_expected)

    c, r_col, col_expected = np.array([0.3, -1.5, 2.0], dtype), np.zeros(2, dtype), np.zeros(2, dtype)
    X.MapCol(m, c, r_col)
    map_col_in_place(m, c, col_expected)
    assert bits(r_col) == bits(col_expected)


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_an_output_that_is_an_input_is_read_as_written(instance):
    X, dtype = instance
    square = np.array([[0.5, 2.0], [-1.0, 0.25]], dtype)
    m, expected = square.copy(), square.copy()
    X.Mul(m, square, m)
    mul_in_place(expected, square, expected)
    assert bits(m) == bits(expected)

    a, a_expected = np.array([3.0, 0.1], dtype), np.array([3.0, 0.1], dtype)
    X.MapRow(a, square, a)
    map_row_in_place(a_expected, square, a_expected)
    assert bits(a) == bits(a_expected)


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_conversions_between_precisions(instance):
    X, dtype = instance
    m = np.array(M, dtype)
    single, double = np.zeros((2, 3), np.float32), np.zeros((2, 3))
    X.ToReal(m, single)
    X.ToLongReal(m, double)
    assert bits(single) == bits(m.astype(np.float32))
    assert bits(double) == bits(m.astype(np.float64))
    back = np.zeros((2, 3), dtype)
    X.FromLongReal(back, np.array(M))
    assert bits(back) == bits(np.array(M).astype(dtype))
    X.FromReal(back, single)
    assert bits(back) == bits(single.astype(dtype))


# [[2, 1], [4, 3]]: row 1 is exchanged up, the row moving down negated to (-2, -1), then loses
# -0.5 times (4, 3): the determinant 2 is the product of the diagonal.
TRIANGULARIZERS = [
    pytest.param(tarvex.RMxN.Triangularize, np.float32, id="RMxN"),
    pytest.param(tarvex.LRMxN.Triangularize, np.float64, id="LRMxN"),
    pytest.param(tarvex.RN.Triangularize, np.float32, id="RN"),
    pytest.param(tarvex.LRN.Triangularize, np.float64, id="LRN"),
    pytest.param(tarvex.GaussElimReal.Triangularize, np.float32, id="GaussElimReal"),
    pytest.param(tarvex.GaussElimLongReal.Triangularize, np.float64, id="GaussElimLongReal"),
]


@pytest.mark.parametrize("triangularize, dtype", TRIANGULARIZERS)
def test_triangularize_in_place(triangularize, dtype):
    m = np.array([[2.0, 1.0], [4.0, 3.0]], dtype)
    triangularize(m, False)
    assert bits(m) == bits(np.array([[4.0, 3.0], [0.0, 0.5]], dtype))
    with pytest.raises(tarvex.SubscriptFault) as fault:
        triangularize(np.zeros((0, 2), dtype), True)
    assert fault.value.instance == ("GaussElimReal" if dtype == np.float32 else "GaussElimLongReal")


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_identity_of_a_tall_matrix_faults_after_its_square_part(instance):
    X, dtype = instance
    m = np.full((3, 2), 9.0, dtype)
    with pytest.raises(tarvex.SubscriptFault):
        X.Identity(m)
    assert m.tolist() == [[1, 0], [0, 1], [0, 0]]


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_a_matrix_without_rows_is_refused(instance):
    X, dtype = instance
    empty = np.zeros((0, 3), dtype)
    assert X.NRows(empty) == 0
    for call in (lambda: X.NCols(empty), lambda: X.Fill(empty, 1.0), lambda: X.ToText(empty)):
        with pytest.raises(tarvex.SubscriptFault) as fault:
            call()
        assert fault.value.instance == X.__name__.rsplit(".", 1)[-1]
