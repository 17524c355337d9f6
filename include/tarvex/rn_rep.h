// SPDX-License-Identifier: MIT
// The representation of RN: vectors of float, seen through std::span. Exported so that the
// instances it names keep default visibility.
#ifndef TARVEX_RN_REP_H_
#define TARVEX_RN_REP_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <span>

#include "tarvex/export.h"

namespace tarvex {

// What VectorN is instantiated with.
struct TARVEX_API RNRep {
  // The vector type.
  using T = std::span<float>;
  // The element type.
  using ElemT = float;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RN_REP_H_
