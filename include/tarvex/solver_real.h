// SPDX-License-Identifier: MIT
// SolverReal: linear systems, determinants and inverses over float elements, compiled into the
// library.
#ifndef TARVEX_SOLVER_REAL_H_
#define TARVEX_SOLVER_REAL_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/solver.h"

namespace tarvex {

// The instance; its operations are those of Solver.
using SolverReal = Solver<float>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId Solver<float>::kModule;

extern template class Solver<float>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_SOLVER_REAL_H_
