// SPDX-License-Identifier: MIT
// Shape, element access, construction and conversions of the matrix instances.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "differential_support.h"
#include "matrix_test_support.h"
#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::Faults;
using testing::TestMatrix;

// Runs the same checks against RMxN and LRMxN, taking the element type from M::ElemT, and adds
// plain tests where one precision behaves differently. A TestMatrix holds the elements and is
// handed to the operation under test; results are then compared as bits, so -0.0 and NaN payloads
// count. Calls that must be refused go through Faults, which is given the expected kind and
// module. Around them the operands start at -7.5 or are copied first, so a write made before the
// fault shows in the comparison that follows.
template <class M>
class MatrixBasics : public ::testing::Test {
 protected:
  using E = typename M::ElemT;
  // A value no operation stores, so that untouched elements show.
  static constexpr E kUntouched = E{-7.5};
};

using Instances = ::testing::Types<RMxN, LRMxN>;

// The calls run in order, and a failed expectation does not stop the later ones. Callers can
// therefore compare their storage once, after the whole list. The lambdas have no names, so the
// position in the list identifies a failure.
void ExpectEachFaults(const std::vector<std::function<void()>>& calls, FaultKind kind,
                      const ModuleId& module) {
  for (std::size_t call = 0; call < calls.size(); ++call) {
    EXPECT_TRUE(Faults(calls[call], kind, module)) << "call " << call;
  }
}

// The suite must be bound to its type list before the first TYPED_TEST that uses it.
TYPED_TEST_SUITE(MatrixBasics, Instances, testing::InstanceName);

TYPED_TEST(MatrixBasics, ShapeQueries) {
  using M = TypeParam;
  using E = typename M::ElemT;
  EXPECT_EQ(M::NRows(TestMatrix<E>(2, 3)), 2u);
  EXPECT_EQ(M::NCols(TestMatrix<E>(2, 3)), 3u);
  EXPECT_EQ(M::NCols(TestMatrix<E>(3, 0)), 0u);
  EXPECT_EQ(M::NRows(TestMatrix<E>(0, 4)), 0u);
  // The matrix claims 4 columns, but N is the length of row 0. With no row 0 the query faults
  // instead of answering 4.
  EXPECT_TRUE(Faults([] { M::NCols(TestMatrix<E>(0, 4)); }, FaultKind::SubscriptFault, M::kModule));
}

// Every operation but NRows takes N from row 0 first; Get and Set fail their index test instead.
TYPED_TEST(MatrixBasics, MatrixWithoutRowsFaultsBeforeAnyWrite) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // The operands fit the 0 x 2 shape, so the missing row is the one thing left to report: vec has
  // the 2 columns, none has min(0, 2) = 0 diagonal values, and MapRow gets an empty vector for its
  // 0 rows. A wrong length would raise an AssertionFault instead.
  TestMatrix<E> m(0, 2, this->kUntouched);
  TestMatrix<float> real(0, 2, -7.5f);
  TestMatrix<double> long_real(0, 2, -7.5);
  std::vector<E> vec(2, this->kUntouched);
  const std::vector<double> none;
  const std::vector<std::function<void()>> calls = {
      [&] { M::NCols(m); },
      [&] { M::Fill(m, 1.0); },
      [&] { M::Identity(m); },
      [&] { M::Diagonal(m, none); },
      [&] { M::Get(m, 0, 0); },
      [&] { M::Set(m, 0, 0, 1.0); },
      [&] { M::MapRow(std::vector<E>{}, m, vec); },
      [&] { M::MapCol(m, vec, std::span<E>()); },
      [&] { M::ToReal(m, real); },
      [&] { M::ToLongReal(m, long_real); },
      [&] { M::FromReal(m, real); },
      [&] { M::FromLongReal(m, long_real); },
  };
  ExpectEachFaults(calls, FaultKind::SubscriptFault, M::kModule);
  // The matrices have no elements to spoil, so vec, the output of MapRow, is the one operand in
  // which a stray write could show.
  EXPECT_EQ(Bits(vec), Bits(std::vector<E>(2, this->kUntouched)));
}

// A shape the 32-bit indices cannot describe is refused, never truncated. The views claim more
// elements than exist; nothing may be read or written through them.
TYPED_TEST(MatrixBasics, ShapesBeyond32BitsAreRangeFaults) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // This is 2^32, one more than a 32-bit index can count. Cut to 32 bits, tall would look like 0 x
  // 1, and wide, with 2^32 + 1 columns, like an ordinary 1 x 1 matrix that could be written.
  constexpr std::size_t kHuge = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
  std::vector<E> storage(4, this->kUntouched);
  const MatrixView<E> tall(storage.data(), kHuge, 1);
  const MatrixView<E> wide(storage.data(), 1, kHuge + 1);
  // The shapes given to Mul also disagree, 1 column against 2^32 rows. The range test has to come
  // before the shape comparison, or the kind would be AssertionFault.
  const std::vector<std::function<void()>> calls = {
      [&] { M::NRows(tall); },
      [&] { M::NCols(wide); },
      [&] { M::Fill(tall, 1.0); },
      [&] { M::Fill(wide, 1.0); },
      [&] { M::Identity(tall); },
      [&] { M::Get(tall, 0, 0); },
      [&] { M::Set(wide, 0, 0, 1.0); },
      [&] { M::Mul(MatrixView<E>(storage.data(), 1, 1), tall, wide); },
      [&] { M::FromReal(tall, MatrixView<const float>()); },
  };
  ExpectEachFaults(calls, FaultKind::RangeFault, M::kModule);
  EXPECT_EQ(Bits(storage), Bits(std::vector<E>(4, this->kUntouched)));
}

TYPED_TEST(MatrixBasics, FillRoundsOnceAndGetWidens) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m(2, 3);
  M::Fill(m, 0.1);
  EXPECT_EQ(m.bits(), Bits(std::vector<E>(6, static_cast<E>(0.1))));
  // Get returns the stored element widened. For RMxN that is about 0.10000000149, not the 0.1
  // passed to Fill, so the expected value goes through E first.
  EXPECT_EQ(Bits(M::Get(m, 1, 2)), Bits(static_cast<double>(static_cast<E>(0.1))));

  // Two rows of length 0 differ from having no rows: row 0 exists, N is 0, and there is simply
  // nothing to store.
  TestMatrix<E> empty_rows(2, 0);
  EXPECT_NO_THROW(M::Fill(empty_rows, 1.0));
}

TYPED_TEST(MatrixBasics, IdentityOfWideAndSquare) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // The old value -7.5 must give way in column 2 as well, which holds no 1 but still has to be
  // zeroed.
  TestMatrix<E> wide(2, 3, this->kUntouched);
  M::Identity(wide);
  EXPECT_EQ(wide.bits(), (TestMatrix<E>{{1, 0, 0}, {0, 1, 0}}).bits());

  // Starting from NaN shows that zeros are stored outright; zeros formed by multiplying the old
  // elements would remain NaN.
  TestMatrix<E> square(3, 3, testing::kNaN<E>);
  M::Identity(square);
  EXPECT_EQ(square.bits(), (TestMatrix<E>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}).bits());
}

TYPED_TEST(MatrixBasics, IdentityOfTallFaultsAtRowN) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const E u = this->kUntouched;
  TestMatrix<E> tall(4, 2, u);
  // Each row is zeroed before its 1 is stored at column i. In row 2 that column is 2, outside the
  // 2 columns, so the fault comes after the zeroing and before row 3 is reached.
  EXPECT_TRUE(Faults([&] { M::Identity(tall); }, FaultKind::SubscriptFault, M::kModule));
  // Rows 0 and 1 final, row 2 zeroed, row 3 untouched.
  EXPECT_EQ(tall.bits(), Bits(std::vector<E>{1, 0, 0, 1, 0, 0, u, u}));

  // With no columns, even row 0 has no place for its 1.
  TestMatrix<E> no_columns(1, 0);
  EXPECT_TRUE(Faults([&] { M::Identity(no_columns); }, FaultKind::SubscriptFault, M::kModule));
}

TYPED_TEST(MatrixBasics, DiagonalOfEveryShape) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // The diagonal has min(M, N) values, so 3 x 2 takes two and row 2 becomes zero throughout.
  TestMatrix<E> tall(3, 2, this->kUntouched);
  M::Diagonal(tall, std::vector<double>{5.0, 0.1});
  EXPECT_EQ(tall.bits(), (TestMatrix<E>{{5, 0}, {0, 0.1}, {0, 0}}).bits());

  TestMatrix<E> wide(2, 3, this->kUntouched);
  // The sign of -0.0 has to survive the store. A comparison with == would accept +0.0 here; the
  // comparison of bits does not.
  M::Diagonal(wide, std::vector<double>{-0.0, 7.0});
  EXPECT_EQ(wide.bits(), (TestMatrix<E>{{-0.0, 0, 0}, {0, 7, 0}}).bits());

  // Both wrong lengths, 3 (the column count) and 1 (too short), must be refused before the first
  // row is cleared, so one copy serves for both calls.
  const auto before = wide.bits();
  EXPECT_TRUE(Faults(
      [&] {
        M::Diagonal(wide, std::vector<double>{1.0, 2.0, 3.0});
      },
      FaultKind::AssertionFault, M::kModule));
  EXPECT_TRUE(Faults([&] { M::Diagonal(wide, std::vector<double>{1.0}); },
                     FaultKind::AssertionFault, M::kModule));
  EXPECT_EQ(wide.bits(), before);
}

TEST(MatrixBasicsAliasing, LongRealDiagonalFromOneOfItsRows) {
  // The diagonal starts as (4.5, 5.5, 6.5). Row 0 takes 4.5 and leaves row 1 alone; clearing row 1
  // then wipes 5.5 and 6.5 before they are read. A copy of the diagonal taken first would give
  // 4.5, 5.5, 6.5 instead.
  TestMatrix<double> m{{1.5, 2.5, 3.5}, {4.5, 5.5, 6.5}, {7.5, 8.5, 9.5}};
  // Row 1 is zeroed before m[1][1] is stored, so from index 1 on the diagonal reads zeros.
  LRMxN::Diagonal(m, m.row(1));
  EXPECT_EQ(m.bits(), (TestMatrix<double>{{4.5, 0, 0}, {0, 0, 0}, {0, 0, 0}}).bits());
}

TYPED_TEST(MatrixBasics, GetAndSetTestRowThenColumn) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m{{1, 2, 3}, {4, 5, 6}};
  M::Set(m, 1, 2, -0.0);
  EXPECT_EQ(m.bits(), (TestMatrix<E>{{1, 2, 3}, {4, 5, -0.0}}).bits());
  EXPECT_EQ(Bits(M::Get(m, 0, 1)), Bits(2.0));

  const auto before = m.bits();
  // The cases are a bad row, a bad column and both. Column 3 of row 0 is offset 3, which is inside
  // the storage as element (1, 0), so a test of the flat offset alone would let it pass.
  for (const auto& index : {std::pair{2u, 0u}, {0u, 3u}, {2u, 3u}}) {
    const auto [i, j] = index;
    EXPECT_TRUE(Faults([&] { M::Get(m, index.first, index.second); }, FaultKind::SubscriptFault,
                       M::kModule))
        << i << ", " << j;
    EXPECT_TRUE(Faults([&] { M::Set(m, index.first, index.second, 9.0); },
                       FaultKind::SubscriptFault, M::kModule));
  }
  EXPECT_EQ(m.bits(), before);
}

TEST(MatrixBasicsPrecision, RealSetRoundsAndOverflows) {
  TestMatrix<float> m(1, 2);
  // 1e40 is above the largest float, about 3.4e38, so rounding gives infinity and no fault.
  RMxN::Set(m, 0, 0, 1e40);
  RMxN::Set(m, 0, 1, 0.1);
  EXPECT_EQ(m(0, 0), testing::kInf<float>);
  // The literal is the exact decimal value of the float nearest 0.1, so == on the widened result
  // is an exact test.
  EXPECT_EQ(RMxN::Get(m, 0, 1), 0.100000001490116119384765625);
}

TEST(MatrixBasicsPrecision, LongRealSetAndGetKeepEveryBit) {
  TestMatrix<double> m(1, 1);
  // Each value loses something under careless handling: -0.0 its sign, the subnormal 1e-310
  // everything if flushed to zero, and the NaN its payload. Bits is needed because a NaN never
  // equals itself.
  for (double x : {0.1, -0.0, 1e-310, testing::PayloadNaN<double>(true)}) {
    LRMxN::Set(m, 0, 0, x);
    EXPECT_EQ(Bits(LRMxN::Get(m, 0, 0)), Bits(x));
  }
}

TYPED_TEST(MatrixBasics, ConversionsRoundTrip) {
  using M = TypeParam;
  using E = typename M::ElemT;
  const TestMatrix<E> m{{0.1, -2.5, 1e-30}, {-0.0, 3.0, -1e30}};
  TestMatrix<float> real(2, 3);
  TestMatrix<double> long_real(2, 3);
  M::ToReal(m, real);
  M::ToLongReal(m, long_real);
  EXPECT_EQ(real.bits(), (TestMatrix<float>{{0.1, -2.5, 1e-30}, {-0.0, 3.0, -1e30}}).bits());
  // Exact widening of the stored elements.
  std::vector<double> widened;
  // The expected values come from the stored elements, not from the literals: in RMxN, 0.1 was
  // already rounded to float, and widening does not bring the lost digits back.
  for (E e : m.elements) widened.push_back(static_cast<double>(e));
  EXPECT_EQ(long_real.bits(), Bits(widened));

  TestMatrix<E> back(2, 3);
  M::FromLongReal(back, long_real);
  EXPECT_EQ(back.bits(), m.bits());
  M::FromReal(back, real);
  // These values passed through float, so LRMxN now holds 0.1f widened, not 0.1. The f suffixes in
  // the expected matrix express that rounding.
  EXPECT_EQ(back.bits(), (TestMatrix<E>{{0.1f, -2.5f, 1e-30f}, {-0.0, 3.0, -1e30f}}).bits());
}

TEST(MatrixBasicsPrecision, ConversionsRoundDoubleToFloat) {
  TestMatrix<double> m{{1e300, 0.1}};
  TestMatrix<float> c(1, 2);
  // Converting 1e300 overflows to infinity and 0.1 rounds to the nearest float.
  LRMxN::ToReal(m, c);
  EXPECT_EQ(c.bits(), Bits(std::vector<float>{testing::kInf<float>, 0.1f}));

  TestMatrix<float> a(1, 2);
  // The same rounding seen from the other instance: RMxN reading doubles must store the bits that
  // LRMxN stores when writing floats.
  RMxN::FromLongReal(a, m);
  EXPECT_EQ(a.bits(), c.bits());
}

// Same-precision conversions copy bits: signalling NaNs and payloads survive.
TYPED_TEST(MatrixBasics, SamePrecisionConversionsCopyBits) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m(1, 3);
  m(0, 0) = std::numeric_limits<E>::signaling_NaN();
  m(0, 1) = testing::PayloadNaN<E>(true);
  m(0, 2) = -testing::kInf<E>;
  TestMatrix<E> c(1, 3);
  // Which call keeps the precision depends on E: the Real pair for float, the LongReal pair for
  // double. The other pair would round or widen.
  if constexpr (std::is_same_v<E, float>) {
    M::ToReal(m, c);
  } else {
    M::ToLongReal(m, c);
  }
  EXPECT_EQ(c.bits(), m.bits());

  TestMatrix<E> a(1, 3);
  if constexpr (std::is_same_v<E, float>) {
    M::FromReal(a, m);
  } else {
    M::FromLongReal(a, m);
  }
  EXPECT_EQ(a.bits(), m.bits());
}

// One matrix as both arguments: each element is read before its own position is written.
TYPED_TEST(MatrixBasics, SamePrecisionConversionOntoItself) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m{{0.1, -0.0, 3.0}, {-2.5, 1e-30, 7.0}};
  m(1, 2) = testing::PayloadNaN<E>();
  const auto before = m.bits();
  if constexpr (std::is_same_v<E, float>) {
    M::ToReal(m, m);
    M::FromReal(m, m);
  } else {
    M::ToLongReal(m, m);
    M::FromLongReal(m, m);
  }
  EXPECT_EQ(m.bits(), before);
}

// Every conversion against the element cast, on shapes with odd rows and columns; and the
// same-precision copies onto the same storage one element on, row after row in order.
TYPED_TEST(MatrixBasics, ConversionsAgreeBitForBitWithTheElementCast) {
  using M = TypeParam;
  using E = typename M::ElemT;
  using Other = std::conditional_t<std::is_same_v<E, float>, double, float>;
  // After the empty 2 x 0 case the element counts are 1, 21, 85 and 1023. They are odd, so a loop
  // that takes elements in even groups has some left over.
  for (auto [rows, cols] : {std::pair{2, 0}, {1, 1}, {3, 7}, {5, 17}, {33, 31}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
    const std::size_t size = static_cast<std::size_t>(rows * cols);
    TestMatrix<E> m(rows, cols);
    m.elements = testing::ConversionOperand<E>(size);
    TestMatrix<Other> other(rows, cols);
    other.elements = testing::ConversionOperand<Other>(size);
    TestMatrix<Other> to_other(rows, cols);
    TestMatrix<E> to_same(rows, cols);
    if constexpr (std::is_same_v<E, float>) {
      M::ToLongReal(m, to_other);
      M::FromLongReal(to_same, other);
    } else {
      M::ToReal(m, to_other);
      M::FromReal(to_same, other);
    }
    EXPECT_TRUE(testing::SameBits(to_other.elements, testing::ElementCasts<Other>(m.elements)));
    EXPECT_TRUE(testing::SameBits(to_same.elements, testing::ElementCasts<E>(other.elements)));

    // One extra element gives the target room to start one place after the source.
    std::vector<E> storage = testing::ConversionOperand<E>(size + 1);
    std::vector<E> expected = storage;
    // Each store feeds the next read, so the first element spreads through the storage: (a, b, c)
    // with size 2 becomes (a, a, a). A copy that behaved as if the source were saved first, as
    // memmove does, would give (a, a, b).
    for (std::size_t k = 0; k < size; ++k) expected[k + 1] = expected[k];
    const MatrixView<E> source(storage.data(), rows, cols);
    const MatrixView<E> target(storage.data() + 1, rows, cols);
    // Source and target change places between the branches: the To calls take the source first,
    // the From calls the target.
    if constexpr (std::is_same_v<E, float>) {
      M::ToReal(source, target);
    } else {
      M::FromLongReal(target, source);
    }
    EXPECT_TRUE(testing::SameBits(storage, expected));
  }
}

TYPED_TEST(MatrixBasics, ConversionShapeMismatchFaultsBeforeAnyWrite) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m(2, 3, this->kUntouched);
  // 3 x 2 has the same 6 elements as 2 x 3, so comparing counts would not catch it. The 0 x 3 case
  // is still an AssertionFault, because the missing rows are in the other operand and not in m.
  for (auto [rows, cols] :
       {std::pair<std::size_t, std::size_t>{3, 2}, {2, 2}, {2, 4}, {0, 3}, {2, 0}}) {
    // The To calls write these matrices and the From calls write m, so both sides start at -7.5
    // and both are checked.
    TestMatrix<float> real(rows, cols, -7.5f);
    TestMatrix<double> long_real(rows, cols, -7.5);
    const std::vector<std::function<void()>> calls = {
        [&] { M::ToReal(m, real); },
        [&] { M::ToLongReal(m, long_real); },
        [&] { M::FromReal(m, real); },
        [&] { M::FromLongReal(m, long_real); },
    };
    SCOPED_TRACE(::testing::Message() << "c is " << rows << " x " << cols);
    ExpectEachFaults(calls, FaultKind::AssertionFault, M::kModule);
    EXPECT_EQ(real.bits(), Bits(std::vector<float>(rows * cols, -7.5f)));
    EXPECT_EQ(long_real.bits(), Bits(std::vector<double>(rows * cols, -7.5)));
  }
  EXPECT_EQ(m.bits(), Bits(std::vector<E>(6, this->kUntouched)));
}

TYPED_TEST(MatrixBasics, ConversionsOfEmptyRows) {
  using M = TypeParam;
  using E = typename M::ElemT;
  TestMatrix<E> m(2, 0);
  TestMatrix<float> real(2, 0);
  TestMatrix<double> long_real(2, 0);
  EXPECT_NO_THROW(M::ToReal(m, real));
  EXPECT_NO_THROW(M::ToLongReal(m, long_real));
  EXPECT_NO_THROW(M::FromReal(m, real));
  EXPECT_NO_THROW(M::FromLongReal(m, long_real));
}

// The span constructor keeps the span's size; an operation given a view the span cannot hold
// reports it, for its instance, and a longer span is fine.
TEST(MatrixView, SpanTooSmallForTheShapeIsAFaultOfTheOperation) {
  // Six elements fit 2 x 3 exactly, are more than 1 x 4 needs and fall short of the 9 in 3 x 3.
  // The last view also has more than 2^32 rows, yet expects an AssertionFault, so the span's size
  // is tested before the 32-bit range.
  std::vector<double> storage(6);
  EXPECT_EQ(LRMxN::NCols(MatrixView<double>(storage, 2, 3)), 3u);
  EXPECT_EQ(LRMxN::NCols(MatrixView<double>(storage, 2, 0)), 0u);
  EXPECT_EQ(LRMxN::NCols(MatrixView<double>(storage, 1, 4)), 4u);
  EXPECT_EQ(LRMxN::NRows(MatrixView<double>(std::span<double>(), 0, 5)), 0u);
  EXPECT_TRUE(Faults([&] { LRMxN::NCols(MatrixView<double>(storage, 3, 3)); },
                     FaultKind::AssertionFault, LRMxN::kModule));
  // (rows - 1) * cols + cols wraps to 2 in 64 bits; the size check must not.
  EXPECT_TRUE(
      Faults([&] { LRMxN::NCols(MatrixView<double>(storage, (std::size_t{1} << 63) + 1, 2)); },
             FaultKind::AssertionFault, LRMxN::kModule));
}

TEST(MatrixView, DeducesItsElementTypeAndSharesTheStorage) {
  std::vector<double> storage = {1, 2, 3, 4, 5, 6};
  // The element type follows the constness of the container: a vector of double gives a writable
  // view, a const one a view of const double.
  MatrixView view(storage, 3, 2);
  static_assert(std::is_same_v<decltype(view), MatrixView<double>>);
  const std::vector<double>& read_only = storage;
  MatrixView const_view(read_only, 2, 3);
  static_assert(std::is_same_v<decltype(const_view), MatrixView<const double>>);

  // Element (2, 1) of the 3 x 2 view is offset 2 * 2 + 1 = 5 in the vector.
  LRMxN::Set(view, 2, 1, 60.0);
  EXPECT_EQ(storage[5], 60.0);
  EXPECT_EQ(view.row(1).data(), storage.data() + 2);
  // The 2 x 3 view reaches the same element as 1 * 3 + 2 = 5, so the value written through one
  // view is read through the other.
  EXPECT_EQ(LRMxN::Get(const_view, 1, 2), 60.0);
}

}  // namespace
}  // namespace tarvex
