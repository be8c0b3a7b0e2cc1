// Prints, after the usual table, each measured pair as a ratio of ours to the
// baseline, with the goal it must meet, and each time that has a ceiling of
// its own against it.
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

struct Ceiling {
  std::string what;
  std::string ours;     // benchmark name
  double microseconds;  // 0 for none
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::vector<Ratio> ratios, std::vector<Ceiling> ceilings)
      : ratios_(std::move(ratios)), ceilings_(std::move(ceilings)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      microseconds_[run.benchmark_name()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
    }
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
    for (const auto& c : ceilings_) {
      if (!microseconds_.count(c.ours)) continue;
      const double us = microseconds_[c.ours];
      std::printf("%-40s %6.2f us", c.what.c_str(), us);
      if (c.microseconds > 0) {
        std::printf("  (goal: at most %.0f us) %s", c.microseconds, us <= c.microseconds ? "met" : "MISSED");
      }
      std::printf("\n");
    }
  }

 private:
  std::vector<Ratio> ratios_;
  std::vector<Ceiling> ceilings_;
  std::map<std::string, double> times_;
  std::map<std::string, double> microseconds_;
};

// Runs the registered benchmarks and prints the ratios and ceilings.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios, std::vector<Ceiling> ceilings = {}) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(ratios), std::move(ceilings));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace velora::bench
