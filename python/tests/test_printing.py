# SPDX-License-Identifier: MIT
"""Printing to any object with write(), formatters, and ToText."""

import io

import numpy as np
import pytest

import tarvex
from conftest import MATRIX_INSTANCES, VECTOR_INSTANCES, Recorder


@pytest.mark.parametrize("instance", VECTOR_INSTANCES)
def test_vector_print_makes_one_write_per_text(instance):
    V, dtype = instance
    out = Recorder()
    V.Print(out, np.array([0.1, -0.0, np.inf, np.nan], dtype), "<", ", ", ">")
    assert out.texts == ["<", "0.1", ", ", "-0", ", ", "inf", ", ", "nan", ">"]
    assert V.ToText(np.array([1.0 / 3.0, 1e20], dtype)) == (
        "(0.33333334 1e+20)" if dtype == np.float32 else "(0.3333333333333333 1e+20)")


@pytest.mark.parametrize("instance", MATRIX_INSTANCES)
def test_matrix_print_aligned_and_not(instance):
    X, dtype = instance
    m = np.array([[1.0, 22.0], [333.0, 4.0]], dtype)
    assert X.ToText(m) == "( (  1 22)\n  (333  4) )"
    out = io.StringIO()
    X.Print(out, m, "", "\n", "\n", "", " ", "", align=False)
    assert out.getvalue() == "1 22\n333 4\n"


@pytest.mark.parametrize("instance", VECTOR_INSTANCES + MATRIX_INSTANCES)
def test_the_formatter_gets_each_element_as_a_scalar_of_its_dtype(instance):
    X, dtype = instance
    seen = []

    def fmt(element):
        seen.append(element)
        return f"<{element!r}>"

    out = io.StringIO()
    if X in (tarvex.RN, tarvex.LRN):
        X.Print(out, np.array([0.1, 2.0], dtype), "", ",", "", fmt)
    else:
        X.Print(out, np.array([[0.1, 2.0]], dtype), "", "", "", "", ",", "", fmt, True)
    assert [type(e) for e in seen] == [dtype, dtype] and seen == [dtype(0.1), dtype(2.0)]
    assert out.getvalue() == f"<{dtype(0.1)!r}>,<{dtype(2.0)!r}>"


class Failing:
    """A writer whose third write raises."""

    def __init__(self):
        self.texts = []
        self.error = OSError("disk full")

    def write(self, text):
        if len(self.texts) == 2:
            raise self.error
        self.texts.append(text)


def test_the_writers_exception_is_raised_unchanged_and_nothing_follows():
    out = Failing()
    with pytest.raises(OSError) as raised:
        tarvex.LRN.Print(out, np.array([1.0, 2.0, 3.0]), "(", " ", ")")
    assert raised.value is out.error
    assert out.texts == ["(", "1"]


@pytest.mark.parametrize("bad_result, cause", [(None, TypeError), (ValueError("no"), ValueError)],
                         ids=["returns-a-non-str", "raises"])
def test_a_failing_formatter_is_an_assertion_fault_caused_by_it(bad_result, cause):
    def fmt(element):
        if element == 2.0:
            if isinstance(bad_result, Exception):
                raise bad_result
            return bad_result
        return "ok"

    out = Recorder()
    with pytest.raises(tarvex.AssertionFault) as raised:
        tarvex.RMxN.Print(out, np.array([[1.0, 2.0, 3.0]], np.float32), "", "", "", "[", " ", "]",
                          fmt, False)
    assert raised.value.instance == "RMxN"
    assert isinstance(raised.value.__cause__, cause)
    assert out.texts == ["", "[", "ok", " "]


def test_printing_a_matrix_without_rows_writes_nothing():
    out = Recorder()
    with pytest.raises(tarvex.SubscriptFault):
        tarvex.LRMxN.Print(out, np.zeros((0, 2)), "(", " ", ")", "(", " ", ")")
    assert out.texts == []
