// SPDX-License-Identifier: MIT
// Products on Eigen's storage, without a copy. A row-major Eigen matrix is a MatrixView of its
// data. A column-major one (Eigen's default) is, read row by row, its transpose: C = A B is then
// computed as C^T = B^T A^T on the raw storage, and the bits are those of the row-major product.
// A block() of a row-major matrix is a view too: its rows lie outerStride() elements apart.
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

// A block of a row-major matrix, its rows outerStride() apart in the matrix's storage.
template <class Block>
tarvex::MatrixView<const double> BlockView(const Block& block) {
  return {block.data(), static_cast<std::size_t>(block.rows()),
          static_cast<std::size_t>(block.cols()), static_cast<std::size_t>(block.outerStride())};
}

// The top-left 2 x 2 block of the 3 x 3 identity, squared without a copy: the 2 x 2 identity.
// Then a block of a random matrix times another: the bits of the same product on copies.
bool BlocksWithoutACopy() {
  const RowMajor identity = RowMajor::Identity(3, 3);
  RowMajor square(2, 2);
  const auto corner = identity.block(0, 0, 2, 2);
  tarvex::LRMxN::Mul(BlockView(corner), BlockView(corner), View(square, 2, 2));
  std::printf("the 2 x 2 block of the 3 x 3 identity, squared: %g %g %g %g\n", square(0, 0),
              square(0, 1), square(1, 0), square(1, 1));

  const RowMajor big = RowMajor::Random(6, 7);
  RowMajor product(3, 2);
  tarvex::LRMxN::Mul(BlockView(big.block(1, 2, 3, 4)), BlockView(big.block(2, 5, 4, 2)),
                     View(product, 3, 2));
  RowMajor left = big.block(1, 2, 3, 4), right = big.block(2, 5, 4, 2), copied(3, 2);
  tarvex::LRMxN::Mul(View(left, 3, 4), View(right, 4, 2), View(copied, 3, 2));
  const bool same = std::memcmp(product.data(), copied.data(), sizeof(double) * 6) == 0;
  std::printf("a product of blocks against one of copies: %s\n",
              same ? "bit-identical" : "DIFFERENT");
  return same && square == RowMajor::Identity(2, 2);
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
  const bool blocks = BlocksWithoutACopy();
  return identical && blocks ? 0 : 1;
}
