// Products on Eigen's storage, without a copy. A row-major Eigen matrix is a MatrixView of its
// data. A column-major one (Eigen's default) is, read row by row, its transpose: C = A B is then
// computed as C^T = B^T A^T on the raw storage, and the bits are those of the row-major product.
#include <Eigen/Dense>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "tarvex/lrmxn.h"

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using ColMajor = Eigen::MatrixXd;

// An Eigen matrix's storage, rows x cols as laid out.
template <class Matrix>
tarvex::MatrixView<typename Matrix::Scalar> View(Matrix& m, Eigen::Index rows, Eigen::Index cols) {
  return {m.data(), static_cast<std::size_t>(rows), static_cast<std::size_t>(cols)};
}

int main() {
  const Eigen::Index m = 3, k = 4, n = 2;
  const ColMajor a_values = ColMajor::Random(m, k);
  const ColMajor b_values = ColMajor::Random(k, n);

  // Row-major: the views are the matrices themselves.
  RowMajor a = a_values, b = b_values, c(m, n);
  tarvex::LRMxN::Mul(View(a, m, k), View(b, k, n), View(c, m, n));

  // Column-major: the storage of A (m x k) read row by row is A^T (k x m), and so on; so
  // Mul(B^T, A^T, C^T) fills the storage of C with A B in Eigen's own layout.
  ColMajor a_cols = a_values, b_cols = b_values, c_cols(m, n);
  tarvex::LRMxN::Mul(View(b_cols, n, k), View(a_cols, k, m), View(c_cols, n, m));

  // Each element is one sum over the same products in the same order: the same bits.
  bool identical = true;
  for (Eigen::Index i = 0; i < m; ++i) {
    for (Eigen::Index j = 0; j < n; ++j) {
      identical = identical && std::memcmp(&c(i, j), &c_cols(i, j), sizeof(double)) == 0;
    }
  }
  std::printf("A B, row-major:\n%s\ncolumn-major by the transpose: %s\n",
              tarvex::LRMxN::ToText(View(c, m, n)).c_str(),
              identical ? "bit-identical" : "DIFFERENT");
  // Eigen's own product may sum in another order (and fuse), so it agrees only to rounding.
  std::printf("largest difference from Eigen's A * B: %g\n",
              (c - a_values * b_values).cwiseAbs().maxCoeff());
  return identical ? 0 : 1;
}
