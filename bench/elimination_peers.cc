// SPDX-License-Identifier: MIT
#include "elimination_peers.h"

#include <cblas.h>
#include <lapacke.h>

#include <Eigen/Core>
#include <Eigen/LU>

namespace tarvex::bench {

// Factors the caller's buffer in place through LAPACK or Eigen, with the order serving as row
// count, column count and leading dimension; the equal integer sizes required here let dgetrf
// write its pivots straight into a vector of int.
static_assert(sizeof(lapack_int) == sizeof(int));

void FactorWithDgetrf(std::vector<double>& m, std::size_t order, std::vector<int>& pivots) {
  const auto n = static_cast<lapack_int>(order);
  LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, m.data(), n, reinterpret_cast<lapack_int*>(pivots.data()));
}

void FactorWithPartialPivLU(std::vector<double>& m, std::size_t order) {
  using ColumnMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;
  const auto n = static_cast<Eigen::Index>(order);
  Eigen::Map<ColumnMajor> transposed(m.data(), n, n);
  // Decomposing through a Ref works inside m's storage; a plain matrix type would factor a private
  // copy.
  const Eigen::PartialPivLU<Eigen::Ref<ColumnMajor>> lu(transposed);
}

void UseOneBlasThread() { openblas_set_num_threads(1); }

}  // namespace tarvex::bench
