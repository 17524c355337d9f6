// tarvex against the plain scalar loops that define its results and against the peer libraries
// found at configure time. Google Benchmark's flags apply (--benchmark_filter=RN.Dot/ ...).
#include <benchmark/benchmark.h>

#include <cstddef>

#include "harness.h"
#include "peers.h"
#include "ratio_reporter.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"
#include "vector_cases.h"
#include "vector_operands.h"

namespace {

// From the first-level cache to well beyond the last.
constexpr std::size_t kVectorSizes[] = {std::size_t{1} << 10, std::size_t{1} << 16,
                                        std::size_t{1} << 22};

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvex::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef TARVEX_BENCH_OPENBLAS
  UseOneOpenBlasThread();
#endif
  RegisterCases<VectorOperands<float>>("RN", VectorCases<tarvex::RN>(),
                                       FoundPeers<VectorOperands<float>>(), kVectorSizes);
  RegisterCases<VectorOperands<double>>("LRN", VectorCases<tarvex::LRN>(),
                                        FoundPeers<VectorOperands<double>>(), kVectorSizes);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
