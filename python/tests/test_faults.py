# SPDX-License-Identifier: MIT
"""Faults raise a tarvex.Fault subclass per kind, naming the instance: the interpreter goes on."""

import io
import pickle

import numpy as np
import pytest

import tarvex

FAULTS = [
    pytest.param(lambda: tarvex.RN.Add(np.ones(2, np.float32), np.ones(3, np.float32)),
                 tarvex.AssertionFault, "RN", id="RN-lengths"),
    pytest.param(lambda: tarvex.LRN.Get(np.ones(2), 2), tarvex.SubscriptFault, "LRN",
                 id="LRN-index"),
    pytest.param(lambda: tarvex.RMxN.Mul(np.ones((2, 3), np.float32), np.ones((2, 3), np.float32),
                                         np.ones((2, 3), np.float32)),
                 tarvex.AssertionFault, "RMxN", id="RMxN-shapes"),
    pytest.param(lambda: tarvex.LRMxN.Set(np.ones((2, 2)), 0, 2, 1.0), tarvex.SubscriptFault,
                 "LRMxN", id="LRMxN-column"),
    pytest.param(lambda: tarvex.RN.Triangularize(np.ones((0, 2), np.float32), False),
                 tarvex.SubscriptFault, "GaussElimReal", id="GaussElimReal-no-rows"),
    pytest.param(lambda: tarvex.GaussElimLongReal.Triangularize(np.ones((0, 1)), True),
                 tarvex.SubscriptFault, "GaussElimLongReal", id="GaussElimLongReal-no-rows"),
]


@pytest.mark.parametrize("call, kind, instance", FAULTS)
def test_a_fault_is_an_exception_of_its_kind(call, kind, instance):
    with pytest.raises(kind) as raised:
        call()
    fault = raised.value
    assert isinstance(fault, tarvex.Fault)
    assert fault.kind == kind.__name__ and fault.instance == instance
    assert fault.code & 15 == ("AssertionFault", "RangeFault", "SubscriptFault").index(fault.kind)
    assert fault.line == fault.code >> 4 > 0
    assert fault.generic_source.startswith("src/") and fault.source.startswith("src/")
    assert str(fault).startswith(f"tarvex: {fault.kind} in {instance}.")
    assert str(fault).endswith(f"(code {fault.code})")


def test_the_same_check_has_the_same_code_in_both_precisions():
    codes = []
    for V, dtype in ((tarvex.RN, np.float32), (tarvex.LRN, np.float64)):
        with pytest.raises(tarvex.AssertionFault) as raised:
            V.Dot(np.ones(2, dtype), np.ones(1, dtype))
        codes.append(raised.value.code)
    assert codes[0] == codes[1]


def test_a_fault_survives_pickling_as_between_processes():
    with pytest.raises(tarvex.SubscriptFault) as raised:
        tarvex.LRN.Set(np.ones(1), 5, 0.0)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert type(copy) is tarvex.SubscriptFault
    assert (copy.instance, copy.code, str(copy)) == (raised.value.instance, raised.value.code,
                                                     str(raised.value))


def test_axis_keeps_the_zeroes_it_wrote_before_its_fault():
    a = np.array([5.0, 6.0], np.float32)
    with pytest.raises(tarvex.SubscriptFault):
        tarvex.RN.Axis(a, 2)
    assert a.tolist() == [0.0, 0.0]


def test_an_elementwise_fault_writes_nothing():
    a = np.array([1.0, 2.0])
    with pytest.raises(tarvex.AssertionFault):
        tarvex.LRN.Mix(2.0, a, 3.0, np.ones(3))
    assert a.tolist() == [1.0, 2.0]


@pytest.mark.parametrize("call, builtin", [
    pytest.param(lambda: tarvex.LRN.Dot(np.ones(2), np.ones(3)), ValueError, id="assertion"),
    pytest.param(lambda: tarvex.RN.Get(np.ones(2, np.float32), 2), IndexError, id="subscript"),
])
def test_a_fault_is_caught_by_the_builtin_handler_of_its_kind(call, builtin):
    with pytest.raises(builtin) as raised:
        call()
    assert isinstance(raised.value, tarvex.Fault)


def test_each_kind_is_its_builtin_exception():
    assert issubclass(tarvex.AssertionFault, ValueError)
    assert issubclass(tarvex.SubscriptFault, IndexError)
    assert issubclass(tarvex.RangeFault, OverflowError)
    assert not issubclass(tarvex.Fault, (ValueError, IndexError, ArithmeticError))


class Interrupting:
    """A formatter, random source and writer that raise `error` on their first call."""

    def __init__(self, error):
        self.error = error
        self.calls = 0

    def __call__(self, *unused):
        self.calls += 1
        raise self.error

    UniformReal = UniformLongReal = GaussianReal = GaussianLongReal = write = __call__


CALLBACKS = [
    pytest.param(lambda cb: tarvex.LRN.Print(io.StringIO(), np.ones(3), "(", " ", ")", cb),
                 id="formatter"),
    pytest.param(lambda cb: tarvex.RMxN.Print(io.StringIO(), np.ones((2, 2), np.float32), "", "",
                                              "", "", "", "", cb, True), id="aligned-formatter"),
    pytest.param(lambda cb: tarvex.RN.NRandom(np.ones(3, np.float32), cb, 0.0, 1.0),
                 id="random-source"),
    pytest.param(lambda cb: tarvex.LRN.Print(cb, np.ones(3), "(", " ", ")"), id="writer"),
]


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3), GeneratorExit(),
                                   MemoryError()], ids=lambda error: type(error).__name__)
@pytest.mark.parametrize("call", CALLBACKS)
def test_an_interruption_or_memory_error_leaves_a_callback_unchanged(call, error):
    callback = Interrupting(error)
    with pytest.raises(type(error)) as raised:
        call(callback)
    assert raised.value is error and callback.calls == 1
