# SPDX-License-Identifier: MIT
"""Scale-out with Dask: tarvex.dask's product and stack of eliminations on a cluster of worker
processes give the bits of one process, whatever the chunks.

tarvex.dask.matmul rechunks x and y so that the inner dimension is whole, then computes each
block of the product in one task: every sum is formed on one worker in the library's order.
Summing the products of blocks of the inner dimension instead reorders the additions, and so
changes the bits; the example shows both. tarvex.dask.triangularize eliminates each matrix of a
stack whole, keeping the chunks of its batch axis.

Run from the repository, after building with the dev preset, on a LocalCluster of its own:
    PYTHONPATH=build/dev/python /usr/bin/python3 python/examples/dask_scale_out.py
or on a running scheduler whose workers import the same tarvex:
    PYTHONPATH=build/dev/python /usr/bin/python3 python/examples/dask_scale_out.py tcp://host:8786
"""

import sys

import dask.array as da
import numpy as np
from distributed import Client, LocalCluster

import tarvex
import tarvex.dask


def random_matrices(seed, *shape):
    """float64 Gaussian draws, the same on every machine for a seed."""
    stack = np.empty(shape)
    random = tarvex.SeededRandom(seed)
    for row in stack.reshape(-1, shape[-1]):
        tarvex.LRN.NRandom(row, random, 0.0, 1.0)
    return stack


def one_process_product(x, y):
    r = np.zeros((x.shape[0], y.shape[1]))
    tarvex.LRMxN.Mul(x, y, r)
    return r


def one_process_elimination(stack):
    out = stack.copy()
    for matrix in out:
        tarvex.GaussElimLongReal.Triangularize(matrix, False)
    return out


def run(client):
    x, y = random_matrices(1, 400, 300), random_matrices(2, 300, 200)
    stack = random_matrices(3, 12, 40, 40)
    # Chunks that split the inner dimension, which tarvex.dask.matmul makes whole.
    x_chunked, y_chunked = da.from_array(x, chunks=(100, 120)), da.from_array(y, chunks=(90, 50))
    product = tarvex.dask.matmul(x_chunked, y_chunked)
    k_blocks = [slice(k, k + 100) for k in range(0, 300, 100)]
    partial_products_added = sum(tarvex.dask.matmul(x_chunked[:, k], y_chunked[k])
                                 for k in k_blocks)
    eliminated = tarvex.dask.triangularize(da.from_array(stack, chunks=(3, 20, 40)))
    product, partial_products_added, eliminated = client.gather(
        client.compute([product, partial_products_added, eliminated]))

    workers = len(client.scheduler_info()["workers"])
    one_process = one_process_product(x, y)
    print("Mul of chunked arrays on", workers, "workers is bit-identical:",
          product.tobytes() == one_process.tobytes())
    print("Partial products over blocks of the inner dimension, added, differ in",
          int(np.count_nonzero(partial_products_added != one_process)), "of", one_process.size,
          "elements")
    print("Triangularize of a stack of", len(stack), "matrices is bit-identical:",
          eliminated.tobytes() == one_process_elimination(stack).tobytes())


def main(argv):
    if len(argv) > 1:
        with Client(argv[1]) as client:
            run(client)
        return
    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        run(client)


if __name__ == "__main__":
    main(sys.argv)
