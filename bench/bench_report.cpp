// The PDF report of the shared large pair (2,300 paragraphs, 100,000 words)
// against building its redline, in the same loop so that the ratio is of one
// machine state. The "ratio" counter of BM_ReportAgainstRedline is
// report time / redline time (target: at most 3).
//   BM_BuildRedline            build_redline of the opened pair
//   BM_ReportPdf               the report of that redline (read back, comments, layout, PDF)
//   BM_ReportAgainstRedline    both, with the ratio
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "document/comments/word_comments.h"
#include "document/display/reader.h"
#include "engine/compare/build.h"
#include "large_pair.h"
#include "office/package/package.h"
#include "outputs/report/comparison_report.h"

using namespace vantorel;

namespace {

using bench::kCorpus;
using bench::kOptions;
using bench::must_open;

struct Pair {
    Package original = must_open(kCorpus / "original.docx");
    Package revised = must_open(kCorpus / "revised.docx");
    ReportComparison entry = new_report_comparison(kCorpus / "original.docx", kCorpus / "revised.docx", kOptions.date);
};

const Pair& pair() {
    static const Pair instance;
    return instance;
}

// The report of the redline as a comparison writes it: read back, both
// documents' comments placed on it, its counts.
Result<std::vector<std::uint8_t>> report_of(const Redline& redline) {
    auto preview = read_preview(redline.package);
    if (!preview) return fail(std::move(preview.error()));
    std::vector<PlacedComment> comments;
    if (auto placed = compared_word_comments(*preview, pair().original, pair().revised)) comments = std::move(*placed);
    return write_comparison_report(*preview, comments, count_changes(redline.summary), nullptr, pair().entry,
                                   ReportOptions{});
}

void BM_BuildRedline(benchmark::State& state) {
    for (auto _ : state) {
        auto redline = build_redline(pair().original, pair().revised, kOptions, true);
        if (!redline) {
            state.SkipWithError(redline.error().to_string().c_str());
            return;
        }
        benchmark::DoNotOptimize(redline);
    }
}
BENCHMARK(BM_BuildRedline)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State& state) {
    auto redline = build_redline(pair().original, pair().revised, kOptions, true);
    if (!redline) {
        state.SkipWithError(redline.error().to_string().c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto pdf = report_of(*redline);
        if (!pdf) {
            state.SkipWithError(pdf.error().to_string().c_str());
            return;
        }
        bytes = pdf->size();
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pdf_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

void BM_ReportAgainstRedline(benchmark::State& state) {
    double redline_seconds = 0, report_seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto redline = build_redline(pair().original, pair().revised, kOptions, true);
        const auto t1 = std::chrono::steady_clock::now();
        if (!redline) {
            state.SkipWithError(redline.error().to_string().c_str());
            return;
        }
        auto pdf = report_of(*redline);
        const auto t2 = std::chrono::steady_clock::now();
        if (!pdf) {
            state.SkipWithError(pdf.error().to_string().c_str());
            return;
        }
        benchmark::DoNotOptimize(pdf);
        redline_seconds += std::chrono::duration<double>(t1 - t0).count();
        report_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["redline_ms"] = 1000 * redline_seconds / static_cast<double>(state.iterations());
    state.counters["report_ms"] = 1000 * report_seconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = report_seconds / redline_seconds;
}
BENCHMARK(BM_ReportAgainstRedline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
