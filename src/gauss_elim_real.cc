// SPDX-License-Identifier: MIT
#include "tarvex/gauss_elim_real.h"

#include "gauss_elim-inl.h"

namespace tarvex {

// Instantiates the elimination for float, with its own module identity for reporting failed
// checks.
template <>
const ModuleId GaussElim<float>::kModule{"GaussElimReal", "src/gauss_elim_real.cc",
                                         "src/gauss_elim-inl.h"};

template class GaussElim<float>;

}  // namespace tarvex
