// SPDX-License-Identifier: MIT
// The representation of RMxN: matrices of float, seen through MatrixView. Exported so that the
// instances it names keep default visibility.
#ifndef TARVEX_RMXN_REP_H_
#define TARVEX_RMXN_REP_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/export.h"
#include "tarvex/matrix_view.h"

namespace tarvex {

// What MatrixN is instantiated with.
struct TARVEX_API RMxNRep {
  // The matrix type.
  using T = MatrixView<float>;
  // The element type.
  using ElemT = float;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RMXN_REP_H_
