// SPDX-License-Identifier: MIT
// How many threads the large products and eliminations may run on. Each result is formed by one thread in its
// defined order whatever the count, so the bits never depend on it.
#ifndef TARVEX_THREADS_H_
#define TARVEX_THREADS_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include "tarvex/export.h"

namespace tarvex {

// The number of threads a large Mul, MapCol, MapRow or Triangularize may use, the calling
// thread included.
// The default is the environment variable TARVEX_NUM_THREADS, read once, when it is a positive
// number; otherwise the number of CPUs this process may run on, as a BLAS would choose.
// Whatever the count, a call runs on its calling thread alone when it is made from inside an
// OpenMP parallel region of the caller's, or while another thread's call holds the library's
// workers, so the library never oversubscribes the machine.
TARVEX_API unsigned ThreadCount();

// Sets the count for every later call (0 restores the default) and returns the previous one.
// Thread-safe; a call already running keeps the count it started with.
TARVEX_API unsigned SetThreadCount(unsigned count);

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_THREADS_H_
