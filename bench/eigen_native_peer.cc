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

Eigen::Index Index(std::size_t n) { return static_cast<Eigen::Index>(n); }

}  // namespace

void EigenMul(const double* m, const double* n, double* r, std::size_t order) {
  const Eigen::Index k = Index(order);
  Matrix(r, k, k).noalias() = ConstMatrix(m, k, k) * ConstMatrix(n, k, k);
}

void EigenMapCol(const double* m, const double* a, double* r, std::size_t order) {
  const Eigen::Index k = Index(order);
  Vector(r, k).noalias() = ConstMatrix(m, k, k) * ConstVector(a, k);
}

void EigenMapRow(const double* a, const double* m, double* r, std::size_t order) {
  const Eigen::Index k = Index(order);
  Vector(r, k).noalias() = ConstMatrix(m, k, k).transpose() * ConstVector(a, k);
}

void EigenPartialPivLU(double* m, std::size_t order) {
  const Eigen::Index k = Index(order);
  Matrix map(m, k, k);
  Eigen::PartialPivLU<Eigen::Ref<RowMajor>> lu(map);
}

void EigenUseThreads(int count) { Eigen::setNbThreads(count); }

}  // namespace tarvex::bench
