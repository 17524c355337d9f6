// SPDX-License-Identifier: MIT
// Eigen doing the work of each case it has an operation for. Where tarvex computes in double, so
// does this code (cast<double>), so that the comparison is of the same arithmetic; the one
// exception is the elimination, which Eigen does in place only in the element type.
#include <Eigen/Core>
#include <Eigen/LU>
#include <cmath>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

#include "matrix_operands.h"
#include "peers.h"
#include "vector_operands.h"

namespace tarvex::bench {
namespace {

// The view takes its length from v and writes into v's storage, so v must not reallocate while it
// is in use. A Map cannot resize, so whatever is assigned to it must have the same length.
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
using RowMajor = Eigen::Matrix<E, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Element (i, j) is m[i * order + j], so m must hold order * order elements.
template <class E>
Eigen::Map<RowMajor<E>> Mapped(std::vector<E>& m, std::size_t order) {
  const auto n = static_cast<Eigen::Index>(order);
  return {m.data(), n, n};
}

// The empty type_identity argument only selects the overload: a function template cannot be
// partially specialised for each family of operands.
template <class E>
std::span<const PeerProcedure<VectorOperands<E>>> Procedures(
    std::type_identity<VectorOperands<E>>) {
  using O = VectorOperands<E>;
  // Static because the returned span points into this table and must stay valid after the call.
  static const PeerProcedure<O> procedures[] = {
      {"Add", [](O& o) { Column(o.a) += Column(o.b); }},
      {"Sub", [](O& o) { Column(o.a) -= Column(o.b); }},
      {"Neg", [](O& o) { Column(o.a) = -Column(o.a); }},
      {"Scale", [](O& o) { Column(o.a) = (O::kScaleFactor * Wide(o.a)).template cast<E>(); }},
      {"Weigh",
       [](O& o) {
         // As in EigenWeigh, array() makes the product element by element; matrix() turns the
         // result back for the assignment.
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
         // The largest magnitude is one of the elements' own, so it is exact in E and widening it
         // afterwards loses nothing. LInfDist has to widen first, because its subtraction can
         // round.
         o.result = static_cast<double>(Column(o.a).template lpNorm<Eigen::Infinity>());
       }},
      {"LInfDist",
       [](O& o) { o.result = (Wide(o.a) - Wide(o.b)).template lpNorm<Eigen::Infinity>(); }},
      {"Dir",
       [](O& o) {
         // The norm is taken before a is overwritten, since the expressions are lazy and read a
         // when they are evaluated. For (3, 4) the result is 5 and a becomes about (0.6, 0.8). The
         // vector must not be zero, as its reciprocal norm would be infinite.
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
         // With both vectors scaled to unit length and t the angle between them, ss is 2 + 2 cos t
         // and dd is 2 - 2 cos t. Then x = sqrt(dd * ss) is 2 sin t and dd + ss is 4, so the
         // quotient is sin t. Perpendicular vectors give ss = dd = 2, x = 2 and 4 / 4 = 1;
         // parallel ones give dd = 0 and so 0.
         const double na = 1.0 / Wide(o.a).norm();
         const double nb = 1.0 / Wide(o.b).norm();
         const double ss = (na * Wide(o.a) + nb * Wide(o.b)).squaredNorm();
         const double dd = (na * Wide(o.a) - nb * Wide(o.b)).squaredNorm();
         const double x = std::sqrt(dd * ss);
         // Dividing by the computed dd + ss instead of 4 cancels a rounding error in length that
         // both unit vectors share.
         o.result = (x + x) / (dd + ss);
       }},
      {"Decompose",
       [](O& o) {
         // Splits a along b: a keeps the part perpendicular to b, and b becomes the part of a
         // parallel to it. With a = (3, 4) and b = (2, 0), sab = 6, sbb = 4 and s = 1.5, leaving a
         // = (0, 4) and b = (3, 0).
         const double sab = Wide(o.a).dot(Wide(o.b));
         const double sbb = Wide(o.b).squaredNorm();
         // A zero b has no direction to project on; both vectors stay as they are and the division
         // by sbb is avoided.
         if (sbb == 0.0) return;
         // Here a is already perpendicular to b, so only the parallel part has to be cleared.
         if (sab == 0.0) {
           Column(o.b).setZero();
           return;
         }
         const double s = sab / sbb;
         // a must be updated before b, because its expression still reads the original b.
         Column(o.a) = (Wide(o.a) - s * Wide(o.b)).template cast<E>();
         Column(o.b) = (s * Wide(o.b)).template cast<E>();
       }},
  };
  return procedures;
}

// Products into the result through noalias(), of the operands widened to double; in LRMxN the
// casts are no-ops and Eigen multiplies straight into r.
template <class E>
std::span<const PeerProcedure<MapOperands<E>>> Procedures(std::type_identity<MapOperands<E>>) {
  using O = MapOperands<E>;
  static const PeerProcedure<O> procedures[] = {
      {"MapRow",
       [](O& o) {
         // Transposing the matrix turns the row-vector product into the matrix times column that
         // Eigen evaluates.
         Column(o.r).noalias() =
             (Mapped(o.m, o.order).transpose().template cast<double>() * Wide(o.a))
                 .template cast<E>();
       }},
      {"MapCol",
       [](O& o) {
         Column(o.r).noalias() =
             (Mapped(o.m, o.order).template cast<double>() * Wide(o.a)).template cast<E>();
       }},
  };
  return procedures;
}

template <class E>
std::span<const PeerProcedure<ProductOperands<E>>> Procedures(
    std::type_identity<ProductOperands<E>>) {
  using O = ProductOperands<E>;
  static const PeerProcedure<O> procedures[] = {
      {"Mul",
       [](O& o) {
         // For float the product of doubles is evaluated into a temporary and then narrowed into
         // r, since the cast wraps the whole product.
         Mapped(o.r, o.order).noalias() = (Mapped(o.m, o.order).template cast<double>() *
                                           Mapped(o.n, o.order).template cast<double>())
                                              .template cast<E>();
       }},
  };
  return procedures;
}

// The same amount of work: LU with partial pivoting in place, in the element type. The row-major
// matrix is taken as column-major, so Eigen factors its transpose, at the same cost.
template <class E>
void FactorInPlace(EliminationOperands<E>& o) {
  using ColumnMajor = Eigen::Matrix<E, Eigen::Dynamic, Eigen::Dynamic>;
  const auto n = static_cast<Eigen::Index>(o.order);
  Eigen::Map<ColumnMajor> transposed(o.m.data(), n, n);
  // The constructor does all the work, overwriting o.m with the factors through the Ref. The
  // pivots are discarded along with lu.
  const Eigen::PartialPivLU<Eigen::Ref<ColumnMajor>> lu(transposed);
}

template <class E>
std::span<const PeerProcedure<EliminationOperands<E>>> Procedures(
    std::type_identity<EliminationOperands<E>>) {
  // Both names run the same factorisation, so Eigen's figures for the two differ only by noise.
  static const PeerProcedure<EliminationOperands<E>> procedures[] = {
      {"Triangularize", FactorInPlace<E>},
      {"TriangularizeTotal", FactorInPlace<E>},
  };
  return procedures;
}

template <class E, Shape kShape>
std::span<const PeerProcedure<ArrayOperands<E, kShape>>> Procedures(
    std::type_identity<ArrayOperands<E, kShape>>) {
  using O = ArrayOperands<E, kShape>;
  // A vector filled once by a lambda, because the number of entries depends on kShape: four
  // conversions for a vector, seven entries for a square matrix.
  static const std::vector<PeerProcedure<O>> procedures = [] {
    std::vector<PeerProcedure<O>> conversions = {
        {"ToReal", [](O& o) { Column(o.real) = Column(o.a).template cast<float>(); }},
        {"ToLongReal", [](O& o) { Column(o.long_real) = Column(o.a).template cast<double>(); }},
        {"FromReal", [](O& o) { Column(o.a) = Column(o.real).template cast<E>(); }},
        {"FromLongReal", [](O& o) { Column(o.a) = Column(o.long_real).template cast<E>(); }},
    };
    // The matrix cases pass cols as the order, which is enough only because the shape is square.
    if constexpr (kShape == Shape::kSquareMatrix) {
      conversions.insert(
          conversions.end(),
          {
              {"Fill",
               [](O& o) { Mapped(o.a, o.cols).setConstant(static_cast<E>(O::kFillValue)); }},
              {"Identity", [](O& o) { Mapped(o.a, o.cols).setIdentity(); }},
              {"Diagonal",
               [](O& o) {
                 // This is a view despite the auto, so the writes land in o.a. Zeroing comes first
                 // because the diagonal assignment touches only the n diagonal elements.
                 auto m = Mapped(o.a, o.cols);
                 m.setZero();
                 m.diagonal() = Column(o.diagonal).template cast<E>();
               }},
          });
    }
    return conversions;
  }();
  return procedures;
}

}  // namespace

// An operand type without a Procedures overload fails to compile here.
template <class Operands>
Peer<Operands> EigenPeer() {
  return {"eigen", Procedures(std::type_identity<Operands>{})};
}

// The template argument is deduced from the return type. The definition is visible only in this
// file, so a new operand type or shape needs its own line here to link.
template Peer<VectorOperands<float>> EigenPeer();
template Peer<VectorOperands<double>> EigenPeer();
template Peer<MapOperands<float>> EigenPeer();
template Peer<MapOperands<double>> EigenPeer();
template Peer<ProductOperands<float>> EigenPeer();
template Peer<ProductOperands<double>> EigenPeer();
template Peer<EliminationOperands<float>> EigenPeer();
template Peer<EliminationOperands<double>> EigenPeer();
template Peer<ArrayOperands<float, Shape::kVector>> EigenPeer();
template Peer<ArrayOperands<double, Shape::kVector>> EigenPeer();
template Peer<ArrayOperands<float, Shape::kSquareMatrix>> EigenPeer();
template Peer<ArrayOperands<double, Shape::kSquareMatrix>> EigenPeer();

}  // namespace tarvex::bench
