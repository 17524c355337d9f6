// SPDX-License-Identifier: MIT
// LRN: the vector family over double elements, compiled into the library.
#ifndef TARVEX_LRN_H_
#define TARVEX_LRN_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/lrn_rep.h"
#include "tarvex/vector_n.h"

namespace tarvex {

// The instance; its operations are those of VectorN.
using LRN = VectorN<LRNRep>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId VectorN<LRNRep>::kModule;

extern template class VectorN<LRNRep>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_LRN_H_
