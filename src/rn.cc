// SPDX-License-Identifier: MIT
#include "tarvex/rn.h"

#include "vector_n-inl.h"

namespace tarvex {

// Builds the VectorN template for RNRep, with its fault-report identity.
template <>
const ModuleId VectorN<RNRep>::kModule{"RN", "src/rn.cc", "src/vector_n-inl.h"};

template class VectorN<RNRep>;

}  // namespace tarvex
