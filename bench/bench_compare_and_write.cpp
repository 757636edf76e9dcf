// The library's road from two files to a written redline, on the shared
// large pair: what `vantorel compare -o` costs without the program around
// it. bench_compare_cli.py runs this beside the program and compares.
//   BM_CompareAndWrite       run_comparison and write_comparison_outputs
//                            with an output path
//   BM_CompareAndWritePdf    the same with a PDF path as well
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "large_pair.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"

using namespace vantorel;

namespace {

using bench::kCorpus;
using bench::kOptions;

std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string("vantorel-bench-") + std::to_string(::getpid()) + name);
}

void run(benchmark::State& state, bool with_pdf) {
    const auto output = scratch("-redline.docx");
    const auto pdf = scratch("-report.pdf");
    for (auto _ : state) {
        const CompareDocumentsRequest request{.original = kCorpus / "original.docx",
                                              .revised = kCorpus / "revised.docx",
                                              .outputs = {output, with_pdf ? std::optional(pdf) : std::nullopt},
                                              .options = kOptions};
        auto result = run_comparison(request);
        Status written = result ? write_comparison_outputs(request, *result) : Status(fail(result.error()));
        if (!written) {
            state.SkipWithError(written.error().to_string().c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    std::filesystem::remove(pdf, ignored);
}

void BM_CompareAndWrite(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_CompareAndWrite)->Unit(benchmark::kMillisecond);

void BM_CompareAndWritePdf(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_CompareAndWritePdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
