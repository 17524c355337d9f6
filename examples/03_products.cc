// SPDX-License-Identifier: MIT
// Products on std::vector storage: a row vector times a matrix, a matrix times a column vector,
// a matrix times a matrix, each written into an output you provide.
#include <cstdio>
#include <vector>

#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"

int main() {
  const std::vector<double> m_storage = {1, 2, 3,  //
                                         4, 5, 6};
  const tarvex::MatrixView m(m_storage, 2, 3);  // MatrixView<const double>, 2 x 3

  const std::vector<double> row = {1, 2};
  std::vector<double> row_times_m(3);
  tarvex::LRMxN::MapRow(row, m, row_times_m);  // (9, 12, 15)

  const std::vector<double> column = {1, 0, -1};
  std::vector<double> m_times_column(2);
  tarvex::LRMxN::MapCol(m, column, m_times_column);  // (-2, -2)

  const std::vector<double> n_storage = {1, 0,  //
                                         0, 1,  //
                                         1, 1};
  std::vector<double> r_storage(2 * 2);
  tarvex::LRMxN::Mul(m, tarvex::MatrixView(n_storage, 3, 2), tarvex::MatrixView(r_storage, 2, 2));
  std::printf("a m = (%g, %g, %g); m a = (%g, %g)\nm n =\n%s\n", row_times_m[0], row_times_m[1],
              row_times_m[2], m_times_column[0], m_times_column[1],
              tarvex::LRMxN::ToText(tarvex::MatrixView(r_storage, 2, 2)).c_str());

  // Float elements: each sum is formed in double and rounded once, so 1e8 + 1 - 1e8 is 1.
  const std::vector<float> wide = {1e8f, 1.0f, -1e8f};
  const std::vector<float> ones = {1.0f, 1.0f, 1.0f};
  std::vector<float> sum(1);
  tarvex::RMxN::MapCol(tarvex::MatrixView(wide, 1, 3), ones, sum);
  std::printf("1e8 + 1 - 1e8 in float elements: %g\n", static_cast<double>(sum[0]));

  const bool ok = row_times_m == std::vector<double>{9, 12, 15} &&
                  m_times_column == std::vector<double>{-2, -2} &&
                  r_storage == std::vector<double>{4, 5, 10, 11} && sum[0] == 1.0f;
  return ok ? 0 : 1;
}
