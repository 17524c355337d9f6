// SPDX-License-Identifier: MIT
#include "tarvex/solver_long_real.h"

#include "solver-inl.h"

namespace tarvex {

// Builds the solver for double matrices.
template <>
const ModuleId Solver<double>::kModule{"SolverLongReal", "src/solver_long_real.cc",
                                       "src/solver-inl.h"};

// Must follow the kModule specialization, which Fail uses.
template class Solver<double>;

}  // namespace tarvex
