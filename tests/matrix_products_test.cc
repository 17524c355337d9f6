// SPDX-License-Identifier: MIT
// Row vector times matrix, matrix times column vector and matrix times matrix.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <random>
#include <vector>

#include "matrix_test_support.h"
#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Elements;
using testing::Faults;
using testing::Scattered;
using testing::ScalarMapCol;
using testing::ScalarMul;
using testing::TestMatrix;

template <class M>
class MatrixProducts : public ::testing::Test {
 protected:
  using E = typename M::ElemT;
  static std::vector<E> Vec(std::initializer_list<double> values) { return Elements<E>(values); }
  static constexpr E kUntouched = E{-7.5};

  const TestMatrix<E> m_{{1, 2, 3}, {4, 5, 6}};
};

using Instances = ::testing::Types<RMxN, LRMxN>;
TYPED_TEST_SUITE(MatrixProducts, Instances, testing::InstanceName);

TYPED_TEST(MatrixProducts, MapRowAndMapCol) {
  using M = TypeParam;
  auto r = this->Vec({0, 0, 0});
  M::MapRow(this->Vec({1, 2}), this->m_, r);
  EXPECT_EQ(Bits(r), Bits(this->Vec({9, 12, 15})));

  auto c = this->Vec({0, 0});
  M::MapCol(this->m_, this->Vec({1, 0, -1}), c);
  EXPECT_EQ(Bits(c), Bits(this->Vec({-2, -2})));
}

TYPED_TEST(MatrixProducts, Mul) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> r(2, 2, this->kUntouched);
  M::Mul(this->m_, TestMatrix<E>{{1, 0}, {0, 1}, {1, 1}}, r);
  EXPECT_EQ(r.bits(), (TestMatrix<E>{{4, 5}, {10, 11}}).bits());

  // 1 x 1: the product rounded once to ElemT.
  TestMatrix<E> one(1, 1);
  M::Mul(TestMatrix<E>{{0.1}}, TestMatrix<E>{{3.0}}, one);
  EXPECT_EQ(Bits(one(0, 0)), Bits(static_cast<E>(static_cast<double>(static_cast<E>(0.1)) * 3.0)));
}

TYPED_TEST(MatrixProducts, SumsStartAtPositiveZero) {
  using M = TypeParam;
  using E = typename M::ElemT;
  auto r = this->Vec({7, 7});
  M::MapCol(TestMatrix<E>{{-0.0, 1}, {2, -0.0}}, this->Vec({1, -0.0}), r);
  EXPECT_EQ(Bits(r), Bits(this->Vec({0.0, 2.0})));  // -0 + -0 terms: +0.0

  // No columns: every sum is empty, so +0.0.
  auto empty_sums = this->Vec({7, 7, 7});
  M::MapCol(TestMatrix<E>(3, 0), std::vector<E>{}, empty_sums);
  EXPECT_EQ(Bits(empty_sums), Bits(this->Vec({0, 0, 0})));

  std::vector<E> nothing;
  EXPECT_NO_THROW(M::MapRow(this->Vec({1, 2, 3}), TestMatrix<E>(3, 0), nothing));
  TestMatrix<E> no_columns(2, 0);
  EXPECT_NO_THROW(M::Mul(this->m_, TestMatrix<E>(3, 0), no_columns));

  // The same in the family's own loops, on a few elements.
  std::vector<E> row = this->Vec({7});
  M::MapRow(this->Vec({1, 1}), TestMatrix<E>{{-0.0}, {-0.0}}, row);
  EXPECT_EQ(Bits(row), Bits(this->Vec({0.0})));
  std::vector<E> column = this->Vec({7, 7, 7, 7});
  M::MapCol(TestMatrix<E>{{-0.0}, {-0.0}, {-0.0}, {-0.0}}, this->Vec({1}), column);
  EXPECT_EQ(Bits(column), Bits(this->Vec({0, 0, 0, 0})));
  TestMatrix<E> sixteen(1, 16, E{7});
  M::Mul(TestMatrix<E>{{-0.0}}, TestMatrix<E>(1, 16, E{1}), sixteen);
  EXPECT_EQ(sixteen.bits(), TestMatrix<E>(1, 16).bits());

  // And in the kernels, which form several sums at once, every term 1 * -0.0: MapRow's strips
  // of columns (cached, and over 16 MiB in either precision, streamed), MapCol's groups of rows
  // and the rows after them, Mul's blocks of sixteen columns and the columns after them (below
  // 48^3 terms) and its packed blocks (from there on).
  struct Shape {
    const char* path;
    std::size_t rows, inner, cols;  // of m and n; MapRow and MapCol take rows x cols
  };
  constexpr Shape kKernelShapes[] = {
      {"7 x 600, MapRow in two cached strips", 7, 0, 600},
      {"1031 x 4099, MapRow in streamed strips", 1031, 0, 4099},
      {"13 x 16, MapCol in a group of rows and the rest", 13, 0, 16},
      {"Mul of 5 x 7 x 37, in sixteen columns and the rest", 5, 7, 37},
      {"Mul of 49 x 48 x 53, packed", 49, 48, 53},
  };
  for (const Shape& s : kKernelShapes) {
    SCOPED_TRACE(s.path);
    if (s.inner == 0) {
      const TestMatrix<E> negative_zeros(s.rows, s.cols, E{-0.0});
      std::vector<E> column(s.rows, E{7});
      M::MapCol(negative_zeros, std::vector<E>(s.cols, E{1}), column);
      EXPECT_EQ(Bits(column), Bits(std::vector<E>(s.rows))) << "MapCol";
      std::vector<E> row_sums(s.cols, E{7});
      M::MapRow(std::vector<E>(s.rows, E{1}), negative_zeros, row_sums);
      EXPECT_EQ(Bits(row_sums), Bits(std::vector<E>(s.cols))) << "MapRow";
    } else {
      TestMatrix<E> r(s.rows, s.cols, E{7});
      M::Mul(TestMatrix<E>(s.rows, s.inner, E{1}), TestMatrix<E>(s.inner, s.cols, E{-0.0}), r);
      EXPECT_EQ(r.bits(), TestMatrix<E>(s.rows, s.cols).bits());
    }
  }
}

// In RMxN the sum is kept in double: in float 1e8 + 1 is lost.
TEST(MatrixProductsPrecision, RealSumsInDoubleAndRoundsOnce) {
  std::vector<float> r(1);
  RMxN::MapCol(TestMatrix<float>{{1e8, 1, -1e8}}, std::vector<float>{1, 1, 1}, r);
  EXPECT_EQ(Bits(r[0]), Bits(1.0f));

  TestMatrix<float> product(1, 1);
  RMxN::Mul(TestMatrix<float>{{1e8, 1, -1e8}}, TestMatrix<float>{{1}, {1}, {1}}, product);
  EXPECT_EQ(Bits(product(0, 0)), Bits(1.0f));

  // A double sum beyond the float range is stored as an infinity.
  std::vector<float> big(1);
  RMxN::MapRow(std::vector<float>{3e38f, 3e38f}, TestMatrix<float>{{1}, {1}}, big);
  EXPECT_EQ(big[0], testing::kInf<float>);
}

// The second product is inexact in double and the sum cancels to what it lost: fused into a
// multiply-add it would leave 2^-60. Run against the -march=native build, these catch contraction.
// RMxN has no such case: a product of two widened floats is exact in double.
TEST(MatrixProductsNoFusedMultiplyAdd, LongRealMapColMapRowMul) {
  const double x = 1.0 + 0x1p-30;  // x * x = 1 + 2^-29 + 2^-60, rounded to 1 + 2^-29
  const double y = -(1.0 + 0x1p-29);
  std::vector<double> r(1);
  LRMxN::MapCol(TestMatrix<double>{{1.0, x}}, std::vector<double>{y, x}, r);
  EXPECT_EQ(Bits(r[0]), Bits(0.0));

  LRMxN::MapRow(std::vector<double>{y, x}, TestMatrix<double>{{1.0}, {x}}, r);
  EXPECT_EQ(Bits(r[0]), Bits(0.0));

  TestMatrix<double> product(1, 1);
  LRMxN::Mul(TestMatrix<double>{{1.0, x}}, TestMatrix<double>{{y}, {x}}, product);
  EXPECT_EQ(Bits(product(0, 0)), Bits(0.0));
}

TYPED_TEST(MatrixProducts, ShapeMismatchFaultsBeforeAnyWrite) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const E u = this->kUntouched;
  std::vector<E> r2(2, u), r3(3, u), r4(4, u);
  TestMatrix<E> r22(2, 2, u), r32(3, 2, u), r23(2, 3, u), r02(0, 2);
  const auto a2 = this->Vec({1, 2});
  const auto a3 = this->Vec({1, 2, 3});
  const TestMatrix<E> n32(3, 2, E{1}), n22(2, 2, E{1}), n02(0, 2);
  struct Case {
    const char* what;
    std::function<void()> call;
    FaultKind kind;
  };
  const std::vector<Case> cases = {
      {"MapRow: a has N, not M", [&] { M::MapRow(a3, this->m_, r3); }, FaultKind::AssertionFault},
      {"MapRow: r has N + 1", [&] { M::MapRow(a2, this->m_, r4); }, FaultKind::AssertionFault},
      {"MapRow: r has M", [&] { M::MapRow(a2, this->m_, r2); }, FaultKind::AssertionFault},
      {"MapCol: a has M, not N", [&] { M::MapCol(this->m_, a2, r2); }, FaultKind::AssertionFault},
      {"MapCol: r has N", [&] { M::MapCol(this->m_, a3, r3); }, FaultKind::AssertionFault},
      {"Mul: n has no rows", [&] { M::Mul(this->m_, n02, r22); }, FaultKind::SubscriptFault},
      {"Mul: n has 2 rows, not K", [&] { M::Mul(this->m_, n22, r22); }, FaultKind::AssertionFault},
      {"Mul: r has 3 rows", [&] { M::Mul(this->m_, n32, r32); }, FaultKind::AssertionFault},
      {"Mul: r has no rows", [&] { M::Mul(this->m_, n32, r02); }, FaultKind::AssertionFault},
      {"Mul: r has 3 columns", [&] { M::Mul(this->m_, n32, r23); }, FaultKind::AssertionFault},
      {"Mul: m has no rows", [&] { M::Mul(n02, n02, r02); }, FaultKind::SubscriptFault},
      // m without columns: n must have no rows, which is itself refused.
      {"Mul: m 2 x 0, n 0 x 2", [&] { M::Mul(TestMatrix<E>(2, 0), n02, r22); },
       FaultKind::SubscriptFault},
      {"Mul: m 2 x 0, n 2 x 2", [&] { M::Mul(TestMatrix<E>(2, 0), n22, r22); },
       FaultKind::AssertionFault},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Faults(c.call, c.kind, M::kModule)) << c.what;
  }
  for (const auto& v : {r2, r3, r4}) EXPECT_EQ(Bits(v), Bits(std::vector<E>(v.size(), u)));
  for (const auto* t : {&r22, &r32, &r23}) {
    EXPECT_EQ(t->bits(), Bits(std::vector<E>(t->elements.size(), u)));
  }
}

// r sharing storage with an input: no test is made, and the sums read what was already stored.
TYPED_TEST(MatrixProducts, OutputVectorIsTheInputVector) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> square{{1, 2}, {3, 4}};
  auto a = this->Vec({1, 1});
  M::MapRow(a, square, a);  // r0 = 1*1 + 1*3 = 4; r1 = 4*2 + 1*4 = 12
  EXPECT_EQ(Bits(a), Bits(this->Vec({4, 12})));

  a = this->Vec({1, 1});
  M::MapCol(square, a, a);  // r0 = 1*1 + 2*1 = 3; r1 = 3*3 + 4*1 = 13
  EXPECT_EQ(Bits(a), Bits(this->Vec({3, 13})));
}

TYPED_TEST(MatrixProducts, OutputMatrixIsAnInput) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> n{{1, 2}, {3, 4}};
  TestMatrix<E> m{{1, 1}, {2, 0}};
  M::Mul(m, n, m);
  // r00 = 1 + 3 = 4; r01 = 4*2 + 1*4 = 12; r10 = 2; r11 = 2*2 + 0 = 4.
  EXPECT_EQ(m.bits(), (TestMatrix<E>{{4, 12}, {2, 4}}).bits());

  TestMatrix<E> right{{1, 2}, {3, 4}};
  M::Mul(TestMatrix<E>{{1, 1}, {1, -1}}, right, right);
  // Row 0 is (4, 6); row 1 reads the new row 0: (4 - 3, 6 - 4).
  EXPECT_EQ(right.bits(), (TestMatrix<E>{{4, 6}, {1, 2}}).bits());
}

TYPED_TEST(MatrixProducts, MapRowIntoARowOfTheMatrixIsTheTrueProduct) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m{{1, 2, 3}, {4, 5, 6}};
  M::MapRow(this->Vec({1, 2}), m, m.row(1));
  EXPECT_EQ(m.bits(), (TestMatrix<E>{{1, 2, 3}, {9, 12, 15}}).bits());
}

// Shapes on both sides of every block and tile size the products may work in: register tiles
// of 6 or 16 rows by 2, 4 or 8 columns visited in groups of 32 columns; in MapCol, two groups
// of 2 or 4 rows, the second lagging on rows of 4 KiB give or take a few lines; blocks of 144
// rows, 384 inner terms and 960 columns; the size below which products are not packed; the
// square orders 2 to 4 (loops compiled for their order) and either side of 128 terms (the
// kernels).
struct Shape {
  std::size_t rows, inner, cols;
};
constexpr Shape kShapes[] = {
    {1, 1, 1},     {2, 2, 2},      {3, 3, 3},      {4, 4, 4},    {5, 5, 5},      {4, 4, 8},
    {1, 7, 16},    {3, 5, 17},     {4, 16, 15},    {5, 33, 32},  {8, 2, 47},     {9, 20, 3},
    {13, 1, 64},   {2, 3, 530},    {15, 9, 7},     {16, 8, 8},   {17, 31, 23},   {33, 5, 25},
    {47, 48, 49},  {48, 48, 48},   {49, 50, 47},   {6, 300, 24}, {97, 257, 481}, {144, 384, 960},
    {145, 385, 9}, {200, 60, 961}, {143, 383, 959}, {8, 1024, 2}, {17, 1025, 3}};

// A -0.0 row, an infinity and a NaN: each reaches only its own sums, on every path.
template <class E>
void AddSpecialValues(std::vector<E>& m, std::size_t rows, std::size_t inner) {
  if (rows < 3 || inner < 2) return;
  std::fill_n(m.begin(), inner, E{-0.0});
  m[inner + 1] = testing::kInf<E>;
  m[2 * inner + inner / 2] = testing::PayloadNaN<E>();
}

TYPED_TEST(MatrixProducts, EverySumIsFormedInTheScalarOrder) {
  using M = TypeParam;
  using E = typename M::ElemT;
  std::mt19937 engine(2385);
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(::testing::Message() << shape.rows << " x " << shape.inner << " x " << shape.cols);
    std::vector<E> m = Scattered<E>(shape.rows * shape.inner, engine);
    AddSpecialValues(m, shape.rows, shape.inner);
    const std::vector<E> n = Scattered<E>(shape.inner * shape.cols, engine);
    std::vector<E> r(shape.rows * shape.cols);
    std::vector<E> expected(r.size());
    M::Mul(MatrixView<const E>(m, shape.rows, shape.inner),
           MatrixView<const E>(n, shape.inner, shape.cols),
           MatrixView<E>(r, shape.rows, shape.cols));
    ScalarMul(m.data(), n.data(), expected.data(), shape.rows, shape.inner, shape.cols);
    EXPECT_EQ(Bits(r), Bits(expected)) << "Mul";

    // a m is the 1 x inner by inner x cols product; m a the rows x inner by inner x 1 one.
    const std::vector<E> a = Scattered<E>(shape.inner, engine);
    std::vector<E> row(shape.cols);
    M::MapRow(a, MatrixView<const E>(n, shape.inner, shape.cols), row);
    expected.resize(shape.cols);
    ScalarMul(a.data(), n.data(), expected.data(), 1, shape.inner, shape.cols);
    EXPECT_EQ(Bits(row), Bits(expected)) << "MapRow";

    std::vector<E> column(shape.rows);
    M::MapCol(MatrixView<const E>(m, shape.rows, shape.inner), a, column);
    expected.resize(shape.rows);
    ScalarMapCol(m.data(), a.data(), expected.data(), shape.rows, shape.inner);
    EXPECT_EQ(Bits(column), Bits(expected)) << "MapCol";
  }
}

// 37 is large enough for any blocked order to differ from the element-by-element one when the
// output is an input; 3 runs the loops compiled for their order.
TYPED_TEST(MatrixProducts, AliasedOutputsAreReadAsWrittenAtAnySize) {
  using M = TypeParam;
  using E = typename M::ElemT;
  for (const std::size_t order : {std::size_t{3}, std::size_t{37}}) {
    SCOPED_TRACE(::testing::Message() << "order " << order);
    std::mt19937 engine(777);
    const std::vector<E> m = Scattered<E>(order * order, engine);
    const std::vector<E> n = Scattered<E>(order * order, engine);
    const std::vector<E> a = Scattered<E>(order, engine);

    std::vector<E> got = m;
    std::vector<E> expected = m;
    M::Mul(MatrixView<const E>(got, order, order), MatrixView<const E>(n, order, order),
           MatrixView<E>(got, order, order));
    ScalarMul(expected.data(), n.data(), expected.data(), order, order, order);
    EXPECT_EQ(Bits(got), Bits(expected)) << "Mul into m";

    got = n;
    expected = n;
    M::Mul(MatrixView<const E>(m, order, order), MatrixView<const E>(got, order, order),
           MatrixView<E>(got, order, order));
    ScalarMul(m.data(), expected.data(), expected.data(), order, order, order);
    EXPECT_EQ(Bits(got), Bits(expected)) << "Mul into n";

    got = a;
    expected = a;
    M::MapRow(got, MatrixView<const E>(m, order, order), got);
    ScalarMul(expected.data(), m.data(), expected.data(), 1, order, order);
    EXPECT_EQ(Bits(got), Bits(expected)) << "MapRow into a";

    got = a;
    expected = a;
    M::MapCol(MatrixView<const E>(m, order, order), got, got);
    ScalarMapCol(m.data(), expected.data(), expected.data(), order, order);
    EXPECT_EQ(Bits(got), Bits(expected)) << "MapCol into a";

    // A middle row of the matrix as the output of MapCol: later rows read the sums already stored.
    const std::size_t row = std::min<std::size_t>(5, order / 2);
    got = m;
    expected = m;
    M::MapCol(MatrixView<const E>(got, order, order), a,
              std::span<E>(got).subspan(row * order, order));
    ScalarMapCol(expected.data(), a.data(), expected.data() + row * order, order, order);
    EXPECT_EQ(Bits(got), Bits(expected)) << "MapCol into a row of m";
  }
}

// A NaN or an infinity reaches exactly the sums it takes part in, on the blocked path as on the
// element-by-element one.
TYPED_TEST(MatrixProducts, NaNsAndInfinitiesReachOnlyTheirOwnSums) {
  using M = TypeParam;
  using E = typename M::ElemT;
  constexpr std::size_t kRows = 5;
  constexpr std::size_t kCols = 20;
  std::vector<E> m(kRows * kCols, E{1});
  m[2 * kCols + 7] = testing::PayloadNaN<E>();
  m[4 * kCols + 11] = testing::kInf<E>;
  const std::vector<E> ones(kRows, E{1});
  std::vector<E> row(kCols);
  M::MapRow(ones, MatrixView<const E>(m, kRows, kCols), row);
  for (std::size_t j = 0; j < kCols; ++j) {
    if (j == 7) {
      EXPECT_TRUE(std::isnan(row[j]));
    } else {
      EXPECT_EQ(row[j], j == 11 ? testing::kInf<E> : E{5}) << j;
    }
  }
  const std::vector<E> across(kCols, E{1});
  std::vector<E> column(kRows);
  M::MapCol(MatrixView<const E>(m, kRows, kCols), across, column);
  EXPECT_EQ(Bits(column[0]), Bits(E{20}));
  EXPECT_TRUE(std::isnan(column[2]));
  EXPECT_EQ(column[4], testing::kInf<E>);
}

}  // namespace
}  // namespace tarvex
