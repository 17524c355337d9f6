// SPDX-License-Identifier: MIT
#include "tarvex/gauss_elim_long_real.h"

#include "gauss_elim-inl.h"

namespace tarvex {

// Instantiates the elimination for double, after specialising the module identity that its failed
// checks pass to ReportFault.
template <>
const ModuleId GaussElim<double>::kModule{"GaussElimLongReal", "src/gauss_elim_long_real.cc",
                                          "src/gauss_elim-inl.h"};

template class GaussElim<double>;

}  // namespace tarvex
