// Eigen doing the work of each vector case. Where tarvex computes in double, so does this code
// (cast<double>), so that the comparison is of the same arithmetic.
#include <Eigen/Core>
#include <cmath>
#include <vector>

#include "peers.h"
#include "vector_operands.h"

namespace tarvex::bench {
namespace {

template <class E>
Eigen::Map<Eigen::Matrix<E, Eigen::Dynamic, 1>> Column(std::vector<E>& v) {
  return {v.data(), static_cast<Eigen::Index>(v.size())};
}

// The elements widened to double; Eigen keeps the map inside the expression by value.
template <class E>
auto Wide(std::vector<E>& v) {
  return Column(v).template cast<double>();
}

template <class E>
Peer<VectorOperands<E>> EigenVectorPeer() {
  using O = VectorOperands<E>;
  static const PeerProcedure<O> procedures[] = {
      {"Add", [](O& o) { Column(o.a) += Column(o.b); }},
      {"Sub", [](O& o) { Column(o.a) -= Column(o.b); }},
      {"Neg", [](O& o) { Column(o.a) = -Column(o.a); }},
      {"Scale", [](O& o) { Column(o.a) = (O::kScaleFactor * Wide(o.a)).template cast<E>(); }},
      {"Weigh",
       [](O& o) {
         Column(o.a) = (Column(o.w).array() * Wide(o.a).array()).template cast<E>().matrix();
       }},
      {"Mix",
       [](O& o) {
         Column(o.a) = (O::kMixA * Wide(o.a) + O::kMixB * Wide(o.b)).template cast<E>();
       }},
      // Without the change test of Modify, which Eigen has no single operation for.
      {"Modify",
       [](O& o) { Column(o.a) = (O::kModifyStep * Wide(o.b) + Wide(o.a)).template cast<E>(); }},
      {"Fill", [](O& o) { Column(o.a).setConstant(static_cast<E>(O::kFillValue)); }},
      {"NormSqr", [](O& o) { o.result = Wide(o.a).squaredNorm(); }},
      {"Norm", [](O& o) { o.result = Wide(o.a).norm(); }},
      {"DistSqr", [](O& o) { o.result = (Wide(o.a) - Wide(o.b)).squaredNorm(); }},
      {"Dist", [](O& o) { o.result = (Wide(o.a) - Wide(o.b)).norm(); }},
      {"LInfNorm",
       [](O& o) {
         o.result = static_cast<double>(Column(o.a).template lpNorm<Eigen::Infinity>());
       }},
      {"LInfDist",
       [](O& o) { o.result = (Wide(o.a) - Wide(o.b)).template lpNorm<Eigen::Infinity>(); }},
      {"Dir",
       [](O& o) {
         o.result = Wide(o.a).norm();
         Column(o.a) = ((1.0 / o.result) * Wide(o.a)).template cast<E>();
       }},
      {"LInfDir",
       [](O& o) {
         o.result = static_cast<double>(Column(o.a).template lpNorm<Eigen::Infinity>());
         Column(o.a) = ((1.0 / o.result) * Wide(o.a)).template cast<E>();
       }},
      {"Dot", [](O& o) { o.result = Wide(o.a).dot(Wide(o.b)); }},
      {"Cos",
       [](O& o) { o.result = Wide(o.a).dot(Wide(o.b)) / (Wide(o.a).norm() * Wide(o.b).norm()); }},
      {"Sin",
       [](O& o) {
         const double na = 1.0 / Wide(o.a).norm();
         const double nb = 1.0 / Wide(o.b).norm();
         const double ss = (na * Wide(o.a) + nb * Wide(o.b)).squaredNorm();
         const double dd = (na * Wide(o.a) - nb * Wide(o.b)).squaredNorm();
         const double x = std::sqrt(dd * ss);
         o.result = (x + x) / (dd + ss);
       }},
      {"Decompose",
       [](O& o) {
         const double sab = Wide(o.a).dot(Wide(o.b));
         const double sbb = Wide(o.b).squaredNorm();
         if (sbb == 0.0) return;
         if (sab == 0.0) {
           Column(o.b).setZero();
           return;
         }
         const double s = sab / sbb;
         Column(o.a) = (Wide(o.a) - s * Wide(o.b)).template cast<E>();
         Column(o.b) = (s * Wide(o.b)).template cast<E>();
       }},
  };
  return {"eigen", procedures};
}

}  // namespace

template <>
Peer<VectorOperands<float>> EigenPeer() {
  return EigenVectorPeer<float>();
}

template <>
Peer<VectorOperands<double>> EigenPeer() {
  return EigenVectorPeer<double>();
}

}  // namespace tarvex::bench
