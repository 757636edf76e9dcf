/*
 * Runs pairs of Word and PowerPoint files through compare_and_write and checks what comes back:
 * the kind and the summary of changes, the error text, and the redline and PDF left on disk.
 * Redlines are checked by resolving their revisions one way or the other and comparing the
 * paragraphs with those of the input, and reports by running command-line PDF tools and reading
 * their output files. Fixtures are read in place while outputs go to a temporary directory, and
 * tests that need a tool skip themselves when it is not installed. The test over all the pairs
 * works in three steps that must keep their order: write every report, run the tools once over the
 * whole directory, then check each pair against the results kept from the first step.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "comparison/pipeline/pipeline.h"
#include "document/display/reader.h"
#include "engine/redline/state.h"
#include "engine/untracked/untracked_matching.h"
#include "office/package/package.h"
#include "office/rels/section_refs.h"
#include "office/revisions/revisions.h"
#include "support/temp_dir.h"
#include "support/written_comparison.h"
#include "support/xml/xml.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The paths start at the source directory given at build time, so the tests do not depend on the
// directory they are run from. A test that wants to change a fixture must copy it to its temporary
// directory first.
const fs::path kWordPairs = fs::path(VANTOREL_SOURCE_DIR) / "tests/compare/fixtures/pairs";
const fs::path kDecks = fs::path(VANTOREL_SOURCE_DIR) / "tests/pptx/fixtures";
const fs::path kEntryFixtures = fs::path(VANTOREL_SOURCE_DIR) / "tests/report/fixtures/entry";

using vantorel::test::compare_and_write;
using vantorel::test::TempDir;

// A file that cannot be opened reads as an empty string, with no error. Callers therefore compare
// with text that cannot be empty, such as the "0\n" of a tool's exit status, or the missing file
// would go unnoticed.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Asks the shell whether it can find the tool and counts just exit status 0 as yes. The name goes
// into the command unquoted, so pass a plain program name.
bool have_tool(const char* name) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

// Author and date are fixed so that two runs over the same input can be compared byte for byte, as
// the test with the renamed main part does with its redlines and reports.
CompareOptions test_options() {
    CompareOptions options;
    options.author = "vantorel";
    options.date = "2024-05-06T07:08:09Z";
    return options;
}

// The stub contents are enough because the kind is told from the names of the parts; nothing here
// could be opened as a real document.
Package minimal_package(std::string_view main_part) {
    Package package;
    package.parts.push_back(Part{"[Content_Types].xml", "<Types/>"});
    package.parts.push_back(Part{std::string(main_part), "<x/>"});
    return package;
}

TEST(ComparisonKind, TellsThePairOrRefusesIt) {
    const Package word = minimal_package("word/document.xml");
    const Package deck = minimal_package("ppt/presentation.xml");
    const Package other = minimal_package("xl/workbook.xml");
    Package both = word;
    both.parts.push_back(Part{"ppt/presentation.xml", "<x/>"});  // word/document.xml is looked for first

    EXPECT_EQ(comparison_kind({}, word, word), DocumentKind::Word);
    EXPECT_EQ(comparison_kind({}, deck, deck), DocumentKind::PowerPoint);
    EXPECT_EQ(comparison_kind({}, both, word), DocumentKind::Word);
    // A kind the plan told is not read again from the package.
    const PairPlan told{.original = {"a.pptx", DocumentKind::PowerPoint},
                        .revised = {"b.pptx", DocumentKind::PowerPoint}};
    // Neither package would give this answer by its parts: the first has no main part of a known
    // kind and the second is a Word document. PowerPoint can come from the plan alone.
    EXPECT_EQ(comparison_kind(told, other, word), DocumentKind::PowerPoint);

    struct Case {
        const Package* original;
        const Package* revised;
        std::string message;
        PairPlan plan{};
    };
    // The pattern is a string built at run time, which fmt accepts only through fmt::runtime,
    // since it otherwise checks format strings while compiling.
    const std::string mixed =
        "cannot compare a {} with a {}: both documents must be Word documents or both "
        "PowerPoint presentations";
    // The first two cases put the unknown package on either side, the next two show that the
    // message follows the order of the arguments. In the last two the plan tells the revised side
    // only: two Word packages become a mixed pair because the plan's PowerPoint wins, and an
    // original of unknown kind is still refused although the revised one is told to be Word.
    const Case cases[] = {
        {&other, &word, "not a Word document or PowerPoint presentation"},
        {&word, &other, "not a Word document or PowerPoint presentation"},
        {&word, &deck, fmt::format(fmt::runtime(mixed), "Word document", "PowerPoint presentation")},
        {&deck, &word, fmt::format(fmt::runtime(mixed), "PowerPoint presentation", "Word document")},
        {&word,
         &word,
         fmt::format(fmt::runtime(mixed), "Word document", "PowerPoint presentation"),
         {.revised = {"b.pptx", DocumentKind::PowerPoint}}},
        {&other, &deck, "not a Word document or PowerPoint presentation", {.revised = {"b.docx", DocumentKind::Word}}},
    };
    for (const auto& c : cases) {
        const auto kind = comparison_kind(c.plan, *c.original, *c.revised);
        // This has to be fatal: the next line reads the error, which exists only when no kind was
        // returned.
        ASSERT_FALSE(kind.has_value());
        EXPECT_EQ(kind.error().to_string(), c.message);
    }
}

TEST(CompareAndWrite, WithoutPathsWritesNothing) {
    TempDir dir;
    const auto result = compare_and_write(kWordPairs / "lo_text.original.docx", kWordPairs / "lo_text.revised.docx",
                                          std::nullopt, std::nullopt, test_options(), ReportOptions{});
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(result->kind, DocumentKind::Word);
    EXPECT_FALSE(result->summary.changes.empty());
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// Asks for both a redline and a report, so the empty directory at the end shows that refusing the
// redline also holds back the PDF, which on its own would have been possible.
TEST(CompareAndWrite, PresentationsCannotBeWrittenAsRedline) {
    TempDir dir;
    const auto result = compare_and_write(kDecks / "bullets-original.pptx", kDecks / "bullets-revised.pptx",
                                          dir.path / "out.pptx", dir.path / "out.pdf", test_options(), ReportOptions{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "PowerPoint has no tracked changes, so two presentations cannot be compared into a redline file; "
              "write the comparison as a PDF report instead");
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(CompareAndWrite, MixedKindsNameBothInOrder) {
    const auto result = compare_and_write(kWordPairs / "lo_text.original.docx", kDecks / "bullets-revised.pptx",
                                          std::nullopt, std::nullopt, test_options(), ReportOptions{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "cannot compare a Word document with a PowerPoint presentation: both documents must be Word documents "
              "or both PowerPoint presentations");
}

TEST(CompareAndWrite, PdfWriteFailureNamesThePathAndKeepsTheRedline) {
    TempDir dir;
    // The directory "missing" is not created, so opening the PDF for writing must fail while the
    // redline beside it can still be written.
    const fs::path pdf = dir.path / "missing" / "report.pdf";
    const auto result = compare_and_write(kWordPairs / "lo_text.original.docx", kWordPairs / "lo_text.revised.docx",
                                          dir.path / "redline.docx", pdf, test_options(), ReportOptions{});
    ASSERT_FALSE(result);
    // Messages run from the outermost context inwards: the first names the path, and at least one
    // more must follow to give the cause.
    ASSERT_GE(result.error().messages.size(), 2u);
    EXPECT_EQ(result.error().messages[0], "writing " + pdf.string());
    EXPECT_TRUE(fs::exists(dir.path / "redline.docx"));
}

// Writing an output over an input or over the other output would destroy a
// document; the call must refuse before reading or writing anything.
TEST(CompareAndWrite, RefusesOutputsThatAreInputsOrEachOther) {
    TempDir dir;
    const fs::path original = dir.path / "a.docx";
    const fs::path revised = dir.path / "b.docx";
    // The inputs are copies because a failure of this test may mean that they were overwritten;
    // the committed fixtures must not be the ones at risk.
    fs::copy_file(kWordPairs / "lo_text.original.docx", original);
    fs::copy_file(kWordPairs / "lo_text.revised.docx", revised);
    fs::create_directory(dir.path / "sub");
    // A link with a name of its own that leads to the revised document: comparing path strings
    // would not find the clash, so the check has to compare the files behind the paths.
    fs::create_symlink(revised, dir.path / "link.docx");
    const std::string original_bytes = read_file(original);
    const std::string revised_bytes = read_file(revised);

    // The comparison's own words, each naming the output as given.
    auto over_document = [](const fs::path& output, const char* which) {
        return fmt::format("the output {} would overwrite the {} document; choose another output path", output.string(),
                           which);
    };
    auto report_over_document = [](const fs::path& pdf, const char* which) {
        return fmt::format("the PDF report {} would overwrite the {} document; choose another path", pdf.string(),
                           which);
    };
    const std::string same_outputs = "the PDF report and the redline cannot be the same file";
    struct Case {
        std::optional<fs::path> output;
        std::optional<fs::path> pdf;
        std::string message;
    };
    // The cases cover the same file spelled plainly, through "sub/..", and through the link, for
    // the redline and for the report. In the last two the clash is between the outputs, and
    // out.docx does not exist yet, so that clash has to be found without a file on disk to look
    // at. The messages repeat the path as it was given, not its resolved form.
    const Case cases[] = {
        {original, std::nullopt, over_document(original, "original")},
        {revised, std::nullopt, over_document(revised, "revised")},
        {dir.path / "sub" / ".." / "a.docx", std::nullopt,
         over_document(dir.path / "sub" / ".." / "a.docx", "original")},
        {dir.path / "link.docx", std::nullopt, over_document(dir.path / "link.docx", "revised")},
        {std::nullopt, revised, report_over_document(revised, "revised")},
        {std::nullopt, dir.path / "sub" / ".." / "b.docx",
         report_over_document(dir.path / "sub" / ".." / "b.docx", "revised")},
        {dir.path / "out.docx", dir.path / "out.docx", same_outputs},
        {dir.path / "out.docx", dir.path / "sub" / ".." / "out.docx", same_outputs},
    };
    for (const auto& c : cases) {
        const auto result = compare_and_write(original, revised, c.output, c.pdf, test_options(), ReportOptions{});
        ASSERT_FALSE(result) << (c.output ? c.output->string() : "") << " " << (c.pdf ? c.pdf->string() : "");
        EXPECT_EQ(result.error().to_string(), c.message);
        // The error alone would not show that the refusal came in time. Both inputs are read again
        // after each case, and the next check makes sure that no output was begun.
        EXPECT_EQ(read_file(original), original_bytes);
        EXPECT_EQ(read_file(revised), revised_bytes);
        EXPECT_FALSE(fs::exists(dir.path / "out.docx"));
    }
}

TEST(CompareAndWrite, ReportDateIsTheFirstTenCharacters) {
    if (!have_tool("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TempDir dir;
    // The running header carries the date; a short date is kept whole.
    for (const std::string date : {"2024", "2024-05-06T07:08:09Z"}) {
        CompareOptions options = test_options();
        options.date = date;
        const fs::path pdf = dir.path / "r.pdf";
        const auto result = compare_and_write(kWordPairs / "lo_text.original.docx", kWordPairs / "lo_text.revised.docx",
                                              std::nullopt, pdf, options, ReportOptions{});
        ASSERT_TRUE(result) << result.error().to_string();
        ASSERT_EQ(std::system(
                      fmt::format("pdftotext -layout '{}' '{}'", pdf.string(), (dir.path / "r.txt").string()).c_str()),
                  0);
        const std::string text = read_file(dir.path / "r.txt");
        // Taking the smaller of 10 and the length leaves "2024" at its four characters and cuts
        // "2024-05-06T07:08:09Z" to "2024-05-06".
        const std::string shown = date.substr(0, std::min<std::size_t>(10, date.size()));
        EXPECT_NE(text.find(shown), std::string::npos);
        // Finding the short form is not enough for a long date, since the full one contains it;
        // the full text must also be absent. For "2024" the two are the same, so this check would
        // contradict the one above.
        if (date.size() > 10) {
            EXPECT_EQ(text.find(date), std::string::npos);
        }
    }
}

TEST(CompareAndWrite, PresentationReportUsesTheBuiltInFacesOnly) {
    if (!have_tool("pdffonts")) GTEST_SKIP() << "pdffonts (poppler-utils) is not installed";
    TempDir dir;
    const fs::path pdf = dir.path / "deck.pdf";
    const auto result = compare_and_write(kDecks / "table-original.pptx", kDecks / "table-revised.pptx", std::nullopt,
                                          pdf, test_options(), ReportOptions{});
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(result->kind, DocumentKind::PowerPoint);
    ASSERT_EQ(std::system(fmt::format("pdffonts '{}' > '{}'", pdf.string(), (dir.path / "fonts").string()).c_str()), 0);
    std::istringstream lines(read_file(dir.path / "fonts"));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the header and its rule
    // Counted so that the check on the names cannot pass over an empty list, for example when the
    // table of fonts has no rows.
    std::size_t faces = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ++faces;
        EXPECT_NE(line.find("Carlito"), std::string::npos) << line;
    }
    EXPECT_GE(faces, 1u);
}

// --- Every committed pair, end to end, checked with the tools a user has ---

std::string squeeze(std::string_view text) {
    // Both the PDF's text and the words of a change go through this before they are compared,
    // because the page breaks lines and spaces words in its own way. Text is handled as UTF-8
    // bytes, and what is not dropped is copied unchanged.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and then a byte such as 0xC2 would be negative and equal none
        // of the constants below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') continue;
        // no-break space, soft hyphen, the paragraph mark and the object placeholder are not compared
        if (c == 0xC2 && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) == 0xA0 || static_cast<unsigned char>(text[i + 1]) == 0xAD ||
             static_cast<unsigned char>(text[i + 1]) == 0xB6)) {
            // Steps over the second byte of the pair, and the loop's own increment over the first:
            // the bytes 61 C2 A0 62 become "ab". Other characters that begin with 0xC2 fail the
            // test above and are copied one byte at a time, so they stay whole.
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string drop_note_marks(std::string_view text) {
    // Removes a bracket that holds digits and nothing else, so "fee[12] due" becomes "fee due".
    // "[]" and "[1a]" stay, as does a bracket the text ends in before it closes.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            // j > i + 1 asks for at least one digit, and the bound on j must come before text[j]
            // is read, since the digits may run to the end of the text.
            if (j > i + 1 && j < text.size() && text[j] == ']') {
                // Leaves i on the closing bracket; the loop's increment then moves past it.
                i = j;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

struct Outline {
    std::string title;
    // Stays 0 when the JSON names no page for the entry.
    int page = 0;  // from 1
    std::vector<Outline> kids;
};

// Turns the nested JSON list into the same tree of Outline values, calling itself for the entries
// below each node. A missing title or page gives the default instead of an exception, and an empty
// list gives an empty vector, which ends the recursion.
std::vector<Outline> read_outline(const nlohmann::json& list) {
    std::vector<Outline> out;
    for (const auto& node : list) {
        Outline o;
        o.title = node.value("title", "");
        o.page = node.value("destpageposfrom1", 0);
        if (node.contains("kids")) o.kids = read_outline(node["kids"]);
        out.push_back(std::move(o));
    }
    return out;
}

// The name serves as the key of the results and as the stem of the files written for the pair, all
// in one directory, so it must be unique across both kinds.
struct Pair {
    std::string name;
    fs::path original;
    fs::path revised;
    bool word = true;
};

// Pairs are found by their original file, and the path of the revised one is built from the same
// stem without looking whether it exists. A fixture added without its partner therefore shows up
// as a failed comparison, not as a pair left out.
std::vector<Pair> all_pairs() {
    std::vector<Pair> pairs;
    for (const auto& entry : fs::directory_iterator(kWordPairs)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = ".original.docx";
        if (!file.ends_with(suffix)) continue;
        // Cuts the suffix off the end: "lo_text.original.docx" has 21 characters and the suffix
        // 14, which leaves the 7 of "lo_text".
        const std::string stem = file.substr(0, file.size() - suffix.size());
        pairs.push_back({stem, entry.path(), kWordPairs / (stem + ".revised.docx"), true});
    }
    for (const auto& entry : fs::directory_iterator(kDecks)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = "-original.pptx";
        if (!file.ends_with(suffix)) continue;
        const std::string stem = file.substr(0, file.size() - suffix.size());
        // The prefix keeps a deck from sharing its name, and so its report file, with a Word pair
        // of the same stem.
        pairs.push_back({"deck_" + stem, entry.path(), kDecks / (stem + "-revised.pptx"), false});
    }
    // A directory is listed in no particular order; sorting makes the order of the runs and of
    // their failures the same everywhere.
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.name < b.name; });
    return pairs;
}

// A package may keep its document under another name: the relationships
// say where. Renaming the main part of both inputs changes nothing but that
// name in the redline, and nothing at all in the report.
TEST(CompareAndWrite, AMainPartOfAnotherNameIsFoundEverywhere) {
    const auto replace_all = [](std::string text, std::string_view from, std::string_view to) {
        // The search goes on after the inserted text, so a replacement that contains the searched
        // text is not replaced again and the loop ends.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Works on its own copy of the package. Part names are changed wherever the text occurs, which
    // also turns "word/_rels/document.xml.rels" into "word/_rels/body.xml.rels"; without that the
    // main part would lose its relationships, as their part is named after it. Contents change
    // only in the two parts that point to the main part by name.
    const auto renamed = [&](Package package, std::string_view from, std::string_view to) {
        for (Part& part : package.parts) {
            if (part.name == "_rels/.rels" || part.name == "[Content_Types].xml")
                part.data = replace_all(part.data, from, to);
            part.name = replace_all(part.name, from, to);
        }
        return package;
    };
    TempDir dir;
    // The two folders hold files of the same names. The report prints the names of its inputs, so
    // different file names would make the reports differ for a reason that has nothing to do with
    // the main part.
    fs::create_directories(dir.path / "standard");
    fs::create_directories(dir.path / "renamed");
    for (const std::string name : {"lo_headers", "pd_comments_replies", "lo_footnotes"}) {
        SCOPED_TRACE(name);
        for (const char* side : {"original", "revised"}) {
            const fs::path file = kWordPairs / (name + "." + side + ".docx");
            Result<Package> package = open_package(file);
            ASSERT_TRUE(package);
            // The standard copy is saved by the same function as the renamed one instead of being
            // copied, so that the name of the main part is all that differs between the inputs.
            ASSERT_TRUE(save_package(*package, dir.path / "standard" / file.filename()));
            ASSERT_TRUE(
                save_package(renamed(*package, "document.xml", "body.xml"), dir.path / "renamed" / file.filename()));
        }
        std::map<std::string, Package> redlines;
        std::map<std::string, std::string> reports;
        for (const char* folder : {"standard", "renamed"}) {
            const fs::path in = dir.path / folder;
            const auto result =
                compare_and_write(in / (name + ".original.docx"), in / (name + ".revised.docx"), in / "redline.docx",
                                  in / "report.pdf", test_options(), ReportOptions{});
            ASSERT_TRUE(result) << result.error().to_string();
            EXPECT_EQ(document_kind_of_file(in / "redline.docx"), DocumentKind::Word);
            redlines.emplace(folder, *open_package(in / "redline.docx"));
            reports.emplace(folder, read_file(in / "report.pdf"));
        }
        EXPECT_FALSE(has_part(redlines["renamed"], "word/document.xml"));
        // Applies the renaming to the standard redline and expects the other one exactly: the same
        // parts in the same order with the same bytes. A leftover reference to the old name in any
        // part would show here.
        EXPECT_EQ(redlines["renamed"].parts, renamed(redlines["standard"], "document.xml", "body.xml").parts);
        // Compared inside EXPECT_TRUE, so that a difference does not print two whole PDF files
        // into the test log.
        EXPECT_TRUE(reports["renamed"] == reports["standard"]);
    }
}

// Entries of the revised document that nothing in it refers to (one named
// to mislead with a right-to-left override, one of a 60,000-byte name, one
// of 60,000 bytes) stay out of the redline, as out of a sanitized copy:
// the redline holds what the one of the clean pair holds.
TEST(CompareAndWrite, EntriesNothingRefersToStayOutOfTheRedline) {
    TempDir dir;
    const fs::path original = kWordPairs / "lo_headers.original.docx";
    Result<Package> revised = open_package(kWordPairs / "lo_headers.revised.docx");
    ASSERT_TRUE(revised);
    // Written before the extra entries are added, from the same package in memory, so the two
    // revised files differ in those entries alone.
    ASSERT_TRUE(save_package(*revised, dir.path / "clean.docx"));
    const std::vector<std::string> junk{"word/\u202Egpj.exe.xml", "word/" + std::string(60000, 'n') + ".xml",
                                        "word/media/junk.bin"};
    revised->parts.push_back({junk[0], "<x/>"});
    revised->parts.push_back({junk[1], "<x/>"});
    // The content is as large as the second entry's name is long, so both a bulky name and a bulky
    // body are tried.
    revised->parts.push_back({junk[2], std::string(60000, 'j')});
    ASSERT_TRUE(save_package(*revised, dir.path / "junk.docx"));
    // Vectors rather than sets: the order of the entries and any repeated name count in the
    // comparison at the end.
    std::map<std::string, std::vector<std::string>> names;
    for (const char* side : {"clean", "junk"}) {
        const fs::path redline = dir.path / (std::string(side) + "-redline.docx");
        const auto result = compare_and_write(original, dir.path / (std::string(side) + ".docx"), redline, std::nullopt,
                                              test_options(), ReportOptions{});
        ASSERT_TRUE(result) << result.error().to_string();
        Result<Package> written = open_package(redline);
        ASSERT_TRUE(written);
        for (const Part& part : written->parts) names[side].push_back(part.name);
    }
    EXPECT_EQ(names["junk"], names["clean"]);
}

TEST(CompareAndWrite, EveryFixturePairWritesAReportToolsAccept) {
    for (const char* tool : {"qpdf", "pdfinfo", "pdftotext"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (qpdf, poppler-utils)";
    TempDir dir;
    const auto pairs = all_pairs();
    // If the fixture directories were moved or emptied, the loops below would have nothing to
    // check and the test would pass; this lower bound prevents that.
    ASSERT_GE(pairs.size(), 20u);

    std::map<std::string, Comparison> results;
    for (const auto& pair : pairs) {
        const fs::path pdf = dir.path / (pair.name + ".pdf");
        std::optional<fs::path> output;
        // Only Word pairs ask for a redline file, since a presentation pair with an output path is
        // refused as a whole and would give no report either.
        if (pair.word) output = dir.path / (pair.name + ".docx");
        const auto result =
            compare_and_write(pair.original, pair.revised, output, pdf, test_options(), ReportOptions{});
        ASSERT_TRUE(result) << pair.name << ": " << result.error().to_string();
        EXPECT_EQ(result->kind, pair.word ? DocumentKind::Word : DocumentKind::PowerPoint);
        ASSERT_TRUE(fs::exists(pdf)) << pair.name;
        if (pair.word) {
            auto reopened = open_package(*output);
            ASSERT_TRUE(reopened) << pair.name << ": " << reopened.error().to_string();
        }
        // Kept for the second loop, which needs the summary again once the tools have run.
        results.emplace(pair.name, *result);
    }

    // One shell run for all the tools over all the reports.
    const std::string script = fmt::format(
        "cd '{}' && for f in *.pdf; do b=${{f%.pdf}}; qpdf --check \"$f\" >\"$b.check\" 2>&1; echo $? >\"$b.rc\"; "
        "pdfinfo -f 1 -l 100000 \"$f\" >\"$b.info\" 2>&1; pdftotext \"$f\" \"$b.txt\" 2>/dev/null; "
        "qpdf --json --json-key=outlines --json-key=pages \"$f\" >\"$b.json\" 2>/dev/null; done",
        dir.path.string());
    // This status tells little about a single report: it is that of the last command of the loop,
    // or of cd if the directory cannot be entered. The result of each qpdf check is kept in the
    // pair's .rc file and looked at below. The doubled braces in the script are how fmt writes
    // single ones for the shell.
    ASSERT_EQ(std::system(script.c_str()), 0);

    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const fs::path base = dir.path / pair.name;
        // qpdf gives a status other than 0 for warnings as well as for errors, so a report that it
        // can read but complains about fails too.
        EXPECT_EQ(read_file(base.string() + ".rc"), "0\n") << read_file(base.string() + ".check");

        const std::string info = read_file(base.string() + ".info");
        const std::string original_name = pair.original.filename().string();
        const std::string revised_name = pair.revised.filename().string();
        EXPECT_NE(info.find(fmt::format("Title:           Comparison of {} with {}\n", revised_name, original_name)),
                  std::string::npos)
            << info;
        EXPECT_NE(info.find("Creator:         Vantorel\n"), std::string::npos) << info;

        // Page sizes: A4 report pages, and the document's own sizes for the redline.
        std::vector<std::pair<double, double>> sizes;
        std::istringstream lines(info);
        for (std::string line; std::getline(lines, line);) {
            double w = 0, h = 0;
            int n = 0;
            // Given a range of pages, pdfinfo prints one size line for each, and a space in the
            // pattern matches any run of blanks. Requiring all three numbers passes over the other
            // lines, so sizes ends up with one entry per page, in page order.
            if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &n, &w, &h) == 3) sizes.emplace_back(w, h);
        }
        ASSERT_FALSE(sizes.empty()) << info;
        auto near = [](std::pair<double, double> a, double w, double h) {
            // The tools print rounded sizes, so equality is taken within 0.02 points; 595.28 by
            // 841.89 is A4 in points.
            return std::abs(a.first - w) < 0.02 && std::abs(a.second - h) < 0.02;
        };
        EXPECT_TRUE(near(sizes.front(), 595.28, 841.89));
        std::vector<std::pair<double, double>> section_sizes;
        if (pair.word) {
            auto package = open_package(dir.path / (pair.name + ".docx"));
            ASSERT_TRUE(package);
            auto preview = read_preview(*package);
            ASSERT_TRUE(preview) << preview.error().to_string();
            // Section sizes are in twentieths of a point and pdfinfo's in points: a width of 12240
            // becomes 612.
            for (const auto& s : preview->sections)
                section_sizes.emplace_back(s.page_width / 20.0, s.page_height / 20.0);
            // A document that states no section is expected at US Letter size, 612 by 792 points.
            // The list must not stay empty in any case, as its front is read further down.
            if (section_sizes.empty()) section_sizes.emplace_back(612, 792);
            for (const auto& size : sizes) {
                // Report pages and redline pages are mixed in one PDF, so each page may be either
                // A4 or the size of any of the document's sections, but nothing else.
                bool known = near(size, 595.28, 841.89);
                for (const auto& s : section_sizes) known = known || near(size, s.first, s.second);
                EXPECT_TRUE(known) << size.first << " x " << size.second;
            }
        } else {
            for (const auto& size : sizes) EXPECT_TRUE(near(size, 595.28, 841.89));
        }

        // Outline: Summary, Redline (slide titles under it), List of changes.
        const auto json = nlohmann::json::parse(read_file(base.string() + ".json"), nullptr, false);
        // Parsing was told not to throw, so broken or empty JSON comes back as a discarded value
        // that has to be tested before use.
        ASSERT_FALSE(json.is_discarded());
        const auto outline = read_outline(json["outlines"]);
        std::vector<std::string> top;
        for (const auto& o : outline) top.push_back(o.title);
        EXPECT_EQ(top, (std::vector<std::string>{"Summary", "Redline", "List of changes"}));
        // The check of the titles above is not fatal, so this guard keeps the indexes below within
        // the vector when an entry is missing.
        if (outline.size() == 3) {
            // The redline must start on a later page than the summary, while the list of changes
            // may begin on the page where the redline starts.
            EXPECT_LT(outline[0].page, outline[1].page);
            EXPECT_LE(outline[1].page, outline[2].page);
            if (pair.word) {
                // Outline pages count from 1 and the vector from 0, so a redline that starts on
                // page 3 has its size in sizes[2].
                const auto& first_redline = sizes[static_cast<std::size_t>(outline[1].page - 1)];
                // The first page of the redline is held to the first section's size only if the
                // document has a single section; with several, the check of every page above has
                // to do.
                EXPECT_TRUE(near(first_redline, section_sizes.front().first, section_sizes.front().second) ||
                            section_sizes.size() > 1)
                    << first_redline.first << " x " << first_redline.second;
            } else {
                EXPECT_FALSE(outline[1].kids.empty());
                for (const auto& kid : outline[1].kids) EXPECT_FALSE(kid.title.empty());
            }
        }

        // Every listed change's words are in the PDF's text.
        // Note references are drawn as "[n]" where the change text has none,
        // and a moved slide lists its title and body as one text while the
        // report draws them as separate rows: such a change is found word by word.
        const std::string text = squeeze(drop_note_marks(read_file(base.string() + ".txt")));
        for (const auto& change : results.at(pair.name).summary.changes) {
            // The squeezed text of the whole change is tried first, and most of the rules above
            // exist for it. The search word by word is weaker, as it accepts the words anywhere in
            // the report and in any order, so it is kept for changes that fail the first try.
            const std::string words = squeeze(change.text);
            // A change named rather than quoted ("[picture]") has no words of the document.
            if (words.empty() || text.find(words) != std::string::npos || names_the_change(change.text)) continue;
            std::istringstream split(change.text);
            // A word that squeezes to nothing, such as a lone paragraph mark, counts as found,
            // because searching for an empty string succeeds at position 0.
            for (std::string word; split >> word;)
                EXPECT_NE(text.find(squeeze(word)), std::string::npos) << "missing change text: " << change.text;
        }
    }
}

// --- The bundled example pair (examples/, made by make_examples.py) ---

const fs::path kExamples = fs::path(VANTOREL_SOURCE_DIR) / "examples";

// An element without a value switches the property on, so <w:b/> is bold and <w:b w:val="0"/> is
// not. A run without properties is passed as null and counts as off. Formatting that a run gets
// from its style is not seen here.
bool toggle_on(const XmlElement* properties, std::string_view name) {
    const XmlElement* toggle = properties ? child(*properties, name) : nullptr;
    if (toggle == nullptr) return false;
    const auto value = attr(*toggle, "w:val");
    return !value || (*value != "0" && *value != "false" && *value != "off");
}

// Each paragraph's text with its bold and italic runs marked ("[b:...]",
// "[i:...]", "[bi:...]"), so that a lost or misplaced formatting change
// shows as well as a lost word.
std::vector<std::string> marked_texts(const XmlElement& root) {
    // Paragraphs are gathered first and each is then built up from its runs, so an empty paragraph
    // still gives an empty string and the list keeps one entry per paragraph. A lost or added
    // paragraph therefore shows in a comparison.
    std::vector<const XmlElement*> paragraphs;
    descendants_named(root, "w:p", paragraphs);
    std::vector<std::string> out;
    for (const XmlElement* paragraph : paragraphs) {
        std::vector<const XmlElement*> runs;
        descendants_named(*paragraph, "w:r", runs);
        std::string text;
        // The mark of the bracket that is open at this point, or empty if none is. Neighbouring
        // runs with the same mark share one bracket: bold "a", bold "b" and plain "c" give
        // "[b:ab]c". This matters because a redline may cut a run in two where a change begins,
        // and such a cut is no difference in the document.
        std::string open;
        for (const XmlElement* run : runs) {
            const XmlElement* properties = child(*run, "w:rPr");
            std::string mark =
                std::string(toggle_on(properties, "w:b") ? "b" : "") + (toggle_on(properties, "w:i") ? "i" : "");
            std::string words;
            for (const XmlNode& node : run->children)
                if (const XmlElement* element = node.as_element(); element && element->name == "w:t")
                    text_content(*element, words);
            // Must come before the marks are compared, or a run without text, such as one that
            // holds only a tab, could close a bracket and open another with nothing in it.
            if (words.empty()) continue;
            if (mark != open) {
                // The old bracket is closed before the new one opens, so brackets do not nest:
                // bold followed by bold italic gives "[b:x][bi:y]".
                if (!open.empty()) text += "]";
                if (!mark.empty()) text += "[" + mark + ":";
                open = mark;
            }
            text += words;
        }
        // Closes the bracket of a paragraph that ends in a marked run.
        if (!open.empty()) text += "]";
        out.push_back(std::move(text));
    }
    return out;
}

// The marked paragraphs of a part after resolving its revisions; the
// inputs carry none, so they are read as they are.
std::vector<std::string> resolved_part(const Package& package, std::string_view part, const RevisionDecider& decider) {
    Result<XmlElement> root = read_xml_part(package, part);
    if (!root) {
        // Fatal assertions can be used only in functions that return void, so the failure is
        // recorded here and an empty list goes back to the caller, which carries on with its
        // comparison.
        ADD_FAILURE() << part << ": " << root.error().to_string();
        return {};
    }
    resolve_revisions(*root, decider);
    return marked_texts(*root);
}

// The words must lie within the text of one change of that kind; words spread over two changes are
// not found.
bool has_change(const RedlineSummary& summary, ChangeKind kind, std::string_view words) {
    return std::any_of(summary.changes.begin(), summary.changes.end(), [&](const RedlineChange& change) {
        return change.kind == kind && change.text.find(words) != std::string::npos;
    });
}

// The pair the README's main job compares: a contract and its revision
// with edits of every kind. The redline must read back as either input,
// formatting included, in the body, the footnote, the header and the footer.
TEST(BundledExamples, CompareAndWriteGivesAnExactRedline) {
    TempDir dir;
    const fs::path original_path = kExamples / "original.docx";
    const fs::path revised_path = kExamples / "revised.docx";
    const fs::path redline_path = dir.path / "redline.docx";
    const fs::path pdf = dir.path / "report.pdf";
    const auto result =
        compare_and_write(original_path, revised_path, redline_path, pdf, test_options(), ReportOptions{});
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(result->kind, DocumentKind::Word);
    EXPECT_EQ(read_file(pdf).substr(0, 5), "%PDF-");

    const RedlineSummary& summary = result->summary;
    // Insertions and deletions have a lower bound only, since one edit may be reported as several
    // changes. Moves and formatting changes are counted exactly.
    EXPECT_GE(summary.insertions, 10u);
    EXPECT_GE(summary.deletions, 6u);
    EXPECT_EQ(summary.moves, 1u);
    EXPECT_EQ(summary.formatting_changes, 2u);
    // Nothing may be left that the redline could not express as a tracked change; otherwise
    // accepting or rejecting it could not give back both inputs.
    EXPECT_EQ(summary.untracked_blocks, 0u);
    EXPECT_EQ(summary.untracked_stories, 0u);
    struct Expected {
        ChangeKind kind;
        std::string words;
    };
    // Each entry is a fragment that some change of that kind has to contain. A replacement appears
    // as two entries, a deletion of the old words and an insertion of the new ones, as with "99.5"
    // and "99.8".
    const Expected expected[] = {
        {ChangeKind::Insertion, "professional"},      // words inserted
        {ChangeKind::Deletion, "from time to time"},  // words deleted
        {ChangeKind::Deletion, "of receipt"},         // words replaced
        {ChangeKind::Insertion, "after the invoice date"},
        {ChangeKind::Insertion, "within 48 hours"},                         // a paragraph inserted
        {ChangeKind::Deletion, "does not warrant"},                         // a paragraph deleted
        {ChangeKind::Move, "events beyond its reasonable control"},         // a paragraph moved
        {ChangeKind::Formatting, "Nothing in this Agreement limits"},       // bold added
        {ChangeKind::Formatting, "in writing and signed by both parties"},  // italic added
        {ChangeKind::Deletion, "99.5"},                                     // a table cell edited
        {ChangeKind::Insertion, "99.8"},
        {ChangeKind::Insertion, "Restore of Customer Data from backup"},  // a table row added
        {ChangeKind::Insertion, "a quarterly review of the security"},    // a list item added
        {ChangeKind::Insertion, "any similar sales tax"},                 // the footnote edited
        {ChangeKind::Insertion, "revised"},                               // the header edited
        {ChangeKind::Insertion, "18"},
        {ChangeKind::Deletion, "12,500"},  // the fee changed
        {ChangeKind::Insertion, "13,750"},
        {ChangeKind::Deletion, "90"},  // the notice period changed
        {ChangeKind::Insertion, "60"},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(has_change(summary, e.kind, e.words)) << change_kind_name(e.kind) << ": " << e.words;

    Result<Package> original = open_package(original_path);
    Result<Package> revised = open_package(revised_path);
    Result<Package> redline = open_package(redline_path);
    ASSERT_TRUE(original && revised && redline);
    for (const char* part : {"word/document.xml", "word/footnotes.xml"}) {
        SCOPED_TRACE(part);
        const auto want_revised = resolved_part(*revised, part, accept_all);
        const auto want_original = resolved_part(*original, part, accept_all);
        // If both inputs read the same in this part, a redline without any change would satisfy
        // the two checks below; the difference has to be there first.
        ASSERT_NE(want_revised, want_original);
        EXPECT_EQ(resolved_part(*redline, part, accept_all), want_revised);
        EXPECT_EQ(resolved_part(*redline, part, reject_all), want_original);
    }
    Result<SectionStoryRefs> original_refs = section_story_refs(*original);
    Result<SectionStoryRefs> revised_refs = section_story_refs(*revised);
    Result<SectionStoryRefs> redline_refs = section_story_refs(*redline);
    ASSERT_TRUE(original_refs && revised_refs && redline_refs);
    ASSERT_EQ(revised_refs->size(), 2u);  // the header and the footer
    // Headers and footers are matched by their slot in the section and not by part name, because
    // the redline may keep the same story in a part of another name.
    for (const auto& [slot, part] : *revised_refs) {
        SCOPED_TRACE(part);
        // Fatal, because at() below throws for a slot that is absent, which would end the test
        // with an exception instead of a clear message.
        ASSERT_TRUE(redline_refs->contains(slot) && original_refs->contains(slot));
        const std::string& in_redline = redline_refs->at(slot);
        // The same two readings as for the body: accepted, the story is that of the revised
        // document, and rejected, that of the original, each looked up through its own package's
        // references.
        EXPECT_EQ(resolved_part(*redline, in_redline, accept_all), resolved_part(*revised, part, accept_all));
        EXPECT_EQ(resolved_part(*redline, in_redline, reject_all),
                  resolved_part(*original, original_refs->at(slot), accept_all));
    }
}

}  // namespace
}  // namespace vantorel
