# SPDX-License-Identifier: MIT
"""Matrices whose rows are contiguous but a row stride apart (numpy slices) are used in place."""

import numpy as np
import pytest

import tarvex
from conftest import MATRIX_INSTANCES
from reference import bits

GUARD = -7.5
SOLVER = {np.float32: tarvex.SolverReal, np.float64: tarvex.SolverLongReal}
ELIMINATION = {np.float32: tarvex.GaussElimReal, np.float64: tarvex.GaussElimLongReal}

# Views of a 20 x 24 array, each with its rows contiguous: (a slice of the rows, of the columns).
SLICES = [
    pytest.param((slice(None), slice(2, 10)), id="a[:, 2:10]"),
    pytest.param((slice(1, None, 2), slice(None)), id="a[1::2]"),
    pytest.param((slice(1, 20, 3), slice(4, 20)), id="a[1:20:3, 4:20]"),
]


def guarded(dtype, where, shape, seed):
    """A guard-filled 20 x 24 array, and its view `where` cut to `shape`, of random values."""
    host = np.full((20, 24), GUARD, dtype)
    view = host[where][: shape[0], : shape[1]]
    assert view.shape == shape and view.base is host and not view.flags.c_contiguous
    view[...] = np.random.default_rng(seed).standard_normal(shape).astype(dtype)
    return host, view


def outside(where, shape):
    """Where the guard band of guarded(..., where, shape, ...) lies."""
    mask = np.ones((20, 24), bool)
    mask[where][: shape[0], : shape[1]] = False
    return mask


# (call on the matrices, their shapes): the first matrix is written, the others only read.
CALLS = [
    pytest.param(lambda X, m: X.Fill(m, 1.0 / 3.0), [(4, 5)], id="Fill"),
    pytest.param(lambda X, m: X.Identity(m), [(4, 5)], id="Identity"),
    pytest.param(lambda X, m: X.Diagonal(m, np.array([0.1, -5.0, 2.0, 3.0])), [(4, 5)],
                 id="Diagonal"),
    pytest.param(lambda X, a: X.Set(a, 3, 4, 0.1), [(4, 5)], id="Set"),
    pytest.param(lambda X, r, m, n: X.Mul(m, n, r), [(4, 3), (4, 5), (5, 3)], id="Mul"),
    pytest.param(lambda X, m: X.Triangularize(m, False), [(4, 5)], id="Triangularize"),
    pytest.param(lambda X, a, c: X.FromReal(a, c.astype(np.float32)), [(4, 5), (4, 5)],
                 id="FromReal"),
    pytest.param(lambda X, ab: SOLVER[ab.dtype.type].Solve(ab), [(4, 5)], id="Solve"),
    pytest.param(lambda X, a: SOLVER[a.dtype.type].Determinant(a), [(4, 4)], id="Determinant"),
    pytest.param(lambda X, ai: SOLVER[ai.dtype.type].Inverse(ai), [(4, 8)], id="Inverse"),
    pytest.param(lambda X, m: ELIMINATION[m.dtype.type].Triangularize(m, True), [(4, 5)],
                 id="GaussElim"),
    pytest.param(lambda X, m: tarvex.LRN.Triangularize(m, False) if m.dtype == np.float64
                 else tarvex.RN.Triangularize(m, False), [(4, 5)], id="vector-Triangularize"),
]


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
@pytest.mark.parametrize("where", SLICES)
@pytest.mark.parametrize("call, shapes", CALLS)
def test_writes_land_in_the_callers_array_with_the_bits_of_a_copy(instance, where, call, shapes):
    X, dtype = instance
    hosts, views = zip(*(guarded(dtype, where, shape, seed) for seed, shape in enumerate(shapes)))
    copies = [np.ascontiguousarray(v) for v in views]
    before = [h.copy() for h in hosts]
    call(X, *views)
    call(X, *copies)
    assert bits(views[0]) == bits(copies[0])
    assert not np.array_equal(hosts[0], before[0])  # the call wrote into the caller's array
    for host, old, shape in zip(hosts, before, shapes):
        band = outside(where, shape)
        assert np.array_equal(host[band], old[band]), "an element outside the view changed"
    for view, copy in zip(views[1:], copies[1:]):
        assert bits(view) == bits(copy)


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
@pytest.mark.parametrize("where", SLICES)
def test_reads_of_every_matrix_operation_match_a_copy(instance, where):
    X, dtype = instance
    _, m = guarded(dtype, where, (4, 5), 1)
    copy = np.ascontiguousarray(m)
    a, b = np.arange(4, dtype=dtype) / 3, np.arange(5, dtype=dtype) / 7
    assert (X.NRows(m), X.NCols(m)) == (4, 5)
    assert X.Get(m, 3, 4) == X.Get(copy, 3, 4)
    assert X.ToText(m) == X.ToText(copy)
    r, r_copy = np.zeros(5, dtype), np.zeros(5, dtype)
    X.MapRow(a, m, r)
    X.MapRow(a, copy, r_copy)
    assert bits(r) == bits(r_copy)
    r, r_copy = np.zeros(4, dtype), np.zeros(4, dtype)
    X.MapCol(m, b, r)
    X.MapCol(copy, b, r_copy)
    assert bits(r) == bits(r_copy)
    _, c = guarded(np.float64, where, (4, 5), 2)
    c_copy = np.zeros((4, 5))
    X.ToLongReal(m, c)
    X.ToLongReal(copy, c_copy)
    assert bits(c) == bits(c_copy)


def test_a_slice_of_an_identity_squared_without_a_copy():
    eye = np.zeros((3, 3))
    tarvex.LRMxN.Identity(eye)
    block = eye[:2, :2]
    r = np.zeros((3, 3))
    tarvex.LRMxN.Mul(block, block, r[1:, 1:])
    assert r.tolist() == [[0, 0, 0], [0, 1, 0], [0, 0, 1]]


def misaligned_matrix():
    storage = bytearray(8 * 6 + 1)
    return np.frombuffer(storage, dtype=np.float64, offset=1, count=6).reshape(2, 3)


def record_field():
    # Rows of 3 doubles, 28 bytes apart: not a whole number of elements.
    records = np.zeros(4, dtype=[("m", np.float64, (3,)), ("tag", np.int32)])
    return records["m"]


# (a matrix argument that must be refused, words the message must hold)
REFUSED = [
    pytest.param(lambda: np.asfortranarray(np.ones((3, 4))), "C-contiguous rows", id="fortran"),
    pytest.param(lambda: np.ones((3, 8))[:, ::2], "C-contiguous rows", id="column-strided"),
    pytest.param(lambda: np.ones((3, 4))[::-1], "C-contiguous rows", id="reversed-rows"),
    pytest.param(lambda: np.ones((3, 4))[:, ::-1], "C-contiguous rows", id="reversed-columns"),
    pytest.param(lambda: np.ones((3, 4)).T, "C-contiguous rows", id="transposed"),
    pytest.param(lambda: np.broadcast_to(np.ones(4), (3, 4)), "C-contiguous rows",
                 id="zero-stride"),
    pytest.param(record_field, "C-contiguous rows", id="stride-not-whole-elements"),
    pytest.param(misaligned_matrix, "aligned", id="misaligned"),
]


@pytest.mark.parametrize("make, words", REFUSED)
def test_matrices_the_library_cannot_see_are_refused(make, words):
    bad = make()
    with pytest.raises(ValueError) as refused:
        tarvex.LRMxN.Mul(bad, np.ones((bad.shape[1], 2)), np.zeros((bad.shape[0], 2)))
    assert "argument 'm'" in str(refused.value) and words in str(refused.value)
    assert not isinstance(refused.value, tarvex.Fault)


def test_vectors_stay_contiguous():
    with pytest.raises(ValueError, match="C-contiguous"):
        tarvex.LRN.Fill(np.ones(6)[::2], 1.0)


def test_rows_closer_than_a_row_are_a_fault_of_the_operation():
    base = np.arange(12.0)
    overlapping = np.lib.stride_tricks.as_strided(base, shape=(3, 4), strides=(16, 8))
    overlapping.flags.writeable = False
    with pytest.raises(tarvex.AssertionFault) as fault:
        tarvex.LRMxN.ToText(overlapping)
    assert fault.value.instance == "LRMxN"
