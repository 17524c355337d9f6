# SPDX-License-Identifier: MIT
import os

import numpy as np
import pytest

import tarvex


def pytest_report_header():
    return f"tarvex {tarvex.__version__} from {os.path.dirname(tarvex.__file__)}"


def pytest_configure(config):
    # Set by whoever tests a particular build or install of the package, so that the suite never
    # passes on another copy that happened to be found first (the source tree, an older install).
    expected = os.environ.get("TARVEX_TESTED_PACKAGE")
    found = os.path.dirname(os.path.realpath(tarvex.__file__))
    if expected and found != os.path.realpath(expected):
        raise pytest.UsageError(f"tarvex was imported from {found}, not from {expected}")

VECTOR_INSTANCES = [
    pytest.param((tarvex.RN, np.float32), id="RN"),
    pytest.param((tarvex.LRN, np.float64), id="LRN"),
]
MATRIX_INSTANCES = [
    pytest.param((tarvex.RMxN, np.float32), id="RMxN"),
    pytest.param((tarvex.LRMxN, np.float64), id="LRMxN"),
]


class Recorder:
    """A writer that keeps each text it is given."""

    def __init__(self):
        self.texts = []

    def write(self, text):
        self.texts.append(text)
