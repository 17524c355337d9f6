// SPDX-License-Identifier: MIT
// Eigen's products on raw row-major storage, compiled for this machine (-march=native) so that
// the comparison is with Eigen as its users build it.
#ifndef TARVEX_BENCH_EIGEN_NATIVE_PEER_H_
#define TARVEX_BENCH_EIGEN_NATIVE_PEER_H_

#include <cstddef>

namespace tarvex::bench {

void EigenMul(const double* m, const double* n, double* r, std::size_t order);
void EigenMapCol(const double* m, const double* a, double* r, std::size_t order);
void EigenMapRow(const double* a, const double* m, double* r, std::size_t order);

// Eigen's element-wise loops on n elements, in double wherever tarvex computes in double:
// a += b; a = s * a; a = w * a; a = s * a + t * b; and the conversions.
template <class E>
void EigenAdd(E* a, const E* b, std::size_t n);
template <class E>
void EigenScale(double s, E* a, std::size_t n);
template <class E>
void EigenWeigh(const double* w, E* a, std::size_t n);
template <class E>
void EigenMix(double s, E* a, double t, const E* b, std::size_t n);
void EigenWiden(const float* from, double* to, std::size_t n);
void EigenNarrow(const double* from, float* to, std::size_t n);

// Eigen's PartialPivLU in place on an order x order matrix.
void EigenPartialPivLU(double* m, std::size_t order);

// The threads Eigen's products may use (it parallelises them with OpenMP).
void EigenUseThreads(int count);

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_EIGEN_NATIVE_PEER_H_
