// Worst-case inputs for the sequence diff: two long token lists with little
// or nothing in common, where the edit distance is close to N + M.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/diff/diff.h"

namespace {

std::vector<std::uint64_t> tokens(std::size_t count, std::uint64_t vocabulary, std::uint64_t base, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<std::uint64_t> pick(0, vocabulary - 1);
    std::vector<std::uint64_t> out(count);
    for (auto& t : out) t = base + pick(rng);
    return out;
}

// No token shared: the distance is exactly N + M.
void BM_DiffDisjoint(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto a = tokens(n, 5000, 0, 1);
    const auto b = tokens(n, 5000, 1'000'000, 2);
    for (auto _ : state) benchmark::DoNotOptimize(vantorel::diff_ranges(a, b));
}

// Two unrelated texts over one vocabulary of common words.
void BM_DiffUnrelatedText(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto a = tokens(n, 2000, 0, 3);
    const auto b = tokens(n, 2000, 0, 4);
    for (auto _ : state) benchmark::DoNotOptimize(vantorel::diff_ranges(a, b));
}

}  // namespace

BENCHMARK(BM_DiffDisjoint)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffUnrelatedText)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
