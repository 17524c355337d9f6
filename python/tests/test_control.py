# SPDX-License-Identifier: MIT
"""The thread count and the kernel target change how fast results come, never their bits."""

import numpy as np
import pytest

import tarvex


@pytest.fixture
def restored():
    """Leaves the count and target as the test found them."""
    count, target = tarvex.get_num_threads(), tarvex.kernel_target()
    yield
    tarvex.set_num_threads(count)
    tarvex.set_kernel_target(target)


def test_the_thread_count_is_set_restored_and_scoped(restored):
    tarvex.set_num_threads(3)
    assert tarvex.get_num_threads() == 3
    with tarvex.num_threads(1):
        assert tarvex.get_num_threads() == 1
    assert tarvex.get_num_threads() == 3
    with pytest.raises(RuntimeError), tarvex.num_threads(2):
        raise RuntimeError
    assert tarvex.get_num_threads() == 3
    tarvex.set_num_threads(0)
    assert tarvex.get_num_threads() >= 1
    with pytest.raises(ValueError, match="n must be >= 0"):
        tarvex.set_num_threads(-1)
    with pytest.raises(TypeError):
        tarvex.set_num_threads(1.5)


def test_the_kernel_target_is_one_of_the_targets_and_can_be_chosen(restored):
    targets = tarvex.kernel_targets()
    assert tarvex.kernel_target() == targets[0] and targets[-1] == "scalar"
    tarvex.set_kernel_target("scalar")
    assert tarvex.kernel_target() == "scalar"
    with pytest.raises(ValueError, match="'avx9' is not one of") as raised:
        tarvex.set_kernel_target("avx9")
    assert "scalar" in str(raised.value) and tarvex.kernel_target() == "scalar"


def test_every_target_and_thread_count_gives_the_same_bits(restored):
    rng = np.random.default_rng(21)
    a, b = rng.standard_normal((300, 260)), rng.standard_normal((260, 280))
    A = rng.standard_normal((200, 200)).astype(np.float32)
    results = set()
    for target in tarvex.kernel_targets():
        tarvex.set_kernel_target(target)
        for count in (1, 4):
            with tarvex.num_threads(count):
                results.add((tarvex.matmul(a, b).tobytes(),
                             tarvex.triangularize(A).tobytes()))
    assert len(results) == 1
