// SPDX-License-Identifier: MIT
#include "tarvex/rmxn.h"

#include "matrix_n-inl.h"

namespace tarvex {

// Builds the MatrixN template for RMxNRep and names it for fault reports.
template <>
const ModuleId MatrixN<RMxNRep>::kModule{"RMxN", "src/rmxn.cc", "src/matrix_n-inl.h"};

template class MatrixN<RMxNRep>;

}  // namespace tarvex
