// SPDX-License-Identifier: MIT
// Triangularize of RMxN and LRMxN at the sizes where LU factorisation is usually compared,
// against LAPACK's dgetrf and Eigen's PartialPivLU on a double copy of the same matrix, both
// built for this host. Closes with the speed goals at n = 1000 and 2000, met or not.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "elimination_peers.h"
#include "harness.h"
#include "operands.h"
#include "product_cases.h"
#include "ratio_reporter.h"
#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"
#include "tarvex/threads.h"
#include "update_ceiling.h"

namespace tarvex::bench {
namespace {

constexpr std::size_t kOrders[] = {250, 500, 1000, 2000, 4000};
constexpr double kSeconds = 0.5;

// One order x order matrix of E for tarvex, its elements widened to double for the peers.
template <class E>
struct WideEliminationOperands {
  explicit WideEliminationOperands(std::size_t n)
      : order(n),
        m(PseudoRandomValues<E>(n * n, kOperandSeed)),
        wide(m.begin(), m.end()),
        pivots(n) {}

  bool IdenticalTo(const WideEliminationOperands& other) const { return SameBits(m, other.m); }

  std::size_t order;
  std::vector<E> m;
  std::vector<double> wide;
  std::vector<int> pivots;
};

template <class M, bool kTotal>
Case<WideEliminationOperands<typename M::ElemT>> EliminationCase(const char* name) {
  using O = WideEliminationOperands<typename M::ElemT>;
  return {name,
          {Unit::kFlops, EliminationFlops<O>},
          [](O& o) { M::Triangularize(Square(o.m, o.order), kTotal); },
          [](O& o) { scalar::Triangularize(o.m, o.order, kTotal); },
          true};
}

template <class M>
void RegisterInstance(const std::string& instance) {
  using O = WideEliminationOperands<typename M::ElemT>;
  static const Case<O> cases[] = {EliminationCase<M, false>("Triangularize"),
                                  EliminationCase<M, true>("TriangularizeTotal")};
  const Procedure<O> dgetrf = [](O& o) { FactorWithDgetrf(o.wide, o.order, o.pivots); };
  const Procedure<O> eigen = [](O& o) { FactorWithPartialPivLU(o.wide, o.order); };
  for (const Case<O>& c : cases) {
    for (const std::size_t n : kOrders) {
      const std::string stem = instance + "." + c.name + "/" + std::to_string(n) + "/";
      internal::Register(stem + "tarvex", c, c.library, n, true, kSeconds);
      internal::Register(stem + "dgetrf", c, dgetrf, n, false, kSeconds);
      internal::Register(stem + "eigen", c, eigen, n, false, kSeconds);
    }
  }
}

// The ratio table, then for each case at the goal sizes whether tarvex reached 0.6 of dgetrf's
// speed and all of Eigen's.
class GoalReporter : public RatioReporter {
 public:
  // The update's rates stand apart from the ratio table: they have no peers.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> updates;
    std::vector<Run> others;
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      (name.rfind(kUpdateCeiling, 0) == 0 ? updates : others).push_back(run);
    }
    for (const Run& run : updates) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
        update_rates_[run.run_name.function_name.substr(sizeof kUpdateCeiling - 1)] =
            run.counters.at("updates_per_second").value;
      }
    }
    if (!updates.empty()) benchmark::ConsoleReporter::ReportRuns(updates);
    if (!others.empty()) RatioReporter::ReportRuns(others);
  }

  void Finalize() override {
    RatioReporter::Finalize();
    std::ostream& out = GetOutputStream();
    if (update_rates_.contains("float") && update_rates_.contains("double")) {
      char line[200];
      std::snprintf(line, sizeof line,
                    "\nthe update alone, in registers: float at %.2f of double's rate, which "
                    "bounds float's ratios at about that fraction of double's\n",
                    update_rates_["float"] / update_rates_["double"]);
      out << line;
    }
    out << "\ngoals at n = 1000 and 2000: >= 0.6 x dgetrf and >= 1.0 x eigen (speed of tarvex)\n";
    for (const char* instance : {"RMxN", "LRMxN"}) {
      for (const char* name : {"Triangularize", "TriangularizeTotal"}) {
        for (const char* n : {"1000", "2000"}) {
          const std::string row = std::string(instance) + "." + name + "/" + n;
          const double tarvex = SecondsOf(row, "tarvex");
          if (tarvex == 0) continue;
          char line[160];
          std::snprintf(line, sizeof line, "%-28s", row.c_str());
          out << line;
          for (const auto& [peer, goal] : {std::pair{"dgetrf", 0.6}, std::pair{"eigen", 1.0}}) {
            const double ratio = SecondsOf(row, peer) / tarvex;
            std::snprintf(line, sizeof line, "  %s %5.2f x (%s)", peer, ratio,
                          ratio >= goal ? "met" : "not met");
            out << line;
          }
          out << '\n';
        }
      }
    }
  }

 private:
  static constexpr char kUpdateCeiling[] = "UpdateCeiling/";
  std::map<std::string, double> update_rates_;
};

}  // namespace
}  // namespace tarvex::bench

int main(int argc, char** argv) {
  using namespace tarvex::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // One core each: the threaded comparison is blas_ratios threads.
  UseOneBlasThread();
  tarvex::SetThreadCount(1);
  RegisterInstance<tarvex::RMxN>("RMxN");
  RegisterInstance<tarvex::LRMxN>("LRMxN");
  RegisterUpdateCeiling();
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
