# SPDX-License-Identifier: MIT
"""Arrays are used in place or refused, naming the argument: never converted, never copied."""

import numpy as np
import pytest

import tarvex
from conftest import Recorder

f32 = np.float32


def fortran():
    return np.asfortranarray(np.ones((2, 3), f32))


def read_only():
    a = np.ones(3, f32)
    a.flags.writeable = False
    return a


def misaligned():
    storage = bytearray(4 * 3 + 1)
    return np.frombuffer(storage, dtype=f32, offset=1, count=3)


class Sink:
    def write(self, text):
        pass


class WithoutGaussianLongReal:
    def UniformReal(self):
        return 0.0

    UniformLongReal = GaussianReal = UniformReal


# (call given the bad argument, the argument's name, the error, words the message must hold)
REFUSALS = [
    pytest.param(lambda x: tarvex.RN.Add(x, np.ones(3, f32)), "a", TypeError, "float32",
                 np.ones(3), id="float64-for-float32"),
    pytest.param(lambda x: tarvex.LRN.Dot(np.ones(3), x), "b", TypeError, "float64",
                 np.ones(3, f32), id="float32-for-float64"),
    pytest.param(lambda x: tarvex.RN.Norm(x), "a", TypeError, "float32",
                 np.ones(3, np.int64), id="int64"),
    pytest.param(lambda x: tarvex.RN.Norm(x), "a", TypeError, "float32",
                 np.ones(3, ">f4"), id="big-endian"),
    pytest.param(lambda x: tarvex.LRN.Fill(x, 1.0), "a", TypeError, "numpy array",
                 [1.0, 2.0], id="list"),
    pytest.param(lambda x: tarvex.LRN.Weigh(x, np.ones(3, f32)), "w", TypeError, "float64",
                 np.ones(3, f32), id="float32-weights"),
    pytest.param(lambda x: tarvex.RN.Neg(x), "a", ValueError, "1-D",
                 np.ones((3, 1), f32), id="2-D-for-vector"),
    pytest.param(lambda x: tarvex.RMxN.Fill(x, 1.0), "m", ValueError, "2-D",
                 np.ones(3, f32), id="1-D-for-matrix"),
    pytest.param(lambda x: tarvex.RMxN.Fill(x, 1.0), "m", ValueError, "C-contiguous",
                 fortran(), id="fortran-order"),
    pytest.param(lambda x: tarvex.RMxN.Mul(np.ones((3, 2), f32), x, np.ones((3, 3), f32)), "n",
                 ValueError, "C-contiguous", np.ones((3, 2), f32).T, id="transposed"),
    pytest.param(lambda x: tarvex.RN.Scale(2.0, x), "a", ValueError, "C-contiguous",
                 np.ones(6, f32)[::2], id="strided"),
    pytest.param(lambda x: tarvex.RN.Add(x, np.ones(3, f32)), "a", ValueError, "writable",
                 read_only(), id="read-only-output"),
    pytest.param(lambda x: tarvex.RMxN.MapCol(np.ones((3, 3), f32), np.ones(3, f32), x), "r",
                 ValueError, "writable", read_only(), id="read-only-result"),
    pytest.param(lambda x: tarvex.RN.Fill(x, 1.0), "a", ValueError, "aligned", misaligned(),
                 id="misaligned"),
    pytest.param(lambda x: tarvex.RMxN.NRows(x), "m", ValueError, "2**32 - 1",
                 np.zeros((2**32, 0), f32), id="too-many-rows"),
    pytest.param(lambda x: tarvex.RN.Print(x, np.ones(1, f32), "(", " ", ")"), "wr", TypeError,
                 "write()", object(), id="writer-without-write"),
    pytest.param(lambda x: tarvex.RN.Print(Sink(), np.ones(1, f32), "(", " ", ")", x), "fmt",
                 TypeError, "callable", 42, id="formatter-not-callable"),
    pytest.param(lambda x: tarvex.LRN.URandom(np.ones(2), x, 0.0, 1.0), "rnd", TypeError,
                 "GaussianLongReal", WithoutGaussianLongReal(), id="source-missing-a-draw"),
]


@pytest.mark.parametrize("call, name, error, words, bad", REFUSALS)
def test_refused_naming_the_argument(call, name, error, words, bad):
    with pytest.raises(error) as refused:
        call(bad)
    message = str(refused.value)
    assert f"argument '{name}'" in message and words in message, message


def test_nothing_is_written_when_a_later_argument_is_refused():
    a = np.ones(3, f32)
    with pytest.raises(TypeError):
        tarvex.RN.Add(a, np.ones(3))
    assert a.tolist() == [1.0, 1.0, 1.0]


def test_read_only_inputs_and_views_that_are_contiguous_are_accepted():
    b = read_only()
    m = np.arange(12, dtype=f32).reshape(3, 4)
    a = m[1]  # a row: contiguous, and its writes land in m
    tarvex.RN.Add(a, np.ones(4, f32))
    assert m[1].tolist() == [5.0, 6.0, 7.0, 8.0]
    assert tarvex.RN.Dot(b, b) == 3.0
    block = m[1:3]  # a block of whole rows is C-contiguous
    tarvex.RMxN.Fill(block, 0.5)
    assert m.tolist()[0] == [0.0, 1.0, 2.0, 3.0] and m[1:].tolist() == [[0.5] * 4] * 2


# Calls whose arguments do not bind: one line naming the operation and the argument, never the
# list of overloads with the arrays' reprs. (call, error, words the message must hold)
UNBOUND = [
    pytest.param(lambda: tarvex.LRMxN.Mul(np.ones((2, 2)), np.ones((2, 2))), TypeError,
                 "LRMxN.Mul: argument 'r' is missing: the result is written into it",
                 id="missing-output"),
    pytest.param(lambda: tarvex.RN.Dot(np.ones(2, f32)), TypeError,
                 "RN.Dot: argument 'b' is missing", id="missing-input"),
    pytest.param(lambda: tarvex.LRN.Get(np.ones(2), -1), IndexError,
                 "LRN.Get: argument 'i' must be a non-negative index, not -1",
                 id="negative-index"),
    pytest.param(lambda: tarvex.LRMxN.Set(np.ones((2, 2)), 0, 2**32, 1.0), IndexError,
                 "argument 'j' must be below 2**32", id="index-beyond-32-bits"),
    pytest.param(lambda: tarvex.LRN.Axis(np.ones(2), 1.0), TypeError,
                 "LRN.Axis: argument 'i' must be an int, not float", id="float-index"),
    pytest.param(lambda: tarvex.RN.Fill(np.ones(2, f32), "1"), TypeError,
                 "RN.Fill: argument 'x' must be a real number, not str", id="str-for-number"),
    pytest.param(lambda: tarvex.LRMxN.Triangularize(np.ones((2, 2)), None), TypeError,
                 "argument 'total' must be a bool, not NoneType", id="none-for-flag"),
    pytest.param(lambda: tarvex.LRN.Print(Sink(), np.ones(1), "(", 0, ")"), TypeError,
                 "argument 'sep' must be a str, not int", id="int-for-str"),
    pytest.param(lambda: tarvex.LRN.Neg(np.ones(2), np.ones(2)), TypeError,
                 "LRN.Neg takes 1 arguments, not 2", id="too-many"),
    pytest.param(lambda: tarvex.LRN.Fill(np.ones(2), y=1.0), TypeError,
                 "LRN.Fill has no argument 'y'", id="unknown-keyword"),
    pytest.param(lambda: tarvex.LRN.Fill(np.ones(2), 1.0, a=np.ones(2)), TypeError,
                 "LRN.Fill: argument 'a' is given twice", id="given-twice"),
]


@pytest.mark.parametrize("call, error, words", UNBOUND)
def test_a_call_that_does_not_bind_is_one_line(call, error, words):
    with pytest.raises(error) as refused:
        call()
    message = str(refused.value)
    assert words in message and "\n" not in message, message


def test_arguments_bind_by_keyword_and_defaults_apply():
    m = np.array([[1.0, 22.0], [3.0, 4.0]])
    out = Recorder()
    tarvex.LRMxN.Print(irp=")", isep=" ", ilp="(", orp=")", osep="\n", olp="(", m=m, wr=out)
    assert "".join(out.texts) == "((1 22)\n(3 4))"
    out = Recorder()
    tarvex.LRMxN.Print(out, m, "(", "\n", ")", "(", " ", ")", align=np.bool_(True))
    assert "".join(out.texts) == "((1 22)\n(3  4))"
    assert tarvex.LRN.Get(i=np.int64(1), a=np.array([5.0, 6.0])) == 6.0
    m = np.array([[0.0, 1.0], [0.0, 2.0]])
    tarvex.LRMxN.Triangularize(m, 1)  # an int flag, by its truth: total
    assert m.tolist() == [[0.0, 2.0], [0.0, 0.0]]


@pytest.mark.parametrize("operation, first_line", [
    (tarvex.LRMxN.Mul, "Mul(m: numpy.ndarray, n: numpy.ndarray, r: numpy.ndarray) -> None"),
    (tarvex.RN.Dot, "Dot(a: numpy.ndarray, b: numpy.ndarray) -> float"),
    (tarvex.LRN.Modify, "Modify(a: numpy.ndarray, s: float, b: numpy.ndarray) -> bool"),
    (tarvex.RMxN.NRows, "NRows(m: numpy.ndarray) -> int"),
    (tarvex.RN.Print, "Print(wr: object, a: numpy.ndarray, lp: str, sep: str, rp: str, "
                      "fmt: collections.abc.Callable | None = None) -> None"),
])
def test_the_docstring_opens_with_the_typed_signature(operation, first_line):
    assert operation.__doc__.splitlines()[0] == first_line
