// SPDX-License-Identifier: MIT
// GaussElimLongReal: Gaussian elimination of matrices of double elements, compiled into the
// library.
#ifndef TARVEX_GAUSS_ELIM_LONG_REAL_H_
#define TARVEX_GAUSS_ELIM_LONG_REAL_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/gauss_elim.h"

namespace tarvex {

// The instance; its operations are those of GaussElim.
using GaussElimLongReal = GaussElim<double>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId GaussElim<double>::kModule;

extern template class GaussElim<double>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_GAUSS_ELIM_LONG_REAL_H_
