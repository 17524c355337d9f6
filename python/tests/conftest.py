import numpy as np
import pytest

import tarvex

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
