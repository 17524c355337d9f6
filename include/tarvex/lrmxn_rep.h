// SPDX-License-Identifier: MIT
// The representation of LRMxN: matrices of double, seen through MatrixView. Exported so that the
// instances it names keep default visibility.
#ifndef TARVEX_LRMXN_REP_H_
#define TARVEX_LRMXN_REP_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/export.h"
#include "tarvex/matrix_view.h"

namespace tarvex {

// What MatrixN is instantiated with.
struct TARVEX_API LRMxNRep {
  // The matrix type.
  using T = MatrixView<double>;
  // The element type.
  using ElemT = double;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_LRMXN_REP_H_
