// SPDX-License-Identifier: MIT
#include "tarvex/lrmxn.h"

#include "matrix_n-inl.h"

namespace tarvex {

// Fail passes this to ReportFault, so a fault here is attributed to this instance.
template <>
const ModuleId MatrixN<LRMxNRep>::kModule{"LRMxN", "src/lrmxn.cc", "src/matrix_n-inl.h"};

template class MatrixN<LRMxNRep>;

}  // namespace tarvex
