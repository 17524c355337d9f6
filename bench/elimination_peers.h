// SPDX-License-Identifier: MIT
// LAPACK's dgetrf (OpenBLAS, one thread) and Eigen's PartialPivLU, compiled for this host: the
// same work as Triangularize, LU with partial pivoting in place, on a double copy of the
// operand. Neither is expected to equal tarvex's result.
#ifndef TARVEX_BENCH_ELIMINATION_PEERS_H_
#define TARVEX_BENCH_ELIMINATION_PEERS_H_

#include <cstddef>
#include <vector>

namespace tarvex::bench {

// m is order x order; `pivots` has order entries. The row-major matrix is taken as
// column-major, so both factor its transpose, at the same cost.
void FactorWithDgetrf(std::vector<double>& m, std::size_t order, std::vector<int>& pivots);
void FactorWithPartialPivLU(std::vector<double>& m, std::size_t order);

// OpenBLAS runs on the calling thread, as tarvex and Eigen do.
void UseOneBlasThread();

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_ELIMINATION_PEERS_H_
