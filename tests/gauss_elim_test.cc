// SPDX-License-Identifier: MIT
// Triangularization by Gaussian elimination, and the Triangularize forwarders of the vector and
// matrix instances.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "elimination_reference.h"
#include "matrix_test_support.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::EliminateRowByRow;
using testing::Faults;
using testing::TestMatrix;
using testing::Update;

// Each elimination instance with the vector and matrix instances that forward to it.
template <class G, class V, class M>
struct Family {
  using Elimination = G;
  using Vector = V;
  using Matrix = M;
  using E = typename G::ElemT;
  static_assert(std::is_same_v<E, typename V::ElemT> && std::is_same_v<E, typename M::ElemT>);
};
using RealFamily = Family<GaussElimReal, RN, RMxN>;
using LongRealFamily = Family<GaussElimLongReal, LRN, LRMxN>;

struct FamilyName {
  template <class F>
  static std::string GetName(int) {
    return std::string(F::Elimination::kModule.instance);
  }
};

template <class F>
class GaussElimTest : public ::testing::Test {
 protected:
  using E = typename F::E;
  using G = typename F::Elimination;
};

using Families = ::testing::Types<RealFamily, LongRealFamily>;
TYPED_TEST_SUITE(GaussElimTest, Families, FamilyName);

// Worked examples, bit for bit. Update(x, s, p) is one update x - s * p, rounded once to E.
TYPED_TEST(GaussElimTest, WorkedExamples) {
  using E = typename TestFixture::E;
  const auto update = &Update<E>;
  struct Case {
    const char* what;
    TestMatrix<E> input;
    bool total;
    TestMatrix<E> result;
  };
  const TestMatrix<E> zero_column{{0, 1, 2}, {0, 3, 4}, {0, 5, 6}};
  const Case cases[] = {
      {"the row that moves down is negated; its -0.0 compares equal to 0 and stays",
       {{0, 1}, {2, 3}},
       false,
       {{2, 3}, {-0.0, -1}}},
      {"after the exchange s = -1/3 in double, never rounded to E",
       {{1, 2}, {3, 4}},
       false,
       {{3, 4}, {0.0, update(-2.0, -1.0 / 3.0, 4.0)}}},
      {"equal magnitudes keep the upper row", {{2, 1}, {-2, 5}}, false, {{2, 1}, {0.0, 6}}},
      {"without total a zero column consumes a row",
       zero_column,
       false,
       {{0, 1, 2}, {0, 5, 6}, {0, 0, update(-4.0, -3.0 / 5.0, 6.0)}}},
      {"with total it does not, and the last entry is the stored +0.0",
       zero_column,
       true,
       {{0, 5, 6}, {0, 0, update(-2.0, -1.0 / 3.0, 4.0)}, {0, 0, 0.0}}},
      {"one column: the first of the largest moves to the top",
       {{1}, {-3}, {3}, {-0.0}, {2}},
       false,
       {{-3}, {0.0}, {0.0}, {-0.0}, {0.0}}},
      // s = 1/3 rounds down and s * 3 rounds up to exactly 1, so the update is 0; fused into a
      // multiply-add it would leave 2^-54, which the -march=native build would show.
      {"the update is not fused", {{3, 3}, {1, 1}}, false, {{3, 3}, {0.0, 0.0}}},
  };
  for (const Case& c : cases) {
    TestMatrix<E> m = c.input;
    TestFixture::G::Triangularize(m, c.total);
    EXPECT_EQ(m.bits(), c.result.bits()) << c.what;
  }
}

TEST(GaussElimPrecision, RealUpdatesRoundTwiceToTheNearestSingle) {
  // The double multiplier and the double update, rounded once on the store, give the singles
  // nearest to -2/3 and -0.4 here.
  EXPECT_EQ(Bits(Update<float>(-2.0, -1.0 / 3.0, 4.0)), Bits(static_cast<float>(-2.0 / 3.0)));
  EXPECT_EQ(Bits(Update<float>(-4.0, -3.0 / 5.0, 6.0)), Bits(static_cast<float>(-0.4)));
}

TYPED_TEST(GaussElimTest, OneRowOrNoColumnsIsLeftUnchanged) {
  using E = typename TestFixture::E;
  for (bool total : {false, true}) {
    TestMatrix<E> row{{0, -0.0, 2.5}};
    row(0, 0) = testing::PayloadNaN<E>();
    const auto before = row.bits();
    TestFixture::G::Triangularize(row, total);
    EXPECT_EQ(row.bits(), before);

    TestMatrix<E> no_columns(3, 0);
    EXPECT_NO_THROW(TestFixture::G::Triangularize(no_columns, total));
  }
}

// A NaN on either side of the exchange test makes it hold.
TYPED_TEST(GaussElimTest, NaNInThePivotColumnExchanges) {
  using E = typename TestFixture::E;
  const E nan = testing::PayloadNaN<E>();
  for (bool nan_is_pivot : {true, false}) {
    TestMatrix<E> m{{1, 2, 4}, {3, 5, 7}};
    m(nan_is_pivot ? 0 : 1, 0) = nan;
    TestFixture::G::Triangularize(m, false);
    // The row moved up unchanged; the entry below still ends as +0.0; the multiplier is NaN.
    EXPECT_EQ(Bits(m(0, 0)), Bits(nan_is_pivot ? E{3} : nan));
    EXPECT_EQ(Bits(m(0, 1)), Bits(E{5}));
    EXPECT_EQ(Bits(m(1, 0)), Bits(E{0}));
    EXPECT_TRUE(std::isnan(m(1, 1)) && std::isnan(m(1, 2)));
  }
}

TYPED_TEST(GaussElimTest, ExchangeOnlyInvertsSignBits) {
  using E = typename TestFixture::E;
  TestMatrix<E> m{{0, 0, -0.0}, {1, 2, 0}};
  m(0, 1) = testing::PayloadNaN<E>();
  m(0, 2) = -testing::kInf<E>;
  TestFixture::G::Triangularize(m, false);
  // Row 1 gets the old row 0 negated; its leading -0.0 is not eliminated.
  const std::vector<E> expected = {1, 2, 0, -E{0}, testing::PayloadNaN<E>(true), testing::kInf<E>};
  EXPECT_EQ(m.bits(), Bits(expected));
}

TEST(GaussElimPrecision, RealUpdateOverflowsToInfinity) {
  TestMatrix<float> m{{1, 3e38}, {-1, 3e38}};
  GaussElimReal::Triangularize(m, false);
  EXPECT_EQ(m.bits(), (TestMatrix<float>{{1, 3e38}, {0.0, testing::kInf<float>}}).bits());
}

TYPED_TEST(GaussElimTest, ForwardersRunTheSameElimination) {
  using E = typename TestFixture::E;
  using F = TypeParam;
  const TestMatrix<E> input{{0.5, 1, 2}, {0, 3, 4}, {-2.5, 5, 6.25}};
  for (bool total : {false, true}) {
    TestMatrix<E> direct = input, by_vector = input, by_matrix = input;
    F::Elimination::Triangularize(direct, total);
    F::Vector::Triangularize(by_vector, total);
    F::Matrix::Triangularize(by_matrix, total);
    EXPECT_NE(direct.bits(), input.bits());
    EXPECT_EQ(by_vector.bits(), direct.bits());
    EXPECT_EQ(by_matrix.bits(), direct.bits());
  }
}

// The forwarders add no test: faults are the elimination instance's.
TYPED_TEST(GaussElimTest, FaultsAreReportedForTheEliminationInstance) {
  using E = typename TestFixture::E;
  using F = TypeParam;
  const ModuleId& module = F::Elimination::kModule;
  std::vector<E> storage(2, E{-7.5});
  const MatrixView<E> no_rows(storage.data(), 0, 2);
  constexpr std::size_t kHuge = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
  const MatrixView<E> tall(storage.data(), kHuge, 1);
  const MatrixView<E> wide(storage.data(), 1, kHuge);
  const std::vector<std::function<void(MatrixView<E>)>> entries = {
      [](MatrixView<E> m) { F::Elimination::Triangularize(m, true); },
      [](MatrixView<E> m) { F::Vector::Triangularize(m, true); },
      [](MatrixView<E> m) { F::Matrix::Triangularize(m, false); },
  };
  for (const auto& entry : entries) {
    EXPECT_TRUE(Faults([&] { entry(no_rows); }, FaultKind::SubscriptFault, module));
    EXPECT_TRUE(Faults([&] { entry(tall); }, FaultKind::RangeFault, module));
    EXPECT_TRUE(Faults([&] { entry(wide); }, FaultKind::RangeFault, module));
  }
  EXPECT_EQ(Bits(storage), Bits(std::vector<E>(2, E{-7.5})));
}

// Properties on random matrices: the zero pattern that `total` promises, and the determinant
// kept in the product of the diagonal.
template <class E>
class RandomMatrices {
 public:
  // Mostly dense; some have a zero column, repeated or opposite rows, or small integers, so that
  // zero pivots and exact cancellation occur.
  TestMatrix<E> Next(std::size_t rows, std::size_t cols) {
    TestMatrix<E> m(rows, cols);
    const int kind = std::uniform_int_distribution<int>(0, 4)(engine_);
    std::uniform_real_distribution<double> real(-10.0, 10.0);
    std::uniform_int_distribution<int> small(-2, 2);
    for (E& e : m.elements) e = static_cast<E>(kind == 3 ? small(engine_) : real(engine_));
    if (kind == 1) {
      const std::size_t j = Index(cols);
      for (std::size_t i = 0; i < rows; ++i) m(i, j) = E{0};
    }
    if (kind == 2 && rows > 1) {
      const std::size_t from = Index(rows);
      const std::size_t to = Index(rows);
      const E sign = std::bernoulli_distribution(0.5)(engine_) ? E{1} : E{-1};
      for (std::size_t j = 0; j < cols; ++j) m(to, j) = sign * m(from, j);
    }
    return m;
  }

 private:
  std::size_t Index(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
  }
  std::mt19937 engine_{20261220};
};

// Leading column of each row, cols for a row with no entry that is not zero.
template <class E>
std::vector<std::size_t> LeadingColumns(TestMatrix<E>& m) {
  std::vector<std::size_t> leading;
  for (std::size_t i = 0; i < m.rows(); ++i) {
    std::size_t j = 0;
    while (j < m.cols() && m(i, j) == E{0}) ++j;
    leading.push_back(j);
  }
  return leading;
}

// total false: zeros below the diagonal; total true: row-echelon form.
TYPED_TEST(GaussElimTest, ZeroPatternOfRandomMatrices) {
  using E = typename TestFixture::E;
  RandomMatrices<E> random;
  for (int trial = 0; trial < 300; ++trial) {
    const TestMatrix<E> input = random.Next(1 + trial % 6, 1 + trial / 6 % 6);
    TestMatrix<E> triangular = input;
    TestFixture::G::Triangularize(triangular, false);
    for (std::size_t i = 0; i < input.rows(); ++i) {
      for (std::size_t j = 0; j < i && j < input.cols(); ++j) {
        ASSERT_EQ(triangular(i, j), E{0}) << "trial " << trial << " at (" << i << ", " << j << ")";
      }
    }

    TestMatrix<E> echelon = input;
    TestFixture::G::Triangularize(echelon, true);
    const std::vector<std::size_t> leading = LeadingColumns(echelon);
    for (std::size_t i = 1; i < leading.size(); ++i) {
      // Strictly to the right of the row above, unless both rows are zero.
      const bool zero_rows = leading[i] == input.cols() && leading[i - 1] == input.cols();
      ASSERT_TRUE(zero_rows || leading[i] > leading[i - 1]) << "trial " << trial << " row " << i;
    }
  }
}

// An independent determinant: Laplace expansion along row 0, in long double.
long double Determinant(const std::vector<long double>& a, std::size_t n) {
  if (n == 1) return a[0];
  long double det = 0.0L;
  for (std::size_t c = 0; c < n; ++c) {
    std::vector<long double> minor;
    for (std::size_t i = 1; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (j != c) minor.push_back(a[i * n + j]);
      }
    }
    const long double term = a[c] * Determinant(minor, n - 1);
    det = c % 2 == 0 ? det + term : det - term;
  }
  return det;
}

// |diagonal product - det| <= 4 n eps(E) * (product of the row norms), which bounds |det|
// (Hadamard), so the tolerance is relative to the size of the input, not to a determinant that
// cancellation may have made small.
TYPED_TEST(GaussElimTest, DiagonalProductIsTheDeterminant) {
  using E = typename TestFixture::E;
  RandomMatrices<E> random;
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = 1 + trial % 6;
    TestMatrix<E> m = random.Next(n, n);
    std::vector<long double> input;
    for (E e : m.elements) input.push_back(static_cast<long double>(e));
    long double hadamard = 1.0L;
    for (std::size_t i = 0; i < n; ++i) {
      long double squares = 0.0L;
      for (std::size_t j = 0; j < n; ++j) squares += input[i * n + j] * input[i * n + j];
      hadamard *= std::sqrt(squares);
    }
    const long double det = Determinant(input, n);

    TestFixture::G::Triangularize(m, trial % 2 == 1);
    long double product = 1.0L;
    for (std::size_t i = 0; i < n; ++i) product *= static_cast<long double>(m(i, i));
    const long double tolerance =
        4.0L * static_cast<long double>(n) * std::numeric_limits<E>::epsilon() * hadamard;
    ASSERT_LE(std::fabs(product - det), tolerance)
        << "trial " << trial << ": " << static_cast<double>(product) << " vs "
        << static_cast<double>(det);
  }
}

// A NaN whose quiet bit is clear: widening it to double would set that bit, so only moving its
// bits keeps them.
template <class E>
E SignallingNaN() {
  using B = testing::BitsOf<E>;
  return std::bit_cast<E>(static_cast<B>(Bits(testing::kInf<E>) | B{0x1234}));
}

// What the matrices of the differential test are made of.
enum class Content {
  kTies,            // small integers: equal magnitudes, exact cancellation, zero pivots
  kReals,           // dense reals of mixed magnitudes
  kDependentRows,   // integer combinations of a few rows: singular, zero pivots late
  kZeroColumns,     // whole columns of zeros, of both signs, in and after the first panel
  kZeroRows,        // rows already zero, of both signs
  kSpecialValues,   // NaNs with payloads (quiet and signalling), infinities, -0.0, subnormals
  kNaNsAmongZeros,  // columns of NaNs and zeros: a NaN pivot exchanged for a zero can leave a
                    // step that changed rows without a usable pivot, whose row the next one uses
  kTinyMultipliers  // rows far below the pivot rows: subnormal or underflowing multipliers
};

template <class E>
class ContentMaker {
 public:
  TestMatrix<E> Make(Content content, std::size_t rows, std::size_t cols) {
    TestMatrix<E> m(rows, cols);
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_real_distribution<double> real(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-8, 8);
    const auto real_value = [&] {
      return static_cast<E>(std::ldexp(real(engine_), exponent(engine_)));
    };
    const bool integers = content == Content::kTies || content == Content::kDependentRows;
    for (E& e : m.elements) e = integers ? static_cast<E>(small(engine_)) : real_value();
    switch (content) {
      case Content::kTies:
      case Content::kReals:
        break;
      case Content::kDependentRows: {
        const std::size_t basis = 1 + Index(std::min<std::size_t>(4, rows));
        for (std::size_t i = basis; i < rows; ++i) {
          const int a = small(engine_);
          const int b = small(engine_);
          const std::size_t from_a = Index(basis);
          const std::size_t from_b = Index(basis);
          for (std::size_t j = 0; j < cols; ++j) {
            m(i, j) = static_cast<E>(a * m(from_a, j) + b * m(from_b, j));
          }
        }
        Shuffle(m);
        break;
      }
      case Content::kZeroColumns:
        for (std::size_t j = 0; j < cols; ++j) {
          if (j == 0 || Chance(0.15)) {
            for (std::size_t i = 0; i < rows; ++i) m(i, j) = Chance(0.5) ? E{0} : -E{0};
          }
        }
        break;
      case Content::kZeroRows:
        for (std::size_t i = 0; i < rows; ++i) {
          if (Chance(0.3)) {
            for (std::size_t j = 0; j < cols; ++j) m(i, j) = Chance(0.5) ? E{0} : -E{0};
          }
        }
        break;
      case Content::kSpecialValues: {
        const E specials[] = {testing::PayloadNaN<E>(),
                              testing::PayloadNaN<E>(true),
                              SignallingNaN<E>(),
                              testing::kInf<E>,
                              -testing::kInf<E>,
                              -E{0},
                              E{0},
                              std::numeric_limits<E>::denorm_min(),
                              -std::numeric_limits<E>::denorm_min() * E{5},
                              std::numeric_limits<E>::max()};
        std::uniform_int_distribution<std::size_t> pick(0, std::size(specials) - 1);
        for (E& e : m.elements) {
          if (Chance(0.04)) e = specials[pick(engine_)];
        }
        break;
      }
      case Content::kNaNsAmongZeros:
        for (std::size_t j = 0; j < cols; ++j) {
          if (Chance(0.4)) {
            for (std::size_t i = 0; i < rows; ++i) {
              m(i, j) = Chance(0.3)   ? testing::PayloadNaN<E>(Chance(0.5))
                        : Chance(0.5) ? E{0}
                                      : -E{0};
            }
          }
        }
        break;
      case Content::kTinyMultipliers: {
        // Double multipliers below the normal range, or float updates in the subnormal range.
        constexpr bool kDouble = std::is_same_v<E, double>;
        const double tiny = kDouble ? 1e-300 : 64.0 * std::numeric_limits<float>::denorm_min();
        const double large = kDouble ? 1e10 : 1e30;
        for (std::size_t i = 0; i < rows; ++i) {
          for (std::size_t j = 0; j < cols; ++j) {
            m(i, j) = static_cast<E>(real(engine_) * (i % 2 == 1 ? tiny : large));
          }
        }
        break;
      }
    }
    return m;
  }

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(engine_); }
  std::size_t Index(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
  }
  void Shuffle(TestMatrix<E>& m) {
    for (std::size_t i = m.rows(); i > 1; --i) {
      const std::size_t other = Index(i);
      for (std::size_t j = 0; j < m.cols(); ++j) std::swap(m(i - 1, j), m(other, j));
    }
  }
  std::mt19937_64 engine_{20240917};
};

struct NamedContent {
  Content content;
  const char* name;
};
constexpr NamedContent kContents[] = {
    {Content::kTies, "ties"},
    {Content::kReals, "reals"},
    {Content::kDependentRows, "dependent rows"},
    {Content::kZeroColumns, "zero columns"},
    {Content::kZeroRows, "zero rows"},
    {Content::kSpecialValues, "special values"},
    {Content::kNaNsAmongZeros, "NaNs among zeros"},
    {Content::kTinyMultipliers, "tiny multipliers"},
};

// The bits of every element: computed NaNs canonical, moved ones (negated or not) as they were.
template <class E>
std::vector<testing::BitsOf<E>> BitsOfElements(const TestMatrix<E>& m) {
  return Bits(std::span<const E>(m.elements));
}

// Every element of the whole matrix, against the row-by-row elimination, for both values of
// total.
template <class G, class E>
void ExpectAsRowByRow(const TestMatrix<E>& input, const std::string& what) {
  for (bool total : {false, true}) {
    TestMatrix<E> expected = input;
    EliminateRowByRow(expected, total);
    TestMatrix<E> m = input;
    G::Triangularize(m, total);
    ASSERT_EQ(BitsOfElements(m), BitsOfElements(expected)) << what << ", total " << total;
  }
}

// The kernels eliminate a panel of 64 columns at a time, halving it down to leaves of 8 or
// more columns, and replay each part on the columns to its right in segments of a few vectors:
// one short of, at and one past each of those edges, in rows and in columns, with wide and
// tall shapes, one row and one column.
TYPED_TEST(GaussElimTest, EveryShapeAndContentAsRowByRow) {
  using E = typename TestFixture::E;
  constexpr std::size_t kSizes[] = {1, 2, 8, 9, 17, 31, 32, 33, 63, 64, 65, 71, 100, 129};
  ContentMaker<E> maker;
  for (const auto& [content, name] : kContents) {
    for (const std::size_t rows : kSizes) {
      for (const std::size_t cols : kSizes) {
        const TestMatrix<E> input = maker.Make(content, rows, cols);
        ExpectAsRowByRow<typename TestFixture::G>(
            input, std::string(name) + ", " + std::to_string(rows) + " x " + std::to_string(cols));
      }
    }
  }
}

// The first panel is narrower when that starts the later ones on a cache line: the same bits
// at every start of the matrix within a line, with rows of whole lines (where every row starts
// its panels on a line) and rows of odd length.
TYPED_TEST(GaussElimTest, EveryStartInACacheLineAsRowByRow) {
  using E = typename TestFixture::E;
  constexpr std::size_t kPerLine = 64 / sizeof(E);
  ContentMaker<E> maker;
  for (const auto& [rows, cols] :
       {std::pair<std::size_t, std::size_t>{90, 10 * kPerLine}, {70, 133}}) {
    for (const Content content : {Content::kTies, Content::kSpecialValues}) {
      const TestMatrix<E> input = maker.Make(content, rows, cols);
      std::vector<E> storage(rows * cols + 2 * kPerLine);
      const std::size_t to_line =
          (64 - reinterpret_cast<std::uintptr_t>(storage.data()) % 64) % 64 / sizeof(E);
      for (std::size_t start = 0; start < kPerLine; ++start) {
        E* const data = storage.data() + to_line + start;
        for (const bool total : {false, true}) {
          TestMatrix<E> expected = input;
          EliminateRowByRow(expected, total);
          std::copy(input.elements.begin(), input.elements.end(), data);
          TestFixture::G::Triangularize(MatrixView<E>(data, rows, cols), total);
          TestMatrix<E> result(rows, cols);
          result.elements.assign(data, data + rows * cols);
          ASSERT_EQ(BitsOfElements(result), BitsOfElements(expected))
              << rows << " x " << cols << " from element " << start << " of a line, total "
              << total;
        }
      }
    }
  }
}

// Wider than any segment, with the first panels' columns zero: with total the pivot row lags
// far behind the pivot column, without it rows are consumed by zero pivots.
TYPED_TEST(GaussElimTest, LaggingPivotRowAsRowByRow) {
  using E = typename TestFixture::E;
  ContentMaker<E> maker;
  for (const std::size_t zero_columns : {31, 32, 33, 63, 64, 65, 70, 129}) {
    TestMatrix<E> input = maker.Make(Content::kTies, 80, 300);
    for (std::size_t i = 0; i < input.rows(); ++i) {
      for (std::size_t j = 0; j < zero_columns; ++j) input(i, j) = E{0};
    }
    ExpectAsRowByRow<typename TestFixture::G>(input,
                                              std::to_string(zero_columns) + " zero columns");
  }
}

// Taller than the kernels' per-thread record (16 Ki rows below the pivot row): row by row.
TYPED_TEST(GaussElimTest, TallerThanTheRecordAsRowByRow) {
  using E = typename TestFixture::E;
  ContentMaker<E> maker;
  const TestMatrix<E> input = maker.Make(Content::kTies, (std::size_t{1} << 14) + 2, 35);
  ExpectAsRowByRow<typename TestFixture::G>(input, "tall");
}

// Each thread has its own record: eliminations on several threads at once do not mix.
TYPED_TEST(GaussElimTest, ConcurrentEliminationsAsRowByRow) {
  using E = typename TestFixture::E;
  using G = typename TestFixture::G;
  ContentMaker<E> maker;
  std::vector<TestMatrix<E>> inputs;
  std::vector<TestMatrix<E>> expected;
  for (const auto& [content, name] : kContents) {
    inputs.push_back(maker.Make(content, 70, 90));
    expected.push_back(inputs.back());
    EliminateRowByRow(expected.back(), false);
  }
  std::vector<TestMatrix<E>> results = inputs;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < inputs.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int repeat = 0; repeat < 10; ++repeat) {
        results[t] = inputs[t];
        G::Triangularize(results[t], false);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < inputs.size(); ++t) {
    EXPECT_EQ(BitsOfElements(results[t]), BitsOfElements(expected[t]))
        << kContents[t].name;
  }
}

// Row r is zero (of either sign) left of its own column lead[r], 1 there, and NaNs of every
// kind, infinities and signed zeros right of it; the leads are distinct. Each step then finds a
// single entry that is not zero: rows are exchanged, and negated, but never eliminated, so every
// bit, NaN payloads and the quiet bit of signalling NaNs included, is only moved.
TYPED_TEST(GaussElimTest, ExchangesMoveEveryBit) {
  using E = typename TestFixture::E;
  const E specials[] = {testing::PayloadNaN<E>(),
                        testing::PayloadNaN<E>(true),
                        SignallingNaN<E>(),
                        -testing::kInf<E>,
                        -E{0},
                        E{2.5}};
  std::mt19937 engine(7);
  for (const auto& [rows, cols] :
       {std::pair<std::size_t, std::size_t>{100, 100}, {70, 130}, {130, 70}}) {
    std::vector<std::size_t> lead(cols);
    std::iota(lead.begin(), lead.end(), std::size_t{0});
    std::shuffle(lead.begin(), lead.end(), engine);
    TestMatrix<E> input(rows, cols);
    for (std::size_t i = 0; i < rows; ++i) {
      for (std::size_t j = 0; j < cols; ++j) {
        const E value = specials[engine() % std::size(specials)];
        const bool zero_row = i >= cols;
        input(i, j) = zero_row || j < lead[i] ? (engine() % 2 == 0 ? E{0} : -E{0})
                      : j == lead[i]          ? E{1}
                                              : value;
      }
    }
    for (bool total : {false, true}) {
      TestMatrix<E> expected = input;
      EliminateRowByRow(expected, total);
      TestMatrix<E> m = input;
      TestFixture::G::Triangularize(m, total);
      ASSERT_NE(expected.bits(), input.bits());
      ASSERT_EQ(m.bits(), expected.bits()) << rows << " x " << cols << ", total " << total;
    }
  }
}

}  // namespace
}  // namespace tarvex
