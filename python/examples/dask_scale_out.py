"""Scale-out with Dask: a product partitioned by output rows and a batch of eliminations, run on a
LocalCluster of worker processes, give the bits of one process.

The rule: partition by output, never by the inner dimension. A worker that gets a block of rows
of m and all of n computes whole rows of r = m n, each sum formed on that worker in the library's
order; a batch of independent matrices is the same. Splitting the inner dimension instead (each
worker a block of m's columns and of n's rows, the partial products added afterwards) changes
the order of the additions, and so the bits.

Run from the repository, after building with the dev preset:
    PYTHONPATH=build/dev/python /usr/bin/python3 python/examples/dask_scale_out.py
"""

import numpy as np
from distributed import Client, LocalCluster

import tarvex


def random_matrix(seed, rows, cols):
    """A float64 matrix of Gaussian draws, the same on every machine for a seed."""
    m = np.empty((rows, cols))
    random = tarvex.SeededRandom(seed)
    for row in m:
        tarvex.LRN.NRandom(row, random, 0.0, 1.0)
    return m


def usable(array):
    """The array itself, or an aligned, C-contiguous, writable copy. The arrays a worker receives
    may be unaligned or read-only views of its network buffers, which tarvex refuses rather than
    copies."""
    return np.require(array, requirements="ACW")


def mul(m, n):
    r = np.zeros((m.shape[0], n.shape[1]))
    tarvex.LRMxN.Mul(usable(m), usable(n), r)
    return r


def triangularize(m):
    m = m.copy()
    tarvex.LRMxN.Triangularize(m, False)
    return m


def mul_by_rows(client, m, n, blocks):
    """m n with each block of m's rows on a worker, and all of n on every worker."""
    n_everywhere = client.scatter(n, broadcast=True)
    parts = client.map(mul, np.array_split(m, blocks), n=n_everywhere)
    return np.vstack(client.gather(parts))


def mul_by_inner_dimension(client, m, n, blocks):
    """The wrong partition: partial products over blocks of k, added afterwards."""
    splits = np.array_split(np.arange(m.shape[1]), blocks)
    parts = client.map(mul, [m[:, k].copy() for k in splits], [n[k] for k in splits])
    return sum(client.gather(parts))


def main(workers=3):
    m, n = random_matrix(1, 400, 300), random_matrix(2, 300, 200)
    batch = [random_matrix(10 + k, 40, 40) for k in range(12)]
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        by_rows = mul_by_rows(client, m, n, blocks=2 * workers)
        by_inner = mul_by_inner_dimension(client, m, n, blocks=workers)
        eliminated = client.gather(client.map(triangularize, batch))

    one_process = mul(m, n)
    print("Mul by rows on", workers, "workers is bit-identical:",
          by_rows.tobytes() == one_process.tobytes())
    print("Mul split over the inner dimension differs in",
          int(np.count_nonzero(by_inner != one_process)), "of", one_process.size, "elements")
    print("Triangularize of", len(batch), "matrices is bit-identical:",
          all(e.tobytes() == triangularize(b).tobytes() for e, b in zip(eliminated, batch)))


if __name__ == "__main__":
    main()
