// GaussElimLongReal: Gaussian elimination of matrices of double elements, compiled into the
// library.
#ifndef TARVEX_GAUSS_ELIM_LONG_REAL_H_
#define TARVEX_GAUSS_ELIM_LONG_REAL_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/gauss_elim.h"

namespace tarvex {

using GaussElimLongReal = GaussElim<double>;

template <>
const ModuleId GaussElim<double>::kModule;

extern template class GaussElim<double>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_GAUSS_ELIM_LONG_REAL_H_
