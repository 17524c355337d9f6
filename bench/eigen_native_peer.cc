// SPDX-License-Identifier: MIT
#include "eigen_native_peer.h"

#include <Eigen/Core>
#include <Eigen/LU>

namespace tarvex::bench {
namespace {

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using Matrix = Eigen::Map<RowMajor>;
using ConstMatrix = Eigen::Map<const RowMajor>;
using Vector = Eigen::Map<Eigen::VectorXd>;
using ConstVector = Eigen::Map<const Eigen::VectorXd>;

// Eigen's index type is signed, and the braced returns of Column would reject an implicit
// narrowing from size_t.
Eigen::Index Index(std::size_t n) { return static_cast<Eigen::Index>(n); }

// A view of the caller's n elements, not a copy: assigning to it writes through p.
template <class E>
Eigen::Map<Eigen::Matrix<E, Eigen::Dynamic, 1>> Column(E* p, std::size_t n) {
  return {p, Index(n)};
}
template <class E>
Eigen::Map<const Eigen::Matrix<E, Eigen::Dynamic, 1>> Column(const E* p, std::size_t n) {
  return {p, Index(n)};
}

}  // namespace

template <class E>
void EigenAdd(E* a, const E* b, std::size_t n) {
  Column(a, n) += Column(b, n);
}
template <class E>
void EigenScale(double s, E* a, std::size_t n) {
  // The product is formed in double and rounded to E once; s itself is never rounded to float.
  Column(a, n) = (s * Column(a, n).template cast<double>()).template cast<E>();
}
template <class E>
void EigenWeigh(const double* w, E* a, std::size_t n) {
  // Both sides become arrays because * between two column vectors would mean a matrix product.
  Column(a, n) =
      (Column(w, n).array() * Column(a, n).template cast<double>().array()).template cast<E>();
}
template <class E>
void EigenMix(double s, E* a, double t, const E* b, std::size_t n) {
  // Both products and their sum stay in double, so a float element is rounded only once, at the
  // end.
  Column(a, n) = (s * Column(a, n).template cast<double>() +
                  t * Column(b, n).template cast<double>())
                     .template cast<E>();
}
void EigenWiden(const float* from, double* to, std::size_t n) {
  Column(to, n) = Column(from, n).cast<double>();
}
void EigenNarrow(const double* from, float* to, std::size_t n) {
  Column(to, n) = Column(from, n).cast<float>();
}

// The template bodies are visible only in this file, so callers can link against just the element
// types instantiated here.
template void EigenAdd(float*, const float*, std::size_t);
template void EigenAdd(double*, const double*, std::size_t);
template void EigenScale(double, float*, std::size_t);
template void EigenScale(double, double*, std::size_t);
template void EigenWeigh(const double*, float*, std::size_t);
template void EigenWeigh(const double*, double*, std::size_t);
template void EigenMix(double, float*, double, const float*, std::size_t);
template void EigenMix(double, double*, double, const double*, std::size_t);

void EigenMul(const double* m, const double* n, double* r, std::size_t order) {
  const Eigen::Index k = Index(order);
  // Without noalias() Eigen would multiply into a temporary and copy it, so r must not overlap m
  // or n.
  Matrix(r, k, k).noalias() = ConstMatrix(m, k, k) * ConstMatrix(n, k, k);
}

void EigenMapCol(const double* m, const double* a, double* r, std::size_t order) {
  const Eigen::Index k = Index(order);
  Vector(r, k).noalias() = ConstMatrix(m, k, k) * ConstVector(a, k);
}

void EigenMapRow(const double* a, const double* m, double* r, std::size_t order) {
  const Eigen::Index k = Index(order);
  // The row vector times m is computed as the transpose of m times a column: r[j] sums a[i] * m[i
  // * order + j] over i.
  Vector(r, k).noalias() = ConstMatrix(m, k, k).transpose() * ConstVector(a, k);
}

void EigenPartialPivLU(double* m, std::size_t order) {
  const Eigen::Index k = Index(order);
  Matrix map(m, k, k);
  // Factoring through a Ref overwrites m with the factors; the row permutation lives in lu and is
  // dropped with it.
  Eigen::PartialPivLU<Eigen::Ref<RowMajor>> lu(map);
}

// The setting is global to Eigen and holds until the next call.
void EigenUseThreads(int count) { Eigen::setNbThreads(count); }

}  // namespace tarvex::bench
