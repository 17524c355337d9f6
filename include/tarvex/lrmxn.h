// SPDX-License-Identifier: MIT
// LRMxN: the matrix family over double elements, compiled into the library.
#ifndef TARVEX_LRMXN_H_
#define TARVEX_LRMXN_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/lrmxn_rep.h"
#include "tarvex/matrix_n.h"

namespace tarvex {

// The instance; its operations are those of MatrixN.
using LRMxN = MatrixN<LRMxNRep>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId MatrixN<LRMxNRep>::kModule;

extern template class MatrixN<LRMxNRep>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_LRMXN_H_
