"""Products and batched eliminations of dask arrays, with the bits of one process.

`matmul` and `triangularize` build dask graphs whose blocks each call the library once, so that
every sum and every elimination is formed whole, on one worker, in the library's order: the
computed array has exactly the bits of the one-process call on the whole arrays, for any
chunking and any number of workers. Chunks that would split a sum (the inner dimension of a
product) or a matrix (the last two axes of a stack) are rechunked first; that moves data between
workers, and is the price of the bits. Every other chunking is kept.

Importing this module needs dask; `import tarvex` does not.
"""

from __future__ import annotations

from typing import Union

import dask.array as da
import numpy as np

from ._tarvex import GaussElimLongReal, GaussElimReal, LRMxN, RMxN

__all__ = ["matmul", "triangularize"]

ArrayLike = Union[da.Array, np.ndarray]

_MATRIX = {np.dtype(np.float32): RMxN, np.dtype(np.float64): LRMxN}
_GAUSS_ELIM = {np.dtype(np.float32): GaussElimReal, np.dtype(np.float64): GaussElimLongReal}


def matmul(x: ArrayLike, y: ArrayLike) -> da.Array:
    """The product x y of a 2-D x and a 2-D (or 1-D) y, as a dask array.

    Its computed value has exactly the bits of the library's product on the whole arrays,
    `r := 0; LRMxN.Mul(x, y, r)` (`RMxN` for float32; `MapCol(x, y, r)` for a 1-D y), whatever
    the chunks of x and y. Each element is one sum over the inner dimension K, which must not be
    split: the library forms a float32 product's sums in double and rounds once, and a split
    double sum added back is reassociated, so both would change bits. Hence x is rechunked to one
    chunk along axis 1 and y to one along axis 0 when they are split there; this moves whole rows
    of x and whole columns of y to the workers that need them. The result keeps x's row chunks
    and y's column chunks, and each output block is one task, computed once.

    x and y are dask or numpy arrays, both float32 or both float64 (else TypeError), of shapes
    (M, K) and (K, N) or (K,) (else ValueError). The library's faults are raised as it raises
    them: a product with M = 0 raises SubscriptFault at once, one of a 2-D y with K = 0 when
    computed.
    """
    x, y = da.asarray(x), da.asarray(y)
    dtype = _dtype("matmul", x, y)
    if x.ndim != 2 or y.ndim not in (1, 2) or x.shape[1] != y.shape[0]:
        raise ValueError(
            f"tarvex.dask.matmul: shapes {x.shape} and {y.shape} do not conform: x must be "
            "(M, K), y (K, N) or (K,)")
    if x.shape[0] == 0:
        # A block without rows is skipped, so no block would raise the library's fault.
        _product(np.zeros(x.shape, dtype), np.zeros(y.shape, dtype),
                 np.zeros((0,) + y.shape[1:], dtype))
    x, y = x.rechunk({1: -1}), y.rechunk({0: -1})
    # Blocks are passed in lists along K, each of one block: unlike concatenate=True, no copy.
    return da.blockwise(_mul_block, "ij"[:y.ndim], x, "ik", y, "kj"[:y.ndim], dtype=dtype,
                        meta=np.empty((0,) * y.ndim, dtype))


def triangularize(x: ArrayLike, total: bool = False) -> da.Array:
    """Gaussian elimination of each matrix of a stack x of shape (..., M, N), as a dask array.

    Each matrix is eliminated as `GaussElimLongReal.Triangularize(copy, total)`
    (`GaussElimReal` for float32), so the computed value has exactly the bits of that call on
    every matrix in one process, whatever the chunks. A matrix is eliminated whole: chunks that
    split the last two axes are rechunked to whole matrices, which moves data between workers;
    the chunks of the batch axes are kept, one task per block. x itself is never written.

    x is a dask or numpy array of float32 or float64 (else TypeError) with at least two axes
    (else ValueError). A matrix without rows raises SubscriptFault when computed.
    """
    x = da.asarray(x)
    dtype = _dtype("triangularize", x)
    if x.ndim < 2:
        raise ValueError(
            f"tarvex.dask.triangularize: shape {x.shape} is not a stack of matrices (..., M, N)")
    x = x.rechunk({x.ndim - 2: -1, x.ndim - 1: -1})
    return x.map_blocks(_triangularize_block, dtype=dtype, total=total)


def _dtype(operation: str, *arrays: da.Array) -> np.dtype:
    """The dtype shared by arrays, float32 or float64; TypeError otherwise."""
    dtypes = [a.dtype for a in arrays]
    if dtypes[0] not in _MATRIX or any(d != dtypes[0] for d in dtypes):
        raise TypeError(f"tarvex.dask.{operation}: the arrays must be all float32 or all float64, "
                        f"not {', '.join(map(str, dtypes))}")
    return dtypes[0]


def _usable(block: np.ndarray) -> np.ndarray:
    """The block itself, or an aligned, C-contiguous, writable copy. A worker may receive blocks
    as unaligned or read-only views of its network buffers, which the library refuses."""
    return np.require(block, requirements="ACW")


def _product(x: np.ndarray, y: np.ndarray, r: np.ndarray) -> None:
    """r := x y by the library."""
    matrix = _MATRIX[x.dtype]
    (matrix.Mul if y.ndim == 2 else matrix.MapCol)(_usable(x), _usable(y), r)


def _mul_block(x_blocks: list[np.ndarray], y_blocks: list[np.ndarray]) -> np.ndarray:
    (x,), (y,) = x_blocks, y_blocks
    r = np.zeros(x.shape[:1] + y.shape[1:], x.dtype)
    if len(x):  # a chunk without rows, of a matrix that has rows elsewhere, has nothing to sum
        _product(x, y, r)
    return r


def _triangularize_block(block: np.ndarray, total: bool) -> np.ndarray:
    # A copy, aligned and C-contiguous, so that the input block (perhaps shared) stays as it is.
    out = np.array(block, order="C")
    triangularize_matrix = _GAUSS_ELIM[out.dtype].Triangularize
    for index in np.ndindex(out.shape[:-2]):
        triangularize_matrix(out[index], total)
    return out
