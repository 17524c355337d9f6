// SPDX-License-Identifier: MIT
// RMxN: the matrix family over float elements, compiled into the library.
#ifndef TARVEX_RMXN_H_
#define TARVEX_RMXN_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/matrix_n.h"
#include "tarvex/rmxn_rep.h"

namespace tarvex {

// The instance; its operations are those of MatrixN.
using RMxN = MatrixN<RMxNRep>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId MatrixN<RMxNRep>::kModule;

extern template class MatrixN<RMxNRep>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RMXN_H_
