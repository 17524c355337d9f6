// SPDX-License-Identifier: MIT
// Linear systems, determinants and inverses: bit for bit against the defining loops, the status
// of singular and non-finite systems, and the shape faults.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "matrix_test_support.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/solver_real.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Faults;
using testing::TestMatrix;

// The defining loops, one right-hand side at a time: eliminate [A | B], then for each column c
// of B and each row i from the bottom, s := C[i][c] - U[i][j] X[j][c] for j increasing, then
// X[i][c] := s / U[i][i], rounded once to E.
template <class E>
void SolveByDefinition(TestMatrix<E>& ab) {
  const std::size_t n = ab.rows();
  GaussElim<E>::Triangularize(ab, false);
  for (std::size_t c = n; c < ab.cols(); ++c) {
    for (std::size_t i = n; i-- > 0;) {
      double s = ab(i, c);
      for (std::size_t j = i + 1; j < n; ++j) {
        const double product = static_cast<double>(ab(i, j)) * static_cast<double>(ab(j, c));
        s = s - product;
      }
      ab(i, c) = static_cast<E>(s / static_cast<double>(ab(i, i)));
    }
  }
}

// [A | I], the system whose solution is the inverse.
template <class E>
TestMatrix<E> WithIdentity(const TestMatrix<E>& a) {
  const std::size_t n = a.rows();
  TestMatrix<E> ai(n, 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) ai(i, j) = a.elements[i * n + j];
    ai(i, n + i) = E{1};
  }
  return ai;
}

// A dense random matrix, elements in [-10, 10]: singular with probability zero.
template <class E>
TestMatrix<E> RandomMatrix(std::mt19937& engine, std::size_t rows, std::size_t cols) {
  TestMatrix<E> m(rows, cols);
  std::uniform_real_distribution<double> real(-10.0, 10.0);
  for (E& e : m.elements) e = static_cast<E>(real(engine));
  return m;
}

template <class S>
class SolverTest : public ::testing::Test {
 protected:
  using E = typename S::ElemT;
};

using Solvers = ::testing::Types<SolverReal, SolverLongReal>;
TYPED_TEST_SUITE(SolverTest, Solvers, testing::InstanceName);

// Several sizes and numbers of right-hand sides, more than one block of them included.
TYPED_TEST(SolverTest, SolveIsTheDefiningLoops) {
  using E = typename TestFixture::E;
  std::mt19937 engine(1312);
  for (std::size_t n : {1, 2, 3, 7, 20}) {
    for (std::size_t k : {0, 1, 3, 64, 70, 130}) {
      const TestMatrix<E> input = RandomMatrix<E>(engine, n, n + k);
      TestMatrix<E> expected = input;
      SolveByDefinition(expected);
      TestMatrix<E> ab = input;
      EXPECT_EQ(TypeParam::Solve(ab), SolveStatus::Solved) << n << " x " << n + k;
      EXPECT_EQ(ab.bits(), expected.bits()) << n << " x " << n + k;
    }
  }
}

TYPED_TEST(SolverTest, DeterminantIsTheDiagonalProduct) {
  using E = typename TestFixture::E;
  std::mt19937 engine(1313);
  for (std::size_t n : {1, 2, 5, 12}) {
    const TestMatrix<E> input = RandomMatrix<E>(engine, n, n);
    TestMatrix<E> triangular = input;
    GaussElim<E>::Triangularize(triangular, false);
    double expected = 1.0;
    for (std::size_t i = 0; i < n; ++i) expected = expected * static_cast<double>(triangular(i, i));
    TestMatrix<E> a = input;
    EXPECT_EQ(Bits(TypeParam::Determinant(a)), Bits(expected)) << n;
    EXPECT_EQ(a.bits(), triangular.bits()) << n;
  }
}

TYPED_TEST(SolverTest, InverseSolvesForTheIdentity) {
  using E = typename TestFixture::E;
  std::mt19937 engine(1314);
  for (std::size_t n : {1, 2, 6, 40, 70}) {
    const TestMatrix<E> a = RandomMatrix<E>(engine, n, n);
    TestMatrix<E> expected = WithIdentity(a);
    SolveByDefinition(expected);
    // The right half is overwritten, never read.
    TestMatrix<E> ai(n, 2 * n, testing::PayloadNaN<E>());
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) ai(i, j) = a.elements[i * n + j];
    }
    EXPECT_EQ(TypeParam::Inverse(ai), SolveStatus::Solved) << n;
    EXPECT_EQ(ai.bits(), expected.bits()) << n;
  }
}

// Small systems whose every step is exact: the exchange negates the row that moves down, right-
// hand sides included, and the determinant needs no sign correction.
TYPED_TEST(SolverTest, WorkedExamples) {
  using E = typename TestFixture::E;
  TestMatrix<E> ab{{2, 1, 5, 1, 0}, {4, 3, 13, 0, 1}};
  EXPECT_EQ(TypeParam::Solve(ab), SolveStatus::Solved);
  // U = ((4, 3), (0, 0.5)); the columns of B were (5, 13), (1, 0) and (0, 1).
  EXPECT_EQ(ab.bits(), (TestMatrix<E>{{4, 3, 1, 1.5, -0.5}, {0, 0.5, 3, -2, 1}}).bits());

  // A permutation's inverse is its transpose (zeros of either sign: compared as values).
  const TestMatrix<E> permutation{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  TestMatrix<E> ai = WithIdentity(permutation);
  EXPECT_EQ(TypeParam::Inverse(ai), SolveStatus::Solved);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(ai(i, 3 + j), permutation.elements[j * 3 + i]);
  }

  const struct {
    const char* what;
    TestMatrix<E> a;
    double determinant;
  } determinants[] = {
      {"one exchange", {{2, 1}, {4, 3}}, 2.0},
      {"odd permutation", {{0, 1}, {1, 0}}, -1.0},
      {"even permutation", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 1.0},
      {"odd permutation of three", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, -1.0},
      {"one element", {{-3}}, -3.0},
      {"singular", {{1, 2}, {2, 4}}, 0.0},
  };
  for (const auto& c : determinants) {
    TestMatrix<E> a = c.a;
    EXPECT_EQ(TypeParam::Determinant(a), c.determinant) << c.what;
  }
}

// A zero pivot stops before back substitution: the storage holds the eliminated system.
TYPED_TEST(SolverTest, SingularSystems) {
  using E = typename TestFixture::E;
  const TestMatrix<E> systems[] = {
      {{1, 2, 3}, {2, 4, 6}},
      {{0, 1}},
      {{-0.0, 1}},
      {{1, 2, 3, 1}, {0, 0, 5, 2}, {2, 4, 1, 3}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const TestMatrix<E>& system : systems) {
    TestMatrix<E> eliminated = system;
    GaussElim<E>::Triangularize(eliminated, false);
    TestMatrix<E> ab = system;
    EXPECT_EQ(TypeParam::Solve(ab), SolveStatus::Singular);
    EXPECT_EQ(ab.bits(), eliminated.bits());
  }
  TestMatrix<E> ai{{1, 2, 0, 0}, {2, 4, 0, 0}};
  EXPECT_EQ(TypeParam::Inverse(ai), SolveStatus::Singular);
}

// An infinity or NaN anywhere in the system is told before anything is written.
TYPED_TEST(SolverTest, NotFiniteSystemsAreLeftUnchanged) {
  using E = typename TestFixture::E;
  const E special[] = {testing::kInf<E>, -testing::kInf<E>, testing::PayloadNaN<E>()};
  for (E value : special) {
    for (std::size_t at : {0, 1, 4, 5}) {
      TestMatrix<E> ab{{1, 2, 3}, {4, 5, 6}};
      ab.elements[at] = value;
      const auto before = ab.bits();
      EXPECT_EQ(TypeParam::Solve(ab), SolveStatus::NotFinite) << at;
      EXPECT_EQ(ab.bits(), before);
    }
    TestMatrix<E> ai{{1, value, 0, 0}, {4, 5, 0, 0}};
    const auto before = ai.bits();
    EXPECT_EQ(TypeParam::Inverse(ai), SolveStatus::NotFinite);
    EXPECT_EQ(ai.bits(), before);

    TestMatrix<E> a{{1, value}, {4, 5}};
    EXPECT_FALSE(std::isfinite(TypeParam::Determinant(a)));
  }
}

// Finite systems with non-zero pivots whose solution, or whose triangular form, leaves the range
// of E.
TYPED_TEST(SolverTest, OverflowIsTold) {
  using E = typename TestFixture::E;
  constexpr double kMax = std::numeric_limits<E>::max();
  constexpr double kTiny = 1.0 / kMax;
  TestMatrix<E> huge_solution{{kTiny, kMax}};
  EXPECT_EQ(TypeParam::Solve(huge_solution), SolveStatus::Overflow);
  EXPECT_EQ(Bits(huge_solution(0, 1)), Bits(testing::kInf<E>));
  // The update of the elimination overflows to U[1][1] = inf, while X = (1, 0) is finite.
  TestMatrix<E> huge_pivot{{1, 0.6 * kMax, 1}, {-1, 0.6 * kMax, 1}};
  EXPECT_EQ(TypeParam::Solve(huge_pivot), SolveStatus::Overflow);
  EXPECT_EQ(Bits(huge_pivot(1, 1)), Bits(testing::kInf<E>));
  EXPECT_EQ(Bits(huge_pivot(0, 2)), Bits(E{1}));
}

// In SolverReal the rows below are read back as the floats stored, not as the doubles computed.
TEST(SolverRealPrecision, EachSolutionIsRoundedWhenStored) {
  TestMatrix<float> ab{{1, 1, 1}, {0, 3, 1}};
  EXPECT_EQ(SolverReal::Solve(ab), SolveStatus::Solved);
  const float x1 = static_cast<float>(1.0 / 3.0);
  EXPECT_EQ(Bits(ab(1, 2)), Bits(x1));
  EXPECT_EQ(Bits(ab(0, 2)), Bits(static_cast<float>(1.0 - static_cast<double>(x1))));
  EXPECT_NE(Bits(ab(0, 2)), Bits(static_cast<float>(1.0 - 1.0 / 3.0)));
}

// Every shape fault, reported for the solver instance, with nothing written.
TYPED_TEST(SolverTest, ShapeFaults) {
  using E = typename TestFixture::E;
  using S = TypeParam;
  constexpr std::size_t kHuge = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
  const E fill{-7.5};
  std::vector<E> storage(12, fill);
  const auto view = [&](std::size_t rows, std::size_t cols) {
    return MatrixView<E>(storage.data(), rows, cols);
  };
  const std::function<void(MatrixView<E>)> solve = [](MatrixView<E> m) { S::Solve(m); };
  const std::function<void(MatrixView<E>)> determinant = [](MatrixView<E> m) { S::Determinant(m); };
  const std::function<void(MatrixView<E>)> inverse = [](MatrixView<E> m) { S::Inverse(m); };
  const struct {
    const char* what;
    const std::function<void(MatrixView<E>)>& call;
    MatrixView<E> m;
    FaultKind kind;
  } cases[] = {
      {"Solve, no rows", solve, view(0, 2), FaultKind::SubscriptFault},
      {"Solve, fewer columns than rows", solve, view(3, 2), FaultKind::AssertionFault},
      {"Solve, rows beyond 32 bits", solve, view(kHuge, 0), FaultKind::RangeFault},
      {"Solve, columns beyond 32 bits", solve, view(1, kHuge), FaultKind::RangeFault},
      {"Determinant, no rows", determinant, view(0, 0), FaultKind::SubscriptFault},
      {"Determinant, wide", determinant, view(2, 3), FaultKind::AssertionFault},
      {"Determinant, tall", determinant, view(3, 2), FaultKind::AssertionFault},
      {"Determinant, beyond 32 bits", determinant, view(1, kHuge), FaultKind::RangeFault},
      {"Inverse, no rows", inverse, view(0, 0), FaultKind::SubscriptFault},
      {"Inverse, square", inverse, view(2, 2), FaultKind::AssertionFault},
      {"Inverse, one column short", inverse, view(2, 3), FaultKind::AssertionFault},
      {"Inverse, one column over", inverse, view(2, 5), FaultKind::AssertionFault},
      {"Inverse, beyond 32 bits", inverse, view(kHuge, 2), FaultKind::RangeFault},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Faults([&] { c.call(c.m); }, c.kind, S::kModule)) << c.what;
  }
  EXPECT_EQ(Bits(storage), Bits(std::vector<E>(12, fill)));
}

}  // namespace
}  // namespace tarvex
