// The whole Word redline against the cost of just opening and writing the
// packages, on the shared large pair (2,300 paragraphs, 100,000 words), and
// the redline's growth on generated pairs of one and four times a base size.
//   BM_OpenParseWrite       open both packages, parse both document.xml, write one package
//   BM_BuildRedline         build_redline + package_bytes of the opened pair
//   BM_GeneratedRedline/N   build_redline + package_bytes of a generated pair, N times the base size
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/compare/build.h"
#include "large_pair.h"
#include "office/package/package.h"

using namespace vantorel;

namespace {

using bench::kCorpus;
using bench::kOptions;
using bench::must_open;

void BM_OpenParseWrite(benchmark::State& state) {
    for (auto _ : state) {
        Package original = must_open(kCorpus / "original.docx");
        Package revised = must_open(kCorpus / "revised.docx");
        auto a = read_xml_part(original, "word/document.xml");
        auto b = read_xml_part(revised, "word/document.xml");
        auto bytes = package_bytes(revised);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_BuildRedline(benchmark::State& state) {
    const Package original = must_open(kCorpus / "original.docx");
    const Package revised = must_open(kCorpus / "revised.docx");
    for (auto _ : state) {
        Result<Redline> redline = build_redline(original, revised, kOptions, true);
        if (!redline) {
            state.SkipWithError(redline.error().to_string().c_str());
            return;
        }
        auto bytes = package_bytes(redline->package);
        benchmark::DoNotOptimize(bytes);
    }
}

// A pair of generated documents: paragraphs of pseudo-random words with
// bold runs, a table every 50 paragraphs, a header; the revised side changes
// words in every fifth paragraph, drops every 23rd and inserts every 31st,
// and moves one paragraph in every 200.
std::pair<Package, Package> generated_pair(int paragraphs) {
    static const char* const kWords[] = {
        "contract",  "party", "shall",   "within", "thirty", "days",    "notice",   "the",  "agreement", "of",
        "terminate", "and",   "payment", "to",     "such",   "written", "provided", "that", "Supplier",  "Customer"};
    std::uint32_t seed = 7;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto sentence = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += std::string(i ? " " : "") + kWords[next() % 20];
        return out;
    };
    auto paragraph = [](const std::string& a, const std::string& b) {
        return "<w:p><w:r><w:t xml:space=\"preserve\">" + a + " </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>" + b +
               "</w:t></w:r></w:p>";
    };
    std::string original_body, revised_body, moved;
    for (int i = 0; i < paragraphs; ++i) {
        const std::string a = sentence(30), b = sentence(12);
        const std::string p = paragraph(a, b);
        if (i % 50 == 0) {
            const std::string table = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>" + sentence(3) +
                                      "</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>" + sentence(3) +
                                      "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
            original_body += table;
            revised_body += table;
        }
        original_body += p;
        if (i % 200 == 100) {
            moved += p;
            continue;
        }
        if (i % 23 == 0) continue;
        if (i % 31 == 0) revised_body += paragraph(sentence(20), sentence(5));
        revised_body += i % 5 == 0 ? paragraph(sentence(3) + " " + a.substr(a.size() / 3), b) : p;
        if (i % 200 == 199) revised_body += moved, moved.clear();
    }
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    auto document = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
               "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
               body + "<w:sectPr/></w:body></w:document>";
    };
    Package original, revised;
    put_part(original, "[Content_Types].xml", types);
    put_part(original, "word/document.xml", document(original_body));
    put_part(revised, "[Content_Types].xml", types);
    put_part(revised, "word/document.xml", document(revised_body));
    return {std::move(original), std::move(revised)};
}

void BM_GeneratedRedline(benchmark::State& state) {
    const auto [original, revised] = generated_pair(static_cast<int>(state.range(0)) * 600);
    for (auto _ : state) {
        Result<Redline> redline = build_redline(original, revised, kOptions, true);
        if (!redline) {
            state.SkipWithError(redline.error().to_string().c_str());
            return;
        }
        auto bytes = package_bytes(redline->package);
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

BENCHMARK(BM_OpenParseWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRedline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedRedline)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The redline reads its two documents on two threads. glibc hands a
// thread's heap back to the system as soon as it is empty, so from the
// second iteration on one reading would run on fresh pages while the other
// reuses the main heap. Freed memory is kept instead, as in a program that
// compares one pair after another, and buffers below 32 MiB come from the
// heap as glibc's own adaptive threshold would have them; both measurements
// run under the same settings.
int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
