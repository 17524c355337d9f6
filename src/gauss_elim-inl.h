// The elimination family, written once over the element type. Included only by the instance
// sources, which instantiate it with the library's own floating-point flags.
#ifndef TARVEX_SRC_GAUSS_ELIM_INL_H_
#define TARVEX_SRC_GAUSS_ELIM_INL_H_

#include <cstdint>
#include <limits>
#include <span>

#include "fp_environment.h"
#include "ieee.h"
#include "report_fault.h"
#include "tarvex/gauss_elim.h"

namespace tarvex {

template <class E>
void GaussElim<E>::Fail(const detail::FaultSite& site) {
  detail::ReportFault(kModule, site);
}

template <class E>
void GaussElim<E>::Triangularize(T m, bool total) {
  const detail::DefaultEnvironment environment;
  TARVEX_CHECK(m.rows() != 0, SubscriptFault, "the matrix has no rows");
  TARVEX_CHECK(m.rows() <= std::numeric_limits<std::uint32_t>::max(), RangeFault, "rows ", m.rows(),
               " exceed 2^32 - 1");
  TARVEX_CHECK(m.cols() <= std::numeric_limits<std::uint32_t>::max(), RangeFault, "columns ",
               m.cols(), " exceed 2^32 - 1");
  const auto rows = static_cast<std::uint32_t>(m.rows());
  const auto cols = static_cast<std::uint32_t>(m.cols());
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  while (i < rows - 1 && j < cols) {
    const std::span<ElemT> pivot = m.row(i);
    // The pivot search is fused with the elimination: each candidate row is compared with the
    // current pivot row, exchanged if larger, and eliminated at once.
    for (std::uint32_t k = i + 1; k < rows; ++k) {
      const std::span<ElemT> row = m.row(k);
      if (!(detail::Magnitude(detail::Widen(row[j])) <=
            detail::Magnitude(detail::Widen(pivot[j])))) {
        // Negating the row that moves down keeps the determinant. Columns left of j are zero.
        for (std::uint32_t r = j; r < cols; ++r) {
          const ElemT t = row[r];
          row[r] = detail::Negate(pivot[r]);
          pivot[r] = t;
        }
      }
      if (row[j] != ElemT{0}) {
        const double s = detail::Widen(row[j]) / detail::Widen(pivot[j]);
        // Stored, not computed: the difference could leave rounding residue.
        row[j] = ElemT{0};
        for (std::uint32_t r = j + 1; r < cols; ++r) {
          const double product = s * detail::Widen(pivot[r]);
          row[r] = detail::Narrow<ElemT>(detail::Widen(row[r]) - product);
        }
      }
    }
    // With `total`, a column without a usable pivot does not consume the row.
    if (!total || pivot[j] != ElemT{0}) ++i;
    ++j;
  }
}

}  // namespace tarvex

#endif  // TARVEX_SRC_GAUSS_ELIM_INL_H_
