// SPDX-License-Identifier: MIT
// Matrices held with a row stride: element access, sub-blocks, every operation on a block of a
// larger matrix against the same operation on a contiguous copy, aliasing through strided
// outputs, and the faults of a view whose storage does not hold it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "matrix_test_support.h"
#include "print_support.h"
#include "strided_support.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/solver_real.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Faults;
using testing::Operands;
using testing::Outcome;
using testing::Scattered;
using testing::StridedCase;

TEST(MatrixView, ElementsRowsAndBlocksFollowTheStride) {
  std::vector<int> storage(4 * 6);
  for (std::size_t k = 0; k < storage.size(); ++k) storage[k] = static_cast<int>(k);
  const MatrixView m(storage, 4, 5, 6);  // the last column of each row is a gap
  EXPECT_EQ(m.stride(), 6u);
  EXPECT_EQ(m(2, 3), 15);
  EXPECT_EQ(m.row(3).data(), storage.data() + 18);
  EXPECT_EQ(m.row(3).size(), 5u);

  const MatrixView<int> b = m.block(1, 2, 2, 3);
  EXPECT_EQ(b.stride(), 6u);
  EXPECT_EQ(b.rows(), 2u);
  EXPECT_EQ(b.cols(), 3u);
  EXPECT_EQ(b(0, 0), 8);
  EXPECT_EQ(b(1, 2), 16);
  // What is left of the span from the block's first element on.
  EXPECT_EQ(b.storage_size(), storage.size() - 8);
  b(1, 1) = -1;
  EXPECT_EQ(storage[15], -1);

  const MatrixView<const int> read_only = b;
  EXPECT_EQ(read_only.stride(), 6u);
  EXPECT_EQ(read_only.storage_size(), b.storage_size());
  EXPECT_EQ(&read_only(1, 1), &storage[15]);

  // A view from a pointer keeps its stride = cols and vouches for its own storage.
  const MatrixView<int> plain(storage.data(), 3, 4);
  EXPECT_EQ(plain.stride(), 4u);
  EXPECT_EQ(plain.storage_size(), MatrixView<int>::kUnknownSize);
  EXPECT_EQ(plain.block(1, 1, 1, 1).storage_size(), MatrixView<int>::kUnknownSize);
}

// The matrix of the 3 x 3 identity's top-left 2 x 2 block, squared in place of a third matrix.
TEST(MatrixView, BlockOfAnIdentitySquared) {
  std::vector<double> identity(9, 0.0);
  LRMxN::Identity(MatrixView(identity, 3, 3));
  std::vector<double> square(4, -1.0);
  const MatrixView<const double> block = MatrixView<const double>(identity, 3, 3).block(0, 0, 2, 2);
  LRMxN::Mul(block, block, MatrixView(square, 2, 2));
  EXPECT_EQ(square, (std::vector<double>{1, 0, 0, 1}));
}

// Every matrix operation at sizes that reach each of its loops: the families' own small ones,
// the kernels' direct and packed products (between 128 and 48^3 terms, and beyond), and the
// elimination of more columns than a panel of 64, run row by row and by panels.
template <class M>
std::vector<StridedCase> EveryOperation() {
  using E = typename M::ElemT;
  using Elim = GaussElim<E>;
  using Solve = Solver<E>;
  std::vector<StridedCase> cases = {
      {"NRows NCols Get",
       [](Operands& o, Outcome& out) {
         const MatrixView<const E> m = o.Matrix<E>(0, 4, 6);
         out.Add(M::NRows(m));
         out.Add(M::NCols(m));
         out.Add(M::Get(m, 3, 5));
         out.Add(M::Get(m, 1, 2));
       }},
      {"Set", [](Operands& o, Outcome&) { M::Set(o.Matrix<E>(0, 4, 6), 2, 5, 0.1); }},
      {"Fill", [](Operands& o, Outcome&) { M::Fill(o.Matrix<E>(0, 40, 50), 1.0 / 3); }},
      {"Identity", [](Operands& o, Outcome&) { M::Identity(o.Matrix<E>(0, 5, 7)); }},
      {"Diagonal",
       [](Operands& o, Outcome&) { M::Diagonal(o.Matrix<E>(0, 7, 5), o.Vector<double>(0, 5)); }},
      {"ToText", [](Operands& o, Outcome& out) { out.text = M::ToText(o.Matrix<E>(0, 4, 6)); }},
      {"Print aligned and not",
       [](Operands& o, Outcome& out) {
         const MatrixView<const E> m = o.Matrix<E>(0, 3, 5);
         testing::Log log;
         testing::RecordingWriter writer(log);
         M::Print(writer, m, {.osep = ";", .isep = ","});
         M::Print(writer, m, {.align = false});
         for (const std::string& write : log) out.text += write + "|";
       }},
  };
  // r := m n over every product path, MapRow and MapCol over theirs.
  struct Product {
    std::size_t rows, inner, cols;
  };
  for (const Product p : {Product{3, 3, 3}, {9, 11, 13}, {50, 60, 70}, {128, 130, 132}}) {
    const std::size_t rows = p.rows, inner = p.inner, cols = p.cols;
    const std::string size =
        std::to_string(rows) + "x" + std::to_string(inner) + "x" + std::to_string(cols);
    cases.push_back({"Mul " + size, [=](Operands& o, Outcome&) {
                       M::Mul(o.Matrix<E>(0, rows, inner), o.Matrix<E>(1, inner, cols),
                              o.Matrix<E>(2, rows, cols));
                     }});
    cases.push_back({"MapRow MapCol " + size, [=](Operands& o, Outcome&) {
                       const MatrixView<const E> m = o.Matrix<E>(0, rows, cols);
                       M::MapRow(o.Vector<E>(0, rows), m, o.Vector<E>(1, cols));
                       M::MapCol(m, o.Vector<E>(2, cols), o.Vector<E>(3, rows));
                     }});
  }
  struct Shape {
    std::size_t rows, cols;
  };
  for (const Shape shape : {Shape{3, 4}, {40, 50}}) {
    const std::size_t rows = shape.rows, cols = shape.cols;
    const std::string size = std::to_string(rows) + "x" + std::to_string(cols);
    cases.push_back({"conversions " + size, [=](Operands& o, Outcome&) {
                       const MatrixView<E> a = o.Matrix<E>(0, rows, cols);
                       M::ToReal(a, o.Matrix<float>(1, rows, cols));
                       M::ToLongReal(a, o.Matrix<double>(2, rows, cols));
                       M::FromReal(o.Matrix<E>(3, rows, cols), o.Matrix<float>(4, rows, cols));
                       M::FromLongReal(o.Matrix<E>(5, rows, cols), o.Matrix<double>(6, rows, cols));
                     }});
    // One matrix as both arguments, which leaves it unchanged.
    cases.push_back({"conversion onto itself " + size, [=](Operands& o, Outcome&) {
                       const MatrixView<E> a = o.Matrix<E>(0, rows, cols);
                       if constexpr (std::is_same_v<E, float>) {
                         M::ToReal(a, a);
                       } else {
                         M::FromLongReal(a, a);
                       }
                     }});
  }
  for (const Shape shape : {Shape{5, 7}, {70, 150}}) {
    const std::size_t rows = shape.rows, cols = shape.cols;
    const std::string size = std::to_string(rows) + "x" + std::to_string(cols);
    cases.push_back({"Triangularize " + size, [=](Operands& o, Outcome&) {
                       M::Triangularize(o.Matrix<E>(0, rows, cols), false);
                       Elim::Triangularize(o.Matrix<E>(1, rows, cols), true);
                     }});
  }
  for (const std::size_t n : {3, 80}) {
    cases.push_back({"solver " + std::to_string(n), [=](Operands& o, Outcome& out) {
                       out.Add(static_cast<double>(Solve::Solve(o.Matrix<E>(0, n, n + 3))));
                       out.Add(Solve::Determinant(o.Matrix<E>(1, n, n)));
                       out.Add(static_cast<double>(Solve::Inverse(o.Matrix<E>(2, n, 2 * n))));
                     }});
  }
  return cases;
}

template <class M>
class StridedMatrices : public ::testing::Test {};
using Instances = ::testing::Types<RMxN, LRMxN>;
TYPED_TEST_SUITE(StridedMatrices, Instances, testing::InstanceName);

TYPED_TEST(StridedMatrices, EveryOperationGivesTheBitsOfAContiguousCopy) {
  testing::ExpectStridedLikeContiguous(EveryOperation<TypeParam>());
}

// Outputs that are inputs, or overlap them, read back what was stored, element by element,
// whatever the strides.
TYPED_TEST(StridedMatrices, OutputsSharingAnInputAreReadAsWritten) {
  using M = TypeParam;
  using E = typename M::ElemT;
  std::vector<StridedCase> cases;
  for (const std::size_t n : {3, 12, 60}) {
    const std::string size = std::to_string(n);
    cases.push_back({"r is m and n " + size, [=](Operands& o, Outcome&) {
                       const MatrixView<E> m = o.Matrix<E>(0, n, n);
                       M::Mul(m, m, m);
                     }});
    // r starts a row below m in the same storage: each row of r is read as a row of m after it
    // was stored.
    cases.push_back({"r a row below m " + size, [=](Operands& o, Outcome&) {
                       const MatrixView<E> all = o.Matrix<E>(0, n + 1, n);
                       M::Mul(all.block(0, 0, n, n), o.Matrix<E>(1, n, n), all.block(1, 0, n, n));
                     }});
    cases.push_back({"MapCol into a row of m " + size, [=](Operands& o, Outcome&) {
                       const MatrixView<E> m = o.Matrix<E>(0, n, n);
                       M::MapCol(m, m.row(n - 1), m.row(n / 2));
                       M::MapRow(m.row(0), m, m.row(0));
                     }});
  }
  testing::ExpectStridedLikeContiguous(cases);
}

// r := m n in the documented order, each sum stored as soon as it is complete, through the
// views themselves: an r that overlaps m reads back what was stored.
template <class E>
void ReferenceMul(MatrixView<const E> m, MatrixView<const E> n, MatrixView<E> r) {
  for (std::size_t i = 0; i < m.rows(); ++i) {
    for (std::size_t j = 0; j < n.cols(); ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < n.rows(); ++k) {
        s = s + static_cast<double>(m(i, k)) * static_cast<double>(n(k, j));
      }
      r(i, j) = testing::Computed(static_cast<E>(s));
    }
  }
}

// Outputs in the storage of a strided input: among its later rows, past its first rows x cols
// elements (they overlap it, and the product reads them as written), or side by side with it,
// each one's rows between the other's (they share no element). Either way the bits are those of
// the reference loop through the same views.
TYPED_TEST(StridedMatrices, OutputsInTheStorageOfAStridedInputGiveTheReferenceBits) {
  using M = TypeParam;
  using E = typename M::ElemT;
  struct Layout {
    const char* what;
    std::size_t host_rows, host_cols;  // in units of n / 2
    std::size_t r_row, r_col;          // where r starts, m starting at (0, 0)
  };
  const Layout layouts[] = {{"among the rows", 3, 4, 1, 0}, {"side by side", 2, 4, 0, 2}};
  for (const Layout& layout : layouts) {
    for (const std::size_t n : {6, 24, 64}) {
      SCOPED_TRACE(::testing::Message() << layout.what << ", n = " << n);
      const std::size_t half = n / 2;
      std::mt19937 engine(static_cast<unsigned>(n));
      const std::vector<E> start =
          Scattered<E>(layout.host_rows * half * layout.host_cols * half, engine);
      const std::vector<E> right_values = Scattered<E>(n * n, engine);
      const MatrixView<const E> right(right_values, n, n);
      std::vector<E> got = start, expected = start;
      const auto run = [&](std::vector<E>& storage, auto mul) {
        const MatrixView<E> all(storage, layout.host_rows * half, layout.host_cols * half);
        mul(all.block(0, 0, n, n), all.block(layout.r_row * half, layout.r_col * half, n, n));
      };
      run(got, [&](MatrixView<E> m, MatrixView<E> r) { M::Mul(m, right, r); });
      run(expected, [&](MatrixView<E> m, MatrixView<E> r) { ReferenceMul<E>(m, right, r); });
      EXPECT_EQ(Bits(got), Bits(expected));
    }
  }
}

// A view whose storage cannot hold it is refused by the operation given it, for its instance,
// before anything is written: a span too small for the shape, a block reaching past the span's
// end, a stride below the column count.
TYPED_TEST(StridedMatrices, ViewsTheStorageCannotHoldAreFaults) {
  using M = TypeParam;
  using E = typename M::ElemT;
  constexpr E kUntouched = E{-7.5};
  std::vector<E> storage(12, kUntouched);
  std::vector<float> real(12, -7.5f);
  const std::vector<E> ones(16, E{1});
  const MatrixView<const E> good(ones, 4, 4);
  std::vector<E> out(12, kUntouched);
  struct Bad {
    const char* what;
    MatrixView<E> view;
  };
  const Bad bad_views[] = {
      {"span too small", MatrixView<E>(std::span<E>(storage).first(11), 3, 4)},
      {"strided span too small", MatrixView<E>(storage, 2, 4, 9)},
      {"block past the end", MatrixView<E>(storage, 3, 4).block(1, 1, 3, 3)},
      {"stride below the columns", MatrixView<E>(storage.data(), 3, 4, 3)},
  };
  for (const Bad& bad : bad_views) {
    SCOPED_TRACE(bad.what);
    // Every call but for the view fits, so that only the view can fault.
    const MatrixView<E> v = bad.view;
    const std::size_t rows = v.rows(), cols = v.cols();
    const std::span<const E> a = std::span<const E>(ones).first(cols);
    const std::vector<std::pair<std::function<void()>, const ModuleId*>> calls = {
        {[&] { M::NRows(v); }, &M::kModule},
        {[&] { M::NCols(v); }, &M::kModule},
        {[&] { M::Fill(v, 1.0); }, &M::kModule},
        {[&] { M::Identity(v); }, &M::kModule},
        {[&] { M::Diagonal(v, std::vector<double>(std::min(rows, cols), 2.0)); }, &M::kModule},
        {[&] { M::Get(v, 0, 0); }, &M::kModule},
        {[&] { M::Set(v, 0, 0, 1.0); }, &M::kModule},
        {[&] { M::MapCol(v, a, std::span<E>(out).first(rows)); }, &M::kModule},
        {[&] { M::Mul(v, good.block(0, 0, cols, 2), MatrixView<E>(out, rows, 2)); }, &M::kModule},
        {[&] { M::Mul(good.block(0, 0, rows, cols), good.block(0, 0, cols, cols), v); },
         &M::kModule},
        {[&] { M::ToReal(v, MatrixView<float>(real, rows, cols)); }, &M::kModule},
        {[&] { M::FromReal(v, MatrixView<const float>(real, rows, cols)); }, &M::kModule},
        {[&] { M::ToText(v); }, &M::kModule},
        {[&] { M::Triangularize(v, false); }, &GaussElim<E>::kModule},
        {[&] { Solver<E>::Solve(v); }, &Solver<E>::kModule},
    };
    for (std::size_t k = 0; k < calls.size(); ++k) {
      const auto& [call, module] = calls[k];
      EXPECT_TRUE(Faults(call, FaultKind::AssertionFault, *module)) << "call " << k;
    }
    EXPECT_EQ(Bits(storage), Bits(std::vector<E>(12, kUntouched)));
    EXPECT_EQ(Bits(out), Bits(std::vector<E>(12, kUntouched)));
    EXPECT_EQ(Bits(real), Bits(std::vector<float>(12, -7.5f)));
  }
  // A conversion's other matrix is checked as well.
  const MatrixView<float> short_real(std::span<float>(real).first(8), 3, 4);
  EXPECT_TRUE(Faults([&] { M::ToReal(good.block(0, 0, 3, 4), short_real); },
                     FaultKind::AssertionFault, M::kModule));
  EXPECT_EQ(Bits(real), Bits(std::vector<float>(12, -7.5f)));
}

// The storage a view needs is (rows - 1) * stride + cols elements: exactly that is enough.
TYPED_TEST(StridedMatrices, TheLastRowNeedsOnlyItsOwnColumns) {
  using M = TypeParam;
  using E = typename M::ElemT;
  std::vector<E> storage(2 * 6 + 4, E{0});
  M::Fill(MatrixView<E>(storage, 3, 4, 6), 2.0);
  const std::vector<double> expected = {2, 2, 2, 2, 0, 0, 2, 2, 2, 2, 0, 0, 2, 2, 2, 2};
  EXPECT_EQ(std::vector<double>(storage.begin(), storage.end()), expected);
  EXPECT_TRUE(Faults([&] { M::Fill(MatrixView<E>(std::span<E>(storage).first(15), 3, 4, 6), 2.0); },
                     FaultKind::AssertionFault, M::kModule));
}

}  // namespace
}  // namespace tarvex
