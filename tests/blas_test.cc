// SPDX-License-Identifier: MIT
// libtarvex_blas against a sequential loop of its definition: every routine, in both precisions,
// through CBLAS in both layouts and through the Fortran symbols, for every transpose flag,
// padded leading dimensions, negative increments, the alpha/beta cases and the illegal
// arguments BLAS reports.
#include "tarvex/blas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"
#include "tarvex/threads.h"

namespace {

// Copies the bytes into an integer of the same width, so that E must be a 4- or 8-byte type.
// Comparing these integers tells 0 from -0 and one NaN from another, which == on the values
// cannot.
template <class E>
auto Bits(E x) {
  std::conditional_t<sizeof(E) == 8, std::uint64_t, std::uint32_t> bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Element-wise bit equality, with the first difference named.
template <class E>
::testing::AssertionResult SameBits(const std::vector<E>& expected, const std::vector<E>& actual) {
  // The loop indexes both vectors by the size of expected, so unequal sizes must stop here.
  if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (Bits(expected[i]) != Bits(actual[i])) {
      const auto hex = [](E x) {
        std::ostringstream text;
        text << std::hex << Bits(x);
        return text.str();
      };
      // Both forms are printed because the decimal text alone can be the same for different bits:
      // two NaNs, or values that differ past the digits a stream prints.
      return ::testing::AssertionFailure()
             << "element " << i << ": expected " << expected[i] << " (0x" << hex(expected[i])
             << "), got " << actual[i] << " (0x" << hex(actual[i]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Draws in double and narrows to E, so float and double operands come from the same kind of draw.
// The engine is passed by reference and moves on, so successive calls give different operands.
template <class E>
std::vector<E> Random(std::size_t count, std::mt19937& engine) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<E> v(count);
  for (E& e : v) e = static_cast<E>(value(engine));
  return v;
}

// A NaN with a payload and the sign set: never what the arithmetic makes.
template <class E>
E PayloadNaN() {
  // The copy takes the first sizeof(E) bytes of the 64-bit integer, which for float hold the
  // 32-bit pattern on a little-endian machine.
  const std::uint64_t bits = sizeof(E) == 8 ? 0xFFF4000000000123u : 0xFFA00123u;
  E x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The definition, one element at a time: s is the product sum, or absent.
template <class E>
E Defined(bool has_product, double s, double alpha, double beta, E c) {
  // Both beta branches skip c when beta is 0 rather than multiply by it: 0 * NaN is NaN, and
  // Before fills C with NaNs in just that case.
  double t = 0.0;
  if (has_product) {
    t = alpha * s;
    if (beta != 0) t = t + beta * static_cast<double>(c);
  } else if (beta != 0) {
    t = beta * static_cast<double>(c);
  }
  // A NaN result is replaced by the one quiet NaN the library is held to, since the results are
  // compared by bits. Anything else is rounded to E here, once, after all the arithmetic in
  // double.
  return std::isnan(t) ? std::numeric_limits<E>::quiet_NaN() : static_cast<E>(t);
}

// Held in double for the definition and narrowed to E for the call. The two agree only while each
// value in kScalars is exact in float, as -0.75 and 1.5 are; 0.7 would make the float cases
// compare two different problems.
struct Scalars {
  double alpha, beta;
};
// 1/0 is the plain product; beta 0 with a NaN-filled C must not read it; alpha 0 skips the
// product; beta 1 with alpha 0 leaves C alone.
const Scalars kScalars[] = {{1, 0}, {-0.75, 0}, {1.5, -2}, {2, 1}, {0, 3}, {0, 0}, {0, 1}};

// e := its defined value for a product of `depth` terms x(l) y(l); with alpha or depth 0 and
// beta 1, e is left as it is.
template <class E, class X, class Y>
void SetDefined(E& e, int depth, const Scalars& s, X x, Y y) {
  // Returning early is not the same as computing 0 + 1 * e: Defined would turn a NaN in e into the
  // plain quiet one, whereas here its bits have to survive.
  if ((s.alpha == 0 || depth == 0) && s.beta == 1) return;
  // The terms are added in rising l from +0.0. The order is part of what is tested, since another
  // order can round differently and the comparison allows no tolerance.
  double sum = 0.0;
  for (int l = 0; l < depth; ++l) sum = sum + static_cast<double>(x(l)) * static_cast<double>(y(l));
  e = Defined(s.alpha != 0 && depth != 0, sum, s.alpha, s.beta, e);
}

// Element (r, c) of a stored matrix.
template <class E>
E& At(std::vector<E>& m, bool row_major, int ld, int r, int c) {
  // With ld = 5, element (2, 1) is at 2 * 5 + 1 = 11 in row-major storage and at 2 + 1 * 5 = 7 in
  // column-major. The caller keeps r and c within the matrix; nothing here checks them.
  return m[static_cast<std::size_t>(row_major ? r * ld + c : r + c * ld)];
}

// How the routines are called: CBLAS in either layout, or the Fortran symbols (column-major).
enum class Caller { kCblasRow, kCblasCol, kFortran };
const Caller kCallers[] = {Caller::kCblasRow, Caller::kCblasCol, Caller::kFortran};
bool RowMajor(Caller caller) { return caller == Caller::kCblasRow; }
// The Fortran caller maps to column-major as well, though the checks ask for a layout only on
// their CBLAS branch.
CBLAS_LAYOUT Layout(Caller caller) { return RowMajor(caller) ? CblasRowMajor : CblasColMajor; }

// One transpose option as each interface spells it; `transposed` is what the reference loops go
// by, so it must agree with the other two fields.
struct Flag {
  CBLAS_TRANSPOSE cblas;
  char fortran;
  bool transposed;
};
// The lower-case 't' makes the Fortran symbols take a flag in either case. Conjugation changes
// nothing for real elements, so CblasConjTrans expects the result of CblasTrans.
const Flag kTransposes[] = {
    {CblasNoTrans, 'N', false}, {CblasTrans, 't', true}, {CblasConjTrans, 'C', true}};

// Gives the routines of one precision common names, so that a check written once runs for both.
// Only the two specialisations are defined: any other element type fails to compile.
template <class E>
struct Routines;
template <>
struct Routines<double> {
  static constexpr auto gemm = cblas_dgemm;
  static constexpr auto gemm_f = dgemm_;
  static constexpr auto gemv = cblas_dgemv;
  static constexpr auto gemv_f = dgemv_;
  static constexpr auto dot = cblas_ddot;
  static constexpr auto dot_f = ddot_;
  static constexpr auto syrk = cblas_dsyrk;
  static constexpr auto syrk_f = dsyrk_;
};
template <>
struct Routines<float> {
  static constexpr auto gemm = cblas_sgemm;
  static constexpr auto gemm_f = sgemm_;
  static constexpr auto gemv = cblas_sgemv;
  static constexpr auto gemv_f = sgemv_;
  static constexpr auto dot = cblas_sdot;
  static constexpr auto dot_f = sdot_;
  static constexpr auto syrk = cblas_ssyrk;
  static constexpr auto syrk_f = ssyrk_;
};

template <class E>
class Blas : public ::testing::Test {
 protected:
  using R = Routines<E>;
  // GoogleTest builds a new fixture for each test, so each one starts from this seed and a failure
  // comes back with the same operands. Adding or reordering cases within a test changes the
  // operands of those after them.
  std::mt19937 engine_{20270101};

  // C (or y) before the call: NaNs with payloads where beta = 0 promises not to read it.
  std::vector<E> Before(std::size_t count, double beta) {
    // If a routine did read C with beta = 0, 0 * NaN would carry a NaN into the result and the
    // comparison would fail.
    return beta == 0 ? std::vector<E>(count, PayloadNaN<E>()) : Random<E>(count, engine_);
  }

  // One call: op(A) is m x k, op(B) is k x n and C is m x n. The tests fill it by position in
  // braces, so the order of the fields matters.
  struct Gemm {
    Caller caller;
    Flag ta, tb;
    int m, n, k, pad;
    Scalars s;
  };

  // Calls gemm on random operands whose leading dimensions are `pad` beyond the least, and
  // checks every element of C's storage, the padding included, against the definition.
  void CheckGemm(const Gemm& g) {
    const bool rm = RowMajor(g.caller);
    // The least legal leading dimension is the length of a row in row-major storage and of a
    // column otherwise. It is at least 1 because BLAS rejects 0 even for an empty matrix, which
    // the k = 0 shape produces.
    const auto lead = [rm](int rows, int cols) { return std::max(1, rm ? cols : rows); };
    // The shapes as stored, before op() is applied. For m = 5, k = 3, a transposed A is stored 3 x
    // 5, so its least lda is 5 in row-major and 3 in column-major.
    const int a_rows = g.ta.transposed ? g.k : g.m, a_cols = g.ta.transposed ? g.m : g.k;
    const int b_rows = g.tb.transposed ? g.n : g.k, b_cols = g.tb.transposed ? g.k : g.n;
    const int lda = lead(a_rows, a_cols) + g.pad, ldb = lead(b_rows, b_cols) + g.pad,
              ldc = lead(g.m, g.n) + g.pad;
    // Counts the padding after the last row or column too, so the comparison also covers the tail
    // of C's storage.
    const auto size = [rm](int rows, int cols, int ld) {
      return static_cast<std::size_t>(ld * (rm ? rows : cols));
    };
    std::vector<E> a = Random<E>(size(a_rows, a_cols, lda), engine_);
    std::vector<E> b = Random<E>(size(b_rows, b_cols, ldb), engine_);
    std::vector<E> c = Before(size(g.m, g.n, ldc), g.s.beta);
    // Starting from a copy of C is what checks the padding: the loop below sets only the m x n
    // elements, so any other element has to come back with its old bits.
    std::vector<E> expected = c;
    for (int i = 0; i < g.m; ++i) {
      for (int j = 0; j < g.n; ++j) {
        // The term index l runs along row i of op(A) and down column j of op(B). A transposed
        // operand is read with its two indices swapped, rather than copied into another order
        // first.
        SetDefined(
            At(expected, rm, ldc, i, j), g.k, g.s,
            [&](int l) { return g.ta.transposed ? At(a, rm, lda, l, i) : At(a, rm, lda, i, l); },
            [&](int l) { return g.tb.transposed ? At(b, rm, ldb, j, l) : At(b, rm, ldb, l, j); });
      }
    }
    const auto alpha = static_cast<E>(g.s.alpha), beta = static_cast<E>(g.s.beta);
    // The Fortran symbols take each argument by address, sizes and scalars included, and have no
    // layout argument. That is why rm is false for this caller throughout.
    if (g.caller == Caller::kFortran) {
      R::gemm_f(&g.ta.fortran, &g.tb.fortran, &g.m, &g.n, &g.k, &alpha, a.data(), &lda, b.data(),
                &ldb, &beta, c.data(), &ldc);
    } else {
      R::gemm(Layout(g.caller), g.ta.cblas, g.tb.cblas, g.m, g.n, g.k, alpha, a.data(), lda,
              b.data(), ldb, beta, c.data(), ldc);
    }
    EXPECT_TRUE(SameBits(expected, c))
        << "caller " << static_cast<int>(g.caller) << " trans " << g.ta.fortran << g.tb.fortran
        << " m n k " << g.m << ' ' << g.n << ' ' << g.k << " pad " << g.pad << " alpha "
        << g.s.alpha << " beta " << g.s.beta;
  }

  // One call: A is m x n as stored whatever the flag, and the flag decides which of m and n is the
  // length of x and which that of y.
  struct Gemv {
    Caller caller;
    Flag trans;
    int m, n, pad, incx, incy;
    Scalars s;
  };

  void CheckGemv(const Gemv& g) {
    const bool rm = RowMajor(g.caller);
    // No lower bound of 1 is applied, unlike in CheckGemm, so the shapes passed in must have m and
    // n of at least 1.
    const int lda = (rm ? g.n : g.m) + g.pad;
    // For m = 6, n = 9, the plain product reads 9 elements of x and writes 6 of y; the transposed
    // one reads 6 and writes 9.
    const int x_length = g.trans.transposed ? g.m : g.n, y_length = g.trans.transposed ? g.n : g.m;
    // The storage a strided vector reaches over: 9 elements at increment -3 take 1 + 8 * 3 = 25. A
    // length of 0 would not work here, as the formula then gives 1 - |inc|.
    const auto span = [](int length, int inc) {
      return static_cast<std::size_t>(1 + (length - 1) * std::abs(inc));
    };
    std::vector<E> a = Random<E>(static_cast<std::size_t>(lda * (rm ? g.m : g.n)), engine_);
    std::vector<E> x = Random<E>(span(x_length, g.incx), engine_);
    std::vector<E> y = Before(span(y_length, g.incy), g.s.beta);
    // Element i of a vector, BLAS's way: a negative increment starts at the far end.
    const auto element = [](std::vector<E>& v, int length, int inc, int i) -> E& {
      // With length 9 and increment -3, element 0 is at 8 * 3 = 24 and element 8 at 0, so each
      // index stays within what span allocated.
      return v[static_cast<std::size_t>(inc > 0 ? i * inc : (length - 1 - i) * -inc)];
    };
    // The elements between the strides of y are never set below, so a routine that writes into a
    // gap fails the comparison.
    std::vector<E> expected = y;
    for (int i = 0; i < y_length; ++i) {
      SetDefined(
          element(expected, y_length, g.incy, i), x_length, g.s,
          [&](int l) { return g.trans.transposed ? At(a, rm, lda, l, i) : At(a, rm, lda, i, l); },
          [&](int l) { return element(x, x_length, g.incx, l); });
    }
    const auto alpha = static_cast<E>(g.s.alpha), beta = static_cast<E>(g.s.beta);
    if (g.caller == Caller::kFortran) {
      R::gemv_f(&g.trans.fortran, &g.m, &g.n, &alpha, a.data(), &lda, x.data(), &g.incx, &beta,
                y.data(), &g.incy);
    } else {
      R::gemv(Layout(g.caller), g.trans.cblas, g.m, g.n, alpha, a.data(), lda, x.data(), g.incx,
              beta, y.data(), g.incy);
    }
    EXPECT_TRUE(SameBits(expected, y))
        << "caller " << static_cast<int>(g.caller) << " trans " << g.trans.fortran << " m n " << g.m
        << ' ' << g.n << " pad " << g.pad << " inc " << g.incx << ' ' << g.incy << " alpha "
        << g.s.alpha << " beta " << g.s.beta;
  }

  // One call: op(A) is n x k and C is n x n, of which only the triangle named by `upper` may
  // change.
  struct Syrk {
    Caller caller;
    bool upper;
    Flag trans;
    int n, k, pad;
    Scalars s;
  };

  void CheckSyrk(const Syrk& g) {
    const bool rm = RowMajor(g.caller);
    const int a_rows = g.trans.transposed ? g.k : g.n, a_cols = g.trans.transposed ? g.n : g.k;
    // A needs the lower bound of 1 because k may be 0, which leaves a dimension of A empty. C does
    // not, as n is at least 1 in each case the test makes.
    const int lda = std::max(1, rm ? a_cols : a_rows) + g.pad, ldc = g.n + g.pad;
    std::vector<E> a = Random<E>(static_cast<std::size_t>(lda * (rm ? a_rows : a_cols)), engine_);
    // The triangle that is not referenced holds NaNs too: it must come back as it was.
    std::vector<E> c = Before(static_cast<std::size_t>(ldc * g.n), g.s.beta);
    std::vector<E> expected = c;
    for (int i = 0; i < g.n; ++i) {
      // Both triangles include the diagonal. For n = 6 and i = 2, the upper one takes j = 2 to 5
      // and the lower one j = 0 to 2. Upper means column >= row in either layout; only At knows
      // how that maps to storage.
      for (int j = g.upper ? i : 0; j < (g.upper ? g.n : i + 1); ++j) {
        // Row r of op(A), element l.
        const auto op_a = [&](int r) {
          return [&, r](int l) {
            return g.trans.transposed ? At(a, rm, lda, l, r) : At(a, rm, lda, r, l);
          };
        };
        // Element (i, j) of op(A) op(A)^T is the dot product of rows i and j of op(A), so one
        // accessor serves both factors.
        SetDefined(At(expected, rm, ldc, i, j), g.k, g.s, op_a(i), op_a(j));
      }
    }
    const auto alpha = static_cast<E>(g.s.alpha), beta = static_cast<E>(g.s.beta);
    // One letter of each case, so that the Fortran symbols are seen to take both.
    const char uplo = g.upper ? 'u' : 'L';
    if (g.caller == Caller::kFortran) {
      R::syrk_f(&uplo, &g.trans.fortran, &g.n, &g.k, &alpha, a.data(), &lda, &beta, c.data(), &ldc);
    } else {
      R::syrk(Layout(g.caller), g.upper ? CblasUpper : CblasLower, g.trans.cblas, g.n, g.k, alpha,
              a.data(), lda, beta, c.data(), ldc);
    }
    EXPECT_TRUE(SameBits(expected, c))
        << "caller " << static_cast<int>(g.caller) << " uplo " << uplo << " trans "
        << g.trans.fortran << " n k " << g.n << ' ' << g.k << " pad " << g.pad << " alpha "
        << g.s.alpha << " beta " << g.s.beta;
  }
};

using Precisions = ::testing::Types<float, double>;
// Each TYPED_TEST of this suite runs once for float and once for double.
TYPED_TEST_SUITE(Blas, Precisions);

// Shared by the three matrix tests: the gemv cases leave k at 0 unused, and the syrk cases put
// their n in the field m and leave the field n unused.
struct Shape {
  int m, n, k;
};
// One element, odd shapes, shapes wider than the product kernels' tiles, and an empty inner
// dimension (C := beta C).
const Shape kShapes[] = {{1, 1, 1}, {5, 7, 3}, {33, 17, 40}, {2, 65, 9}, {4, 3, 0}};

// Runs 3 callers x 9 flag pairs x 5 shapes x 2 paddings x 7 scalar pairs = 1890 products in each
// precision, so a large shape added to kShapes costs 378 sequential reference products.
TYPED_TEST(Blas, GemmMatchesTheDefinitionForEveryLayoutFlagAndLeadingDimension) {
  for (const Caller caller : kCallers) {
    for (const Flag& ta : kTransposes) {
      for (const Flag& tb : kTransposes) {
        for (const Shape& shape : kShapes) {
          for (const int pad : {0, 3}) {
            for (const Scalars& s : kScalars) {
              // The explicit this-> is required: the fixture is a base class that depends on the
              // type parameter, so a bare CheckGemm would not be looked up there.
              this->CheckGemm({caller, ta, tb, shape.m, shape.n, shape.k, pad, s});
            }
          }
        }
      }
    }
  }
}

// The shapes are square, wide and tall, so that swapped lengths of x and y show up; each is run
// with forward, backward and padded strides of both vectors independently.
TYPED_TEST(Blas, GemvMatchesTheDefinitionForEveryIncrement) {
  for (const Caller caller : kCallers) {
    for (const Flag& trans : kTransposes) {
      for (const Shape& shape : {Shape{1, 1, 0}, Shape{6, 9, 0}, Shape{40, 3, 0}}) {
        for (const int pad : {0, 2}) {
          for (const int incx : {1, 2, -1, -3}) {
            for (const int incy : {1, -2, 3}) {
              for (const Scalars& s : kScalars) {
                this->CheckGemv({caller, trans, shape.m, shape.n, pad, incx, incy, s});
              }
            }
          }
        }
      }
    }
  }
}

// The unreferenced triangle is checked by the same comparison as the result, since CheckSyrk's
// expected copy never changes it.
TYPED_TEST(Blas, SyrkComputesTheReferencedTriangleOnly) {
  for (const Caller caller : kCallers) {
    for (const bool upper : {true, false}) {
      for (const Flag& trans : kTransposes) {
        // 300 spans two of the column panels the triangle is computed in.
        for (const Shape& shape :
             {Shape{1, 0, 1}, Shape{6, 0, 4}, Shape{300, 0, 7}, Shape{5, 0, 0}}) {
          for (const int pad : {0, 1}) {
            for (const Scalars& s : kScalars) {
              this->CheckSyrk({caller, upper, trans, shape.m, shape.k, pad, s});
            }
          }
        }
      }
    }
  }
}

// Both interfaces are checked against one sum, taken over the widened elements in index order and
// narrowed to E only at the end.
TYPED_TEST(Blas, DotSumsInDoubleAndRoundsOnce) {
  using E = TypeParam;
  using R = Routines<E>;
  for (const int n : {0, 1, 7, 100}) {
    for (const int incx : {1, 3, -2}) {
      for (const int incy : {1, -1, 4}) {
        // The empty vector is a case of its own: at n = 0 and increment -2 the formula gives 1 - 2
        // = -1, which would become a huge size. One element is allocated instead, and the expected
        // sum is +0.
        const auto span = [n](int inc) {
          return static_cast<std::size_t>(n == 0 ? 1 : 1 + (n - 1) * std::abs(inc));
        };
        const std::vector<E> x = Random<E>(span(incx), this->engine_);
        const std::vector<E> y = Random<E>(span(incy), this->engine_);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
          // The same rule as in CheckGemv: with n = 7 and increment -2, element 0 is at 12 and
          // element 6 at 0.
          const auto at = [n](int inc, int k) {
            return static_cast<std::size_t>(inc > 0 ? k * inc : (n - 1 - k) * -inc);
          };
          sum = sum + static_cast<double>(x[at(incx, i)]) * static_cast<double>(y[at(incy, i)]);
        }
        const std::vector<E> expected = {static_cast<E>(sum)};
        // E is given explicitly because a braced list cannot be deduced as a vector.
        EXPECT_TRUE(SameBits<E>(expected, {R::dot(n, x.data(), incx, y.data(), incy)}))
            << "n " << n << " inc " << incx << ' ' << incy;
        EXPECT_TRUE(SameBits<E>(expected, {R::dot_f(&n, x.data(), &incx, y.data(), &incy)}))
            << "n " << n << " inc " << incx << ' ' << incy;
      }
    }
  }
}

// A sum of the widened floats rounded once differs from a float accumulation here: 1 + 2^-24
// is lost in float, kept in double.
TEST(BlasFloat, SdotAndSgemmRoundOnceAtTheEnd) {
  // In float, 1 + 2^-24 is a tie that rounds back to the even 1, twice over, so a float
  // accumulation ends at 1. In double the sum is 1 + 2^-23, which is the next float after 1 and
  // survives the final rounding.
  const std::vector<float> x = {1.0f, 0x1p-24f, 0x1p-24f};
  const std::vector<float> ones = {1.0f, 1.0f, 1.0f};
  EXPECT_EQ(cblas_sdot(3, x.data(), 1, ones.data(), 1), 1.0f + 0x1p-23f);
  float c = 0;
  // The same sum as a 1 x 3 by 3 x 1 product, so in row-major the leading dimensions are 3 and 1.
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 1, 1, 3, 1.0f, x.data(), 3, ones.data(), 1,
              0.0f, &c, 1);
  EXPECT_EQ(c, 1.0f + 0x1p-23f);
  // alpha s + beta c in double: 3 (1 + 2^-23) - 2 is formed exactly, then rounded.
  c = 1.0f;
  // The exact value is 1 + 3 * 2^-23, itself a float. Rounding alpha s to float first would give 3
  // + 2^-21, as floats are 2^-22 apart there and the tie goes to even, and so end at 1 + 4 *
  // 2^-23.
  cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 1, 1, 3, 3.0f, x.data(), 3, ones.data(), 1,
              -2.0f, &c, 1);
  EXPECT_EQ(c, static_cast<float>(3.0 * (1.0 + 0x1p-23) - 2.0));
}

// The caller's rounding mode reaches neither the sums nor the widening, the alpha/beta step and
// the rounding on store; the mode is the caller's again afterwards.
TEST(BlasEnvironment, TheCallersRoundingModeChangesNoBit) {
  std::mt19937 engine(17);
  const std::vector<double> a = Random<double>(40 * 30, engine), b = Random<double>(30 * 20, engine);
  const std::vector<float> af(a.begin(), a.end()), bf(b.begin(), b.end());
  const std::vector<double> c0 = Random<double>(40 * 20, engine);
  const std::vector<float> c0f(c0.begin(), c0.end());
  // C is copied afresh on each call: beta is not 0, so a run that started from the previous result
  // would differ for that reason alone.
  const auto products = [&] {
    std::vector<double> c = c0;
    std::vector<float> cf = c0f;
    cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, 40, 20, 30, 0.7, a.data(), 30, b.data(),
                30, -1.3, c.data(), 40);
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 40, 20, 30, 0.7f, af.data(), 30,
                bf.data(), 20, -1.3f, cf.data(), 20);
    // Stride 20 walks down the first column of the 30 x 20 matrix. The two dot products are
    // appended to the matrices so that one comparison covers them all.
    cf.push_back(cblas_sdot(30, af.data(), 1, bf.data(), 20));
    c.push_back(cblas_ddot(30, a.data(), 1, b.data(), 20));
    return std::make_pair(c, cf);
  };
  // Taken before any mode is set, so it is the result under the mode the test started in.
  const auto expected = products();
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    const auto in_mode = products();
    // The mode is read straight after the calls, then put back to nearest before any expectation
    // runs, so that neither the reporting nor the next step works in a directed mode.
    const int after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(after, mode);
    EXPECT_TRUE(SameBits(expected.first, in_mode.first)) << "mode " << mode;
    EXPECT_TRUE(SameBits(expected.second, in_mode.second)) << "mode " << mode;
  }
}

// With alpha = 1 and beta = 0, gemm is the library's Mul on contiguous copies, bit for bit,
// for every transpose (the operands then go through the packing) and on any thread count.
TYPED_TEST(Blas, GemmIsMulOfContiguousCopiesOnAnyThreadCount) {
  using E = TypeParam;
  using M = std::conditional_t<std::is_same_v<E, float>, tarvex::RMxN, tarvex::LRMxN>;
  const int m = 150, n = 130, k = 210;  // past the size at which Mul splits among threads
  const std::vector<E> a = Random<E>(static_cast<std::size_t>(m * k), this->engine_);
  const std::vector<E> b = Random<E>(static_cast<std::size_t>(k * n), this->engine_);
  std::vector<E> expected(static_cast<std::size_t>(m * n));
  // The reference is computed at whatever thread count is in force, before the test changes it, so
  // the comparison also relies on Mul giving the same bits on any count.
  M::Mul(tarvex::MatrixView<const E>(a.data(), m, k), tarvex::MatrixView<const E>(b.data(), k, n),
         tarvex::MatrixView<E>(expected.data(), m, n));
  // The transposes of a and b, stored so that op() gives back a and b.
  std::vector<E> at(a.size()), bt(b.size());
  // `at` is k x m in row-major order: element (l, i) is at l * m + i and holds a's element (i, l).
  // Likewise `bt` below is n x k.
  for (int i = 0; i < m; ++i) {
    for (int l = 0; l < k; ++l)
      at[static_cast<std::size_t>(l * m + i)] = a[static_cast<std::size_t>(i * k + l)];
  }
  for (int l = 0; l < k; ++l) {
    for (int j = 0; j < n; ++j)
      bt[static_cast<std::size_t>(j * k + l)] = b[static_cast<std::size_t>(l * n + j)];
  }
  // Called for the count it returns, which the end of the test puts back; the loop sets its own
  // counts.
  const unsigned previous = tarvex::SetThreadCount(1);
  for (const unsigned threads : {1u, 4u}) {
    tarvex::SetThreadCount(threads);
    for (const bool ta : {false, true}) {
      for (const bool tb : {false, true}) {
        std::vector<E> c(expected.size());
        // The leading dimension follows the matrix actually passed: rows of `a` are k = 210 long
        // and those of `at` m = 150, rows of `b` are n = 130 long and those of `bt` k = 210.
        Routines<E>::gemm(CblasRowMajor, ta ? CblasTrans : CblasNoTrans,
                          tb ? CblasTrans : CblasNoTrans, m, n, k, E{1}, ta ? at.data() : a.data(),
                          ta ? m : k, tb ? bt.data() : b.data(), tb ? k : n, E{0}, c.data(), n);
        EXPECT_TRUE(SameBits(expected, c)) << "threads " << threads << " ta " << ta << " tb " << tb;
      }
    }
  }
  // The thread count is a setting of the library that outlasts this test, so later tests would
  // otherwise run with 4 threads.
  tarvex::SetThreadCount(previous);
}

// Every NaN the arithmetic makes is the positive quiet NaN, even from a C whose NaN has a sign
// and a payload; with beta = 1 and alpha = 0 C is not touched, so its NaN stays as it was.
TYPED_TEST(Blas, ComputedNaNsAreThePositiveQuietNaN) {
  using E = TypeParam;
  using R = Routines<E>;
  // With C added, the four elements are inf * 0 + 1 + 1 = NaN, inf + 1 + 1 = inf, 0 + 1 + NaN =
  // NaN and 1 + 1 + 1 = 3, so one product holds a NaN made by the sum, one taken from C and two
  // ordinary results.
  const E inf = std::numeric_limits<E>::infinity();
  const std::vector<E> a = {inf, 1, 1, 1};  // 2 x 2, row-major
  const std::vector<E> b = {0, 1, 1, 1};
  std::vector<E> c = {1, 1, PayloadNaN<E>(), 1};
  R::gemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 2, 2, 2, E{1}, a.data(), 2, b.data(), 2, E{1},
          c.data(), 2);
  const E nan = std::numeric_limits<E>::quiet_NaN();
  // (0, 0): inf * 0; (1, 0): 1 + 1 * NaN.
  EXPECT_TRUE(SameBits<E>({nan, inf, nan, E{3}}, c));
  // A holds an infinity here, but alpha = 0 skips the product, so it cannot reach C.
  std::vector<E> untouched = {PayloadNaN<E>()};
  R::gemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 1, 1, 1, E{0}, a.data(), 1, b.data(), 1, E{1},
          untouched.data(), 1);
  EXPECT_TRUE(SameBits<E>({PayloadNaN<E>()}, untouched));
  // The first two elements give inf * 0 + 1 * 1, so dot must make the same quiet NaN as gemm.
  EXPECT_TRUE(SameBits<E>({nan}, {R::dot(2, a.data(), 1, b.data(), 1)}));
}

// An illegal argument: one xerbla line on standard error, naming the routine and the parameter
// by its position in that routine's signature, and nothing written.
TEST(BlasArguments, AreReportedByParameterNumberAndNothingIsWritten) {
  std::vector<double> a(64, 1.0), b(64, 1.0), x(8, 1.0);
  std::vector<float> fa(64, 1.0f);
  const auto bad = static_cast<CBLAS_TRANSPOSE>(999);
  const int two = 2, three = 3, minus = -1, zero = 0, one = 1;
  const double alpha = 1, beta = 0;
  const char n_flag = 'N', t_flag = 'T', x_flag = 'X', u_flag = 'U';
  // Each case writes to the array of its own precision and ignores the other; the loop at the end
  // checks both.
  struct Case {
    std::string expected;  // the routine and parameter number
    std::function<void(double* c, float* fc)> call;
  };
  // CBLAS counts the layout as parameter 1, so its numbers are one above the Fortran ones: K is 6
  // in cblas_dgemm and 5 in DGEMM, and ldc is 14 and 13. Each call has a single illegal argument,
  // which leaves no doubt about the number expected.
  const std::vector<Case> cases = {
      {"cblas_dgemm parameter number 1",
       [&](double* c, float*) {
         cblas_dgemm(static_cast<CBLAS_LAYOUT>(0), CblasNoTrans, CblasNoTrans, 2, 2, 2, 1, a.data(),
                     2, b.data(), 2, 0, c, 2);
       }},
      {"cblas_dgemm parameter number 2",
       [&](double* c, float*) {
         cblas_dgemm(CblasRowMajor, bad, CblasNoTrans, 2, 2, 2, 1, a.data(), 2, b.data(), 2, 0, c,
                     2);
       }},
      {"cblas_dgemm parameter number 3",
       [&](double* c, float*) {
         cblas_dgemm(CblasColMajor, CblasNoTrans, bad, 2, 2, 2, 1, a.data(), 2, b.data(), 2, 0, c,
                     2);
       }},
      {"cblas_dgemm parameter number 4",
       [&](double* c, float*) {
         cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, -1, 2, 2, 1, a.data(), 2, b.data(),
                     2, 0, c, 2);
       }},
      {"cblas_dgemm parameter number 6",
       [&](double* c, float*) {
         cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 2, 2, -3, 1, a.data(), 2, b.data(),
                     2, 0, c, 2);
       }},
      // Row-major A of 2 x 3 needs lda >= 3; column-major, lda >= M = 2 is enough but ldb >= K.
      {"cblas_dgemm parameter number 9",
       [&](double* c, float*) {
         cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 1, a.data(), 2, b.data(),
                     2, 0, c, 2);
       }},
      {"cblas_dgemm parameter number 11",
       [&](double* c, float*) {
         cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 1, a.data(), 2, b.data(),
                     2, 0, c, 2);
       }},
      {"cblas_dgemm parameter number 14",
       [&](double* c, float*) {
         // A is stored 2 x 2 and B 2 x 3, so their leading dimensions are legal; C is 2 x 3 and
         // needs ldc >= 3 in row-major.
         cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, 2, 3, 2, 1, a.data(), 2, b.data(), 3,
                     0, c, 2);
       }},
      {"cblas_sgemm parameter number 9",
       [&](double*, float* fc) {
         // The transposed A is stored 2 x 3, so lda must be at least 3. The untransposed 3 x 2
         // would accept 2, so this fails only if the check takes the flag into account.
         cblas_sgemm(CblasRowMajor, CblasTrans, CblasNoTrans, 3, 2, 2, 1, fa.data(), 2, fa.data(),
                     2, 0, fc, 2);
       }},
      {"DGEMM parameter number 1",
       [&](double* c, float*) {
         dgemm_(&x_flag, &n_flag, &two, &two, &two, &alpha, a.data(), &two, b.data(), &two, &beta,
                c, &two);
       }},
      {"DGEMM parameter number 5",
       [&](double* c, float*) {
         dgemm_(&n_flag, &n_flag, &two, &two, &minus, &alpha, a.data(), &two, b.data(), &two, &beta,
                c, &two);
       }},
      {"DGEMM parameter number 8",
       [&](double* c, float*) {
         // The column-major counterpart: the transposed A is stored 3 x 2, so lda must reach K = 3
         // rather than M = 2.
         dgemm_(&t_flag, &n_flag, &two, &two, &three, &alpha, a.data(), &two, b.data(), &three,
                &beta, c, &two);
       }},
      {"DGEMM parameter number 13",
       [&](double* c, float*) {
         dgemm_(&n_flag, &n_flag, &three, &two, &two, &alpha, a.data(), &three, b.data(), &two,
                &beta, c, &two);
       }},
      {"cblas_dgemv parameter number 7",
       [&](double* c, float*) {
         cblas_dgemv(CblasRowMajor, CblasNoTrans, 2, 3, 1, a.data(), 2, x.data(), 1, 0, c, 1);
       }},
      {"cblas_dgemv parameter number 9",
       [&](double* c, float*) {
         // An increment of 0 is illegal, while negative ones are not.
         cblas_dgemv(CblasColMajor, CblasNoTrans, 2, 2, 1, a.data(), 2, x.data(), 0, 0, c, 1);
       }},
      {"cblas_dgemv parameter number 12",
       [&](double* c, float*) {
         cblas_dgemv(CblasColMajor, CblasTrans, 2, 2, 1, a.data(), 2, x.data(), 1, 0, c, 0);
       }},
      {"DGEMV parameter number 6",
       [&](double* c, float*) {
         dgemv_(&n_flag, &three, &two, &alpha, a.data(), &two, x.data(), &one, &beta, c, &one);
       }},
      {"DGEMV parameter number 11",
       [&](double* c, float*) {
         dgemv_(&t_flag, &two, &two, &alpha, a.data(), &two, x.data(), &one, &beta, c, &zero);
       }},
      {"cblas_dsyrk parameter number 2",
       [&](double* c, float*) {
         cblas_dsyrk(CblasRowMajor, static_cast<CBLAS_UPLO>(7), CblasNoTrans, 2, 2, 1, a.data(), 2,
                     0, c, 2);
       }},
      {"cblas_dsyrk parameter number 5",
       [&](double* c, float*) {
         cblas_dsyrk(CblasRowMajor, CblasUpper, CblasNoTrans, 2, -1, 1, a.data(), 2, 0, c, 2);
       }},
      {"cblas_dsyrk parameter number 8",
       [&](double* c, float*) {
         // With the transpose, A is stored K x N = 3 x 2, so column-major lda must be at least 3.
         cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, 2, 3, 1, a.data(), 2, 0, c, 2);
       }},
      {"cblas_ssyrk parameter number 11",
       [&](double*, float* fc) {
         cblas_ssyrk(CblasRowMajor, CblasLower, CblasNoTrans, 3, 2, 1, fa.data(), 2, 0, fc, 2);
       }},
      {"DSYRK parameter number 2",
       [&](double* c, float*) {
         dsyrk_(&u_flag, &x_flag, &two, &two, &alpha, a.data(), &two, &beta, c, &two);
       }},
      {"DSYRK parameter number 3",
       [&](double* c, float*) {
         dsyrk_(&u_flag, &n_flag, &minus, &two, &alpha, a.data(), &two, &beta, c, &two);
       }},
      {"DSYRK parameter number 10",
       [&](double* c, float*) {
         dsyrk_(&u_flag, &n_flag, &three, &two, &alpha, a.data(), &three, &beta, c, &two);
       }},
  };
  for (const Case& test : cases) {
    // Both arrays start from a value that no legal call here would leave in them, so a write made
    // before the arguments were checked is seen.
    std::vector<double> c(16, -7.5);
    std::vector<float> fc(16, -7.5f);
    ::testing::internal::CaptureStderr();
    test.call(c.data(), fc.data());
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Compared whole, so a second message or a missing one fails as well as a wrong number.
    // Getting this far also shows that the routine returned after reporting.
    EXPECT_EQ(said, " ** On entry to " + test.expected + " had an illegal value\n");
    EXPECT_EQ(c, std::vector<double>(16, -7.5)) << test.expected;
    EXPECT_EQ(fc, std::vector<float>(16, -7.5f)) << test.expected;
  }
}

}  // namespace
