# SPDX-License-Identifier: MIT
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

from . import _linalg

__all__ = ["matmul", "triangularize"]

ArrayLike = Union[da.Array, np.ndarray]


def matmul(x: ArrayLike, y: ArrayLike) -> da.Array:
    """The product x y of a 2-D x and a 2-D (or 1-D) y, as a dask array.

    Its computed value has exactly the bits of tarvex.matmul(x, y) on the whole arrays, whatever
    the chunks of x and y. Each element is one sum over the inner dimension K, which must not be
    split: the library forms a float32 product's sums in double and rounds once, and a split
    double sum added back is reassociated, so both would change bits. Hence x is rechunked to one
    chunk along axis 1 and y to one along axis 0 when they are split there; this moves whole rows
    of x and whole columns of y to the workers that need them. The result keeps x's row chunks
    and y's column chunks, and each output block is one task, computed once.

    x and y are dask or numpy arrays, both float32 or both float64 (else TypeError), of shapes
    (M, K) and (K, N) or (K,) (else ValueError).
    """
    x, y = da.asarray(x), da.asarray(y)
    dtype = _dtype("matmul", x, y)
    if x.ndim != 2 or y.ndim not in (1, 2) or x.shape[1] != y.shape[0]:
        raise ValueError(
            f"tarvex.dask.matmul: shapes {x.shape} and {y.shape} do not conform: x must be "
            "(M, K), y (K, N) or (K,)")
    x, y = x.rechunk({1: -1}), y.rechunk({0: -1})
    # Blocks are passed in lists along K, each of one block: unlike concatenate=True, no copy.
    return da.blockwise(_mul_block, "ij"[:y.ndim], x, "ik", y, "kj"[:y.ndim], dtype=dtype,
                        meta=np.empty((0,) * y.ndim, dtype))


def triangularize(x: ArrayLike, total: bool = False) -> da.Array:
    """Gaussian elimination of each matrix of a stack x of shape (..., M, N), as a dask array.

    Its computed value has exactly the bits of tarvex.triangularize(x, total) on the whole
    stack, whatever the chunks. A matrix is eliminated whole: chunks that split the last two
    axes are rechunked to whole matrices, which moves data between workers; the chunks of the
    batch axes are kept, one task per block. x itself is never written.

    x is a dask or numpy array of float32 or float64 (else TypeError) with at least two axes
    (else ValueError). A matrix without rows raises SubscriptFault when computed.
    """
    x = da.asarray(x)
    dtype = _dtype("triangularize", x)
    if x.ndim < 2:
        raise ValueError(
            f"tarvex.dask.triangularize: shape {x.shape} is not a stack of matrices (..., M, N)")
    x = x.rechunk({x.ndim - 2: -1, x.ndim - 1: -1})
    return x.map_blocks(_linalg.triangularize, dtype=dtype, total=total)


def _dtype(operation: str, *arrays: da.Array) -> np.dtype:
    """The dtype of the result, float32 or float64 in the native byte order, which all the arrays
    share; TypeError otherwise."""
    dtypes = [a.dtype for a in arrays]
    native = {d.newbyteorder("=") for d in dtypes}
    if len(native) > 1 or not native <= {np.dtype(np.float32), np.dtype(np.float64)}:
        raise TypeError(f"tarvex.dask.{operation}: the arrays must be all float32 or all float64, "
                        f"not {', '.join(map(str, dtypes))}")
    return native.pop()


def _mul_block(x_blocks: list[np.ndarray], y_blocks: list[np.ndarray]) -> np.ndarray:
    (x,), (y,) = x_blocks, y_blocks
    return _linalg.matmul(x, y)
