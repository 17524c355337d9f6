// SPDX-License-Identifier: MIT
// A program outside the tarvex tree, built against the installed headers and library.
#include <cstdio>
#include <vector>

#include "tarvex/lrn.h"
#include "tarvex/solver_long_real.h"

int main() {
  std::vector<double> ab = {4, 2};  // the one equation 4 x = 2, as [A | b]
  const bool solved =
      tarvex::SolverLongReal::Solve(tarvex::MatrixView(ab, 1, 2)) == tarvex::SolveStatus::Solved;
  const std::vector<double> v = {3, 4};
  std::printf("installed tarvex: 4 x = 2 gives x = %g; |(3, 4)| = %g\n", ab[1],
              tarvex::LRN::Norm(v));
  return solved && ab[1] == 0.5 && tarvex::LRN::Norm(v) == 5 ? 0 : 1;
}
