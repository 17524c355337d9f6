// SPDX-License-Identifier: MIT
// SolverLongReal: linear systems, determinants and inverses over double elements, compiled into the
// library.
#ifndef TARVEX_SOLVER_LONG_REAL_H_
#define TARVEX_SOLVER_LONG_REAL_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/solver.h"

namespace tarvex {

// The instance; its operations are those of Solver.
using SolverLongReal = Solver<double>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId Solver<double>::kModule;

extern template class Solver<double>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_SOLVER_LONG_REAL_H_
