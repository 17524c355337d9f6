"""The quick start runs as the README shows it."""

import os
import runpy

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "examples")


def test_quick_start(capsys):
    runpy.run_path(os.path.join(EXAMPLES, "quick_start.py"), run_name="__main__")
    out = capsys.readouterr().out
    assert "Norm(a) = 5.0\n" in out and "(3.5 -2)" in out and " 4   5\n10  11\n" in out
    assert "argument 'b' must be a 1-D numpy array of float32" in out
    assert "fault: AssertionFault in LRN" in out
    assert "matmul(m, n) = [[4.0, 5.0], [10.0, 11.0]]" in out
    assert "solve(A, [3, 5]) = [0.8, 1.4]" in out
    assert "unsolved: tarvex.solve: the system is singular (SolveStatus.Singular)" in out
