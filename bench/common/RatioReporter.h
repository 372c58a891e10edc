#pragma once

// The console reporter of a benchmark program that compares its benchmarks with baselines in one
// run: the usual lines, then a table of each benchmark's time over each baseline's time at the
// same arguments, all that follows the name ("BM_Render/512" over "BM_Copy/512",
// "BM_Process/frames:64/automated:1" over "BM_Module/frames:64/automated:1").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace varnel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Column {
        std::string heading;  // "x copy"
        std::string baseline; // the baseline's name without its argument, "BM_Copy"
    };

    explicit RatioReporter(std::vector<Column> columns) : columns_(std::move(columns)) {}
    ~RatioReporter() override = default;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark, else its one run.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : medians_)
            times_[name] = time;
        std::printf("\n%-40s", "benchmark");
        for (const Column& column : columns_)
            std::printf(" %14s", column.heading.c_str());
        std::printf("\n");
        for (const auto& [name, time] : times_) {
            const auto slash = name.find('/');
            const std::string argument = slash == std::string::npos ? "" : name.substr(slash);
            std::printf("%-40s", name.c_str());
            for (const Column& column : columns_) {
                const auto baseline = times_.find(column.baseline + argument);
                std::printf(" %14.3f", baseline == times_.end() ? 0.0 : time / baseline->second);
            }
            std::printf("\n");
        }
        MoreTables();
    }

protected:
    // For a program's own tables after the ratios.
    virtual void MoreTables() const {}
    // A benchmark's time by its full name, 0 when it did not run.
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }
    const std::map<std::string, double>& Times() const { return times_; }

private:
    std::vector<Column> columns_;
    std::map<std::string, double> times_;
    std::map<std::string, double> medians_;
};

} // namespace varnel::bench
