// SPDX-License-Identifier: MIT
// RN: the vector family over float elements, compiled into the library.
#ifndef TARVEX_RN_H_
#define TARVEX_RN_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/rn_rep.h"
#include "tarvex/vector_n.h"

namespace tarvex {

// The instance; its operations are those of VectorN.
using RN = VectorN<RNRep>;

// Its identity, defined with the instance in the library.
template <>
const ModuleId VectorN<RNRep>::kModule;

extern template class VectorN<RNRep>;

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RN_H_
