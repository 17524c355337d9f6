# SPDX-License-Identifier: MIT
"""SeededRandom's sequence, Python random sources, and failing draws."""

import numpy as np
import pytest

import tarvex
from conftest import VECTOR_INSTANCES
from reference import MersenneTwister64, bits


def test_seeded_uniform_draws_are_the_top_bits_of_mt19937_64():
    engine = MersenneTwister64(2024)
    random = tarvex.SeededRandom(2024)
    for _ in range(5):
        assert random.UniformLongReal() == (engine() >> 11) * 2.0**-53
        assert random.UniformReal() == (engine() >> 40) * 2.0**-24


def test_seeded_gaussian_draws_share_the_kept_value():
    first, second = tarvex.SeededRandom(7), tarvex.SeededRandom(7)
    pair = [first.GaussianLongReal(), first.GaussianLongReal()]
    assert second.GaussianLongReal() == pair[0]
    assert second.GaussianReal() == float(np.float32(pair[1]))


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_fills_draw_once_per_element_from_a_seeded_source(instance):
    V, dtype = instance
    a, b = np.zeros(6, dtype), np.zeros(6, dtype)
    random = tarvex.SeededRandom(99)
    V.URandom(a, random, -2.0, 6.0)
    V.NRandom(b, random, 1.0, 0.5)
    replay = tarvex.SeededRandom(99)
    uniform = replay.UniformReal if dtype == np.float32 else replay.UniformLongReal
    gaussian = replay.GaussianReal if dtype == np.float32 else replay.GaussianLongReal
    assert bits(a) == bits(np.array([dtype(8.0 * uniform() + -2.0) for _ in range(6)], dtype))
    assert bits(b) == bits(np.array([dtype(gaussian() * 0.5 + 1.0) for _ in range(6)], dtype))


class Failing:
    def __init__(self):
        self.draws = 0

    def UniformReal(self):
        self.draws += 1
        if self.draws == 3:
            raise KeyError("exhausted")
        return 0.5

    UniformLongReal = GaussianReal = GaussianLongReal = UniformReal


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_a_failing_draw_is_an_assertion_fault_caused_by_it(instance):
    V, dtype = instance
    a = np.full(5, 9.0, dtype)
    with pytest.raises(tarvex.AssertionFault) as raised:
        V.URandom(a, Failing(), 0.0, 4.0)
    assert isinstance(raised.value.__cause__, KeyError)
    assert raised.value.instance == V.__name__.rsplit(".", 1)[-1]
    assert a.tolist() == [2.0, 2.0, 9.0, 9.0, 9.0]


def test_a_draw_that_is_not_a_number_is_a_fault_too():
    class Text(Failing):
        def UniformLongReal(self):
            return "half"

    with pytest.raises(tarvex.AssertionFault) as raised:
        tarvex.LRN.URandom(np.zeros(2), Text(), 0.0, 1.0)
    assert isinstance(raised.value.__cause__, TypeError)
