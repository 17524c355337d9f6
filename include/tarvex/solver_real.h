// SolverReal: linear systems, determinants and inverses over float elements, compiled into the
// library.
#ifndef TARVEX_SOLVER_REAL_H_
#define TARVEX_SOLVER_REAL_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/solver.h"

namespace tarvex {

using SolverReal = Solver<float>;

template <>
const ModuleId Solver<float>::kModule;

extern template class Solver<float>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_SOLVER_REAL_H_
