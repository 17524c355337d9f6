// SPDX-License-Identifier: MIT
// Solving linear systems: one augmented matrix [A | B] in your own storage, solved in place.
#include <cstdio>
#include <vector>

#include "tarvex/lrmxn.h"
#include "tarvex/solver_long_real.h"

int main() {
  // 2 x + y = 5 and 4 x + 3 y = 13, with a second right-hand side (1, 0) beside the first: each
  // row is the equation's coefficients followed by its right-hand sides.
  std::vector<double> storage = {2, 1, 5,  1,  //
                                 4, 3, 13, 0};
  const tarvex::MatrixView ab(storage, 2, 4);
  if (tarvex::SolverLongReal::Solve(ab) != tarvex::SolveStatus::Solved) return 1;
  // The right-hand sides now hold the solutions; the left part holds the triangular form.
  std::printf("x = %g, y = %g; for (1, 0): x = %g, y = %g\n", storage[2], storage[6], storage[3],
              storage[7]);
  const bool solved = storage[2] == 1 && storage[6] == 3 && storage[3] == 1.5 && storage[7] == -2;

  // The determinant overwrites its matrix with the triangular form.
  std::vector<double> a = {2, 1, 4, 3};
  const double determinant = tarvex::SolverLongReal::Determinant(tarvex::MatrixView(a, 2, 2));
  std::printf("det = %g\n", determinant);

  // The inverse: A in the left half of an n x 2n matrix; the right half receives A^-1.
  std::vector<double> ai = {2, 1, 0, 0,  //
                            4, 3, 0, 0};
  const tarvex::MatrixView inverse(ai, 2, 4);
  if (tarvex::SolverLongReal::Inverse(inverse) != tarvex::SolveStatus::Solved) return 1;
  std::printf("inverse =\n%s\n", tarvex::LRMxN::ToText(tarvex::MatrixView(ai, 2, 4)).c_str());

  // A singular system is told by the status, not by a fault.
  std::vector<double> singular = {1, 2, 3,  //
                                  2, 4, 6};
  const tarvex::SolveStatus status =
      tarvex::SolverLongReal::Solve(tarvex::MatrixView(singular, 2, 3));
  std::printf("the singular system: %s\n",
              status == tarvex::SolveStatus::Singular ? "Singular" : "not told");

  const bool ok = solved && determinant == 2 && ai[2] == 1.5 && ai[3] == -0.5 && ai[6] == -2 &&
                  ai[7] == 1 && status == tarvex::SolveStatus::Singular;
  return ok ? 0 : 1;
}
