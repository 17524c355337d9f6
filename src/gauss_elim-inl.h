// The elimination family, written once over the element type. Included only by the instance
// sources, which instantiate it with the library's own floating-point flags.
#ifndef TARVEX_SRC_GAUSS_ELIM_INL_H_
#define TARVEX_SRC_GAUSS_ELIM_INL_H_

#include <cstdint>
#include <limits>

#include "kernels/elimination.h"
#include "report_fault.h"
#include "tarvex/gauss_elim.h"

namespace tarvex {

template <class E>
void GaussElim<E>::Fail(std::uint32_t code) {
  detail::ReportFault(kModule, code);
}

template <class E>
void GaussElim<E>::Triangularize(T m, bool total) {
  TARVEX_CHECK(m.rows() != 0, SubscriptFault);
  TARVEX_CHECK(m.rows() <= std::numeric_limits<std::uint32_t>::max(), RangeFault);
  TARVEX_CHECK(m.cols() <= std::numeric_limits<std::uint32_t>::max(), RangeFault);
  kernels::Triangularize(m, total);
}

}  // namespace tarvex

#endif  // TARVEX_SRC_GAUSS_ELIM_INL_H_
