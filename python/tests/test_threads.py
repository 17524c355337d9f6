# SPDX-License-Identifier: MIT
"""Calls on several threads at once: the GIL is released during the calls, the results do not
change, and a SeededRandom shared between threads stays one sequence."""

import threading

import numpy as np

import tarvex


def run_on_threads(count, target):
    threads = [threading.Thread(target=target, args=(k,)) for k in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


def test_concurrent_products_are_those_of_one_thread():
    rng = np.random.default_rng(5)
    m, n = rng.standard_normal((60, 50)), rng.standard_normal((50, 40))
    expected = np.zeros((60, 40))
    tarvex.LRMxN.Mul(m, n, expected)
    results = [np.zeros((60, 40)) for _ in range(4)]

    def work(k):
        for _ in range(10):
            tarvex.LRMxN.Mul(m, n, results[k])

    run_on_threads(4, work)
    for r in results:
        assert r.tobytes() == expected.tobytes()


def test_fills_sharing_a_seeded_source_each_take_a_block_of_its_sequence():
    shared = tarvex.SeededRandom(11)
    fills = [np.zeros(5000) for _ in range(4)]
    run_on_threads(4, lambda k: tarvex.LRN.URandom(fills[k], shared, 0.0, 1.0))

    replay = tarvex.SeededRandom(11)
    blocks = [np.array([replay.UniformLongReal() for _ in range(5000)]) for _ in range(4)]
    assert sorted(f.tobytes() for f in fills) == sorted(b.tobytes() for b in blocks)


def test_faults_and_python_callbacks_on_many_threads():
    failures = []

    def work(k):
        try:
            tarvex.RN.Add(np.ones(2, np.float32), np.ones(k + 3, np.float32))
        except tarvex.AssertionFault as fault:
            failures.append(fault.instance)
        out = []

        class Writer:
            def write(self, text):
                out.append(text)

        tarvex.LRN.Print(Writer(), np.array([float(k)]), "(", " ", ")")
        assert "".join(out) == f"({k})"

    run_on_threads(6, work)
    assert failures == ["RN"] * 6
