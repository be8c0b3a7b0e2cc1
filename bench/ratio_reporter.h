// Prints, after the usual table, each measured pair as a ratio of ours to the
// baseline, with the goal it must meet.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace velora::bench {

struct Ratio {
  std::string what;
  std::string ours;      // benchmark name
  std::string baseline;  // benchmark name
  double goal;           // at most this many times the baseline; 0 for none
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& r : ratios_) {
      if (!times_.count(r.ours) || !times_.count(r.baseline) || times_[r.baseline] <= 0) continue;
      const double ratio = times_[r.ours] / times_[r.baseline];
      std::printf("%-40s %6.2f", r.what.c_str(), ratio);
      if (r.goal > 0) std::printf("  (goal: at most %.1f) %s", r.goal, ratio <= r.goal ? "met" : "MISSED");
      std::printf("\n");
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks and prints the ratios.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace velora::bench
