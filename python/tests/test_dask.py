# SPDX-License-Identifier: MIT
"""tarvex.dask on a LocalCluster of worker processes: products and eliminations of dask arrays of
any chunking have the bits of one process, from graphs of one task per output block."""

import os

import dask
import dask.array as da
import numpy as np
import pytest
from distributed import Client, LocalCluster, wait

import tarvex
import tarvex.dask

# Some tests compute in this process, on purpose, while the cluster's client is open.
pytestmark = pytest.mark.filterwarnings("ignore:Running on a single-machine scheduler")
WORKERS = 2
DTYPES = [pytest.param(np.float32, id="float32"), pytest.param(np.float64, id="float64")]
MATRIX = {np.float32: tarvex.RMxN, np.float64: tarvex.LRMxN}
GAUSS_ELIM = {np.float32: tarvex.GaussElimReal, np.float64: tarvex.GaussElimLongReal}


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=WORKERS, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        yield client


def gaussian(seed, shape, dtype):
    return np.random.default_rng(seed).standard_normal(shape).astype(dtype)


def one_process_product(x, y):
    r = np.zeros(x.shape[:1] + y.shape[1:], x.dtype)
    matrix = MATRIX[x.dtype.type]
    (matrix.Mul if y.ndim == 2 else matrix.MapCol)(x, y, r)
    return r


def one_process_elimination(stack, total):
    out = stack.copy()
    for index in np.ndindex(stack.shape[:-2]):
        GAUSS_ELIM[stack.dtype.type].Triangularize(out[index], total)
    return out


def test_the_cluster_has_several_worker_processes(client):
    pids = client.run(os.getpid)
    assert len(set(pids.values())) == WORKERS and os.getpid() not in pids.values()


# (x's chunks, y's chunks) for x of shape (12, 9) and y of (9, 7); None: a numpy array.
PRODUCT_CHUNKS = {
    "whole": ((12, 9), (9, 7)),
    "rows": (((5, 5, 2), 9), (9, 7)),
    "columns": ((12, 9), (9, (3, 4))),
    "inner": (((12,), (4, 5)), ((6, 3), (7,))),
    "all axes, uneven": (((3, 8, 1), (2, 6, 1)), ((5, 4), (1, 5, 1))),
    "1x1": (1, 1),
    "empty row chunk": (((4, 0, 8), 9), (9, 7)),
    "numpy": (None, None),
    "numpy and dask": (None, (3, (3, 4))),
}


def chunked(array, chunks):
    return array if chunks is None else da.from_array(array, chunks=chunks)


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("chunks", PRODUCT_CHUNKS.values(), ids=PRODUCT_CHUNKS.keys())
def test_a_product_of_any_chunking_is_the_one_process_product(client, dtype, chunks):
    x, y = gaussian(1, (12, 9), dtype), gaussian(2, (9, 7), dtype)
    x_chunked, y_chunked = chunked(x, chunks[0]), chunked(y, chunks[1])
    product = tarvex.dask.matmul(x_chunked, y_chunked)
    computed = client.compute(product).result()
    assert computed.dtype == dtype and computed.tobytes() == one_process_product(x, y).tobytes()
    rows, cols = da.asarray(x_chunked).chunks[0], da.asarray(y_chunked).chunks[1]
    assert product.chunks == (rows, cols)


def test_blocks_received_from_another_worker_give_the_same_bits(client):
    x, y = gaussian(10, (40, 30), np.float64), gaussian(11, (30, 20), np.float64)
    first, second = sorted(client.scheduler_info()["workers"])
    # Whole rows of x on one worker, y on the other: each task receives one of its blocks.
    x_held = client.persist(da.from_array(x, chunks=(10, 30)), workers=[first])
    y_held = client.persist(da.from_array(y, chunks=(30, 20)), workers=[second])
    wait([x_held, y_held])
    assert set(map(tuple, client.who_has(x_held).values())) == {(first,)}
    assert set(map(tuple, client.who_has(y_held).values())) == {(second,)}
    product = client.compute(tarvex.dask.matmul(x_held, y_held)).result()
    assert product.tobytes() == one_process_product(x, y).tobytes()


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("x_chunks, y_chunks", [((12, 9), 9), ((5, 4), 4), (1, 1)],
                         ids=["whole", "rows and inner", "1x1"])
def test_a_matrix_vector_product_is_the_one_process_one(client, dtype, x_chunks, y_chunks):
    x, y = gaussian(3, (12, 9), dtype), gaussian(4, 9, dtype)
    product = tarvex.dask.matmul(da.from_array(x, chunks=x_chunks),
                                 da.from_array(y, chunks=y_chunks))
    assert product.chunks == da.from_array(x, chunks=x_chunks).chunks[:1]
    assert client.compute(product).result().tobytes() == one_process_product(x, y).tobytes()


@pytest.mark.parametrize("chunks", PRODUCT_CHUNKS.values(), ids=PRODUCT_CHUNKS.keys())
def test_a_product_adds_one_task_per_output_block_to_the_rechunked_inputs(chunks):
    x = da.asarray(chunked(gaussian(1, (12, 9), np.float64), chunks[0]))
    y = da.asarray(chunked(gaussian(2, (9, 7), np.float64), chunks[1]))
    product = tarvex.dask.matmul(x, y)
    # Nothing sums blocks afterwards: the rechunks, then each block of the product in one task.
    inputs = set(x.rechunk({1: -1}).__dask_graph__()) | set(y.rechunk({0: -1}).__dask_graph__())
    graph = dict(product.__dask_graph__())
    assert len(graph) == len(inputs) + np.prod(product.numblocks)
    assert set(graph) - inputs == set(dask.core.flatten(product.__dask_keys__()))


def test_partial_products_over_split_inner_blocks_added_differ(client):
    """Why the inner dimension is never split: the sum of the products of its blocks is
    reassociated, and its bits are not the product's."""
    x, y = gaussian(5, (20, 30), np.float64), gaussian(6, (30, 10), np.float64)
    splits = [slice(0, 13), slice(13, 30)]
    partial_sum = sum(tarvex.dask.matmul(x[:, k], y[k]) for k in splits)
    added = client.compute(partial_sum).result()
    whole = one_process_product(x, y)
    assert np.allclose(added, whole) and added.tobytes() != whole.tobytes()


# (stack's shape, its chunks); None: a numpy array.
STACK_CHUNKS = {
    "batch chunks": ((6, 5, 4), ((2, 3, 1), 5, 4)),
    "split matrices": ((6, 5, 4), (6, (2, 3), (3, 1))),
    "all axes, 1": ((6, 5, 4), 1),
    "two batch axes": ((2, 3, 5, 4), ((1, 1), (2, 1), (4, 1), 4)),
    "one matrix, split": ((5, 4), (2, 3)),
    "numpy": ((6, 5, 4), None),
}


def stack_of(shape, dtype):
    """Gaussian matrices, every other one with a zero first column, so that total changes the
    result."""
    stack = gaussian(7, shape, dtype)
    stack.reshape(-1, *shape[-2:])[::2, :, 0] = 0.0
    return stack


@pytest.mark.parametrize("dtype", DTYPES)
@pytest.mark.parametrize("total", [False, True])
@pytest.mark.parametrize("shape, chunks", STACK_CHUNKS.values(), ids=STACK_CHUNKS.keys())
def test_an_eliminated_stack_of_any_chunking_is_the_one_process_one(client, dtype, total, shape,
                                                                     chunks):
    stack = stack_of(shape, dtype)
    eliminated = tarvex.dask.triangularize(chunked(stack, chunks), total=total)
    computed = client.compute(eliminated).result()
    assert computed.tobytes() == one_process_elimination(stack, total).tobytes()
    assert computed.tobytes() != one_process_elimination(stack, not total).tobytes()
    batch_chunks = da.asarray(chunked(stack, chunks)).chunks[:-2]
    assert eliminated.chunks == batch_chunks + ((shape[-2],), (shape[-1],))
    # The graph: the rechunk to whole matrices, then one task per block.
    whole = da.asarray(chunked(stack, chunks)).rechunk({stack.ndim - 2: -1, stack.ndim - 1: -1})
    assert len(eliminated.__dask_graph__()) == (len(whole.__dask_graph__()) +
                                                np.prod(eliminated.numblocks))


def as_received(layout):
    """A block function giving each block as a worker may receive it: as it is, or a view the
    library refuses as it is."""
    def view(block):
        if layout == "as it is":
            return block
        if layout == "read-only":
            block = block.copy()
            block.flags.writeable = False
            return block
        if layout == "unaligned":
            raw = np.zeros(block.nbytes + 1, np.uint8)
            unaligned = raw[1:].view(block.dtype).reshape(block.shape)
            unaligned[...] = block
            return unaligned
        return np.asfortranarray(block)
    return view


@pytest.mark.parametrize("layout", ["as it is", "read-only", "unaligned", "Fortran order"])
def test_blocks_of_any_layout_are_taken_and_left_as_they_are(layout):
    # The synchronous scheduler passes each block on as it is, with no network copy between.
    x, y = gaussian(8, (6, 5), np.float64), gaussian(9, (5, 3), np.float64)
    x_blocks = da.from_array(x, chunks=(4, 5)).map_blocks(as_received(layout))
    y_blocks = da.from_array(y, chunks=(2, 3)).map_blocks(as_received(layout))
    product = tarvex.dask.matmul(x_blocks, y_blocks)
    assert product.compute(scheduler="sync").tobytes() == one_process_product(x, y).tobytes()
    stack = stack_of((3, 5, 4), np.float64)
    stack_blocks = da.from_array(stack, chunks=(2, 5, 4)).map_blocks(as_received(layout))
    # Both results from one graph, so that the blocks eliminated are the very blocks computed.
    eliminated, blocks = dask.compute(tarvex.dask.triangularize(stack_blocks), stack_blocks,
                                      scheduler="sync")
    unwritten = stack_of(stack.shape, stack.dtype).tobytes()
    assert eliminated.tobytes() == one_process_elimination(stack, False).tobytes()
    assert blocks.tobytes() == unwritten and stack.tobytes() == unwritten


F32, F64 = np.zeros((3, 3), np.float32), np.zeros((3, 3))


@pytest.mark.parametrize("call, error, words", [
    (lambda: tarvex.dask.matmul(F32, F64), TypeError, ["float32, float64"]),
    (lambda: tarvex.dask.matmul(F64.astype(np.int64), F64.astype(np.int64)), TypeError,
     ["int64"]),
    (lambda: tarvex.dask.matmul(F64.astype(np.float16), F64.astype(np.float16)), TypeError,
     ["float16"]),
    (lambda: tarvex.dask.matmul(np.zeros((3, 4)), np.zeros((5, 2))), ValueError,
     ["(3, 4)", "(5, 2)"]),
    (lambda: tarvex.dask.matmul(np.zeros(3), F64), ValueError, ["(3,)", "(3, 3)"]),
    (lambda: tarvex.dask.matmul(F64, np.zeros((3, 3, 3))), ValueError, ["(3, 3, 3)"]),
    (lambda: tarvex.dask.triangularize(F64.astype(np.int32)), TypeError, ["int32"]),
    (lambda: tarvex.dask.triangularize(np.zeros(3)), ValueError, ["(3,)"]),
], ids=["mixed", "int64", "float16", "inner dimensions", "1-D x", "3-D y", "int32 stack",
        "1-D stack"])
def test_arrays_that_do_not_fit_are_refused_when_the_graph_is_built(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert all(word in str(raised.value) for word in words)


@pytest.mark.parametrize("x, y", [
    pytest.param(np.zeros((3, 0)), np.zeros((0, 2)), id="no-inner-terms"),
    pytest.param(np.zeros((0, 3)), np.zeros((3, 2)), id="no-rows"),
    pytest.param(np.zeros((3, 4), ">f8"), np.ones((4, 2), ">f8"), id="big-endian"),
])
def test_edge_products_are_those_of_one_process(x, y):
    r = tarvex.dask.matmul(x, y).compute(scheduler="sync")
    assert r.dtype == np.float64 and r.tobytes() == tarvex.matmul(x, y).tobytes()


def test_a_stack_of_matrices_without_rows_is_the_librarys_fault_when_computed():
    with pytest.raises(tarvex.SubscriptFault):
        tarvex.dask.triangularize(np.zeros((2, 0, 3))).compute(scheduler="sync")
