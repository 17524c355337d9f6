// SPDX-License-Identifier: MIT
// GaussElimReal: Gaussian elimination of matrices of float elements, compiled into the library.
#ifndef TARVEX_GAUSS_ELIM_REAL_H_
#define TARVEX_GAUSS_ELIM_REAL_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/gauss_elim.h"

namespace tarvex {

// The instance; its operations are those of GaussElim.
using GaussElimReal = GaussElim<float>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId GaussElim<float>::kModule;

extern template class GaussElim<float>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_GAUSS_ELIM_REAL_H_
