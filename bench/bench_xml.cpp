// Parse and write speed of the XML tree on a generated WordprocessingML body,
// against libxml2's DOM parser on the same bytes.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/xml/xml.h"

namespace {

// A document.xml of about `target` bytes: paragraphs with properties, runs
// with formatting, preserved spaces, references, bookmarks and a table now
// and then, as Word writes them.
std::string make_document(std::size_t target) {
    std::string out;
    // The slack covers the last paragraph, which may cross the target, and the closing section, so
    // the string need not be reallocated near its full size.
    out.reserve(target + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    out +=
        "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>";
    // The entries are markup, not plain text: the entities are already escaped because the words
    // are appended to the body as they stand.
    static const char* const words[] = {"the",    "Supplier", "shall",  "deliver", "Goods",     "within",
                                        "thirty", "(30)",     "days",   "of",      "receipt",   "Purchase",
                                        "Order",  "&amp;",    "&quot;", "Buyer",   "Agreement", "clause"};
    // A fixed seed gives the same bytes on every run, so timings of separate runs compare. The
    // state wraps modulo 2^32, and the shift drops its low bits, which repeat with short periods
    // and would show in the small remainders taken below.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::size_t paragraph = 0;
    // The size is tested only between paragraphs, so the body ends on a whole one and the result
    // is somewhat longer than the target.
    while (out.size() < target) {
        ++paragraph;
        char ids[64];
        // next() stays below 2^24, so the eight digits start with two zeros; with the terminator
        // they take 9 of the 64 bytes.
        std::snprintf(ids, sizeof ids, "%08X", static_cast<unsigned>(next()));
        if (paragraph % 40 == 0) {
            out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
            for (int row = 0; row < 3; ++row) {
                out += "<w:tr>";
                for (int cell = 0; cell < 3; ++cell)
                    out +=
                        "<w:tc><w:tcPr><w:tcW w:w=\"3005\" "
                        "w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc>";
                out += "</w:tr>";
            }
            out += "</w:tbl>";
        }
        out += "<w:p w14:paraId=\"";
        out += ids;
        out +=
            "\" w14:textId=\"77777777\" w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\">"
            "<w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/>"
            "<w:jc w:val=\"both\"/></w:pPr>";
        // The same test guards the bookmark's end below; the two must stay alike, or starts and
        // ends no longer pair up.
        if (paragraph % 7 == 0) out += "<w:bookmarkStart w:id=\"1\" w:name=\"_Ref1\"/>";
        // Two to six runs, as the remainder is 0 to 4.
        int runs = 2 + static_cast<int>(next() % 5);
        for (int r = 0; r < runs; ++r) {
            out += "<w:r w:rsidRPr=\"00112233\"><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>";
            if (next() % 3 == 0) out += "<w:b/><w:bCs/>";
            out += "<w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">";
            int count = 3 + static_cast<int>(next() % 12);
            for (int w = 0; w < count; ++w) {
                out += words[next() % (sizeof words / sizeof words[0])];
                // Every word is followed by a space, the last one too, which is why the text
                // element asks for its space to be preserved.
                out += ' ';
            }
            out += "</w:t></w:r>";
        }
        if (paragraph % 7 == 0) out += "<w:bookmarkEnd w:id=\"1\"/>";
        out += "</w:p>";
    }
    out +=
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
        "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
        "</w:body></w:document>";
    return out;
}

const std::string& document() {
    // 24 MiB, built on the first call and then shared. Each benchmark calls this before its loop,
    // so generation is not timed.
    static const std::string doc = make_document(24u << 20);
    return doc;
}

// The parsed tree goes out of scope within the loop body, so freeing it is timed along with the
// parse, as it is for libxml2 below.
void BM_parse_xml(benchmark::State& state) {
    const std::string& doc = document();
    for (auto _ : state) {
        auto parsed = vantorel::parse_xml(doc);
        if (!parsed) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError(parsed.error().to_string().c_str());
            return;
        }
        benchmark::DoNotOptimize(parsed->children.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_libxml2_xmlReadMemory(benchmark::State& state) {
    const std::string& doc = document();
    for (auto _ : state) {
        // The size fits an int at 24 MiB; a target of 2 GiB or more would not. XML_PARSE_HUGE
        // lifts the parser's built-in size limits.
        xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "document.xml", nullptr,
                                         XML_PARSE_NONET | XML_PARSE_HUGE);
        if (!parsed) {
            state.SkipWithError("libxml2 failed");
            return;
        }
        benchmark::DoNotOptimize(parsed);
        // The caller owns the tree, so without this each iteration would leak a whole document.
        xmlFreeDoc(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_write_xml(benchmark::State& state) {
    const std::string& doc = document();
    // Parsed once, outside the loop, so that only writing is timed.
    auto parsed = vantorel::parse_xml(doc);
    if (!parsed) {
        state.SkipWithError(parsed.error().to_string().c_str());
        return;
    }
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out;
        // A fresh string each time, reserved far below the final size, so its growth is part of
        // the measurement.
        out.reserve(64 * 1024);
        vantorel::write_xml(*parsed, out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts the bytes written, which need not equal the bytes parsed.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_parse_xml)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_libxml2_xmlReadMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_write_xml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
