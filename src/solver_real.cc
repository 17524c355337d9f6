// SPDX-License-Identifier: MIT
#include "tarvex/solver_real.h"

#include "solver-inl.h"

namespace tarvex {

// Builds the solver for float matrices, with the identity its faults carry.
template <>
const ModuleId Solver<float>::kModule{"SolverReal", "src/solver_real.cc", "src/solver-inl.h"};

template class Solver<float>;

}  // namespace tarvex
