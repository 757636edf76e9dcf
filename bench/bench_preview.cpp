// Reading a tracked-change document of 2,400 body paragraphs into the
// preview, against parsing the XML parts that reading it parses. The
// "ratio" counter of BM_PreviewAgainstParsing is preview time / parse time
// measured in the same run (target: at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "document/display/reader.h"
#include "office/package/package.h"
#include "support/xml/xml.h"

using namespace vantorel;

namespace {

// Shared by the document, styles, numbering and settings parts, which all use the w prefix. The
// callers wrap it in std::string because a string_view cannot be joined to a string literal with
// +.
constexpr std::string_view kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A redline shaped like the comparison's own output: several formatted runs
// per paragraph, word-level insertions and deletions, formatting changes,
// numbered paragraphs, comment ranges, bookmarks and a table every hundred
// paragraphs.
std::string make_document(int paragraphs) {
    static const char* const kWords[] = {"contract",  "party",  "shall",       "within",    "thirty",
                                         "days",      "notice", "the",         "agreement", "of",
                                         "terminate", "and",    "payment",     "to",        "Supplier",
                                         "Customer",  "clause", "obligations", "services",  "1,000"};
    constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);
    // A fixed seed, so each run of the program measures the same document. The arithmetic wraps at
    // 2^32 and the shift drops the low bits, the least random ones. The first draw is 342300, and
    // 342300 % 5 = 0 makes the first piece of paragraph 0 an insertion.
    std::uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Ends with a space, so the words of neighbouring runs never join: words(3) gives three words
    // with single spaces between them and one after the last.
    auto words = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += std::string(i ? " " : "") + kWords[next() % kWordCount];
        return out + " ";
    };
    // One count serves insertions, deletions and formatting changes, so no two tracked changes
    // share an id. Bookmarks and comments take their ids from p instead.
    int id = 1;
    auto stamp = [&]() {
        return "w:id=\"" + std::to_string(id++) + "\" w:author=\"vantorel\" w:date=\"2024-01-01T00:00:00Z\"";
    };
    // The return type is spelled out because the branches return literals: without it the lambda
    // would return a const char*, and "<w:r>" + rpr() in the plain run below would not compile.
    auto rpr = [&]() -> std::string {
        switch (next() % 4) {
        case 0: return "<w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:lang w:val=\"en-GB\"/></w:rPr>";
        case 1: return "<w:rPr><w:rStyle w:val=\"Strong\"/><w:sz w:val=\"24\"/></w:rPr>";
        case 2: return "<w:rPr><w:i/><w:color w:val=\"1F3864\"/></w:rPr>";
        default: return "";
        }
    };
    // Builds one paragraph, for the body and for table cells alike. Only p decides on numbering,
    // comment range and bookmark, while the draws decide the runs. Numbered paragraphs use numId
    // 1, which make_numbering() defines.
    auto paragraph = [&](int p) {
        std::string xml = "<w:p w:rsidR=\"00A1B2C3\">";
        xml += p % 7 == 0
                   ? "<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                     "</w:numPr></w:pPr>"
                   : "<w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:after=\"120\"/></w:pPr>";
        // Opened and closed under the same test on p, here and after the runs, so the two must
        // change together. The closing side also adds the run with the reference that ties the
        // range to its comment.
        if (p % 11 == 0) xml += "<w:commentRangeStart w:id=\"" + std::to_string(p) + "\"/>";
        xml += "<w:bookmarkStart w:id=\"" + std::to_string(p) + "\" w:name=\"b" + std::to_string(p) + "\"/>";
        // Six pieces per paragraph. Of the five values drawn, one each makes an insertion, a
        // deletion and a formatting change, and two make plain text, so about 40% of the pieces
        // carry no tracked change.
        for (int r = 0; r < 6; ++r) {
            switch (next() % 5) {
            case 0:
                xml += "<w:ins " + stamp() + "><w:r>" + rpr() + "<w:t xml:space=\"preserve\">" + words(3) +
                       "</w:t></w:r></w:ins>";
                break;
            case 1:
                // Deleted text stands in w:delText, not w:t, as WordprocessingML requires inside a
                // deletion.
                xml += "<w:del " + stamp() + "><w:r>" + rpr() + "<w:delText xml:space=\"preserve\">" + words(3) +
                       "</w:delText></w:r></w:del>";
                break;
            case 2:
                // The outer properties are the current ones and those inside rPrChange the former
                // ones. The empty inner rPr therefore records that the run was not bold before.
                xml += "<w:r><w:rPr><w:b/><w:rPrChange " + stamp() +
                       "><w:rPr/></w:rPrChange></w:rPr>"
                       "<w:t xml:space=\"preserve\">" +
                       words(2) + "</w:t></w:r>";
                break;
            default: xml += "<w:r>" + rpr() + "<w:t xml:space=\"preserve\">" + words(5) + "</w:t></w:r>"; break;
            }
        }
        xml += "<w:bookmarkEnd w:id=\"" + std::to_string(p) + "\"/>";
        if (p % 11 == 0)
            xml += "<w:commentRangeEnd w:id=\"" + std::to_string(p) + "\"/><w:r><w:commentReference w:id=\"" +
                   std::to_string(p) + "\"/></w:r>";
        return xml + "</w:p>";
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document " +
                      std::string(kNamespaces) + "><w:body>";
    for (int p = 0; p < paragraphs; ++p) {
        // Here the table takes the paragraph's place, because of the continue below. With 2,400
        // steps the body gets 2,376 paragraphs and 24 tables, whose four cells each add 96
        // paragraphs inside tables.
        if (p % 100 == 99) {
            xml +=
                "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr>"
                "<w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid>";
            for (int r = 0; r < 2; ++r) {
                xml += "<w:tr>";
                for (int c = 0; c < 2; ++c)
                    xml += "<w:tc><w:tcPr><w:tcW w:w=\"4500\" w:type=\"dxa\"/></w:tcPr>" + paragraph(p) + "</w:tc>";
                xml += "</w:tr>";
            }
            xml += "</w:tbl>";
            continue;
        }
        xml += paragraph(p);
    }
    return xml + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
}

// Defines each style that make_document() names. ListParagraph is based on BodyText and that on
// Normal, so resolving a numbered paragraph means following a chain of three styles down to the
// document defaults.
std::string make_styles() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:styles " + std::string(kNamespaces) +
        "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Calibri\"/><w:sz w:val=\"22\"/>"
        "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\"/>"
        "</w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"BodyText\"><w:name w:val=\"Body Text\"/>"
        "<w:basedOn w:val=\"Normal\"/><w:pPr><w:jc w:val=\"both\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"ListParagraph\"><w:name w:val=\"List Paragraph\"/>"
        "<w:basedOn w:val=\"BodyText\"/><w:pPr><w:ind w:left=\"720\"/></w:pPr></w:style>"
        "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/><w:tblPr>"
        "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";
    // The outline level counts from 0 and the size is in half-points: Heading1 gets level 0 and
    // size 34, which is 17 pt, and Heading9 level 8 and size 18. No paragraph of the document uses
    // these styles; they add to the size of the part.
    for (int i = 1; i <= 9; ++i)
        xml += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + std::to_string(i) +
               "\"><w:basedOn w:val=\"Normal\"/><w:pPr><w:keepNext/><w:outlineLvl w:val=\"" + std::to_string(i - 1) +
               "\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"" + std::to_string(36 - 2 * i) + "\"/></w:rPr></w:style>";
    return xml + "</w:styles>";
}

std::string make_numbering() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:numbering " +
                      std::string(kNamespaces) + "><w:abstractNum w:abstractNumId=\"0\">";
    // Each level's text refers to its own number, "%1." to "%9.", and its indent grows by 720
    // twips, from 720 to 6480. The document's paragraphs use level 0.
    for (int level = 0; level < 9; ++level)
        xml += "<w:lvl w:ilvl=\"" + std::to_string(level) +
               "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
               "<w:lvlText w:val=\"%" +
               std::to_string(level + 1) + ".\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (level + 1)) +
               "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
    // The num with id 1 is what paragraphs refer to, and it points on to abstract definition 0
    // above.
    return xml + "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
}

// Puts the package together in memory, with no file to read. The relationship targets are relative
// to the word folder, so "styles.xml" stands for the part word/styles.xml; renaming a part means
// changing its target as well.
Package make_package() {
    Package package;
    package.parts.push_back({"word/document.xml", make_document(2400)});
    package.parts.push_back({"word/_rels/document.xml.rels",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                             "Target=\"styles.xml\"/><Relationship Id=\"rId2\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
                             "Target=\"numbering.xml\"/>"
                             "<Relationship Id=\"rId3\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
                             "Target=\"settings.xml\"/></Relationships>"});
    package.parts.push_back({"word/styles.xml", make_styles()});
    package.parts.push_back({"word/numbering.xml", make_numbering()});
    package.parts.push_back({"word/settings.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                             "<w:settings " +
                                 std::string(kNamespaces) + "><w:defaultTabStop w:val=\"708\"/></w:settings>"});
    return package;
}

// Made on the first call and constant afterwards, so the benchmarks all work on the same bytes.
const Package& package() {
    static const Package instance = make_package();
    return instance;
}

// Parses every part reading the preview parses (each XML part once).
std::size_t parse_parts(const Package& package) {
    // Counts the direct children of each root, not whole trees: the document part adds 1, its
    // body. The sum gives the caller a value to hand to DoNotOptimize. A part that fails to parse
    // adds nothing, and each tree is released before the next part is parsed.
    std::size_t nodes = 0;
    for (const Part& part : package.parts) {
        auto root = parse_xml(part.data);
        if (root) nodes += root->children.size();
    }
    return nodes;
}

void BM_ParseParts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(parse_parts(package()));
}
BENCHMARK(BM_ParseParts)->Unit(benchmark::kMillisecond);

void BM_ReadPreview(benchmark::State& state) {
    for (auto _ : state) {
        auto preview = read_preview(package());
        // Reports the benchmark as failed with the reader's message, so that a failed read does
        // not pass for a fast one.
        if (!preview) state.SkipWithError(preview.error().to_string().c_str());
        benchmark::DoNotOptimize(preview);
    }
}
BENCHMARK(BM_ReadPreview)->Unit(benchmark::kMillisecond);

// Both in the same loop, so that the ratio is of one machine state.
void BM_PreviewAgainstParsing(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // Sums over all iterations, in seconds, kept apart because the benchmark's own time covers
    // both halves of the loop together.
    double parse_seconds = 0;
    double preview_seconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(parse_parts(package()));
        auto t1 = Clock::now();
        auto preview = read_preview(package());
        // Taken before the error check and before the preview is released, so neither counts as
        // preview time. The parse side differs: parse_parts() releases its trees before it
        // returns, so that cost lies between t0 and t1.
        auto t2 = Clock::now();
        if (!preview) state.SkipWithError(preview.error().to_string().c_str());
        benchmark::DoNotOptimize(preview);
        parse_seconds += std::chrono::duration<double>(t1 - t0).count();
        preview_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Averages per iteration in milliseconds: 0.5 s over 10 iterations gives 50. The count is read
    // after the loop, when it is final.
    state.counters["parse_ms"] = 1000 * parse_seconds / static_cast<double>(state.iterations());
    state.counters["preview_ms"] = 1000 * preview_seconds / static_cast<double>(state.iterations());
    // The quotient of the two sums, not a mean of the ratios of single iterations, so one
    // disturbed iteration weighs less. With 0.5 s of parsing and 0.8 s of preview it is 1.6.
    state.counters["ratio"] = preview_seconds / parse_seconds;
}
BENCHMARK(BM_PreviewAgainstParsing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
