// SPDX-License-Identifier: MIT
// OpenBLAS doing the work of the cases that BLAS has operations for. BLAS computes in the
// element type, except dsdot, which sums products of floats in double as tarvex does.
#include <cblas.h>

#include <cmath>
#include <span>
#include <type_traits>
#include <vector>

#include "matrix_operands.h"
#include "peers.h"
#include "vector_operands.h"

namespace tarvex::bench {
namespace {

// The routines of one precision; the single-precision sum is dsdot's, accumulated in double.
template <class E>
struct Routines;

template <>
struct Routines<float> {
  static constexpr auto axpy = &cblas_saxpy;
  static constexpr auto axpby = &cblas_saxpby;
  static constexpr auto scal = &cblas_sscal;
  // Takes floats but returns double, so Blas::Dot passes the sum on without rounding it to float.
  static constexpr auto dot = &cblas_dsdot;
  static constexpr auto iamax = &cblas_isamax;
  static constexpr auto gemv = &cblas_sgemv;
  static constexpr auto gemm = &cblas_sgemm;
};

template <>
struct Routines<double> {
  static constexpr auto axpy = &cblas_daxpy;
  static constexpr auto axpby = &cblas_daxpby;
  static constexpr auto scal = &cblas_dscal;
  static constexpr auto dot = &cblas_ddot;
  static constexpr auto iamax = &cblas_idamax;
  static constexpr auto gemv = &cblas_dgemv;
  static constexpr auto gemm = &cblas_dgemm;
};

// Adapts vectors to the CBLAS calls, with stride 1 throughout. Scalars arrive as double and are
// rounded to E first, so the float routines multiply by a float factor. A vector length is read
// from one argument only, so the other vector must be at least as long.
template <class E>
struct Blas {
  using R = Routines<E>;
  static blasint Size(const std::vector<E>& x) { return static_cast<blasint>(x.size()); }
  // y := alpha x + y
  static void Axpy(double alpha, const std::vector<E>& x, std::vector<E>& y) {
    R::axpy(Size(y), static_cast<E>(alpha), x.data(), 1, y.data(), 1);
  }
  // y := alpha x + beta y
  static void Axpby(double alpha, const std::vector<E>& x, double beta, std::vector<E>& y) {
    // axpby is an OpenBLAS extension to standard BLAS that scales both vectors and adds them in
    // one call.
    R::axpby(Size(y), static_cast<E>(alpha), x.data(), 1, static_cast<E>(beta), y.data(), 1);
  }
  static void Scal(double alpha, std::vector<E>& x) {
    R::scal(Size(x), static_cast<E>(alpha), x.data(), 1);
  }
  static double Dot(const std::vector<E>& x, const std::vector<E>& y) {
    return R::dot(Size(x), x.data(), 1, y.data(), 1);
  }
  static double LargestMagnitude(const std::vector<E>& x) {
    // iamax returns a zero-based position, not a value: {1, -3, 2} gives 1, and the element there
    // gives 3.0. An empty vector has no element to read, hence the separate 0.0.
    return x.empty() ? 0.0 : static_cast<double>(std::abs(x[R::iamax(Size(x), x.data(), 1)]));
  }
  // r := m a (NoTrans) or r := m^T a (Trans), m row-major and square.
  static void Gemv(CBLAS_TRANSPOSE transpose, const std::vector<E>& m, const std::vector<E>& a,
                   std::vector<E>& r) {
    const blasint n = Size(a);
    // With beta zero, r is overwritten and its old contents don't count. For rows (1, 2) and (3,
    // 4) and a = (1, 1), NoTrans gives (3, 7) and Trans gives (4, 6).
    R::gemv(CblasRowMajor, transpose, n, n, E{1}, m.data(), n, a.data(), 1, E{0}, r.data(), 1);
  }
  // r := m n, all square and row-major.
  static void Gemm(const std::vector<E>& m, const std::vector<E>& n, std::size_t order,
                   std::vector<E>& r) {
    const auto k = static_cast<blasint>(order);
    // The result is written while the inputs are still being read, so r must not share storage
    // with m or n.
    R::gemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, k, k, k, E{1}, m.data(), k, n.data(), k,
            E{0}, r.data(), k);
  }
};

// Nothing in BLAS does the work of the elimination, the conversions or the printing.
template <class O>
std::span<const PeerProcedure<O>> Procedures(std::type_identity<O>) {
  // Partial ordering prefers the overloads below for vector, map and product operands. Other types
  // land here, and the empty span makes RegisterCases add no rows for this peer.
  return {};
}

template <class E>
std::span<const PeerProcedure<VectorOperands<E>>> Procedures(
    std::type_identity<VectorOperands<E>>) {
  using O = VectorOperands<E>;
  using B = Blas<E>;
  // Static, because the returned span only points at the table and is read after this function
  // returns. Each name must match a registered case, or RegisterCases aborts.
  static const PeerProcedure<O> procedures[] = {
      {"Add", [](O& o) { B::Axpy(1.0, o.b, o.a); }},
      {"Sub", [](O& o) { B::Axpy(-1.0, o.b, o.a); }},
      {"Neg", [](O& o) { B::Scal(-1.0, o.a); }},
      {"Scale", [](O& o) { B::Scal(O::kScaleFactor, o.a); }},
      {"Mix", [](O& o) { B::Axpby(O::kMixB, o.b, O::kMixA, o.a); }},
      {"Modify", [](O& o) { B::Axpy(O::kModifyStep, o.b, o.a); }},
      {"NormSqr", [](O& o) { o.result = B::Dot(o.a, o.a); }},
      {"Norm", [](O& o) { o.result = std::sqrt(B::Dot(o.a, o.a)); }},
      {"LInfNorm", [](O& o) { o.result = B::LargestMagnitude(o.a); }},
      {"Dir",
       [](O& o) {
         // The norm is taken before Scal overwrites the vector: (3, 4) gives 5 and becomes about
         // (0.6, 0.8).
         o.result = std::sqrt(B::Dot(o.a, o.a));
         B::Scal(1.0 / o.result, o.a);
       }},
      {"LInfDir",
       [](O& o) {
         o.result = B::LargestMagnitude(o.a);
         B::Scal(1.0 / o.result, o.a);
       }},
      {"Dot", [](O& o) { o.result = B::Dot(o.a, o.b); }},
      {"Cos",
       [](O& o) {
         // The roots are taken before multiplying, which keeps the range wide: two squared norms
         // of 1e200 would overflow as a product, while their roots multiply to 1e200.
         o.result = B::Dot(o.a, o.b) / (std::sqrt(B::Dot(o.a, o.a)) * std::sqrt(B::Dot(o.b, o.b)));
       }},
      {"Decompose",
       [](O& o) {
         // Splits a into its part along b, left in b, and the remainder, left in a. Both sums are
         // needed before either vector changes. For a = (3, 4) and b = (2, 0) they are 6 and 4,
         // the factor is 1.5, b becomes (3, 0) and a becomes (0, 4).
         const double sab = B::Dot(o.a, o.b);
         const double sbb = B::Dot(o.b, o.b);
         // A zero b gives no direction to project on; leaving here avoids the division by zero and
         // keeps both vectors unchanged.
         if (sbb == 0.0) return;
         // When a is orthogonal to b, the projection is zero and a is already the remainder, so no
         // subtraction is needed.
         if (sab == 0.0) {
           B::Scal(0.0, o.b);
           return;
         }
         B::Scal(sab / sbb, o.b);
         // Must follow the scaling, since b now holds the projection to be subtracted.
         B::Axpy(-1.0, o.b, o.a);
       }},
  };
  return procedures;
}

template <class E>
std::span<const PeerProcedure<MapOperands<E>>> Procedures(std::type_identity<MapOperands<E>>) {
  using O = MapOperands<E>;
  // A row vector times m equals m transposed times that vector, so the two cases differ only in
  // the flag.
  static const PeerProcedure<O> procedures[] = {
      {"MapRow", [](O& o) { Blas<E>::Gemv(CblasTrans, o.m, o.a, o.r); }},
      {"MapCol", [](O& o) { Blas<E>::Gemv(CblasNoTrans, o.m, o.a, o.r); }},
  };
  return procedures;
}

template <class E>
std::span<const PeerProcedure<ProductOperands<E>>> Procedures(
    std::type_identity<ProductOperands<E>>) {
  using O = ProductOperands<E>;
  static const PeerProcedure<O> procedures[] = {
      {"Mul", [](O& o) { Blas<E>::Gemm(o.m, o.n, o.order, o.r); }},
  };
  return procedures;
}

}  // namespace

template <class Operands>
Peer<Operands> OpenBlasPeer() {
  // The empty tag selects the overload at compile time without constructing any operands.
  return {"openblas", Procedures(std::type_identity<Operands>{})};
}

// The template's body is visible only in this file, so each operand type that FoundPeers is used
// with needs an instantiation here to link.
template Peer<VectorOperands<float>> OpenBlasPeer();
template Peer<VectorOperands<double>> OpenBlasPeer();
template Peer<MapOperands<float>> OpenBlasPeer();
template Peer<MapOperands<double>> OpenBlasPeer();
template Peer<ProductOperands<float>> OpenBlasPeer();
template Peer<ProductOperands<double>> OpenBlasPeer();
template Peer<EliminationOperands<float>> OpenBlasPeer();
template Peer<EliminationOperands<double>> OpenBlasPeer();
template Peer<ArrayOperands<float, Shape::kVector>> OpenBlasPeer();
template Peer<ArrayOperands<double, Shape::kVector>> OpenBlasPeer();
template Peer<ArrayOperands<float, Shape::kSquareMatrix>> OpenBlasPeer();
template Peer<ArrayOperands<double, Shape::kSquareMatrix>> OpenBlasPeer();

void UseOneOpenBlasThread() { openblas_set_num_threads(1); }

}  // namespace tarvex::bench
