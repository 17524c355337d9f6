// SPDX-License-Identifier: MIT
// The matrix family, written once over Rep. Included only by the instance sources, which
// instantiate it with the library's own floating-point flags.
//
// Each operation first takes N from row 0 of every matrix whose shape it needs (SubscriptFault
// for a matrix without rows), then makes its shape checks in order before the first write
// (Identity is the exception: its one per row is checked as it is stored), then runs its loops
// over increasing row and column indices. Nothing is copied or buffered: an output that shares
// storage with an input is read back as it is written, element by element.
#ifndef TARVEX_SRC_MATRIX_N_INL_H_
#define TARVEX_SRC_MATRIX_N_INL_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "fp_environment.h"
#include "ieee.h"
#include "kernels/elementwise.h"
#include "kernels/products.h"
#include "loops.h"
#include "print-inl.h"
#include "report_fault.h"
#include "small_sizes.h"
#include "tarvex/gauss_elim.h"
#include "tarvex/matrix_n.h"

namespace tarvex {
namespace detail {

// to[i][j] := from[i][j] row by row; by the kernels, in one pass when the rows of both follow
// one another, unless `to` overlaps `from` other than as the same rows.
template <class From, class To>
void ConvertElements(MatrixView<const From> from, MatrixView<To> to) {
  const bool by_kernels = Elements(from).size() >= kKernelElements && SameOrDisjoint(from, to);
  if (by_kernels && Contiguous(from) && Contiguous(to)) {
    kernels::Convert(Elements(from), Elements(to));
    return;
  }
  for (std::size_t i = 0; i < from.rows(); ++i) {
    if (by_kernels) {
      kernels::Convert(from.row(i), to.row(i));
    } else {
      CopyConverted(from.row(i), to.row(i));
    }
  }
}

}  // namespace detail

template <class Rep>
void MatrixN<Rep>::Fail(const detail::FaultSite& site) {
  detail::ReportFault(kModule, site);
}

template <class Rep>
std::uint32_t MatrixN<Rep>::Length(std::size_t size, std::string_view operation) {
  TARVEX_CHECK_FOR(operation, size <= std::numeric_limits<std::uint32_t>::max(), RangeFault,
                   "count ", size, " exceeds 2^32 - 1");
  return static_cast<std::uint32_t>(size);
}

// The rows of m lie apart in storage that holds them all. Inlined, as Cols and CheckSameShape
// are, so that an operation on a few elements pays a few comparisons for its checks, not calls
// (Identity of 32 x 32 floats measured about 90 ns with the calls, 60 ns without).
template <class Rep>
template <class U>
[[gnu::always_inline]] inline void MatrixN<Rep>::CheckStorage(MatrixView<U> m,
                                                              std::string_view operation) {
  TARVEX_CHECK_FOR(operation, m.stride() >= m.cols(), AssertionFault, "a stride of ", m.stride(),
                   " is below the ", m.cols(), " columns");
  TARVEX_CHECK_FOR(operation, detail::StorageFits(m), AssertionFault, "storage of ",
                   m.storage_size(), " elements is too small for ", m.rows(), " rows of ", m.cols(),
                   " at a stride of ", m.stride());
}

// N is the length of row 0, which a matrix without rows does not have.
template <class Rep>
[[gnu::always_inline]] inline std::uint32_t MatrixN<Rep>::Cols(ConstT m,
                                                               std::string_view operation) {
  TARVEX_CHECK_FOR(operation, m.rows() != 0, SubscriptFault, "a matrix has no rows");
  const std::uint32_t cols = Length(m.cols(), operation);
  CheckStorage(m, operation);
  return cols;
}

// The checks of a conversion: x has rows, then c has x's rows, then x's columns.
template <class Rep>
template <class U>
[[gnu::always_inline]] inline void MatrixN<Rep>::CheckSameShape(ConstT x, MatrixView<U> c,
                                                                std::string_view operation) {
  const std::uint32_t cols = Cols(x, operation);
  const std::uint32_t rows = Length(x.rows(), operation);
  TARVEX_CHECK_FOR(operation, Length(c.rows(), operation) == rows, AssertionFault, "rows ", rows,
                   " and ", c.rows(), " differ");
  TARVEX_CHECK_FOR(operation, Length(c.cols(), operation) == cols, AssertionFault, "columns ", cols,
                   " and ", c.cols(), " differ");
  CheckStorage(c, operation);
}

template <class Rep>
std::uint32_t MatrixN<Rep>::NRows(ConstT m) {
  const detail::DefaultEnvironment environment;
  CheckStorage(m);
  return Length(m.rows());
}

template <class Rep>
std::uint32_t MatrixN<Rep>::NCols(ConstT m) {
  const detail::DefaultEnvironment environment;
  return Cols(m);
}

template <class Rep>
void MatrixN<Rep>::Fill(T m, double x) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t cols = Cols(m);
  const std::uint32_t rows = Length(m.rows());
  const ElemT v = detail::Narrow<ElemT>(x);
  for (std::uint32_t i = 0; i < rows; ++i) {
    const VectorT row = m.row(i);
    for (std::uint32_t j = 0; j < cols; ++j) row[j] = v;
  }
}

template <class Rep>
void MatrixN<Rep>::Identity(T m) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t cols = Cols(m);
  const std::uint32_t rows = Length(m.rows());
  for (std::uint32_t i = 0; i < rows; ++i) {
    const VectorT row = m.row(i);
    for (std::uint32_t j = 0; j < cols; ++j) row[j] = ElemT{0};
    TARVEX_CHECK(i < cols, SubscriptFault, "row ", i, " has no diagonal element: ", cols,
                 " columns");
    row[i] = ElemT{1};
  }
}

template <class Rep>
void MatrixN<Rep>::Diagonal(T m, std::span<const double> a) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t cols = Cols(m);
  const std::uint32_t rows = Length(m.rows());
  TARVEX_CHECK(Length(a.size()) == std::min(rows, cols), AssertionFault, "a diagonal of ", a.size(),
               " for a matrix of ", rows, " rows and ", cols, " columns");
  for (std::uint32_t i = 0; i < rows; ++i) {
    const VectorT row = m.row(i);
    for (std::uint32_t j = 0; j < cols; ++j) row[j] = ElemT{0};
    if (i < cols) row[i] = detail::Narrow<ElemT>(a[i]);
  }
}

template <class Rep>
double MatrixN<Rep>::Get(ConstT m, std::uint32_t i, std::uint32_t j) {
  const detail::DefaultEnvironment environment;
  TARVEX_CHECK(i < Length(m.rows()), SubscriptFault, "row ", i, " is outside ", m.rows(), " rows");
  TARVEX_CHECK(j < Length(m.cols()), SubscriptFault, "column ", j, " is outside ", m.cols(),
               " columns");
  CheckStorage(m);
  return detail::Widen(m(i, j));
}

template <class Rep>
void MatrixN<Rep>::Set(T a, std::uint32_t i, std::uint32_t j, double x) {
  const detail::DefaultEnvironment environment;
  TARVEX_CHECK(i < Length(a.rows()), SubscriptFault, "row ", i, " is outside ", a.rows(), " rows");
  TARVEX_CHECK(j < Length(a.cols()), SubscriptFault, "column ", j, " is outside ", a.cols(),
               " columns");
  CheckStorage(a);
  a(i, j) = detail::Narrow<ElemT>(x);
}

template <class Rep>
void MatrixN<Rep>::MapRow(ConstVectorT a, ConstT m, VectorT r) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t cols = Cols(m);
  const std::uint32_t rows = Length(m.rows());
  TARVEX_CHECK(Length(a.size()) == rows, AssertionFault, "a has ", a.size(), " elements, m ", rows,
               " rows");
  TARVEX_CHECK(Length(r.size()) == cols, AssertionFault, "r has ", r.size(), " elements, m ", cols,
               " columns");
  if (detail::ForKernels(1, rows, cols) && detail::Disjoint(r, a) &&
      detail::Disjoint(r, detail::Elements(m))) {
    kernels::RowTimesMatrix(a, m, r);
    return;
  }
  detail::WithConstantOrder(
      [&](auto terms, auto results) {
        // m, of the shape checked, which the compiler may know.
        const ConstT columns = m.block(0, 0, terms, results);
        // Down column j of m.
        for (std::uint32_t j = 0; j < results; ++j) {
          r[j] = detail::Result<ElemT>(detail::DotProductDown(a.first(terms), columns, j));
        }
      },
      rows, cols);
}

template <class Rep>
void MatrixN<Rep>::MapCol(ConstT m, ConstVectorT a, VectorT r) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t cols = Cols(m);
  const std::uint32_t rows = Length(m.rows());
  TARVEX_CHECK(Length(a.size()) == cols, AssertionFault, "a has ", a.size(), " elements, m ", cols,
               " columns");
  TARVEX_CHECK(Length(r.size()) == rows, AssertionFault, "r has ", r.size(), " elements, m ", rows,
               " rows");
  if (detail::ForKernels(rows, cols, 1) && detail::Disjoint(r, a) &&
      detail::Disjoint(r, detail::Elements(m))) {
    kernels::MatrixTimesColumn(m, a, r);
    return;
  }
  detail::WithConstantOrder(
      [&](auto results, auto terms) {
        // m, of the shape checked, which the compiler may know.
        const ConstT rows_of_m = m.block(0, 0, results, terms);
        // Along row i of m.
        for (std::uint32_t i = 0; i < results; ++i) {
          r[i] = detail::Result<ElemT>(detail::DotProduct(ConstVectorT(rows_of_m.row(i)), a));
        }
      },
      rows, cols);
}

template <class Rep>
void MatrixN<Rep>::Mul(ConstT m, ConstT n, T r) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t inner = Cols(m);
  const std::uint32_t rows = Length(m.rows());
  const std::uint32_t cols = Cols(n);
  TARVEX_CHECK(Length(n.rows()) == inner, AssertionFault, "n has ", n.rows(), " rows, m ", inner,
               " columns");
  TARVEX_CHECK(Length(r.rows()) == rows, AssertionFault, "r has ", r.rows(), " rows, m ", rows);
  TARVEX_CHECK(Length(r.cols()) == cols, AssertionFault, "r has ", r.cols(), " columns, n ", cols);
  CheckStorage(r);
  if (detail::ForKernels(rows, inner, cols) &&
      detail::Disjoint(detail::Elements(r), detail::Elements(m)) &&
      detail::Disjoint(detail::Elements(r), detail::Elements(n))) {
    kernels::MatrixProduct(m, n, r);
    return;
  }
  detail::WithConstantOrder(
      [&](auto m_rows, auto terms, auto n_cols) {
        // The same views, of the shapes checked, which the compiler may know.
        const ConstT left = m.block(0, 0, m_rows, terms);
        const ConstT right = n.block(0, 0, terms, n_cols);
        const T out = r.block(0, 0, m_rows, n_cols);
        for (std::uint32_t i = 0; i < m_rows; ++i) {
          // Along row i of m, down column j of n.
          const ConstVectorT m_row = left.row(i);
          const VectorT r_row = out.row(i);
          for (std::uint32_t j = 0; j < n_cols; ++j) {
            r_row[j] = detail::Result<ElemT>(detail::DotProductDown(m_row, right, j));
          }
        }
      },
      rows, inner, cols);
}

template <class Rep>
void MatrixN<Rep>::Triangularize(T m, bool total) {
  const detail::DefaultEnvironment environment;
  GaussElim<ElemT>::Triangularize(m, total);
}

template <class Rep>
void MatrixN<Rep>::ToReal(ConstT m, RealT c) {
  const detail::DefaultEnvironment environment;
  CheckSameShape(m, c);
  detail::ConvertElements(m, c);
}

template <class Rep>
void MatrixN<Rep>::ToLongReal(ConstT m, LongRealT c) {
  const detail::DefaultEnvironment environment;
  CheckSameShape(m, c);
  detail::ConvertElements(m, c);
}

template <class Rep>
void MatrixN<Rep>::FromReal(T a, ConstRealT c) {
  const detail::DefaultEnvironment environment;
  CheckSameShape(a, c);
  detail::ConvertElements(c, a);
}

template <class Rep>
void MatrixN<Rep>::FromLongReal(T a, ConstLongRealT c) {
  const detail::DefaultEnvironment environment;
  CheckSameShape(a, c);
  detail::ConvertElements(c, a);
}

template <class Rep>
void MatrixN<Rep>::Print(Writer& wr, ConstT m, std::string_view olp, std::string_view osep,
                         std::string_view orp, std::string_view ilp, std::string_view isep,
                         std::string_view irp, FormatProc fmt, bool align) {
  const detail::DefaultEnvironment environment;
  const std::uint32_t n = Cols(m);
  const ConstT shape = m.block(0, 0, Length(m.rows()), n);
  const auto checked_width = [operation = std::string_view(__func__)](std::size_t width) {
    TARVEX_CHECK_FOR(operation, width <= detail::kMaxColumnWidth, RangeFault, "a cell text of ",
                     width, " characters exceeds 2^32 - 1");
    return static_cast<detail::ColumnWidth>(width);
  };
  TARVEX_CONTAIN_PRINTING(
      "printing threw",
      detail::PrintMatrix(wr, shape, {olp, osep, orp, ilp, isep, irp}, fmt, align, checked_width));
}

template <class Rep>
void MatrixN<Rep>::Print(Writer& wr, ConstT m, const PrintOptions& options) {
  Print(wr, m, options.olp, options.osep, options.orp, options.ilp, options.isep, options.irp,
        options.fmt, options.align);
}

template <class Rep>
std::string MatrixN<Rep>::ToText(ConstT m) {
  const detail::DefaultEnvironment environment;
  // Print's work with the default formatter's texts formatted in place; checked here, so that a
  // fault names ToText, and before the containment, so that it is not reported twice.
  const std::uint32_t n = Cols(m);
  const ConstT shape = m.block(0, 0, Length(m.rows()), n);
  // A shortest text has at most 24 characters: no width can fail the check.
  const auto width = [](std::size_t length) { return static_cast<detail::ColumnWidth>(length); };
  return TARVEX_CONTAIN("the text could not be made", detail::PrintToText([&](Writer& wr) {
                          detail::ShortestCells<ElemT> cells(shape.rows() * shape.cols());
                          detail::PrintAlignedCells(wr, shape, {"( ", "\n  ", " )", "(", " ", ")"},
                                                    cells, width);
                        }));
}

}  // namespace tarvex

#endif  // TARVEX_SRC_MATRIX_N_INL_H_
