// SPDX-License-Identifier: MIT
#include "ratio_reporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tarvex::bench {
namespace {

// Passes every run to the normal console report while collecting a time and a rate for each row
// and implementation, then prints a table comparing tarvex with its peers. ReportRuns splits a
// benchmark's name at its last slash and files the figures in measurements_, while rows_ and
// implementations_ keep the first-seen order that the map's sorted keys would lose. Finalize reads
// all three, so it must come after the last batch of runs.
constexpr char kLibrary[] = "tarvex";

// The rate counters the harness posts, with the scale and unit each is shown in.
struct RateCounter {
  const char* name;
  double scale;
  const char* unit;
};

// The first match in this order wins, so a run posting both bytes_per_second and flop_per_second
// is shown in GB/s.
constexpr RateCounter kRateCounters[] = {
    {"bytes_per_second", 1e9, "GB/s"},
    {"flop_per_second", 1e9, "GFLOP/s"},
    {"text_bytes_per_second", 1e6, "MB/s"},
};

}  // namespace

// Colour is chosen only when stdout is a terminal, which keeps escape codes out of redirected
// output.
RatioReporter::RatioReporter()
    : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  benchmark::ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Single repetitions are stored too, each replacing the one before, so the median stands only
    // if it arrives after them.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    // A run that failed its check, or ended in an error, posts no throughput.
    const RateCounter* counter = std::ranges::find_if(
        kRateCounters, [&run](const RateCounter& c) { return run.counters.contains(c.name); });
    // Runs with other counters, such as UpdateCeiling's updates_per_second, stay out of the table.
    if (counter == std::ranges::end(kRateCounters)) continue;
    const std::string& name = run.run_name.function_name;
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    // "Dot/1024/tarvex" gives row "Dot/1024" and implementation "tarvex".
    const std::string row = name.substr(0, slash);
    const std::string implementation = name.substr(slash + 1);
    // Must precede the store below, whose operator[] creates the row.
    if (!measurements_.contains(row)) rows_.push_back(row);
    if (std::ranges::find(implementations_, implementation) == implementations_.end()) {
      implementations_.push_back(implementation);
    }
    // The time is per iteration in the run's own unit: 250 ns / 1e9 is 2.5e-7 s.
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    measurements_[row][implementation] = {
        seconds, run.counters.at(counter->name).value / counter->scale, counter->unit};
  }
}

double RatioReporter::SecondsOf(const std::string& row, const std::string& implementation) const {
  const auto by_row = measurements_.find(row);
  if (by_row == measurements_.end()) return 0;
  const auto measured = by_row->second.find(implementation);
  return measured == by_row->second.end() ? 0 : measured->second.seconds;
}

void RatioReporter::Finalize() {
  benchmark::ConsoleReporter::Finalize();
  std::ostream& out = GetOutputStream();
  std::vector<std::string> peers;
  std::ranges::copy_if(implementations_, std::back_inserter(peers),
                       [](const std::string& name) { return name != kLibrary; });
  std::size_t width = 4;
  for (const std::string& row : rows_) width = std::max(width, row.size());

  char cell[64];
  out << "\ntarvex throughput, and its speed-up over each peer: peer time / tarvex time "
         "(above 1: tarvex is faster)\n";
  // 17 is the width of the rate cells below: 9 for the number, a space, 7 for the unit.
  std::snprintf(cell, sizeof cell, "%-*s %17s", static_cast<int>(width), "case", "tarvex");
  out << cell;
  for (const std::string& peer : peers) {
    std::snprintf(cell, sizeof cell, " %9s", peer.c_str());
    out << cell;
  }
  out << '\n';
  for (const std::string& row : rows_) {
    const std::map<std::string, Measurement>& by_implementation = measurements_[row];
    const auto library = by_implementation.find(kLibrary);
    std::snprintf(cell, sizeof cell, "%-*s", static_cast<int>(width), row.c_str());
    out << cell;
    if (library == by_implementation.end()) {
      out << "  (no valid tarvex run)\n";
      continue;
    }
    std::snprintf(cell, sizeof cell, " %9.2f %-7s", library->second.rate, library->second.unit);
    out << cell;
    for (const std::string& peer : peers) {
      const auto measured = by_implementation.find(peer);
      if (measured == by_implementation.end()) {
        std::snprintf(cell, sizeof cell, " %9s", "-");
      } else {
        // A peer at 3e-7 s against 1e-7 s for tarvex prints 3.00.
        std::snprintf(cell, sizeof cell, " %9.2f",
                      measured->second.seconds / library->second.seconds);
      }
      out << cell;
    }
    out << '\n';
  }
}

}  // namespace tarvex::bench
