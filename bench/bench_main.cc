// SPDX-License-Identifier: MIT
// tarvex against the plain scalar loops that define its results and against the peer libraries
// found at configure time. Google Benchmark's flags apply (--benchmark_filter=RN.Dot/ ...).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "array_cases.h"
#include "call_cost.h"
#include "harness.h"
#include "matrix_operands.h"
#include "peers.h"
#include "product_cases.h"
#include "ratio_reporter.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "vector_cases.h"
#include "vector_operands.h"

namespace {

using namespace tarvex::bench;

// From the first-level cache to well beyond the last: vector lengths, and the orders of square
// matrices of as many elements.
constexpr std::size_t kVectorSizes[] = {std::size_t{1} << 10, std::size_t{1} << 16,
                                        std::size_t{1} << 22};
constexpr std::size_t kMatrixOrders[] = {32, 256, 2048};
// The products and the elimination, whose cost grows faster than their operands.
constexpr std::size_t kMapOrders[] = {128, 512, 2048};
constexpr std::size_t kMulOrders[] = {16, 128, 512};
constexpr std::size_t kEliminationOrders[] = {32, 128, 512};

// Minimum measuring times per benchmark, shorter than Google Benchmark's default, that keep a
// full run within minutes; the vector arithmetic keeps the default.
constexpr double kProductSeconds = 0.2;
constexpr double kArraySeconds = 0.1;

template <class Operands>
void Register(std::string_view instance, std::span<const Case<Operands>> cases,
              std::span<const std::size_t> sizes, double min_seconds = 0) {
  RegisterCases<Operands>(instance, cases, FoundPeers<Operands>(), sizes, min_seconds);
}

// Every case of one precision: the vector instance V and the matrix instance M.
template <class V, class M>
void RegisterPrecision(std::string_view vector_name, std::string_view matrix_name) {
  Register(vector_name, VectorCases<V>(), kVectorSizes);
  Register(vector_name, ArrayCases<V, Shape::kVector>(), kVectorSizes, kArraySeconds);
  Register(matrix_name, MapCases<M>(), kMapOrders, kProductSeconds);
  Register(matrix_name, ProductCases<M>(), kMulOrders, kProductSeconds);
  Register(matrix_name, EliminationCases<M>(), kEliminationOrders, kProductSeconds);
  Register(matrix_name, ArrayCases<M, Shape::kSquareMatrix>(), kMatrixOrders, kArraySeconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef TARVEX_BENCH_OPENBLAS
  UseOneOpenBlasThread();
#endif
  RegisterPrecision<tarvex::RN, tarvex::RMxN>("RN", "RMxN");
  RegisterPrecision<tarvex::LRN, tarvex::LRMxN>("LRN", "LRMxN");
  RegisterCallCosts();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
