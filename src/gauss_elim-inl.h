// SPDX-License-Identifier: MIT
// The elimination family, written once over the element type. Included only by the instance
// sources, which instantiate it with the library's own floating-point flags. The elimination
// itself is the kernel layer's, after the family's checks.
#ifndef TARVEX_SRC_GAUSS_ELIM_INL_H_
#define TARVEX_SRC_GAUSS_ELIM_INL_H_

#include <cstdint>
#include <limits>

#include "disjoint.h"
#include "fp_environment.h"
#include "kernels/elimination.h"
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
  TARVEX_CHECK(m.stride() >= m.cols(), AssertionFault, "a stride of ", m.stride(), " is below the ",
               m.cols(), " columns");
  TARVEX_CHECK(detail::StorageFits(m), AssertionFault, "storage of ", m.storage_size(),
               " elements is too small for ", m.rows(), " rows of ", m.cols(), " at a stride of ",
               m.stride());
  kernels::Triangularize(m, total);
}

}  // namespace tarvex

#endif  // TARVEX_SRC_GAUSS_ELIM_INL_H_
