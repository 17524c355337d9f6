// SPDX-License-Identifier: MIT
// The BLAS routines of tarvex/blas.h over libtarvex's products. Every routine, single and double,
// is one template: it checks the arguments as BLAS does, describes each operand by its strides,
// turns a column-major problem into the row-major one of the transposes, copies what is not a
// contiguous double block into one (widening float), lets LRMxN form the sums, and applies
// alpha and beta while storing.
#include "tarvex/blas.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "tarvex/fp_scope.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"

namespace tarvex::blas {
namespace {

// Collects the first illegal argument, in the order of the parameters, and reports it as BLAS's
// xerbla does.
class ArgumentCheck {
 public:
  explicit ArgumentCheck(const char* routine) : routine_(routine) {}
  void Require(bool legal, int parameter) {
    if (!legal && illegal_ == 0) illegal_ = parameter;
  }
  // True if every argument was legal; otherwise reports the first illegal one.
  bool Passed() const {
    if (illegal_ == 0) return true;
    std::fprintf(stderr, " ** On entry to %s parameter number %d had an illegal value\n", routine_,
                 illegal_);
    return false;
  }

 private:
  const char* routine_;
  int illegal_ = 0;
};

void ReportNoMemory(const char* routine) {
  std::fprintf(stderr, " ** On entry to %s could not allocate the packed operands\n", routine);
}

// The flags, nullopt where illegal.
std::optional<bool> RowMajor(CBLAS_LAYOUT layout) {
  if (layout == CblasRowMajor) return true;
  if (layout == CblasColMajor) return false;
  return std::nullopt;
}
std::optional<bool> Transposed(CBLAS_TRANSPOSE trans) {
  if (trans == CblasNoTrans) return false;
  if (trans == CblasTrans || trans == CblasConjTrans) return true;
  return std::nullopt;
}
std::optional<bool> Transposed(const char* trans) {
  const int c = std::toupper(static_cast<unsigned char>(*trans));
  if (c == 'N') return false;
  if (c == 'T' || c == 'C') return true;
  return std::nullopt;
}
std::optional<bool> Upper(CBLAS_UPLO uplo) {
  if (uplo == CblasUpper) return true;
  if (uplo == CblasLower) return false;
  return std::nullopt;
}
std::optional<bool> Upper(const char* uplo) {
  const int c = std::toupper(static_cast<unsigned char>(*uplo));
  if (c == 'U') return true;
  if (c == 'L') return false;
  return std::nullopt;
}

// The leading dimension a stored rows x cols matrix needs at least.
int LeastLead(bool row_major, int rows, int cols) { return std::max(1, row_major ? cols : rows); }

// A rows x cols matrix whose element (i, j) is data[i * row_step + j * col_step].
template <class E>
struct Strided {
  E* data;
  std::size_t rows, cols;
  std::ptrdiff_t row_step, col_step;

  E& at(std::size_t i, std::size_t j) const {
    return data[static_cast<std::ptrdiff_t>(i) * row_step +
                static_cast<std::ptrdiff_t>(j) * col_step];
  }
  Strided Transposed() const { return {data, cols, rows, col_step, row_step}; }
  // Each row one run of memory.
  bool RowsContiguous() const { return col_step == 1 || cols == 1; }
  // A tightly packed row-major block: a MatrixView of it needs no copy.
  bool Dense() const {
    return RowsContiguous() && (rows == 1 || row_step == static_cast<std::ptrdiff_t>(cols));
  }
};

// The matrix as BLAS stores it, rows x cols with leading dimension ld.
template <class E>
Strided<E> Stored(E* data, int rows, int cols, int ld, bool row_major) {
  const auto r = static_cast<std::size_t>(rows), c = static_cast<std::size_t>(cols);
  return row_major ? Strided<E>{data, r, c, ld, 1} : Strided<E>{data, r, c, 1, ld};
}

// The n elements x[0], x[inc], ... as a one-row matrix; a negative inc starts at the far end,
// as BLAS defines it.
template <class E>
Strided<E> Vector(E* x, int n, int inc) {
  const std::ptrdiff_t start = inc < 0 ? static_cast<std::ptrdiff_t>(n - 1) * -inc : 0;
  return {x + start, 1, static_cast<std::size_t>(n), 0, inc};
}

// A buffer per calling thread and purpose, uninitialised, kept between calls so that a run of
// calls pays no page faults: always up to kKeptBytes, beyond that while each call uses a quarter
// of it or more (a smaller call gives the memory back). Buffers ask for huge pages: a fresh one
// then costs few page faults, and the products that read it few TLB misses.
class Scratch {
 public:
  double* Get(std::size_t elements) {
    used_ = elements;
    if (elements > capacity_) {
      data_.reset();
      capacity_ = 0;
      const std::size_t bytes = (elements * sizeof(double) + kHugePage - 1) / kHugePage * kHugePage;
      data_.reset(static_cast<double*>(std::aligned_alloc(kHugePage, bytes)));
      if (data_ == nullptr) return nullptr;
#ifdef MADV_HUGEPAGE
      madvise(data_.get(), bytes, MADV_HUGEPAGE);  // advice only: no huge pages is fine
#endif
      capacity_ = bytes / sizeof(double);
    }
    return data_.get();
  }
  // At the end of a call.
  void Trim() {
    if (capacity_ * sizeof(double) > kKeptBytes && used_ < capacity_ / 4) {
      data_.reset();
      capacity_ = 0;
    }
    used_ = 0;
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kKeptBytes = std::size_t{32} << 20;
  struct Free {
    void operator()(double* p) const { std::free(p); }
  };
  std::unique_ptr<double, Free> data_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;  // by the current call
};

enum Buffer { kLeft, kRight, kResult, kBuffers };
thread_local Scratch scratch[kBuffers];

// Gives the scratch back when a call ends, however it ends.
struct TrimScratch {
  ~TrimScratch() {
    for (Scratch& s : scratch) s.Trim();
  }
};

// f(i, j) for every element of a rows x cols block, in 8 x 8 tiles, i fastest: a copy between a
// row-major side and a column-major one then keeps 16 cache lines in use at a time. (Larger tiles
// of a power-of-two leading dimension fall into a few cache sets and evict each other.)
template <class F>
void ByTiles(std::size_t rows, std::size_t cols, F f) {
  constexpr std::size_t kTile = 8;
  for (std::size_t i0 = 0; i0 < rows; i0 += kTile) {
    const std::size_t i1 = std::min(rows, i0 + kTile);
    for (std::size_t j0 = 0; j0 < cols; j0 += kTile) {
      const std::size_t j1 = std::min(cols, j0 + kTile);
      for (std::size_t j = j0; j < j1; ++j) {
        for (std::size_t i = i0; i < i1; ++i) f(i, j);
      }
    }
  }
}

// m as a dense row-major block of doubles in `out`: row by row where rows are contiguous, else by
// tiles.
template <class E>
void Pack(const Strided<const E>& m, double* out) {
  if (m.RowsContiguous()) {
    for (std::size_t i = 0; i < m.rows; ++i) {
      const E* row = &m.at(i, 0);
      double* to = out + i * m.cols;
      for (std::size_t j = 0; j < m.cols; ++j) to[j] = static_cast<double>(row[j]);
    }
  } else {
    ByTiles(m.rows, m.cols, [&m, out](std::size_t i, std::size_t j) {
      out[i * m.cols + j] = static_cast<double>(m.at(i, j));
    });
  }
}

// m as a view of doubles: itself where it already is one, else packed into `buffer`; an empty
// view when there is no memory for that.
template <class E>
MatrixView<const double> Dense(const Strided<const E>& m, Scratch& buffer) {
  if constexpr (std::is_same_v<E, double>) {
    if (m.Dense()) return {m.data, m.rows, m.cols};
  }
  double* out = buffer.Get(m.rows * m.cols);
  if (out == nullptr) return {};
  Pack(m, out);
  return {out, m.rows, m.cols};
}

template <class E>
E Narrow(double t) {
  // A NaN the arithmetic made is the positive quiet one, whichever NaN operand it came from.
  return t != t ? std::numeric_limits<E>::quiet_NaN() : static_cast<E>(t);
}

// alpha s + beta c, c not read when beta is 0; without s (alpha or the inner dimension is 0),
// beta c, +0.0 when beta is 0.
template <class E>
E Combined(const double* s, double alpha, double beta, const E& c) {
  double t = 0.0;
  if (s != nullptr) {
    t = alpha * *s;
    if (beta != 0) t = t + beta * static_cast<double>(c);
  } else if (beta != 0) {
    t = beta * static_cast<double>(c);
  }
  return Narrow<E>(t);
}

// c[j * step] := Combined(s + j, ...) for j < count.
template <class E>
void Store(const double* s, std::size_t count, double alpha, double beta, E* c,
           std::ptrdiff_t step) {
  for (std::size_t j = 0; j < count; ++j) {
    E& target = c[static_cast<std::ptrdiff_t>(j) * step];
    target = Combined(s != nullptr ? s + j : nullptr, alpha, beta, target);
  }
}

// c := the row-major product p q, computed by LRMxN and stored with alpha and beta; straight
// into c when that is the result itself. False if there was no memory.
template <class E>
bool MulInto(MatrixView<const double> p, MatrixView<const double> q, double alpha, double beta,
             const Strided<E>& c, Scratch& buffer) {
  if constexpr (std::is_same_v<E, double>) {
    if (alpha == 1 && beta == 0 && c.Dense()) {
      LRMxN::Mul(p, q, MatrixView<double>(c.data, c.rows, c.cols));
      return true;
    }
  }
  double* t = buffer.Get(c.rows * c.cols);
  if (t == nullptr) return false;
  LRMxN::Mul(p, q, MatrixView<double>(t, c.rows, c.cols));
  if (c.RowsContiguous()) {
    for (std::size_t i = 0; i < c.rows; ++i)
      Store(t + i * c.cols, c.cols, alpha, beta, &c.at(i, 0), 1);
  } else {
    ByTiles(c.rows, c.cols, [&c, t, alpha, beta](std::size_t i, std::size_t j) {
      E& target = c.at(i, j);
      target = Combined(t + i * c.cols + j, alpha, beta, target);
    });
  }
  return true;
}

struct GemmParameters {
  int trans_a, trans_b, m, n, k, lda, ldb, ldc;
};
constexpr GemmParameters kCblasGemm{2, 3, 4, 5, 6, 9, 11, 14};
constexpr GemmParameters kFortranGemm{1, 2, 3, 4, 5, 8, 10, 13};

template <class E>
void Gemm(const char* routine, const GemmParameters& number, std::optional<bool> row_major,
          std::optional<bool> trans_a, std::optional<bool> trans_b, int m, int n, int k, E alpha_e,
          const E* a, int lda, const E* b, int ldb, E beta_e, E* c, int ldc) {
  const auto alpha = static_cast<double>(alpha_e), beta = static_cast<double>(beta_e);
  ArgumentCheck check(routine);
  check.Require(row_major.has_value(), 1);
  check.Require(trans_a.has_value(), number.trans_a);
  check.Require(trans_b.has_value(), number.trans_b);
  check.Require(m >= 0, number.m);
  check.Require(n >= 0, number.n);
  check.Require(k >= 0, number.k);
  if (!check.Passed()) return;
  const bool rm = *row_major, ta = *trans_a, tb = *trans_b;
  check.Require(lda >= (ta ? LeastLead(rm, k, m) : LeastLead(rm, m, k)), number.lda);
  check.Require(ldb >= (tb ? LeastLead(rm, n, k) : LeastLead(rm, k, n)), number.ldb);
  check.Require(ldc >= LeastLead(rm, m, n), number.ldc);
  if (!check.Passed()) return;
  if (m == 0 || n == 0 || ((alpha == 0 || k == 0) && beta == 1)) return;

  const DefaultFpEnvironment fp_scope;  // the widening and alpha/beta too, not only the sums
  TrimScratch trim;
  Strided<E> cs = Stored(c, m, n, ldc, rm);
  if (alpha == 0 || k == 0) {
    for (std::size_t i = 0; i < cs.rows; ++i)
      Store<E>(nullptr, cs.cols, 0, beta, &cs.at(i, 0), cs.col_step);
    return;
  }
  Strided<const E> op_a = ta ? Stored(a, k, m, lda, rm).Transposed() : Stored(a, m, k, lda, rm);
  Strided<const E> op_b = tb ? Stored(b, n, k, ldb, rm).Transposed() : Stored(b, k, n, ldb, rm);
  // C = op(A) op(B) row by row, or C^T = op(B)^T op(A)^T, whose sums have the same products in
  // the same order: whichever copies less (an operand that is not a dense block of doubles, a C
  // whose rows are not contiguous).
  const auto copies = [](const Strided<const E>& p, const Strided<const E>& q,
                         const Strided<E>& r) {
    const auto copied = [](const Strided<const E>& x) {
      return !std::is_same_v<E, double> || !x.Dense();
    };
    return int{copied(p)} + int{copied(q)} + int{!r.RowsContiguous()};
  };
  if (copies(op_b.Transposed(), op_a.Transposed(), cs.Transposed()) < copies(op_a, op_b, cs)) {
    cs = cs.Transposed();
    std::swap(op_a, op_b);
    op_a = op_a.Transposed();
    op_b = op_b.Transposed();
  }
  const MatrixView<const double> p = Dense(op_a, scratch[kLeft]);
  const MatrixView<const double> q = Dense(op_b, scratch[kRight]);
  if (p.data() == nullptr || q.data() == nullptr ||
      !MulInto(p, q, alpha, beta, cs, scratch[kResult])) {
    ReportNoMemory(routine);
  }
}

struct GemvParameters {
  int trans, m, n, lda, incx, incy;
};
constexpr GemvParameters kCblasGemv{2, 3, 4, 7, 9, 12};
constexpr GemvParameters kFortranGemv{1, 2, 3, 6, 8, 11};

template <class E>
void Gemv(const char* routine, const GemvParameters& number, std::optional<bool> row_major,
          std::optional<bool> trans, int m, int n, E alpha_e, const E* a, int lda, const E* x,
          int incx, E beta_e, E* y, int incy) {
  const auto alpha = static_cast<double>(alpha_e), beta = static_cast<double>(beta_e);
  ArgumentCheck check(routine);
  check.Require(row_major.has_value(), 1);
  check.Require(trans.has_value(), number.trans);
  check.Require(m >= 0, number.m);
  check.Require(n >= 0, number.n);
  check.Require(lda >= LeastLead(row_major.value_or(true), m, n), number.lda);
  check.Require(incx != 0, number.incx);
  check.Require(incy != 0, number.incy);
  if (!check.Passed()) return;
  if (m == 0 || n == 0 || (alpha == 0 && beta == 1)) return;

  const DefaultFpEnvironment fp_scope;  // the widening and alpha/beta too, not only the sums
  TrimScratch trim;
  const Strided<const E> op_a =
      *trans ? Stored(a, m, n, lda, *row_major).Transposed() : Stored(a, m, n, lda, *row_major);
  const auto y_length = static_cast<int>(op_a.rows), x_length = static_cast<int>(op_a.cols);
  const Strided<E> ys = Vector(y, y_length, incy);
  if (alpha == 0) {
    Store<E>(nullptr, ys.cols, 0, beta, ys.data, ys.col_step);
    return;
  }
  // Rows of op(A) contiguous: MapCol; columns contiguous: MapRow over op(A)^T.
  const bool by_rows = op_a.col_step == 1;
  const MatrixView<const double> dense = Dense(by_rows ? op_a : op_a.Transposed(), scratch[kLeft]);
  const MatrixView<const double> xs = Dense(Vector(x, x_length, incx), scratch[kRight]);
  double* s = scratch[kResult].Get(op_a.rows);
  if (dense.data() == nullptr || xs.data() == nullptr || s == nullptr) {
    ReportNoMemory(routine);
    return;
  }
  const std::span<const double> x_dense = xs.row(0);
  const std::span<double> result(s, op_a.rows);
  if (by_rows) {
    LRMxN::MapCol(dense, x_dense, result);
  } else {
    LRMxN::MapRow(x_dense, dense, result);
  }
  Store(s, ys.cols, alpha, beta, ys.data, ys.col_step);
}

template <class E>
E Dot(int n, const E* x, int incx, const E* y, int incy) {
  if (n <= 0) return 0;
  const DefaultFpEnvironment fp_scope;  // the widening and alpha/beta too, not only the sums
  TrimScratch trim;
  const auto length = static_cast<std::size_t>(n);
  if (incx == 1 && incy == 1) {
    using V = std::conditional_t<std::is_same_v<E, float>, RN, LRN>;
    return Narrow<E>(V::Dot(std::span(x, length), std::span(y, length)));
  }
  const MatrixView<const double> xs = Dense(Vector(x, n, incx), scratch[kLeft]);
  const MatrixView<const double> ys = Dense(Vector(y, n, incy), scratch[kRight]);
  if (xs.data() == nullptr || ys.data() == nullptr) {
    ReportNoMemory(std::is_same_v<E, float> ? "sdot" : "ddot");
    return 0;
  }
  return Narrow<E>(LRN::Dot(xs.row(0), ys.row(0)));
}

struct SyrkParameters {
  int uplo, trans, n, k, lda, ldc;
};
constexpr SyrkParameters kCblasSyrk{2, 3, 4, 5, 8, 11};
constexpr SyrkParameters kFortranSyrk{1, 2, 3, 4, 7, 10};

// Columns of C per product: wide enough for the product kernels, narrow enough that the
// triangle costs little more than half of the whole square.
constexpr std::size_t kSyrkPanel = 256;

template <class E>
void Syrk(const char* routine, const SyrkParameters& number, std::optional<bool> row_major,
          std::optional<bool> upper, std::optional<bool> trans, int n, int k, E alpha_e, const E* a,
          int lda, E beta_e, E* c, int ldc) {
  const auto alpha = static_cast<double>(alpha_e), beta = static_cast<double>(beta_e);
  ArgumentCheck check(routine);
  check.Require(row_major.has_value(), 1);
  check.Require(upper.has_value(), number.uplo);
  check.Require(trans.has_value(), number.trans);
  check.Require(n >= 0, number.n);
  check.Require(k >= 0, number.k);
  if (!check.Passed()) return;
  const bool rm = *row_major;
  check.Require(lda >= (*trans ? LeastLead(rm, k, n) : LeastLead(rm, n, k)), number.lda);
  check.Require(ldc >= LeastLead(rm, n, n), number.ldc);
  if (!check.Passed()) return;
  if (n == 0 || ((alpha == 0 || k == 0) && beta == 1)) return;

  const DefaultFpEnvironment fp_scope;  // the widening and alpha/beta too, not only the sums
  TrimScratch trim;
  // C is symmetric in what is computed, so a column-major C is the row-major one with the
  // other triangle referenced: element (j, i) of its storage is element (i, j) of C.
  const Strided<E> cs = Stored(c, n, n, ldc, true);
  const bool upper_stored = *upper == rm;
  const auto order = static_cast<std::size_t>(n);
  // Row i's referenced columns: from i for the upper triangle, up to i for the lower.
  const auto first = [upper_stored](std::size_t i) { return upper_stored ? i : 0; };
  const auto end = [upper_stored, order](std::size_t i) { return upper_stored ? order : i + 1; };
  if (alpha == 0 || k == 0) {
    for (std::size_t i = 0; i < order; ++i) {
      Store<E>(nullptr, end(i) - first(i), 0, beta, &cs.at(i, first(i)), 1);
    }
    return;
  }
  const Strided<const E> op_a =
      *trans ? Stored(a, k, n, lda, rm).Transposed() : Stored(a, n, k, lda, rm);
  const MatrixView<const double> p = Dense(op_a, scratch[kLeft]);
  const auto depth = static_cast<std::size_t>(k);
  const std::size_t panel = std::min(kSyrkPanel, order);
  double* q = scratch[kRight].Get(depth * panel);
  double* t = scratch[kResult].Get(order * panel);
  if (p.data() == nullptr || q == nullptr || t == nullptr) {
    ReportNoMemory(routine);
    return;
  }
  for (std::size_t j0 = 0; j0 < order; j0 += panel) {
    const std::size_t width = std::min(panel, order - j0);
    // The rows that reach into columns j0 .. j0 + width - 1 of the triangle.
    const std::size_t i0 = upper_stored ? 0 : j0, i1 = upper_stored ? j0 + width : order;
    Pack(Strided<const double>{p.data() + j0 * depth, depth, width, 1,
                               static_cast<std::ptrdiff_t>(depth)},
         q);
    LRMxN::Mul(MatrixView<const double>(p.data() + i0 * depth, i1 - i0, depth),
               MatrixView<const double>(q, depth, width), MatrixView<double>(t, i1 - i0, width));
    for (std::size_t i = i0; i < i1; ++i) {
      const std::size_t from = std::max(first(i), j0), to = std::min(end(i), j0 + width);
      if (from < to) {
        Store(t + (i - i0) * width + (from - j0), to - from, alpha, beta, &cs.at(i, from), 1);
      }
    }
  }
}

}  // namespace
}  // namespace tarvex::blas

using tarvex::blas::Gemm, tarvex::blas::Gemv, tarvex::blas::Dot, tarvex::blas::Syrk,
    tarvex::blas::RowMajor, tarvex::blas::Transposed, tarvex::blas::Upper;
using tarvex::blas::kCblasGemm, tarvex::blas::kFortranGemm, tarvex::blas::kCblasGemv,
    tarvex::blas::kFortranGemv, tarvex::blas::kCblasSyrk, tarvex::blas::kFortranSyrk;

extern "C" {

void cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans_a, CBLAS_TRANSPOSE trans_b, int m,
                 int n, int k, double alpha, const double* a, int lda, const double* b, int ldb,
                 double beta, double* c, int ldc) {
  Gemm("cblas_dgemm", kCblasGemm, RowMajor(layout), Transposed(trans_a), Transposed(trans_b), m, n,
       k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void cblas_sgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans_a, CBLAS_TRANSPOSE trans_b, int m,
                 int n, int k, float alpha, const float* a, int lda, const float* b, int ldb,
                 float beta, float* c, int ldc) {
  Gemm("cblas_sgemm", kCblasGemm, RowMajor(layout), Transposed(trans_a), Transposed(trans_b), m, n,
       k, alpha, a, lda, b, ldb, beta, c, ldc);
}
void cblas_dgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans, int m, int n, double alpha,
                 const double* a, int lda, const double* x, int incx, double beta, double* y,
                 int incy) {
  Gemv("cblas_dgemv", kCblasGemv, RowMajor(layout), Transposed(trans), m, n, alpha, a, lda, x, incx,
       beta, y, incy);
}
void cblas_sgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans, int m, int n, float alpha,
                 const float* a, int lda, const float* x, int incx, float beta, float* y,
                 int incy) {
  Gemv("cblas_sgemv", kCblasGemv, RowMajor(layout), Transposed(trans), m, n, alpha, a, lda, x, incx,
       beta, y, incy);
}
double cblas_ddot(int n, const double* x, int incx, const double* y, int incy) {
  return Dot(n, x, incx, y, incy);
}
float cblas_sdot(int n, const float* x, int incx, const float* y, int incy) {
  return Dot(n, x, incx, y, incy);
}
void cblas_dsyrk(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, int n, int k,
                 double alpha, const double* a, int lda, double beta, double* c, int ldc) {
  Syrk("cblas_dsyrk", kCblasSyrk, RowMajor(layout), Upper(uplo), Transposed(trans), n, k, alpha, a,
       lda, beta, c, ldc);
}
void cblas_ssyrk(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, int n, int k,
                 float alpha, const float* a, int lda, float beta, float* c, int ldc) {
  Syrk("cblas_ssyrk", kCblasSyrk, RowMajor(layout), Upper(uplo), Transposed(trans), n, k, alpha, a,
       lda, beta, c, ldc);
}

void dgemm_(const char* trans_a, const char* trans_b, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc) {
  Gemm("DGEMM", kFortranGemm, false, Transposed(trans_a), Transposed(trans_b), *m, *n, *k, *alpha,
       a, *lda, b, *ldb, *beta, c, *ldc);
}
void sgemm_(const char* trans_a, const char* trans_b, const int* m, const int* n, const int* k,
            const float* alpha, const float* a, const int* lda, const float* b, const int* ldb,
            const float* beta, float* c, const int* ldc) {
  Gemm("SGEMM", kFortranGemm, false, Transposed(trans_a), Transposed(trans_b), *m, *n, *k, *alpha,
       a, *lda, b, *ldb, *beta, c, *ldc);
}
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy) {
  Gemv("DGEMV", kFortranGemv, false, Transposed(trans), *m, *n, *alpha, a, *lda, x, *incx, *beta, y,
       *incy);
}
void sgemv_(const char* trans, const int* m, const int* n, const float* alpha, const float* a,
            const int* lda, const float* x, const int* incx, const float* beta, float* y,
            const int* incy) {
  Gemv("SGEMV", kFortranGemv, false, Transposed(trans), *m, *n, *alpha, a, *lda, x, *incx, *beta, y,
       *incy);
}
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy) {
  return Dot(*n, x, *incx, y, *incy);
}
float sdot_(const int* n, const float* x, const int* incx, const float* y, const int* incy) {
  return Dot(*n, x, *incx, y, *incy);
}
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc) {
  Syrk("DSYRK", kFortranSyrk, false, Upper(uplo), Transposed(trans), *n, *k, *alpha, a, *lda, *beta,
       c, *ldc);
}
void ssyrk_(const char* uplo, const char* trans, const int* n, const int* k, const float* alpha,
            const float* a, const int* lda, const float* beta, float* c, const int* ldc) {
  Syrk("SSYRK", kFortranSyrk, false, Upper(uplo), Transposed(trans), *n, *k, *alpha, a, *lda, *beta,
       c, *ldc);
}

}  // extern "C"
