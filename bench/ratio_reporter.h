// SPDX-License-Identifier: MIT
// The console report, followed by one table that sets tarvex beside each other implementation
// of the same case and size, measured in the same run.
#ifndef TARVEX_BENCH_RATIO_REPORTER_H_
#define TARVEX_BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tarvex::bench {

// Reads benchmark names of the form "<case>/<size>/<implementation>". With repetitions the
// median stands for the case.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 protected:
  // The seconds per call measured for "<case>/<size>" by `implementation`; 0 if none was.
  double SecondsOf(const std::string& row, const std::string& implementation) const;

 private:
  struct Measurement {
    double seconds;
    double rate;       // of the case's unit, per second
    const char* unit;  // "GB/s", "GFLOP/s" or "MB/s"
  };

  std::vector<std::string> rows_;             // "<case>/<size>", in the order run
  std::vector<std::string> implementations_;  // in the order first seen
  std::map<std::string, std::map<std::string, Measurement>> measurements_;
};

}  // namespace tarvex::bench

#endif  // TARVEX_BENCH_RATIO_REPORTER_H_
