// SPDX-License-Identifier: MIT
#include "tarvex/lrn.h"

#include "vector_n-inl.h"

namespace tarvex {

template <>
const ModuleId VectorN<LRNRep>::kModule{"LRN", "src/lrn.cc", "src/vector_n-inl.h"};

// Emits the members defined by this point, so callers can link without their bodies.
template class VectorN<LRNRep>;

}  // namespace tarvex
