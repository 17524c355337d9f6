// The representation of RN: vectors of float, seen through std::span. Exported so that the
// instances it names keep default visibility.
#ifndef TARVEX_RN_REP_H_
#define TARVEX_RN_REP_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <span>

#include "tarvex/export.h"

namespace tarvex {

struct TARVEX_API RNRep {
  using T = std::span<float>;
  using ElemT = float;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RN_REP_H_
