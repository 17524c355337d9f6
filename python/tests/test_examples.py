# SPDX-License-Identifier: MIT
"""The examples run as the README shows them."""

import os
import re
import runpy

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "examples")


def test_quick_start(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "quick_start.py"), run_name="__main__")
    out = capsys.readouterr().out
    assert "Norm(a) = 5.0\n" in out and "(3.5 -2)" in out and " 4   5\n10  11\n" in out
    assert "argument 'b' must be a 1-D numpy array of float32" in out
    assert "fault: AssertionFault in LRN" in out
    assert "matmul(m, n) = [[4.0, 5.0], [10.0, 11.0]]" in out
    assert "the identity's 2 x 2 block squared: 1 0 0 1\n" in out
    assert "solve(A, [3, 5]) = [0.8, 1.4]" in out
    assert "unsolved: tarvex.solve: the system is singular (SolveStatus.Singular)" in out


def test_dask_scale_out(capsys, monkeypatch):
    path = os.path.join(EXAMPLES, "dask_scale_out.py")
    monkeypatch.setattr("sys.argv", [path])  # its own LocalCluster, not a scheduler's address
    runpy.run_path(path, run_name="__main__")
    out = capsys.readouterr().out
    assert "Mul of chunked arrays on 3 workers is bit-identical: True\n" in out
    assert "Triangularize of a stack of 12 matrices is bit-identical: True\n" in out
    differing = re.search(r"added, differ in (\d+) of 80000 elements", out)
    assert differing and int(differing.group(1)) > 0
