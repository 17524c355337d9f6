// SPDX-License-Identifier: MIT
// Internal: the matrix products of the kernel layer, for outputs that share no storage with an
// input. Each sum is formed exactly as the reference loops form it (from +0.0, k increasing,
// each product rounded to double, then each sum), so every result is bit-identical to theirs
// on every target; only which sums progress together changes.
#ifndef TARVEX_SRC_KERNELS_PRODUCTS_H_
#define TARVEX_SRC_KERNELS_PRODUCTS_H_

#include <span>

#include "tarvex/matrix_view.h"

namespace tarvex::kernels {

// r := m · n. Large products run on a workspace allocated once per thread, at the first such
// product, and freed when the thread ends; without it they run unpacked, with the same bits.
void MatrixProduct(MatrixView<const float> m, MatrixView<const float> n, MatrixView<float> r);
void MatrixProduct(MatrixView<const double> m, MatrixView<const double> n,
                   MatrixView<double> r);

// r := a · m, a row vector times m.
void RowTimesMatrix(std::span<const float> a, MatrixView<const float> m, std::span<float> r);
void RowTimesMatrix(std::span<const double> a, MatrixView<const double> m, std::span<double> r);

// r := m · a, m times a column vector.
void MatrixTimesColumn(MatrixView<const float> m, std::span<const float> a, std::span<float> r);
void MatrixTimesColumn(MatrixView<const double> m, std::span<const double> a,
                       std::span<double> r);

}  // namespace tarvex::kernels

#endif  // TARVEX_SRC_KERNELS_PRODUCTS_H_
