"""The Dask example on a LocalCluster of worker processes: partitions by output give the bits of
one process."""

import os
import sys

import numpy as np
import pytest
from distributed import Client, LocalCluster

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "examples")
sys.path.insert(0, EXAMPLES)
import dask_scale_out as example  # noqa: E402


@pytest.fixture(scope="module")
def client():
    # The workers are new interpreters: they import the example's functions from its folder.
    saved = os.environ.get("PYTHONPATH")
    os.environ["PYTHONPATH"] = os.pathsep.join(p for p in (EXAMPLES, saved) if p)
    try:
        with LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            yield client
    finally:
        if saved is None:
            del os.environ["PYTHONPATH"]
        else:
            os.environ["PYTHONPATH"] = saved


def test_the_cluster_has_several_worker_processes(client):
    pids = client.run(os.getpid)
    assert len(set(pids.values())) == 3 and os.getpid() not in pids.values()


def test_a_product_partitioned_by_rows_is_bit_identical(client):
    m, n = example.random_matrix(1, 90, 70), example.random_matrix(2, 70, 50)
    one_process = example.mul(m, n)
    # Each block pinned to a worker, so that every worker process computes rows of r.
    workers = sorted(client.scheduler_info()["workers"])
    n_everywhere = client.scatter(n, broadcast=True)
    parts = [client.submit(example.mul, block, n_everywhere, workers=[workers[k % 3]],
                           allow_other_workers=False)
             for k, block in enumerate(np.array_split(m, 6))]
    assert np.vstack(client.gather(parts)).tobytes() == one_process.tobytes()
    assert {w for ws in client.who_has(parts).values() for w in ws} == set(workers)
    assert example.mul_by_rows(client, m, n, blocks=4).tobytes() == one_process.tobytes()
    # The partition the rule forbids does change the bits.
    assert example.mul_by_inner_dimension(client, m, n, 3).tobytes() != one_process.tobytes()


def test_a_batch_of_eliminations_is_bit_identical(client):
    batch = [example.random_matrix(10 + k, 12, 12) for k in range(9)]
    eliminated = client.gather(client.map(example.triangularize, batch))
    for on_worker, matrix in zip(eliminated, batch):
        assert on_worker.tobytes() == example.triangularize(matrix).tobytes()
