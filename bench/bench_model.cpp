// Reading a 2,000-paragraph body into the document model, against parsing
// the same document.xml twice.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/model/document_model.h"
#include "support/xml/xml.h"

using namespace vantorel;

namespace {

// A document shaped like Word's own output: rsid attributes, several runs
// per paragraph with run properties, words split across runs, bookmarks,
// hyperlinks, proofing marks, a complex field now and then, and a small
// table every hundred paragraphs.
std::string make_document(int paragraphs) {
    static const char* const kWords[] = {
        "contract",
        "party",
        "shall",
        "within",
        "thirty",
        "days",
        "notice",
        "the",
        "agreement",
        "of",
        "terminate",
        "and",
        "payment",
        "to",
        "such",
        "written",
        "provided",
        "that",
        "Supplier",
        "Customer",
        "clause",
        "hereof",
        "any",
        "obligations",
        "in",
        "respect",
        "services",
        "delivered",
        "1,000",
        "3.14",
        "don\xE2\x80\x99t",
        "rock'n'roll",
    };
    // Computed from the array, so a word added or removed above keeps the modulo in words() within
    // bounds.
    constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);
    // The fixed seed makes each run of the program build the same text, so timings stay
    // comparable. Unsigned arithmetic wraps at 2^32, and the shift drops the low eight bits, which
    // repeat with short periods in a generator of this kind. The first draw is 342300, so
    // paragraph 0 gets 3 + 342300 % 5 = 3 runs. An extra draw anywhere changes all the text after
    // it.
    std::uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto words = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i) out += ' ';
            out += kWords[next() % kWordCount];
        }
        return out;
    };
    // The text goes in unescaped, which works because no entry of kWords holds '<' or '&'. One
    // draw picks the formatting, and one value in four leaves the run without properties.
    auto run = [&](const std::string& text) {
        std::string out = "<w:r w:rsidR=\"00A1B2C3\">";
        switch (next() % 4) {
        case 0:
            out += "<w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:lang w:val=\"en-GB\"/></w:rPr>";
            break;
        case 1: out += "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"24\"/></w:rPr>"; break;
        case 2: out += "<w:rPr><w:i/><w:color w:val=\"1F3864\"/></w:rPr>"; break;
        default: break;
        }
        out += "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
        return out;
    };

    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:body>";
    for (int p = 0; p < paragraphs; ++p) {
        xml += "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\" w14:paraId=\"" + std::to_string(0x10000 + p) +
               "\" w14:textId=\"77777777\">";
        xml +=
            "<w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:after=\"120\"/><w:rPr><w:lang "
            "w:val=\"en-GB\"/></w:rPr></w:pPr>";
        // The condition must stay the same as the one for the bookmarkEnd below, or a bookmark is
        // left open or closed without a start. Both write p as the id, which pairs them.
        if (p % 7 == 0)
            xml += "<w:bookmarkStart w:id=\"" + std::to_string(p) + "\" w:name=\"_Ref" + std::to_string(p) + "\"/>";
        // Between 3 and 7 runs. The lower bound matters: runs 1 and 2 exist in each body
        // paragraph, so the proofing mark and the hyperlink below appear wherever p calls for
        // them.
        int runs = 3 + static_cast<int>(next() % 5);
        for (int r = 0; r < runs; ++r) {
            std::string text = words(2 + static_cast<int>(next() % 9));
            // The last run gets no trailing space and, through the short circuit, makes no draw.
            if (r + 1 < runs) text += (next() % 3 == 0) ? "" : " ";  // some words continue in the next run
            if (r == 1 && p % 5 == 0) xml += "<w:proofErr w:type=\"spellStart\"/>";
            if (r == 2 && p % 11 == 0) {
                // The ids cycle through rId10 to rId13, the four that relationship_keys() defines:
                // p = 11 gives rId13, p = 22 gives rId12. Change both places together.
                xml += "<w:hyperlink r:id=\"rId" + std::to_string(10 + p % 4) + "\" w:history=\"1\">" + run(text) +
                       "</w:hyperlink>";
            } else {
                xml += run(text);
            }
        }
        // A complex field is a sequence of sibling runs: begin, instruction, separate, the cached
        // result and end. The result goes through run(), so its formatting varies like that of
        // ordinary text.
        if (p % 13 == 0) {
            xml +=
                "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
                "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                run("7") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
        }
        if (p % 7 == 0) xml += "<w:bookmarkEnd w:id=\"" + std::to_string(p) + "\"/>";
        xml += "</w:p>";
        // The table comes after the paragraph and does not replace it: 2,000 paragraphs give 20
        // tables, the first behind p = 99, with 120 cell paragraphs on top.
        if (p % 100 == 99) {
            xml +=
                "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
                "<w:tblGrid><w:gridCol w:w=\"4675\"/><w:gridCol w:w=\"4675\"/></w:tblGrid>";
            for (int row = 0; row < 3; ++row) {
                xml += "<w:tr w:rsidR=\"00A1B2C3\">";
                for (int cell = 0; cell < 2; ++cell) {
                    xml += "<w:tc><w:tcPr><w:tcW w:w=\"4675\" w:type=\"dxa\"/></w:tcPr><w:p>" + run(words(3)) +
                           "</w:p></w:tc>";
                }
                xml += "</w:tr>";
            }
            xml += "</w:tbl>";
        }
    }
    xml += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    return xml;
}

// Built on the first call and kept, so the benchmarks share one text. They call it before their
// loops to keep the generation out of the measured time.
const std::string& document() {
    static const std::string text = make_document(2000);
    return text;
}

const XmlElement& parsed_document() {
    // Parsed once for the benchmark that measures the model alone. A failure ends the program,
    // since there would be no tree to measure. The move takes the tree out of the result, where
    // returning *parsed would copy it.
    static const XmlElement root = [] {
        auto parsed = parse_xml(document());
        if (!parsed) {
            std::fprintf(stderr, "cannot parse the generated document: %s\n", parsed.error().to_string().c_str());
            std::abort();
        }
        return std::move(*parsed);
    }();
    return root;
}

const RelationshipKeys& relationship_keys() {
    static const RelationshipKeys keys{{"rId10", "ext:https://a.invalid/"},
                                       {"rId11", "ext:https://b.invalid/"},
                                       {"rId12", "part:0123456789abcdef"},
                                       {"rId13", "missing:word/x.xml"}};
    return keys;
}

void BM_ParseTwice(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto a = parse_xml(text);
        auto b = parse_xml(text);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    // Two parses per iteration, hence the factor 2: 10 iterations over a text of 1,000,000 bytes
    // count as 20,000,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * static_cast<std::int64_t>(text.size()));
}

// The tree is parsed before the loop, so the time covers building and releasing the model but no
// XML parsing.
void BM_ReadModel(benchmark::State& state) {
    const XmlElement& root = parsed_document();
    std::size_t blocks = 0;
    for (auto _ : state) {
        // Starts at zero in each iteration, so that every pass begins from the same state.
        std::uint64_t counter = 0;
        auto model = parse_document_body(root, ParseContext{relationship_keys(), counter, false});
        // Holds the value of the last iteration. A failed read shows up as a count of 0 and does
        // not stop the benchmark.
        blocks = model ? model->blocks.size() : 0;
        benchmark::DoNotOptimize(model);
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["bytes"] = static_cast<double>(document().size());
}

// The tree is parsed and released inside the loop, unlike in BM_ReadModel. Set against
// BM_ParseTwice, this swaps the second parse for a model read, so the two times compare directly.
void BM_ParseAndReadModel(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto root = parse_xml(text);
        std::uint64_t counter = 0;
        auto model = parse_document_body(*root, ParseContext{relationship_keys(), counter, false});
        benchmark::DoNotOptimize(model);
    }
}

}  // namespace

BENCHMARK(BM_ParseTwice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndReadModel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
