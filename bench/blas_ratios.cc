// SPDX-License-Identifier: MIT
// The products against OpenBLAS (one thread) and Eigen (built for this machine), and the running
// sums against the latency of their additions, as ratios of speed measured in one process: in
// each round every implementation runs once, in turn, and the ratio of a round compares runs
// seconds apart; the table gives the median over rounds. tarvex runs on every kernel target
// this CPU has, one column each.
//
//   blas_ratios [rounds [name filter]]
//   blas_ratios threads [rounds [counts]]
//                                    Mul and Triangularize on each of the thread counts
//                                    (a list such as 1,2,4,7; 1,2,4,8 unless given), the peers
//                                    on as many, beside what the machine's cores give together
//                                    in the same rounds
//   blas_ratios library [rounds [largest n [smallest n]]]
//                                    libtarvex_blas's cblas_dgemm against OpenBLAS's, one
//                                    core each, in row- and column-major layouts and with
//                                    transposed operands; run it with OPENBLAS_CORETYPE and
//                                    OPENBLAS_L2_SIZE unset (env -u), so that OpenBLAS picks
//                                    its kernels for this CPU
#include <cblas.h>
#include <dlfcn.h>
#include <lapacke.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "addition_chains.h"
#include "core_throughput.h"
#include "eigen_native_peer.h"
#include "tarvex/kernel_target.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/threads.h"

extern "C" void openblas_set_num_threads(int);
extern "C" char* openblas_get_corename(void);
extern "C" char* openblas_get_config(void);

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 != 0 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Seconds per call of `run`, repeated for at least `min_seconds`.
double SecondsPerCall(const std::function<void()>& run, double min_seconds) {
  long calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    run();
    ++calls;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < min_seconds);
  return elapsed / static_cast<double>(calls);
}

struct Case {
  std::string name;
  std::string peer;   // what the goal is measured against
  double goal;        // tarvex speed / peer speed to reach
  double flops;       // per call; 0 for the conversions, which compute nothing
  std::function<void()> tarvex;
  std::function<void()> openblas;  // or the peer named, where BLAS has no such routine
  std::function<void()> eigen;     // empty where Eigen has no such operation
  int most_rounds = 0;             // a cap on the rounds, for cases of seconds a call; 0: none
};

template <class E>
std::vector<E> Operand(std::size_t count, std::mt19937& engine) {
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<E> v(count);
  for (E& e : v) e = static_cast<E>(value(engine));
  return v;
}

// The operands of one case, kept alive as long as the case.
struct Operands {
  std::vector<float> fm, fn, fr, fa;
  std::vector<double> dm, dn, dr, da;
  std::vector<double> weights;  // within 2^-20 of +1 or -1, so that a neither grows nor fades
  double result = 0;
};

// The two vectors of E among the operands.
template <class E>
std::pair<std::vector<E>*, std::vector<E>*> VectorsOf(Operands& o) {
  if constexpr (std::is_same_v<E, float>) {
    return {&o.fm, &o.fn};
  } else {
    return {&o.dm, &o.dn};
  }
}

// The sums of V (RN or LRN) over vectors of n elements against their chains of additions: each
// pass over the vectors is one chain long, however many sums it carries side by side. Goal:
// within 1.1 times the chains' time.
template <class V>
void AddSumCases(std::vector<Case>& cases, Operands& o, const std::string& instance,
                 std::size_t n) {
  auto [a, b] = VectorsOf<typename V::ElemT>(o);
  const double terms = static_cast<double>(n);
  const std::string size = " " + std::to_string(n);
  const auto chains = [&o](int passes) {
    return [&o, passes] { o.result = tarvex::bench::AdditionChains(o.da, passes); };
  };
  cases.push_back({instance + ".Dot" + size, "chain", 1 / 1.1, 2 * terms,
                   [&o, a, b] { o.result = V::Dot(*a, *b); }, chains(1), {}});
  cases.push_back({instance + ".NormSqr" + size, "chain", 1 / 1.1, 2 * terms,
                   [&o, a] { o.result = V::NormSqr(*a); }, chains(1), {}});
  cases.push_back({instance + ".Cos" + size, "chain", 1 / 1.1, 6 * terms,
                   [&o, a, b] { o.result = V::Cos(*a, *b); }, chains(1), {}});
  cases.push_back({instance + ".Sin" + size, "chain", 1 / 1.1, 14 * terms,
                   [&o, a, b] { o.result = V::Sin(*a, *b); }, chains(2), {}});
  // Modify against Mix of the same vectors: a changes at every call, as in an iteration that
  // has yet to converge. Goal: 0.9 of Mix's speed.
  cases.push_back({instance + ".Modify" + size, "Mix", 0.9, 2 * terms,
                   [&o, a, b] { o.result = V::Modify(*a, 1e-3, *b) ? 1 : 0; },
                   [a, b] { V::Mix(0.6, *a, 0.4, *b); }, {}});
}

// The element-wise updates of V in place, against Eigen's loops doing the same arithmetic.
// Goal: 0.95 of Eigen's speed.
template <class V>
void AddElementWiseCases(std::vector<Case>& cases, Operands& o, const std::string& instance,
                         std::size_t n) {
  auto [a, b] = VectorsOf<typename V::ElemT>(o);
  const std::string size = " " + std::to_string(n);
  const double terms = static_cast<double>(n);
  constexpr double kScale = -1.0000001;
  using tarvex::bench::EigenAdd, tarvex::bench::EigenScale, tarvex::bench::EigenWeigh,
      tarvex::bench::EigenMix;
  cases.push_back({instance + ".Add" + size, "Eigen", 0.95, terms, [a, b] { V::Add(*a, *b); },
                   [a, b, n] { EigenAdd(a->data(), b->data(), n); }, {}});
  cases.push_back({instance + ".Scale" + size, "Eigen", 0.95, terms,
                   [a] { V::Scale(kScale, *a); },
                   [a, n] { EigenScale(kScale, a->data(), n); }, {}});
  cases.push_back({instance + ".Weigh" + size, "Eigen", 0.95, terms,
                   [&o, a] { V::Weigh(o.weights, *a); },
                   [&o, a, n] { EigenWeigh(o.weights.data(), a->data(), n); }, {}});
  cases.push_back({instance + ".Mix" + size, "Eigen", 0.95, 3 * terms,
                   [a, b] { V::Mix(0.6, *a, 0.4, *b); },
                   [a, b, n] { EigenMix(0.6, a->data(), 0.4, b->data(), n); }, {}});
}

std::vector<Case> Cases(std::vector<Operands>& store) {
  std::vector<Case> cases;
  std::mt19937 engine(2385);
  store.reserve(64);
  for (const std::size_t n : {64, 128, 256, 512, 1024, 2048, 4096}) {
    Operands& o = store.emplace_back();
    o.dm = Operand<double>(n * n, engine);
    o.dn = Operand<double>(n * n, engine);
    o.dr.resize(n * n);
    o.fm.assign(o.dm.begin(), o.dm.end());
    o.fn.assign(o.dn.begin(), o.dn.end());
    o.fr.resize(n * n);
    const int i = static_cast<int>(n);
    const auto dgemm = [&o, i] {
      cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, i, i, i, 1.0, o.dm.data(), i,
                  o.dn.data(), i, 0.0, o.dr.data(), i);
    };
    const auto eigen = [&o, n] { tarvex::bench::EigenMul(o.dm.data(), o.dn.data(), o.dr.data(), n); };
    const double mul_flops = 2.0 * static_cast<double>(n * n * n);
    // A call of n = 4096 takes seconds on the lower targets.
    const int most_rounds = n >= 4096 ? 3 : 0;
    cases.push_back({"LRMxN.Mul " + std::to_string(n), "dgemm", 0.95, mul_flops,
                     [&o, n] {
                       tarvex::LRMxN::Mul(tarvex::MatrixView<const double>(o.dm.data(), n, n),
                                          tarvex::MatrixView<const double>(o.dn.data(), n, n),
                                          tarvex::MatrixView<double>(o.dr.data(), n, n));
                     },
                     dgemm, eigen, most_rounds});
    cases.push_back({"RMxN.Mul " + std::to_string(n), "dgemm", 0.75, mul_flops,
                     [&o, n] {
                       tarvex::RMxN::Mul(tarvex::MatrixView<const float>(o.fm.data(), n, n),
                                         tarvex::MatrixView<const float>(o.fn.data(), n, n),
                                         tarvex::MatrixView<float>(o.fr.data(), n, n));
                     },
                     dgemm, eigen, most_rounds});
  }
  for (const std::size_t n : {256, 1024, 4096}) {
    Operands& o = store.emplace_back();
    o.dm = Operand<double>(n * n, engine);
    o.da = Operand<double>(n, engine);
    o.dr.resize(n);
    const int i = static_cast<int>(n);
    const double map_flops = 2.0 * static_cast<double>(n * n);
    cases.push_back({"LRMxN.MapCol " + std::to_string(n), "dgemv", 0.8, map_flops,
                     [&o, n] {
                       tarvex::LRMxN::MapCol(tarvex::MatrixView<const double>(o.dm.data(), n, n),
                                             o.da, o.dr);
                     },
                     [&o, i] {
                       cblas_dgemv(CblasRowMajor, CblasNoTrans, i, i, 1.0, o.dm.data(), i,
                                   o.da.data(), 1, 0.0, o.dr.data(), 1);
                     },
                     [&o, n] { tarvex::bench::EigenMapCol(o.dm.data(), o.da.data(), o.dr.data(), n); }});
    cases.push_back({"LRMxN.MapRow " + std::to_string(n), "dgemv", 0.8, map_flops,
                     [&o, n] {
                       tarvex::LRMxN::MapRow(o.da, tarvex::MatrixView<const double>(o.dm.data(), n, n),
                                             o.dr);
                     },
                     [&o, i] {
                       cblas_dgemv(CblasRowMajor, CblasTrans, i, i, 1.0, o.dm.data(), i,
                                   o.da.data(), 1, 0.0, o.dr.data(), 1);
                     },
                     [&o, n] { tarvex::bench::EigenMapRow(o.da.data(), o.dm.data(), o.dr.data(), n); }});
  }
  // In the first-level cache, and in the second.
  for (const std::size_t n : {1024, 65536}) {
    Operands& o = store.emplace_back();
    o.dm = Operand<double>(n, engine);
    o.dn = Operand<double>(n, engine);
    o.da = Operand<double>(n, engine);
    o.dr.resize(n);
    o.fm.assign(o.dm.begin(), o.dm.end());
    o.fn.assign(o.dn.begin(), o.dn.end());
    o.fr.resize(n);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::size_t k = 0; k < n; ++k) {
      o.weights.push_back((k % 2 == 0 ? 1.0 : -1.0) * (1.0 + std::ldexp(unit(engine) - 0.5, -19)));
    }
    AddSumCases<tarvex::RN>(cases, o, "RN", n);
    AddSumCases<tarvex::LRN>(cases, o, "LRN", n);
    AddElementWiseCases<tarvex::RN>(cases, o, "RN", n);
    AddElementWiseCases<tarvex::LRN>(cases, o, "LRN", n);
    const std::string size = " " + std::to_string(n);
    cases.push_back({"RN.ToLongReal" + size, "Eigen", 0.95, 0,
                     [&o] { tarvex::RN::ToLongReal(o.fm, o.dr); },
                     [&o, n] { tarvex::bench::EigenWiden(o.fm.data(), o.dr.data(), n); }, {}});
    cases.push_back({"LRN.ToReal" + size, "Eigen", 0.95, 0,
                     [&o] { tarvex::LRN::ToReal(o.dm, o.fr); },
                     [&o, n] { tarvex::bench::EigenNarrow(o.dm.data(), o.fr.data(), n); }, {}});
  }
  return cases;
}

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

std::string Load() {
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five, fifteen;
  loadavg >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

// A case's figures on the most threads it ran on.
struct OnMostThreads {
  std::string name;
  double vs_blas = 0;
  double speed_up = 0;
  double machine = 0;
};

// One case on each of the thread counts, each peer on as many: the median ratios to the BLAS peer
// and to Eigen, tarvex's rate, its speed-up over its own one-thread time, and, measured in the
// same rounds, the speed-up of the product tile's arithmetic on registers alone: what the
// machine's cores give together at the moment.
OnMostThreads CompareOnThreads(const std::string& name, double flops,
                               const std::function<void()>& ours,
                               const std::function<void()>& blas,
                               const std::function<void()>& eigen, int rounds,
                               const std::vector<int>& counts) {
  OnMostThreads most{name};
  double one_thread = 0;
  double one_thread_cores = 0;
  for (const int threads : counts) {
    tarvex::SetThreadCount(static_cast<unsigned>(threads));
    openblas_set_num_threads(threads);
    tarvex::bench::EigenUseThreads(threads);
    std::vector<double> vs_blas, vs_eigen, seconds, cores;
    // Each implementation's threads poll for a while after its last call (OpenBLAS's for about
    // 2^28 cycles, OpenMP's and tarvex's briefly) before they sleep; whoever runs next would
    // share the cores with them. So each one is timed after the others' threads have settled.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    const auto settled = [&settle](const std::function<void()>& run) {
      settle();
      return SecondsPerCall(run, 0.3);
    };
    for (int round = 0; round < rounds; ++round) {
      const double t_ours = settled(ours);
      vs_blas.push_back(settled(blas) / t_ours);
      vs_eigen.push_back(settled(eigen) / t_ours);
      seconds.push_back(t_ours);
      settle();
      cores.push_back(tarvex::bench::RegisterThroughput(threads));
    }
    const double t = Median(seconds);
    const double rate = Median(cores);
    if (threads == counts.front()) {
      one_thread = t;
      one_thread_cores = rate;
    }
    most = {name, Median(vs_blas), one_thread / t, rate / one_thread_cores};
    std::printf("%-16s %7d %9.2f %9.2f %9.2f %9.2f %9.2f\n", name.c_str(), threads, most.vs_blas,
                Median(vs_eigen), flops / t / 1e9, most.speed_up, most.machine);
  }
  return most;
}

// Triangularize of M at order n against dgetrf and PartialPivLU on a double copy. Each call
// starts from the same matrix; the copy is timed in every variant alike.
template <class M>
OnMostThreads CompareTriangularizeOnThreads(const std::string& name, std::size_t n,
                                            std::mt19937& engine, int rounds,
                                            const std::vector<int>& counts) {
  using E = typename M::ElemT;
  const std::vector<E> original = Operand<E>(n * n, engine);
  const std::vector<double> wide(original.begin(), original.end());
  std::vector<E> m(n * n);
  std::vector<double> w(n * n);
  std::vector<lapack_int> pivots(n);
  const auto i = static_cast<lapack_int>(n);
  return CompareOnThreads(
      name + std::to_string(n), 2.0 / 3.0 * static_cast<double>(n * n * n),
      [&] {
        m = original;
        M::Triangularize(tarvex::MatrixView<E>(m.data(), n, n), false);
      },
      [&] {
        w = wide;
        LAPACKE_dgetrf(LAPACK_COL_MAJOR, i, i, w.data(), i, pivots.data());
      },
      [&] {
        w = wide;
        tarvex::bench::EigenPartialPivLU(w.data(), n);
      },
      rounds, counts);
}

// Mul at n = 2048 and 4096 against dgemm, Triangularize at n = 2000 and 4000 against dgetrf,
// then the goals on the most threads: 0.9 of dgemm's speed, 0.5 of dgetrf's, and Mul of the
// largest order three quarters as many times as fast as on the fewest threads as it has more.
int CompareThreads(int rounds, const std::vector<int>& counts) {
  std::printf("CPU: %s, %u CPUs; OpenBLAS core: %s; load before: %s; %d rounds\n",
              CpuModel().c_str(), std::thread::hardware_concurrency(), openblas_get_corename(),
              Load().c_str(), rounds);
  std::printf("%-16s %7s %9s %9s %9s %9s %9s\n", "case", "threads", "vs BLAS", "vs Eigen",
              "GFLOP/s", "speed-up", "machine");
  std::mt19937 engine(2385);
  std::vector<OnMostThreads> products, eliminations;
  for (const std::size_t n : {2048, 4096}) {
    const std::vector<double> m = Operand<double>(n * n, engine);
    const std::vector<double> b = Operand<double>(n * n, engine);
    std::vector<double> r(n * n);
    const int i = static_cast<int>(n);
    products.push_back(CompareOnThreads(
        "LRMxN.Mul " + std::to_string(n), 2.0 * static_cast<double>(n * n * n),
        [&] {
          tarvex::LRMxN::Mul(tarvex::MatrixView<const double>(m.data(), n, n),
                             tarvex::MatrixView<const double>(b.data(), n, n),
                             tarvex::MatrixView<double>(r.data(), n, n));
        },
        [&] {
          cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, i, i, i, 1.0, m.data(), i,
                      b.data(), i, 0.0, r.data(), i);
        },
        [&] { tarvex::bench::EigenMul(m.data(), b.data(), r.data(), n); }, rounds, counts));
  }
  for (const std::size_t n : {2000, 4000}) {
    eliminations.push_back(
        CompareTriangularizeOnThreads<tarvex::LRMxN>("LRMxN.Tri ", n, engine, rounds, counts));
    eliminations.push_back(
        CompareTriangularizeOnThreads<tarvex::RMxN>("RMxN.Tri ", n, engine, rounds, counts));
  }
  std::printf("load after: %s\n", Load().c_str());
  const auto goal = [](const OnMostThreads& c, const char* what, double value, double least) {
    std::printf("%-16s %-8s %6.2f  goal %4.2f  %s\n", c.name.c_str(), what, value, least,
                value >= least ? "met" : "not met");
  };
  std::printf("goals on %d threads:\n", counts.back());
  for (const OnMostThreads& c : products) goal(c, "vs BLAS", c.vs_blas, 0.9);
  for (const OnMostThreads& c : eliminations) goal(c, "vs BLAS", c.vs_blas, 0.5);
  goal(products.back(), "speed-up", products.back().speed_up,
       0.75 * counts.back() / counts.front());
  std::printf("(the machine's own speed-up in the same rounds: %.2f)\n", products.back().machine);
  return 0;
}

namespace {

struct GemmLayout {
  const char* name;
  CBLAS_ORDER order;
  CBLAS_TRANSPOSE trans_a, trans_b;
};

// The storage of the n x n row-major x that op() in `order` turns back into x: x itself, or
// its transpose.
std::vector<double> StoredFor(const std::vector<double>& x, std::size_t n, CBLAS_ORDER order,
                              CBLAS_TRANSPOSE trans) {
  if ((order == CblasRowMajor) == (trans == CblasNoTrans)) return x;
  std::vector<double> t(x.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) t[j * n + i] = x[i * n + j];
  }
  return t;
}

}  // namespace

// OpenBLAS is linked; libtarvex_blas, which defines the same name, is opened with dlopen and its
// cblas_dgemm taken by dlsym, so that both run in this process. Each result is first checked
// against LRMxN::Mul on the row-major operands. Goal: 0.9 of OpenBLAS's speed.
int CompareBlasLibrary(int rounds, std::size_t largest, std::size_t smallest) {
  using Dgemm = decltype(&cblas_dgemm);
  void* library = dlopen(TARVEX_BLAS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  const auto ours = library ? reinterpret_cast<Dgemm>(dlsym(library, "cblas_dgemm")) : nullptr;
  if (ours == nullptr || ours == &cblas_dgemm) {
    std::fprintf(stderr, "libtarvex_blas's own cblas_dgemm not found in %s\n", TARVEX_BLAS_LIBRARY);
    return 1;
  }
  tarvex::SetThreadCount(1);
  openblas_set_num_threads(1);
  const char* coretype = std::getenv("OPENBLAS_CORETYPE");
  const char* l2 = std::getenv("OPENBLAS_L2_SIZE");
  std::printf("CPU: %s; OpenBLAS core %s (%s); OPENBLAS_CORETYPE %s, OPENBLAS_L2_SIZE %s\n",
              CpuModel().c_str(), openblas_get_corename(), openblas_get_config(),
              coretype ? coretype : "unset", l2 ? l2 : "unset");
  std::printf("one thread each; load before: %s; %d rounds, median of per-round ratios\n",
              Load().c_str(), rounds);
  std::printf("%-6s %-7s %9s %9s %9s  %s\n", "n", "layout", "tarvex", "OpenBLAS", "ratio",
              "goal 0.90 (GFLOP/s; ratio: tarvex's speed over OpenBLAS's)");
  constexpr GemmLayout kLayouts[] = {
      {"row NN", CblasRowMajor, CblasNoTrans, CblasNoTrans},
      {"col NN", CblasColMajor, CblasNoTrans, CblasNoTrans},
      {"row TN", CblasRowMajor, CblasTrans, CblasNoTrans},
      {"row NT", CblasRowMajor, CblasNoTrans, CblasTrans},
      {"col TT", CblasColMajor, CblasTrans, CblasTrans},
  };
  std::mt19937 engine(2385);
  bool all_met = true;
  for (std::size_t n = smallest; n <= largest; n *= 2) {
    const std::vector<double> a = Operand<double>(n * n, engine);
    const std::vector<double> b = Operand<double>(n * n, engine);
    std::vector<double> c(n * n), expected(n * n);
    tarvex::LRMxN::Mul(tarvex::MatrixView<const double>(a.data(), n, n),
                       tarvex::MatrixView<const double>(b.data(), n, n),
                       tarvex::MatrixView<double>(expected.data(), n, n));
    const int i = static_cast<int>(n);
    for (const GemmLayout& layout : kLayouts) {
      const std::vector<double> sa = StoredFor(a, n, layout.order, layout.trans_a);
      const std::vector<double> sb = StoredFor(b, n, layout.order, layout.trans_b);
      const auto call = [&](Dgemm dgemm) {
        return [&, dgemm] {
          dgemm(layout.order, layout.trans_a, layout.trans_b, i, i, i, 1.0, sa.data(), i,
                sb.data(), i, 0.0, c.data(), i);
        };
      };
      call(ours)();
      const std::vector<double> got = StoredFor(c, n, layout.order, CblasNoTrans);
      if (std::memcmp(got.data(), expected.data(), n * n * sizeof(double)) != 0) {
        std::printf("%-6zu %-7s differs from LRMxN::Mul\n", n, layout.name);
        return 1;
      }
      call(&cblas_dgemm)();
      std::vector<double> ratios, our_seconds, peer_seconds;
      for (int round = 0; round < rounds; ++round) {
        our_seconds.push_back(SecondsPerCall(call(ours), 0.3));
        peer_seconds.push_back(SecondsPerCall(call(&cblas_dgemm), 0.3));
        ratios.push_back(peer_seconds.back() / our_seconds.back());
      }
      const double flops = 2.0 * static_cast<double>(n) * static_cast<double>(n * n);
      const double ratio = Median(ratios);
      all_met = all_met && ratio >= 0.9;
      std::printf("%-6zu %-7s %9.2f %9.2f %9.2f  %s\n", n, layout.name,
                  flops / Median(our_seconds) / 1e9, flops / Median(peer_seconds) / 1e9, ratio,
                  ratio >= 0.9 ? "met" : "not met");
      std::fflush(stdout);
    }
  }
  std::printf("load after: %s; goal %s\n", Load().c_str(),
              all_met ? "met everywhere" : "not met everywhere");
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "threads") {
    std::vector<int> counts;
    for (const char* c = argc > 3 ? argv[3] : "1,2,4,8"; *c != '\0';) {
      char* end = nullptr;
      const long count = std::strtol(c, &end, 10);
      if (end == c || count < 1) {
        std::fprintf(stderr, "thread counts: a list such as 1,2,4,7\n");
        return 2;
      }
      counts.push_back(static_cast<int>(count));
      c = *end == ',' ? end + 1 : end;
    }
    return CompareThreads(argc > 2 ? std::atoi(argv[2]) : 3, counts);
  }
  if (argc > 1 && std::string_view(argv[1]) == "library") {
    return CompareBlasLibrary(argc > 2 ? std::atoi(argv[2]) : 3,
                              argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 4096,
                              argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 256);
  }
  tarvex::SetThreadCount(1);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::string_view filter = argc > 2 ? argv[2] : "";
  openblas_set_num_threads(1);
  tarvex::bench::EigenUseThreads(1);
  const std::vector<std::string_view> targets = tarvex::KernelTargets();
  std::printf("CPU: %s; load before: %s; %d rounds, median of per-round ratios\n",
              CpuModel().c_str(), Load().c_str(), rounds);
  std::printf("%-20s %-6s %5s", "case", "peer", "goal");
  for (const auto target : targets) std::printf(" %9.*s", static_cast<int>(target.size()), target.data());
  std::printf(" %9s %9s  %s\n", "vs Eigen", "GFLOP/s", "best target vs goal");

  std::vector<Operands> store;
  for (const Case& c : Cases(store)) {
    if (c.name.find(filter) == std::string::npos) continue;
    // Every sample long enough to hide the clock, short enough for seven rounds per case.
    constexpr double kSample = 0.15;
    std::vector<std::vector<double>> vs_peer(targets.size());
    std::vector<double> vs_eigen;
    std::vector<double> best_seconds;
    c.tarvex();
    c.openblas();
    if (c.eigen) c.eigen();
    const int case_rounds = c.most_rounds > 0 ? std::min(rounds, c.most_rounds) : rounds;
    for (int round = 0; round < case_rounds; ++round) {
      // A peer may be tarvex itself (Modify's is Mix), on its best target.
      tarvex::SetKernelTarget(targets.front());
      const double peer = SecondsPerCall(c.openblas, kSample);
      const double eigen = c.eigen ? SecondsPerCall(c.eigen, kSample) : 0;
      double best = 0;
      for (std::size_t t = 0; t < targets.size(); ++t) {
        tarvex::SetKernelTarget(targets[t]);
        const double ours = SecondsPerCall(c.tarvex, kSample);
        vs_peer[t].push_back(peer / ours);
        if (t == 0) best = ours;
      }
      vs_eigen.push_back(eigen / best);
      best_seconds.push_back(best);
    }
    tarvex::SetKernelTarget(targets.front());
    std::printf("%-20s %-6s %5.2f", c.name.c_str(), c.peer.c_str(), c.goal);
    for (const auto& ratios : vs_peer) std::printf(" %9.2f", Median(ratios));
    if (c.eigen) {
      std::printf(" %9.2f", Median(vs_eigen));
    } else {
      std::printf(" %9s", "-");
    }
    if (c.flops > 0) {
      std::printf(" %9.2f", c.flops / Median(best_seconds) / 1e9);
    } else {
      std::printf(" %9s", "-");
    }
    std::printf("  %s\n", Median(vs_peer.front()) >= c.goal ? "met" : "not met");
  }
  std::printf("load after: %s\n", Load().c_str());
}
