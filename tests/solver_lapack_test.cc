// SPDX-License-Identifier: MIT
// The solver beside LAPACK's partial-pivoting LU (gesv, getrf) on random systems: its backward
// error is as small as LAPACK's, and its determinant, taken without a sign correction, agrees in
// sign and magnitude with the one LAPACK's pivots give. Built only where LAPACKE is installed.
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "matrix_test_support.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/solver_real.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::TestMatrix;

// Overloading on the element type lets the typed test call the single- or double-precision routine
// by one name. With row-major storage the leading dimension is the row length: n for a, k for b.
// The call overwrites a with its LU factors and b with the solution, so callers pass copies.
lapack_int Gesv(int n, int k, float* a, lapack_int* pivots, float* b) {
  return LAPACKE_sgesv(LAPACK_ROW_MAJOR, n, k, a, n, pivots, b, k);
}
lapack_int Gesv(int n, int k, double* a, lapack_int* pivots, double* b) {
  return LAPACKE_dgesv(LAPACK_ROW_MAJOR, n, k, a, n, pivots, b, k);
}
lapack_int Getrf(int n, float* a, lapack_int* pivots) {
  return LAPACKE_sgetrf(LAPACK_ROW_MAJOR, n, n, a, n, pivots);
}
lapack_int Getrf(int n, double* a, lapack_int* pivots) {
  return LAPACKE_dgetrf(LAPACK_ROW_MAJOR, n, n, a, n, pivots);
}

// The normwise backward error of x for A x = b, n x n and n x k row-major, in long double:
// |b - A x| / (|A| |x| + |b|), maximum-row-sum norms.
template <class E>
long double BackwardError(const std::vector<E>& a, const std::vector<E>& b, const std::vector<E>& x,
                          std::size_t n, std::size_t k) {
  // The row count comes from the size, so cols must not be zero. For {1, -2, 3, 4} with cols = 2
  // the row sums are 3 and 7, giving 7.
  const auto norm = [](const std::vector<long double>& m, std::size_t cols) {
    long double largest = 0.0L;
    for (std::size_t i = 0; i < m.size() / cols; ++i) {
      long double sum = 0.0L;
      for (std::size_t j = 0; j < cols; ++j) sum += std::fabs(m[i * cols + j]);
      largest = std::max(largest, sum);
    }
    return largest;
  };
  const std::vector<long double> la(a.begin(), a.end()), lb(b.begin(), b.end()),
      lx(x.begin(), x.end());
  std::vector<long double> residual = lb;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < k; ++c) {
      for (std::size_t j = 0; j < n; ++j) residual[i * k + c] -= la[i * n + j] * lx[j * k + c];
    }
  }
  return norm(residual, k) / (norm(la, n) * norm(lx, k) + norm(lb, k));
}

template <class S>
class SolverLapackTest : public ::testing::Test {};

using Solvers = ::testing::Types<SolverReal, SolverLongReal>;
TYPED_TEST_SUITE(SolverLapackTest, Solvers, testing::InstanceName);

TYPED_TEST(SolverLapackTest, BackwardErrorAndDeterminantMatchLapack) {
  using E = typename TypeParam::ElemT;
  constexpr long double kEpsilon = std::numeric_limits<E>::epsilon();
  std::mt19937 engine(1315);
  std::normal_distribution<double> normal;
  for (std::size_t n : {3, 10, 60, 150}) {
    const std::size_t k = 4;
    std::vector<E> a(n * n), b(n * k);
    for (E& e : a) e = static_cast<E>(normal(engine));
    for (E& e : b) e = static_cast<E>(normal(engine));

    // Solve works in place on [A | B] and leaves X in the last k columns; a and b stay untouched
    // for BackwardError.
    TestMatrix<E> ab(n, n + k);
    for (std::size_t i = 0; i < n; ++i) {
      std::copy_n(a.begin() + static_cast<std::ptrdiff_t>(i * n), n, ab.row(i).begin());
      std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(i * k), k, ab.row(i).begin() + n);
    }
    ASSERT_EQ(TypeParam::Solve(ab), SolveStatus::Solved) << n;
    std::vector<E> x;
    for (std::size_t i = 0; i < n; ++i) x.insert(x.end(), ab.row(i).begin() + n, ab.row(i).end());

    std::vector<E> lu = a, lapack_x = b;
    std::vector<lapack_int> pivots(n);
    const int size = static_cast<int>(n);
    ASSERT_EQ(Gesv(size, static_cast<int>(k), lu.data(), pivots.data(), lapack_x.data()), 0);

    const long double ours = BackwardError(a, b, x, n, k);
    const long double lapack = BackwardError(a, b, lapack_x, n, k);
    // The floor of kEpsilon keeps the limit from collapsing when LAPACK's error happens to be tiny
    // or zero.
    EXPECT_LE(ours, 8.0L * std::max(lapack, kEpsilon)) << n << ": LAPACK's is " << lapack;

    std::vector<E> square = a;
    // The result is a double even for float elements: at n = 150 the determinant is typically near
    // 1e131, far beyond float's range.
    const double determinant = TypeParam::Determinant(MatrixView<E>(square.data(), n, n));
    // Gesv left its factors in lu, so A must be restored before it is factored again.
    lu = a;
    ASSERT_EQ(Getrf(size, lu.data(), pivots.data()), 0);
    long double lapack_determinant = 1.0L;
    for (std::size_t i = 0; i < n; ++i) {
      lapack_determinant *= lu[i * n + i];
      // LAPACK's pivots count from 1, so only an entry other than i + 1 is a real exchange, which
      // flips the sign. For ((2, 1), (4, 3)) the pivots are (2, 2) and the diagonal is 4, -0.5:
      // one flip turns -2 into 2.
      if (pivots[i] != static_cast<lapack_int>(i + 1)) lapack_determinant = -lapack_determinant;
    }
    // The tolerance is relative and grows with n, about 1.1e-3 for float at n = 150. A wrong sign
    // differs by twice the magnitude, so it fails.
    EXPECT_LE(std::fabs(determinant - lapack_determinant),
              static_cast<long double>(n) * 64.0L * kEpsilon * std::fabs(lapack_determinant))
        << n << ": " << determinant << " vs " << static_cast<double>(lapack_determinant);
  }
}

}  // namespace
}  // namespace tarvex
