// The representation of RMxN: matrices of float, seen through MatrixView. Exported so that the
// instances it names keep default visibility.
#ifndef TARVEX_RMXN_REP_H_
#define TARVEX_RMXN_REP_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/export.h"
#include "tarvex/matrix_view.h"

namespace tarvex {

struct TARVEX_API RMxNRep {
  using T = MatrixView<float>;
  using ElemT = float;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RMXN_REP_H_
