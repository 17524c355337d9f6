// SPDX-License-Identifier: MIT
// Registers tables of benchmark cases with Google Benchmark. Every case runs the library's
// procedure, the plain scalar loop it must agree with, and each peer library found, on the same
// operands; the library's run posts a number only if its result equals the loop's bit for bit.
//
// An Operands type holds everything one call reads and writes: it is built from a size with
// fixed pseudo-random contents, copyable, and compared bit for bit (texts byte for byte) by
// IdenticalTo.
#ifndef TARVEX_BENCH_HARNESS_H_
#define TARVEX_BENCH_HARNESS_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace tarvex::bench {

template <class Operands>
using Procedure = void (*)(Operands&);

// What a case's throughput counts; each unit posts its own rate counter.
enum class Unit { kBytes, kFlops, kTextBytes };

inline const char* CounterName(Unit unit) {
  switch (unit) {
    case Unit::kBytes:
      return "bytes_per_second";
    case Unit::kFlops:
      return "flop_per_second";
    case Unit::kTextBytes:
      return "text_bytes_per_second";
  }
  std::abort();
}

// The work of one call, computed from the operands as built, outside every timing. The same
// figure serves every implementation of a case, so throughputs compare as times do.
template <class Operands>
struct Work {
  Unit unit;
  double (*per_call)(const Operands& inputs);
};

// The work of a case that reads and writes kBytes per element of its operands, every pass
// counted; Operands::Elements() gives the element count.
template <class Operands, std::size_t kBytes>
constexpr Work<Operands> kElementBytes{Unit::kBytes, [](const Operands& inputs) {
                                         return static_cast<double>(kBytes * inputs.Elements());
                                       }};

template <class Operands>
struct Case {
  const char* name;
  Work<Operands> work;
  Procedure<Operands> library;
  Procedure<Operands> scalar;
  // For an operation that wears its operands out when repeated in place: every iteration then
  // starts from a fresh copy, made outside the timed region.
  bool needs_fresh_operands = false;
};

// A peer library's version of some cases, found by case name.
template <class Operands>
struct PeerProcedure {
  const char* case_name;
  Procedure<Operands> run;
};

template <class Operands>
struct Peer {
  const char* name;
  std::span<const PeerProcedure<Operands>> procedures;
};

namespace internal {

// Built once per size, outside every timing.
template <class Operands>
const Operands& Inputs(std::size_t n) {
  static std::map<std::size_t, Operands> inputs;
  return inputs.try_emplace(n, n).first->second;
}

template <class Operands>
bool LibraryAgreesWithScalarLoop(const Case<Operands>& c, std::size_t n) {
  Operands by_library = Inputs<Operands>(n);
  Operands by_loop = Inputs<Operands>(n);
  c.library(by_library);
  c.scalar(by_loop);
  return by_library.IdenticalTo(by_loop);
}

template <class Operands>
void Measure(benchmark::State& state, const Case<Operands>& c, Procedure<Operands> run,
             std::size_t n) {
  Operands operands = Inputs<Operands>(n);
  if (c.needs_fresh_operands) {
    for (auto _ : state) {
      operands = Inputs<Operands>(n);
      const auto start = std::chrono::steady_clock::now();
      run(operands);
      benchmark::ClobberMemory();
      const auto stop = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
  } else {
    for (auto _ : state) {
      run(operands);
      benchmark::ClobberMemory();
    }
  }
  const double work =
      static_cast<double>(state.iterations()) * c.work.per_call(Inputs<Operands>(n));
  state.counters[CounterName(c.work.unit)] = benchmark::Counter(work, benchmark::Counter::kIsRate);
}

template <class Operands>
void Register(const std::string& name, const Case<Operands>& c, Procedure<Operands> run,
              std::size_t n, bool verify, double min_seconds) {
  benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(
      name.c_str(), [&c, run, n, verify](benchmark::State& state) mutable {
        if (verify) {
          if (!LibraryAgreesWithScalarLoop(c, n)) {
            state.SkipWithError("the library's result differs from the scalar loop's");
            return;
          }
          verify = false;  // once per case and size
        }
        Measure(state, c, run, n);
      });
  if (c.needs_fresh_operands) registered->UseManualTime();
  if (min_seconds > 0) registered->MinTime(min_seconds);
}

}  // namespace internal

// Registers "<instance>.<case>/<size>/<implementation>" for every case and size, the
// implementations being "tarvex", "scalar" and the name of each peer that has the case. Slow cases
// may shorten Google Benchmark's minimum measuring time per benchmark (min_seconds > 0).
template <class Operands>
void RegisterCases(std::string_view instance, std::span<const Case<Operands>> cases,
                   std::span<const Peer<Operands>> peers, std::span<const std::size_t> sizes,
                   double min_seconds = 0) {
  for (const Peer<Operands>& peer : peers) {
    for (const PeerProcedure<Operands>& procedure : peer.procedures) {
      const auto named = [&](const Case<Operands>& c) {
        return std::string_view(c.name) == procedure.case_name;
      };
      if (std::ranges::none_of(cases, named)) {
        std::fprintf(stderr, "%s: no case is named %s\n", peer.name, procedure.case_name);
        std::abort();
      }
    }
  }
  for (const Case<Operands>& c : cases) {
    for (const std::size_t n : sizes) {
      const std::string stem = std::string(instance) + "." + c.name + "/" + std::to_string(n) + "/";
      internal::Register(stem + "tarvex", c, c.library, n, true, min_seconds);
      internal::Register(stem + "scalar", c, c.scalar, n, false, min_seconds);
      for (const Peer<Operands>& peer : peers) {
        for (const PeerProcedure<Operands>& procedure : peer.procedures) {
          if (std::string_view(procedure.case_name) == c.name) {
            internal::Register(stem + peer.name, c, procedure.run, n, false, min_seconds);
          }
        }
      }
    }
  }
}

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_HARNESS_H_
