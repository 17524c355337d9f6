// SPDX-License-Identifier: MIT
// The language tarvex is written in. Every public header checks it first and, in another
// language or an older standard, compiles to nothing, so that the compiler reports this one
// line instead of the errors of the C++20 code it cannot read.
#ifndef TARVEX_LANGUAGE_H_
#define TARVEX_LANGUAGE_H_

#if defined(__cplusplus) && __cplusplus >= 202002L
// 1 when the compiler reads C++20 or later, else 0.
#define TARVEX_CXX20 1
#else
#define TARVEX_CXX20 0
#error "tarvex needs C++20: compile with -std=c++20 or later"
#endif

#endif  // TARVEX_LANGUAGE_H_
