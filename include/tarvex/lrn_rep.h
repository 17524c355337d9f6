// SPDX-License-Identifier: MIT
// The representation of LRN: vectors of double, seen through std::span. Exported so that the
// instances it names keep default visibility.
#ifndef TARVEX_LRN_REP_H_
#define TARVEX_LRN_REP_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <span>

#include "tarvex/export.h"

namespace tarvex {

// What VectorN is instantiated with.
struct TARVEX_API LRNRep {
  // The vector type.
  using T = std::span<double>;
  // The element type.
  using ElemT = double;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_LRN_REP_H_
