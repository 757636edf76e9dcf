// Every count of a comparison tells one story, on every committed pair of
// compared Word documents: the command line's summary and JSON, the MCP
// tools' results, the PDF report's cover and list of changes, the check for
// changes made without tracking and the turn. Each pair is the two versions
// of a project document, ours then theirs, so that the comparison also
// marks the changes made without tracking.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/mcp/tools.h"
#include "run_helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

struct FixturePair {
    fs::path original;
    fs::path revised;
};

// Pairs named NAME.original.docx / NAME.revised.docx, NAME-original.docx /
// NAME-revised.docx, NAME-v1.docx / NAME-v2.docx or original.docx /
// revised.docx, under the tests' folders and among the examples.
std::vector<FixturePair> fixture_pairs() {
    static const std::array<std::pair<std::string, std::string>, 4> kNames = {{
        {".original.docx", ".revised.docx"},
        {"-original.docx", "-revised.docx"},
        {"-v1.docx", "-v2.docx"},
        {"original.docx", "revised.docx"},
    }};
    std::vector<FixturePair> pairs;
    for (const fs::path& root : {fs::path(VANTOREL_SOURCE_DIR) / "tests", kExamples}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            for (const auto& [first, second] : kNames) {
                if (!name.ends_with(first)) continue;
                const std::string stem = name.substr(0, name.size() - first.size());
                if (first == "original.docx" && !stem.empty()) continue;
                const fs::path partner = entry.path().parent_path() / (stem + second);
                if (fs::exists(partner)) pairs.push_back({entry.path(), partner});
                break;
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const FixturePair& a, const FixturePair& b) { return a.original < b.original; });
    return pairs;
}

Json mcp(const std::string& tool, Json arguments) {
    const ToolCallOutcome outcome = call_tool(Json{{"name", tool}, {"arguments", std::move(arguments)}});
    EXPECT_TRUE(outcome.has_value());
    if (!outcome) return Json();
    EXPECT_EQ((*outcome)["isError"], false) << (*outcome).dump();
    return (*outcome)["structuredContent"];
}

struct Counts {
    std::uint64_t insertions = 0;
    std::uint64_t deletions = 0;
    std::uint64_t moves = 0;
    std::uint64_t formatting_changes = 0;

    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.insertions << " insertions, " << c.deletions << " deletions, " << c.moves << " moves, "
               << c.formatting_changes << " formatting changes";
}

Counts json_counts(const Json& json) {
    return {json.at("insertions").get<std::uint64_t>(), json.at("deletions").get<std::uint64_t>(),
            json.at("moves").get<std::uint64_t>(), json.at("formatting_changes").get<std::uint64_t>()};
}

// The listed changes counted by kind.
Counts kind_counts(const Json& changes) {
    Counts counts;
    for (const Json& change : changes) {
        const std::string kind = change.at("kind");
        if (kind == "insertion") ++counts.insertions;
        if (kind == "deletion") ++counts.deletions;
        if (kind == "move") ++counts.moves;
        if (kind == "formatting") ++counts.formatting_changes;
    }
    return counts;
}

std::optional<std::smatch> search(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) return std::nullopt;
    return match;
}

std::uint64_t number(const std::smatch& match, std::size_t group) { return std::stoull(match[group].str()); }

// What the report's pages say, as a reader's PDF tool extracts them.
struct ReportText {
    Counts tiles;
    std::uint64_t listed = 0;         // "N changes in document order"
    std::uint64_t cover_changes = 0;  // "Changes: N changes in M changed paragraphs or rows"
    std::uint64_t changed_rows = 0;   // the M of that line
    std::uint64_t stretches = 0;      // the tiles' note: "The N changes of the list of changes hold these S stretches"
    std::uint64_t stretch_changes = 0;
    std::uint64_t untracked_rows = 0;
    std::map<std::uint64_t, std::string> labels;  // the Type column of the list of changes, by number
};

// The kinds of listed change a numbered change of the report's list may
// hold, by its label, and whether it holds exactly one.
struct LabelRule {
    const char* label;
    std::set<std::string> kinds;
    bool exactly_one = false;
};

const LabelRule kLabelRules[] = {
    {"Row inserted", {"insertion"}, true},
    {"Row deleted", {"deletion"}, true},
    {"Insertion", {"insertion"}},
    {"Deletion", {"deletion"}},
    // A field whose result reads the same is listed as its formatting.
    {"Replacement", {"insertion", "deletion", "formatting"}},
    {"Move", {"move"}},
    {"Move and edit", {"move", "insertion", "deletion"}},
    {"Formatting", {"formatting"}},
    {"Paragraph split", {"insertion", "formatting"}},
    {"Paragraphs joined", {"deletion", "formatting"}},
};

std::optional<ReportText> read_report(const fs::path& pdf, const fs::path& scratch) {
    const fs::path text_path = scratch / "report.txt";
    const std::string command = fmt::format("pdftotext -layout '{}' '{}'", pdf.string(), text_path.string());
    if (std::system(command.c_str()) != 0) return std::nullopt;
    // pdftotext wraps the lines of a page that holds right-to-left text in
    // directional embeddings (U+202A to U+202E), which the patterns below
    // must not see.
    std::string text = read_bytes(text_path);
    for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.erase(at, std::string_view(mark).size());
    ReportText report;
    const auto tiles = search(text, R"(Summary of changes\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+Insertions\s+Deletions)");
    EXPECT_TRUE(tiles) << text.substr(0, 2000);
    if (tiles) report.tiles = {number(*tiles, 1), number(*tiles, 2), number(*tiles, 3), number(*tiles, 4)};
    if (const auto listed = search(text, R"((\d+) changes? in document order)"))
        report.listed = number(*listed, 1);
    else
        EXPECT_NE(text.find("there are no changes"), std::string::npos) << text.substr(0, 2000);
    const auto rows = search(text, R"(Changes\s+(?:(\d+) changes? in )?(\d+) changed paragraphs? or rows?)");
    EXPECT_TRUE(rows);
    if (rows) {
        report.cover_changes = (*rows)[1].matched ? number(*rows, 1) : 0;
        report.changed_rows = number(*rows, 2);
    }
    // The note may wrap anywhere between its words.
    if (const auto note = search(
            text, R"(The\s+(\d+)\s+changes?\s+of\s+the\s+list\s+of\s+changes\s+hold\s+these\s+(\d+)\s+stretch)")) {
        report.stretches = number(*note, 2);
        report.stretch_changes = number(*note, 1);
    }
    if (const auto untracked = search(text, R"((\d+) changed paragraphs? or rows?\s+holds? changes made without)"))
        report.untracked_rows = number(*untracked, 1);
    std::string labels = "Change";
    for (const LabelRule& rule : kLabelRules) labels = std::string(rule.label) + "|" + labels;
    const std::regex row_start("(^|\n) *(\\d+) +(\\d+|\u2013) +(" + labels + ")( |\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row_start); it != std::sregex_iterator(); ++it)
        report.labels[std::stoull((*it)[2].str())] = (*it)[4].str();
    return report;
}

TEST(Counts, EveryOutputOfAComparisonCountsTheSameChanges) {
    const std::vector<FixturePair> pairs = fixture_pairs();
    ASSERT_GE(pairs.size(), 40u);
    const bool have_pdftotext = have_tool("pdftotext");
    for (const FixturePair& pair : pairs) {
        SCOPED_TRACE(pair.original.string());
        TempDir dir;
        const fs::path matter = dir.path / "Matter";
        const std::string project = matter.string();
        ASSERT_EQ(run({"project", "new", project, "--our-party", "Ours"}).status, 0);
        ASSERT_EQ(run({"project", "add-document", project, "Doc"}).status, 0);
        ASSERT_EQ(run({"project", "add-version", project, "Doc", pair.original.string(), "--ours"}).status, 0);
        RunResult ran = run({"project", "add-version", project, "Doc", pair.revised.string(), "--party", "Theirs"});
        ASSERT_EQ(ran.status, 0) << ran.err;

        // The command line: its summary, the report it wrote, its JSON.
        const fs::path pdf = dir.path / "report.pdf";
        ran = run({"project", "compare", project, "Doc", "-o", (dir.path / "a.docx").string(), "--pdf", pdf.string()});
        ASSERT_EQ(ran.status, 0) << ran.err;
        const std::string text = ran.out;
        const auto wrote =
            search(text, R"(\((\d+) insertions, (\d+) deletions, (\d+) moves, (\d+) formatting changes\))");
        ASSERT_TRUE(wrote) << text;
        const Counts summary{number(*wrote, 1), number(*wrote, 2), number(*wrote, 3), number(*wrote, 4)};
        ran = run({"project", "compare", project, "Doc", "-o", (dir.path / "b.docx").string(), "--json"});
        ASSERT_EQ(ran.status, 0) << ran.err;
        const Json cli = Json::parse(ran.out);

        // The MCP tools on the same versions.
        const Json server = mcp("compare_versions", {{"project", project},
                                                     {"document", "Doc"},
                                                     {"output", (dir.path / "c.docx").string()},
                                                     {"max_changes", 1000000}});
        const Json turn = mcp("start_turn", {{"project", project}, {"document", "Doc"}, {"list_only", true}});
        ran = run({"project", "check", project, "Doc", "--json"});
        ASSERT_EQ(ran.status, 0) << ran.err;
        const Json check = Json::parse(ran.out);

        // One set of counts: the listed changes by kind.
        const Json& changes = server.at("changes");
        EXPECT_EQ(server.at("total_changes"), changes.size());
        EXPECT_EQ(json_counts(server), kind_counts(changes));
        EXPECT_EQ(json_counts(cli), kind_counts(changes));
        EXPECT_EQ(cli.at("changes").size(), changes.size());
        EXPECT_EQ(summary, kind_counts(changes));

        // Every listed change stands in one numbered change; every numbered
        // change holds one, or is decided with one that does (the place a
        // moved paragraph left, a note's reference with the note). A
        // paragraph mark carried for the paragraph after it is no numbered
        // change at all (checked by the labels below): the list shows one
        // change for one edit.
        const Json& rows = turn.at("change_list");
        EXPECT_EQ(turn.at("changes"), rows.size());
        std::set<std::uint64_t> held;
        std::set<std::uint64_t> unheld;
        for (const Json& change : changes) {
            ASSERT_TRUE(change.at("change").is_number()) << change.dump();
            const std::uint64_t n = change.at("change");
            EXPECT_GE(n, 1u);
            EXPECT_LE(n, rows.size());
            held.insert(n);
        }
        for (const Json& row : rows) {
            const std::uint64_t n = row.at("change");
            if (held.contains(n)) continue;
            unheld.insert(n);
            bool with_held = false;
            if (row.contains("decided_with"))
                for (const Json& other : row.at("decided_with")) with_held = with_held || held.contains(other);
            EXPECT_TRUE(with_held) << "change " << n << " holds no listed change: " << row.dump();
        }

        // The check and the marks count the same changes made without
        // tracking; a draft without tracked changes made all of them so.
        const std::uint64_t untracked = check.at("untracked_changes");
        EXPECT_EQ(check.at("changes").size(), untracked);
        EXPECT_EQ(cli.at("untracked_changes"), server.at("untracked_changes"));
        EXPECT_EQ(cli.at("untracked_rows"), server.at("untracked_rows"));
        const std::uint64_t marked = server.at("untracked_changes");
        const std::uint64_t marked_rows = server.at("untracked_rows");
        if (const auto made = search(text, R"(Made without tracking: (\d+) of the changes, in (\d+) )")) {
            EXPECT_EQ(number(*made, 1), marked);
            EXPECT_EQ(number(*made, 2), marked_rows);
        } else {
            EXPECT_EQ(marked, 0u) << text;
        }
        const bool all_untracked = check.at("tracked_changes") == 0 && check.at("our_open_changes") == 0;
        if (all_untracked) {
            EXPECT_EQ(untracked, changes.size());
            EXPECT_EQ(marked, changes.size());
            EXPECT_EQ(kind_counts(check.at("changes")), kind_counts(changes));
        }

        if (!have_pdftotext) continue;
        const std::optional<ReportText> report = read_report(pdf, dir.path);
        ASSERT_TRUE(report);
        // One unit, one number: the cover's changes are the list's and the
        // window's; the tiles' stretches are the JSON results' changes.
        EXPECT_EQ(report->tiles, kind_counts(changes));
        EXPECT_EQ(report->listed, rows.size());
        EXPECT_EQ(report->cover_changes, rows.size());
        EXPECT_EQ(report->stretch_changes, rows.size());
        EXPECT_EQ(report->stretches, changes.size());
        // What the list says each change is, the listed changes it holds are.
        EXPECT_EQ(report->labels.size(), rows.size());
        std::map<std::uint64_t, std::vector<std::string>> kinds_in;
        for (const Json& change : changes) kinds_in[change.at("change")].push_back(change.at("kind"));
        for (const auto& [n, label] : report->labels) {
            const auto rule = std::find_if(std::begin(kLabelRules), std::end(kLabelRules),
                                           [&](const LabelRule& r) { return label == r.label; });
            if (rule == std::end(kLabelRules)) continue;
            const std::vector<std::string>& kinds = kinds_in[n];
            if (rule->exactly_one) {
                EXPECT_EQ(kinds.size(), 1u) << "change " << n << ", " << label;
            }
            for (const std::string& kind : kinds)
                EXPECT_TRUE(rule->kinds.contains(kind)) << "change " << n << ", " << label << ", " << kind;
        }
        // A paragraph mark that holds no listed change is one carried for
        // the paragraphs after it, and no change of its own.
        for (const std::uint64_t n : unheld) {
            const auto label = report->labels.find(n);
            if (label == report->labels.end()) continue;  // every number has a label: checked above
            EXPECT_TRUE(label->second != "Paragraph split" && label->second != "Paragraphs joined")
                << "change " << n << ", " << label->second;
        }
        EXPECT_EQ(report->untracked_rows, marked_rows);
        if (all_untracked) {
            EXPECT_EQ(report->changed_rows, marked_rows);
        }
    }
    if (!have_pdftotext) GTEST_SKIP() << "the reports were not read: pdftotext (poppler-utils) is not installed";
}

}  // namespace
}  // namespace vantorel
