# SPDX-License-Identifier: MIT
"""numpy-style functions that return new arrays.

Each is the library's in-place operation on a fresh output, so its bits are the operation's:
matmul and dot are Mul (every element a sum from +0.0 over k increasing, in double, rounded once
to the element type), solve, inv and det the solver's Solve, Inverse and Determinant,
triangularize the Gaussian elimination. Inputs are float32 or float64 arrays (or what
numpy.asarray makes one of, such as a list of floats), both of one dtype: anything else is a
TypeError, for tarvex never converts a dtype. They may be read-only, strided or of either byte
order; they are copied where the operation needs contiguous rows.
"""

from __future__ import annotations

import math
from collections import namedtuple

import numpy as np
from numpy.typing import ArrayLike

from . import _tarvex

_Instances = namedtuple("_Instances", "matrix elimination solver")
_INSTANCES = {
    np.dtype(np.float32): _Instances(_tarvex.RMxN, _tarvex.GaussElimReal, _tarvex.SolverReal),
    np.dtype(np.float64): _Instances(_tarvex.LRMxN, _tarvex.GaussElimLongReal,
                                     _tarvex.SolverLongReal),
}


class SolveError(np.linalg.LinAlgError):
    """A system that tarvex.solve or tarvex.inv cannot solve; ``status`` is the SolveStatus:
    NotFinite (an input element is an infinity or a NaN), Singular (a pivot is zero) or Overflow
    (the pivots are not zero but the solution is not finite)."""

    def __init__(self, function, status):
        super().__init__(f"tarvex.{function}: the system is {_STATUS_TEXT[status]} "
                         f"(SolveStatus.{status.name})")
        self.function = function
        self.status = status

    def __reduce__(self):
        return type(self), (self.function, self.status)


_STATUS_TEXT = {
    _tarvex.SolveStatus.NotFinite: "not finite",
    _tarvex.SolveStatus.Singular: "singular",
    _tarvex.SolveStatus.Overflow: "too large to solve in its precision",
}


def _operands(function, **arrays):
    """The arrays as C-contiguous, aligned numpy arrays of one native float dtype (copies only
    where they are not), and the instances of that dtype."""
    converted = {name: np.asarray(a) for name, a in arrays.items()}
    for name, array in converted.items():
        if array.dtype.kind != "f" or array.dtype.itemsize not in (4, 8):
            raise TypeError(f"tarvex.{function}: {name} must be an array of float32 or float64, "
                            f"not {array.dtype}")
    dtypes = {a.dtype.newbyteorder("=") for a in converted.values()}
    if len(dtypes) > 1:
        described = " and ".join(f"{name} is {a.dtype}" for name, a in converted.items())
        raise TypeError(f"tarvex.{function}: {described}; convert one of them: tarvex never "
                        f"does")
    dtype = dtypes.pop()
    return [np.require(a, dtype, "CA") for a in converted.values()], _INSTANCES[dtype]


def _result(function, shape, dtype, out, inputs):
    """Where a product goes: `out` itself when the operation can write it in place and it shares
    no memory with an input (a shared one would be read as it is written); else a fresh array."""
    if out is None:
        return np.empty(shape, dtype)
    if not isinstance(out, np.ndarray):
        raise TypeError(f"tarvex.{function}: out must be a numpy array, not {type(out).__name__}")
    if out.dtype != dtype or out.shape != shape:
        raise ValueError(f"tarvex.{function}: out must be of dtype {dtype} and shape {shape}, "
                         f"not {out.dtype} and {out.shape}")
    if (out.flags.c_contiguous and out.flags.aligned and out.flags.writeable
            and not any(np.may_share_memory(out, a) for a in inputs)):
        return out
    return np.empty(shape, dtype)


def _delivered(result, out):
    if out is None or result is out:
        return result
    out[...] = result
    return out


def _mul(instances, a, b, r):
    """r := a b for 2-D arrays. Without rows or inner terms there is nothing for Mul to do, which
    refuses a matrix without rows: each element is its empty sum, +0.0."""
    if 0 in a.shape or 0 in b.shape:
        r.fill(0.0)
    else:
        instances.matrix.Mul(a, b, r)


def matmul(a: ArrayLike, b: ArrayLike, out: np.ndarray | None = None) -> np.ndarray:
    """The matrix product of a and b, with numpy.matmul's shapes: 2-D by 2-D; a 1-D operand is a
    row (a) or a column (b) whose axis is then removed; stacks of matrices broadcast over their
    leading axes. Every element is the library's product sum, the bits of Mul. ``out``, of the
    result's dtype and shape, receives the result and is returned; it may overlap a or b."""
    (a, b), instances = _operands("matmul", a=a, b=b)
    if a.ndim == 0 or b.ndim == 0:
        raise ValueError("tarvex.matmul: a and b must have at least one dimension; "
                         "multiply scalars with *")
    a2 = a if a.ndim > 1 else a[np.newaxis, :]
    b2 = b if b.ndim > 1 else b[:, np.newaxis]
    if a2.shape[-1] != b2.shape[-2]:
        raise ValueError(f"tarvex.matmul: a of shape {a.shape} and b of shape {b.shape} do not "
                         f"conform: {a2.shape[-1]} != {b2.shape[-2]}")
    batch = np.broadcast_shapes(a2.shape[:-2], b2.shape[:-2])
    full = batch + (a2.shape[-2], b2.shape[-1])
    shape = batch + full[-2:-1] * (a.ndim > 1) + full[-1:] * (b.ndim > 1)
    r = _result("matmul", shape, a.dtype, out, (a, b))
    r_full = r.reshape(full)
    a_full = np.broadcast_to(a2, batch + a2.shape[-2:])
    b_full = np.broadcast_to(b2, batch + b2.shape[-2:])
    for index in np.ndindex(batch):
        _mul(instances, a_full[index], b_full[index], r_full[index])
    if not shape and out is None:
        return r[()]
    return _delivered(r, out)


def dot(a: ArrayLike, b: ArrayLike, out: np.ndarray | None = None) -> np.ndarray:
    """numpy.dot of a and b: the inner product of two vectors (a numpy scalar of their dtype),
    the matrix product of two matrices, and for more dimensions the sum over a's last axis and
    b's second-to-last (b's only, for a vector). Every element is the library's product sum,
    the bits of Mul on a's rows and b's columns. ``out`` as in matmul."""
    (a, b), instances = _operands("dot", a=a, b=b)
    if a.ndim == 0 or b.ndim == 0:
        raise ValueError("tarvex.dot: a and b must have at least one dimension; "
                         "multiply scalars with *")
    inner = b.shape[-2] if b.ndim > 1 else b.shape[0]
    if a.shape[-1] != inner:
        raise ValueError(f"tarvex.dot: a of shape {a.shape} and b of shape {b.shape} do not "
                         f"conform: {a.shape[-1]} != {inner}")
    b_columns = np.moveaxis(b, -2, 0) if b.ndim > 1 else b
    shape = a.shape[:-1] + b_columns.shape[1:]
    rows = a.reshape(math.prod(a.shape[:-1]), inner)
    columns = np.ascontiguousarray(b_columns.reshape(inner, math.prod(b_columns.shape[1:])))
    r = _result("dot", shape, a.dtype, out, (a, b))
    _mul(instances, rows, columns, r.reshape(rows.shape[0], columns.shape[1]))
    if not shape and out is None:
        return r[()]
    return _delivered(r, out)


def _square(function, **arrays):
    """The operands, the first a square matrix, as _operands gives them."""
    operands, instances = _operands(function, **arrays)
    name, A = next(iter(arrays)), operands[0]
    if A.ndim != 2 or A.shape[0] != A.shape[1]:
        raise ValueError(f"tarvex.{function}: {name} must be a square matrix, not of shape "
                         f"{A.shape}")
    return operands, instances


def solve(A: ArrayLike, B: ArrayLike) -> np.ndarray:
    """X with A X = B, for the square A and B a vector or a matrix of right-hand sides (one per
    column): the solver's Solve on the augmented [A | B], Gaussian elimination with signed row
    exchanges, then back substitution. Raises SolveError (a numpy.linalg.LinAlgError) unless the
    system is solved; a matrix without rows is a SubscriptFault."""
    (A, B), instances = _square("solve", A=A, B=B)
    n = A.shape[0]
    if B.ndim not in (1, 2) or B.shape[0] != n:
        raise ValueError(f"tarvex.solve: B must be a vector or a matrix of {n} rows, as A, not "
                         f"of shape {B.shape}")
    ab = np.empty((n, n + (B.shape[1] if B.ndim == 2 else 1)), A.dtype)
    ab[:, :n] = A
    ab[:, n:] = B.reshape(n, -1)
    status = instances.solver.Solve(ab)
    if status != _tarvex.SolveStatus.Solved:
        raise SolveError("solve", status)
    return ab[:, n:].reshape(B.shape)


def inv(A: ArrayLike) -> np.ndarray:
    """The inverse of the square A: the solver's Inverse, the system A X = I. Raises SolveError
    (a numpy.linalg.LinAlgError) unless it is solved."""
    (A,), instances = _square("inv", A=A)
    n = A.shape[0]
    ai = np.empty((n, 2 * n), A.dtype)
    ai[:, :n] = A
    status = instances.solver.Inverse(ai)
    if status != _tarvex.SolveStatus.Solved:
        raise SolveError("inv", status)
    return ai[:, n:].copy()


def det(A: ArrayLike) -> np.float64:
    """The determinant of the square A as a float64 scalar, whatever A's dtype: the solver's
    Determinant, the product of the pivots of the elimination in double, which a float32 result
    would round. Zero for a singular matrix, an infinity or a NaN where A holds one; never an
    error."""
    (A,), instances = _square("det", A=A)
    return np.float64(instances.solver.Determinant(np.array(A, order="C")))


def triangularize(m: ArrayLike, total: bool = False) -> np.ndarray:
    """A copy of m after Gaussian elimination with signed row exchanges (GaussElim's
    Triangularize): zeros below the diagonal, or row-echelon form when ``total``. A stack of
    matrices (more than two dimensions) is eliminated matrix by matrix."""
    (m,), instances = _operands("triangularize", m=m)
    if m.ndim < 2:
        raise ValueError(f"tarvex.triangularize: m must be a matrix or a stack of them, not "
                         f"{m.ndim}-D")
    m = np.array(m, order="C")
    for index in np.ndindex(m.shape[:-2]):
        instances.elimination.Triangularize(m[index], total)
    return m
