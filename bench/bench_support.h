#pragma once

// Shared by the benchmark programs: the median of each repeated benchmark, and the program's main loop.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kw::bench {

using Run = benchmark::BenchmarkReporter::Run;

/// The usual console table, and the median run of every benchmark repeated with aggregates handed to
/// `onMedian`, so a program can print its figures (ratios against a baseline of the same run) at the end.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    explicit MedianReporter(std::function<void(const Run&)> onMedian) : onMedian_(std::move(onMedian)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") onMedian_(run);
    }

  private:
    std::function<void(const Run&)> onMedian_;
};

/// True when the run's name contains `part` (names carry arguments and aggregate suffixes).
inline bool named(const Run& run, const std::string& part) {
    return run.benchmark_name().find(part) != std::string::npos;
}

/// Runs every registered benchmark through `reporter`; false when the arguments were not understood.
inline bool runAll(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace kw::bench
