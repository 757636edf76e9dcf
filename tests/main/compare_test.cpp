// The program's entry and the compare runners, on the bundled examples and
// on inputs that must be refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/untracked/untracked_matching.h"
#include "front_ends/results/documents_report_results.h"
#include "front_ends/runners/compare_runner.h"
#include "office/package/package.h"
#include "office/package/zip.h"
#include "outputs/combined_reports/combined_reports.h"
#include "records/project/project.h"
#include "run_helpers.h"
#include "support/libreoffice.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;

// A fixed, valid date-time for runs that pass one, so that what they record does not depend on the
// clock.
constexpr const char* kDate = "2024-05-06T07:08:09Z";

// Checks that the output is a single line ended by a newline, then parses it. The emptiness check
// is needed as well: for an empty string find gives npos and size() - 1 wraps round to the same
// value, so the second check alone would pass. EXPECT is used because ASSERT works only in
// functions that return void.
nlohmann::ordered_json parse_line(const std::string& out) {
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    return nlohmann::ordered_json::parse(out);
}

// The main job of the README: the examples compared with --json.
TEST(CompareRunner, BundledExamplesAsJson) {
    TempDir dir;
    const fs::path redline = dir.path / "r.docx";
    const fs::path pdf = dir.path / "r.pdf";
    const RunResult ran = run({"compare", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--pdf",
                               pdf.string(), "--json", "--date", kDate});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    const nlohmann::ordered_json json = parse_line(ran.out);
    // ordered_json keeps the keys as they stand in the text, so this fixes their order as well as
    // their names. A new field in the output has to be added here in its place.
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{"output", "insertions", "deletions", "formatting_changes", "moves",
                                        "untracked_blocks", "untracked_stories", "changes", "pdf", "format"}));
    EXPECT_EQ(json["output"], redline.string());
    EXPECT_EQ(json["pdf"], pdf.string());
    EXPECT_EQ(json["format"], "word");
    EXPECT_EQ(json["moves"], 1);
    EXPECT_EQ(json["formatting_changes"], 2);
    std::map<std::string, std::uint64_t> kinds;
    // Starting from 0 together with the max below makes the first number at least 1. After that a
    // number may repeat but not fall: 1, 1, 2 passes and 2, 1 fails, since several stretches can
    // belong to one change.
    std::int64_t last_number = 0;
    for (const auto& change : json["changes"]) {
        // A formatting change may say what it did as well.
        std::vector<std::string> keys = keys_of(change);
        // The optional key is taken out first, so one expected list serves formatting changes with
        // and without it. For other kinds it stays in and would make the check fail.
        if (change["kind"] == "formatting") std::erase(keys, "formatting");
        EXPECT_EQ(keys, (std::vector<std::string>{"kind", "text", "change"}));
        ++kinds[change["kind"].get<std::string>()];
        // Each stretch names the change of the list it belongs to, in document order.
        ASSERT_TRUE(change["change"].is_number_integer()) << change.dump();
        EXPECT_GE(change["change"].get<std::int64_t>(), std::max<std::int64_t>(last_number, 1)) << change.dump();
        last_number = change["change"].get<std::int64_t>();
    }
    // The totals must agree with a count of the stretches by kind. A kind that did not occur reads
    // as 0 from the map, which is then also what its total has to be.
    EXPECT_EQ(kinds["insertion"], json["insertions"].get<std::uint64_t>());
    EXPECT_EQ(kinds["deletion"], json["deletions"].get<std::uint64_t>());
    EXPECT_EQ(kinds["formatting"], json["formatting_changes"].get<std::uint64_t>());
    EXPECT_EQ(kinds["move"], json["moves"].get<std::uint64_t>());
    EXPECT_EQ(read_bytes(pdf).substr(0, 5), "%PDF-");

    // The same run as text names both files and gives the same counts.
    const RunResult text = run({"compare", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--pdf",
                                pdf.string(), "--date", kDate});
    // The redline and the report of the JSON run are still in place, so this run also shows that
    // existing outputs of the same kinds are replaced.
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              fmt::format("Wrote {} and {} ({} insertions, {} deletions, {} moves, {} formatting changes)\n",
                          redline.string(), pdf.string(), json["insertions"].get<int>(), json["deletions"].get<int>(),
                          json["moves"].get<int>(), json["formatting_changes"].get<int>()));
    // No temporary file stays beside the outputs.
    EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"r.docx", "r.pdf"}));

    // GTEST_SKIP leaves the test at this point, so whatever does not need pdfinfo has to stand
    // above it.
    if (!have_tool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed: the report was not checked with it";
    const fs::path info = dir.path / "info.txt";
    // Standard error goes to the same file, so that the failure message can show what pdfinfo
    // complained about. The quotes keep paths with spaces whole in the shell.
    ASSERT_EQ(std::system(fmt::format("pdfinfo '{}' > '{}' 2>&1", pdf.string(), info.string()).c_str()), 0)
        << read_bytes(info);
    const std::string shown = read_bytes(info);
    EXPECT_NE(shown.find("Pages:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("PDF version:"), std::string::npos) << shown;
}

// LibreOffice opens the redline the program wrote; Accept All gives the
// revised text and Reject All the original.
TEST(CompareRunner, BundledRedlineInLibreOffice) {
    TempDir dir;
    const fs::path redline = dir.path / "r.docx";
    const RunResult ran = run({"compare", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The examples are read by LibreOffice along with the redline. Its own way of turning a
    // document into text then affects both sides of the comparisons below equally.
    const test::LibreOfficeTexts texts = test::libreoffice_texts({redline, kOriginal, kRevised});
    VANTOREL_LIBREOFFICE_OR_SKIP(texts);
    const nlohmann::json& lo = texts.json;
    const nlohmann::json& read = lo.at(redline.string());
    // A count above zero shows that LibreOffice sees the differences as tracked changes and not as
    // plain text.
    EXPECT_GT(read.at("redlines").get<int>(), 0);
    EXPECT_EQ(read.at("accept"), lo.at(kRevised.string()).at("text"));
    EXPECT_EQ(read.at("reject"), lo.at(kOriginal.string()).at("text"));
}

// A copy of the document without its "[Content_Types].xml", in its archive order.
fs::path without_content_types(const fs::path& document, const fs::path& folder) {
    // The remaining parts are copied in their order with their data unchanged, so the missing part
    // is what sets the copy apart from the document.
    auto package = open_package(document);
    EXPECT_TRUE(package) << package.error().to_string();
    ZipWriter writer(DosTime{});
    for (const Part& part : package->parts) {
        if (part.name != "[Content_Types].xml") {
            EXPECT_TRUE(writer.add(part.name, part.data));
        }
    }
    // The copy keeps the document's file name, so folder must not be the one the document lies in,
    // or the document itself would be overwritten.
    const fs::path copy = folder / document.filename();
    write_bytes(copy, *writer.finish());
    return copy;
}

// Inputs without "[Content_Types].xml", which LibreOffice cannot load: every
// package written from them holds the part, and LibreOffice opens it with
// the text it should have.
TEST(CompareRunner, PackagesWrittenFromInputsWithoutContentTypesOpenInLibreOffice) {
    TempDir dir;
    const fs::path original = without_content_types(kOriginal, dir.path);
    fs::create_directories(dir.path / "revised");
    const fs::path revised = without_content_types(kRevised, dir.path / "revised");
    const fs::path redline = dir.path / "redline.docx", sanitized = dir.path / "sanitized.docx",
                   working = dir.path / "working.docx";
    // Three commands that write a Word package, each from the incomplete inputs: the redline of
    // compare, the copy made by sanitize and the working copy of turn. The name of the command
    // goes into the failure message.
    for (const std::vector<std::string>& command : {
             std::vector<std::string>{"compare", original.string(), revised.string(), "-o", redline.string()},
             std::vector<std::string>{"sanitize", revised.string(), "-o", sanitized.string()},
             std::vector<std::string>{"turn", original.string(), revised.string(), "-o", working.string(),
                                      "--decline-all"},
         }) {
        const RunResult ran = run(command);
        ASSERT_EQ(ran.status, 0) << command.front() << ": " << ran.err;
    }
    for (const fs::path& written : {redline, sanitized, working}) {
        auto package = open_package(written);
        ASSERT_TRUE(package) << package.error().to_string();
        // The part has to be there although no input had it, and it has to be the first in the
        // package.
        EXPECT_EQ(package->parts.front().name, "[Content_Types].xml") << written;
    }
    const test::LibreOfficeTexts texts = test::libreoffice_texts({redline, sanitized, working, kOriginal, kRevised});
    VANTOREL_LIBREOFFICE_OR_SKIP(texts);
    const nlohmann::json& lo = texts.json;
    // The expected texts come from the bundled examples, which still have their content types; the
    // stripped inputs could not be loaded for this.
    EXPECT_EQ(lo.at(redline.string()).at("accept"), lo.at(kRevised.string()).at("text"));
    EXPECT_EQ(lo.at(redline.string()).at("reject"), lo.at(kOriginal.string()).at("text"));
    EXPECT_EQ(lo.at(sanitized.string()).at("text"), lo.at(kRevised.string()).at("text"));
    // Every change declined: the working copy reads as the version sent.
    EXPECT_EQ(lo.at(working.string()).at("text"), lo.at(kOriginal.string()).at("text"));
}

// Inputs whose content types are named "[content_types].xml": what is
// written from them holds the part once, under its name, and is read back.
TEST(CompareRunner, PackagesWrittenFromInputsWithLowerCaseContentTypesHoldThePartOnce) {
    TempDir dir;
    // Rewrites the package with that one part renamed and everything else as it was. Both copies
    // go into the same folder, so the caller gives each a name of its own.
    const auto lower_case_copy = [&](const fs::path& document, const std::string& name) {
        auto package = open_package(document);
        EXPECT_TRUE(package) << package.error().to_string();
        ZipWriter writer(DosTime{});
        for (const Part& part : package->parts) {
            EXPECT_TRUE(writer.add(part.name == "[Content_Types].xml" ? std::string("[content_types].xml") : part.name,
                                   part.data));
        }
        const fs::path copy = dir.path / name;
        write_bytes(copy, *writer.finish());
        return copy;
    };
    // Folds only A to Z, which is enough for this part name and does not depend on the locale.
    const auto lower = [](std::string name) {
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name;
    };
    const fs::path original = lower_case_copy(kOriginal, "original.docx");
    const fs::path revised = lower_case_copy(kRevised, "revised.docx");
    const fs::path redline = dir.path / "redline.docx", sanitized = dir.path / "sanitized.docx",
                   working = dir.path / "working.docx";
    for (const std::vector<std::string>& command : {
             std::vector<std::string>{"compare", original.string(), revised.string(), "-o", redline.string()},
             std::vector<std::string>{"sanitize", revised.string(), "-o", sanitized.string()},
             std::vector<std::string>{"turn", original.string(), revised.string(), "-o", working.string(),
                                      "--decline-all"},
         }) {
        const RunResult ran = run(command);
        ASSERT_EQ(ran.status, 0) << command.front() << ": " << ran.err;
    }
    for (const fs::path& written : {redline, sanitized, working}) {
        const std::string bytes = read_bytes(written);
        auto reader = ZipReader::open(bytes);
        ASSERT_TRUE(reader) << written;
        // Collects the entry names as stored in the archive, matched without regard to case. If
        // the old part were kept beside a new one, "[content_types].xml" and "[Content_Types].xml"
        // would both be listed and the comparison with a single name would fail.
        std::vector<std::string> types;
        for (const ZipEntry& entry : reader->entries())
            if (lower(entry.name) == "[content_types].xml") types.push_back(entry.name);
        EXPECT_EQ(types, std::vector<std::string>{"[Content_Types].xml"}) << written;
        // Each written file is fed back in as the revised document, to show that the program can
        // read its own output. again.docx and again.pdf are replaced on every pass.
        const RunResult again = run({"compare", kOriginal.string(), written.string(), "-o",
                                     (dir.path / "again.docx").string(), "--pdf", (dir.path / "again.pdf").string()});
        EXPECT_EQ(again.status, 0) << written << ": " << again.err;
    }
}

TEST(CompareRunner, OnlyAPdfAndIdenticalDocuments) {
    TempDir dir;
    const fs::path pdf = dir.path / "same.pdf";
    const RunResult ran = run({"compare", kOriginal.string(), kOriginal.string(), "--pdf", pdf.string(), "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const nlohmann::ordered_json json = parse_line(ran.out);
    // The "output" key stays in the object when no redline is asked for, with null as its value,
    // so readers of the JSON can count on the key being there.
    EXPECT_TRUE(json["output"].is_null());
    EXPECT_EQ(json["pdf"], pdf.string());
    EXPECT_EQ(json["changes"], nlohmann::ordered_json::array());
    // Without a redline the text line names the report alone. Documents that do not differ are a
    // success with counts of zero, not an error.
    const RunResult text = run({"compare", kOriginal.string(), kOriginal.string(), "--pdf", pdf.string()});
    EXPECT_EQ(text.out,
              fmt::format("Wrote {} (0 insertions, 0 deletions, 0 moves, 0 formatting changes)\n", pdf.string()));
}

TEST(CompareRunner, Presentations) {
    TempDir dir;
    const fs::path original = kFixtures / "groups-original.pptx";
    const fs::path revised = kFixtures / "groups-revised.pptx";
    const fs::path pdf = dir.path / "deck.pdf";
    const RunResult ran = run({"compare", original.string(), revised.string(), "--pdf", pdf.string(), "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const nlohmann::ordered_json json = parse_line(ran.out);
    EXPECT_EQ(json["format"], "powerpoint");
    EXPECT_GT(json["changes"].size(), 0u);

    const fs::path redline = dir.path / "deck.docx";
    // The same pair that gave a report above is refused as soon as a redline is asked for. The
    // status is 1, since the command line itself is well formed.
    const RunResult refused = run({"compare", original.string(), revised.string(), "-o", redline.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "error: PowerPoint has no tracked changes, so two presentations cannot be compared into a redline "
              "file; write the comparison as a PDF report instead\n");
    EXPECT_FALSE(fs::exists(redline));
}

// The date goes into every w:date: a value that is no RFC 3339 date-time is
// refused before anything is compared; a good one is recorded as given.
TEST(CompareRunner, DateIsCheckedAndRecordedAsGiven) {
    TempDir dir;
    const fs::path redline = dir.path / "r.docx";
    // Written as it stands, this value would end the w:date attribute and add an element to the
    // document. The message shows it with its quotation mark escaped.
    const RunResult bad = run({"compare", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--date",
                               "2024-05-06\"/><w:evil/>"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err,
              "error: date \"2024-05-06\\\"/><w:evil/>\" is not of the form YYYY-MM-DDThh:mm:ssZ: input contains "
              "invalid characters\n");
    EXPECT_FALSE(fs::exists(redline));
    // The form is right but the day does not exist: February 2024 has 29 days. The cause reported
    // therefore differs from that of the malformed value above.
    const RunResult late = run(
        {"compare", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--date", "2024-02-30T10:00:00Z"});
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("input is out of range"), std::string::npos) << late.err;

    // A fraction and an offset are valid too, and they are kept as typed: the attribute holds
    // 07:08:09.5+02:00, not the same moment in UTC, 05:08:09.5Z.
    const RunResult good = run({"compare", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--date",
                                "2024-05-06T07:08:09.5+02:00", "--author", "Ann Counsel"});
    ASSERT_EQ(good.status, 0) << good.err;
    Result<Package> package = open_package(redline);
    ASSERT_TRUE(package);
    const std::string& document = find_part(*package, "word/document.xml")->data;
    EXPECT_NE(document.find("w:author=\"Ann Counsel\" w:date=\"2024-05-06T07:08:09.5+02:00\""), std::string::npos);
}

// The runner's status for the example pair, its untracked changes marked.
std::uint32_t run_marked(const CompareOutput& output, const std::optional<nlohmann::ordered_json>& extra,
                         Console& console) {
    CompareDocumentsRequest request{.original = kOriginal, .revised = kRevised, .untracked = UntrackedChanges::Marked};
    // Options that cannot be applied and a run that ends in an error both come back as 1, so a
    // caller that expects 0 covers either failure with one check.
    if (!apply_compare_output(request, output)) return 1;
    return run_compare(request, output, extra, console).value_or(1);
}

TEST(CompareRunner, ExtraFieldsAndMarksOfChangesMadeWithoutTracking) {
    TempDir dir;
    const fs::path pdf = dir.path / "r.pdf";
    // open_memstream owns neither variable: it fills in data and size when the stream is flushed
    // or closed, and the buffer is then the caller's to free.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&data, &size);
    std::FILE* err = std::tmpfile();
    // One console serves both runs below, so the memory stream ends up holding the JSON line of
    // the first followed by the text of the second.
    Console console{out, err};
    CompareOutput output;
    output.pdf = pdf;
    output.author = "vantorel";
    output.date = kDate;
    output.json = true;
    // Covers both things an extra field can do. "format" exists already, so its value is replaced
    // and it keeps its place among the keys; "document" is new and comes last.
    nlohmann::ordered_json extra;
    extra["format"] = "replaced";
    extra["document"] = "Agreement";
    // The revised example carries no tracked changes: every change was made
    // without tracking.
    EXPECT_EQ(run_marked(output, extra, console), 0u);
    output.json = false;
    EXPECT_EQ(run_marked(output, std::nullopt, console), 0u);
    // The stream has to be closed before data and size are read, and the text copied into printed
    // before the buffer is freed.
    std::fclose(out);
    std::fclose(err);
    const std::string printed(data, size);
    std::free(data);
    // JSON output takes one line, so the first newline parts the two runs: before it lies the
    // object, after it the text output.
    const std::size_t line_end = printed.find('\n');
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(printed.substr(0, line_end));
    // Marking adds "untracked_changes", "untracked_rows" and "sides_uncertain" after the changes,
    // and below, each change gains an "untracked" field. Without marking these keys are absent, as
    // the tests above show.
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{"output", "insertions", "deletions", "formatting_changes", "moves",
                                        "untracked_blocks", "untracked_stories", "changes", "untracked_changes",
                                        "untracked_rows", "sides_uncertain", "pdf", "format", "document"}));
    EXPECT_EQ(json["format"], "replaced");
    EXPECT_EQ(json["document"], "Agreement");
    for (const auto& change : json["changes"]) {
        std::vector<std::string> keys = keys_of(change);
        if (change["kind"] == "formatting") std::erase(keys, "formatting");
        EXPECT_EQ(keys, (std::vector<std::string>{"kind", "text", "untracked", "change"}));
    }
    EXPECT_GT(json["untracked_changes"].get<int>(), 0);
    const int rows = json["untracked_rows"].get<int>();
    // The text run must report the same two numbers as the JSON run. The search text begins with a
    // newline, so the sentence has to start a line of its own after the summary.
    const std::string text = printed.substr(line_end + 1);
    EXPECT_NE(text.find(fmt::format("\nMade without tracking: {} of the changes, in {} paragraphs or rows (marked "
                                    "Untracked in the report)\n",
                                    json["untracked_changes"].get<int>(), rows)),
              std::string::npos)
        << text;
}

TEST(CompareRunner, AgainstEarlierVersions) {
    TempDir dir;
    const fs::path pdf = dir.path / "rounds.pdf";
    const fs::path redline = dir.path / "first.docx";
    // The revised example against the original, then against itself.
    const std::vector<std::string> args = {
        "compare", kOriginal.string(), kRevised.string(), "--against", kRevised.string(), "--pdf", pdf.string(),
        "-o",      redline.string(),   "--date",          kDate};
    const RunResult text = run(args);
    ASSERT_EQ(text.status, 0) << text.err;
    // The paths are part of this line, so the expected start is built first and as many characters
    // are cut from the output. Comparisons against both earlier versions are counted, while only
    // one redline is written.
    const std::string first_line =
        fmt::format("Wrote {} and {} (2 comparisons in the report)\n", redline.string(), pdf.string());
    ASSERT_EQ(text.out.substr(0, first_line.size()), first_line);
    EXPECT_NE(text.out.find("\n  with original.docx: "), std::string::npos) << text.out;
    // The revised document compared with itself has no changes at all, which gives fixed numbers
    // to check. The line for the original is checked only up to its name.
    EXPECT_NE(text.out.find("\n  with revised.docx: 0 insertions, 0 deletions, 0 moves, 0 formatting changes; 0 of 0 "
                            "changes made after original.docx\n"),
              std::string::npos)
        << text.out;

    // Same arguments plus --json, so the two runs differ in nothing but the form of their output
    // and replace each other's files.
    std::vector<std::string> json_args = args;
    json_args.push_back("--json");
    const RunResult ran = run(json_args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const nlohmann::ordered_json json = parse_line(ran.out);
    EXPECT_EQ(keys_of(json), (std::vector<std::string>{"output", "insertions", "deletions", "formatting_changes",
                                                       "moves", "untracked_blocks", "untracked_stories", "changes",
                                                       "pdf", "format", "comparisons"}));
    ASSERT_EQ(json["comparisons"].size(), 2u);
    // The first row is the comparison with the document given as the original. Its list of changes
    // is as long as the one at the top level, which describes that same comparison.
    const auto& row = json["comparisons"][0];
    EXPECT_EQ(keys_of(row), (std::vector<std::string>{"insertions", "deletions", "formatting_changes", "moves",
                                                      "changed_rows", "changed_since_newer", "total_changes",
                                                      "changes_truncated", "changes", "original", "original_title"}));
    EXPECT_EQ(row["changes"].size(), json["changes"].size());
    EXPECT_EQ(row["changes_truncated"], false);
    EXPECT_EQ(row["original"], kOriginal.string());
    EXPECT_EQ(row["original_title"], "original.docx");
    // In these rows a change carries "since" where the top-level list has "change".
    EXPECT_EQ(keys_of(row["changes"][0]), (std::vector<std::string>{"kind", "text", "since"}));

    // --against needs --pdf: a usage error.
    const RunResult usage =
        run({"compare", kOriginal.string(), kRevised.string(), "--against", kRevised.string(), "-o", redline.string()});
    // Status 2 stands for a command line that cannot be used, as opposed to 1 for a run that was
    // refused or failed.
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.substr(0, 7), "error: ");
}

TEST(SummaryRows, ProjectReportAndSkippedRows) {
    // Built by hand, so the rows are tested without comparing any files. Two insertions in one
    // changed row keep the counts of changes and of rows apart.
    ComparisonSummary comparison;
    comparison.summary.insertions = 2;
    comparison.summary.changes = {{"a", 0, ChangeKind::Insertion}, {"b", 0, ChangeKind::Insertion}};
    comparison.changed_rows = 1;
    // The first argument is an index from 0, while the row shows a number from 1: index 0 gives 1
    // here and index 2 gives 3 below.
    const nlohmann::ordered_json row = project_report_row(0, "Lease", std::string("v1"), std::nullopt, comparison);
    EXPECT_EQ(keys_of(row),
              (std::vector<std::string>{"insertions", "deletions", "formatting_changes", "moves", "changed_rows",
                                        "total_changes", "document", "number", "original", "revised"}));
    EXPECT_EQ(row["number"], 1);
    EXPECT_EQ(row["original"], "v1");
    // A version without a label keeps its key and gets null, so the columns are the same in every
    // row.
    EXPECT_TRUE(row["revised"].is_null());
    EXPECT_EQ(row["total_changes"], 2);

    comparison.untracked = UntrackedFindings{};
    // The flags run parallel to summary.changes, one for each change: {true, false} marks "a" and
    // not "b", which gives the untracked count of 1 checked below. The rows have flags of their
    // own.
    comparison.untracked->marks.changes = {true, false};
    comparison.untracked->marks.rows = {true};
    const nlohmann::ordered_json marked = project_report_row(2, "Lease", std::nullopt, std::nullopt, comparison);
    EXPECT_EQ(keys_of(marked),
              (std::vector<std::string>{"insertions", "deletions", "formatting_changes", "moves", "changed_rows",
                                        "untracked_changes", "total_changes", "untracked_rows", "sides_uncertain",
                                        "document", "number", "original", "revised"}));
    EXPECT_EQ(marked["untracked_changes"], 1);
    EXPECT_EQ(marked["number"], 3);

    // Two documents are needed so that index 1 can show both that the name is taken from the right
    // one and that the number is again one higher than the index.
    Project project;
    for (const char* name : {"Lease", "Side letter"}) {
        Document document;
        document.name = name;
        project.documents.push_back(document);
    }
    EXPECT_EQ(skipped_document_row(project, 1, "it has only one version").dump(),
              R"({"document":"Side letter","number":2,"reason":"it has only one version"})");

    // A given title is used as it is. Otherwise the last part of the path is the label, so
    // "drafts/v2.docx" gives "v2.docx", and a path ending in a slash gives an empty one.
    EXPECT_EQ(earlier_version_label({"drafts/", std::nullopt}), "");
    EXPECT_EQ(earlier_version_label({"drafts/v2.docx", std::nullopt}), "v2.docx");
    EXPECT_EQ(earlier_version_label({"drafts/v2.docx", std::string("v2 · Sent")}), "v2 · Sent");
}

TEST(ProgramEntry, UsageHelpAndVersion) {
    // No arguments at all counts as a usage error: the help goes to standard error and standard
    // output stays empty, so a script that reads the output gets nothing.
    const RunResult none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("Usage:"), std::string::npos) << none.err;
    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so this line has to change with the program's version.
    EXPECT_EQ(version.out, "vantorel 0.21.0\n");
    const RunResult help = run({"compare", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--pdf"), std::string::npos);
    const RunResult unknown = run({"frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("frobnicate"), std::string::npos);
}

// A ZIP archive's entry, located by its name, with its local and central
// headers patched by the caller.
void patch_entry(std::string& zip, std::string_view name, std::size_t local_field, std::size_t central_field,
                 std::uint8_t xor_mask) {
    // Reads two bytes, low byte first, as ZIP stores its numbers. The cast to uint8_t has to come
    // first: where char is signed, a byte such as 0xff would otherwise turn into a negative number
    // and set all the higher bits.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(zip[at])) |
               static_cast<std::size_t>(static_cast<std::uint8_t>(zip[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The end record lies at the tail of the archive, so the search runs backwards and does not
    // stop at the same bytes occurring earlier in an entry's data.
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    // The end record tells where the central directory starts and how many entries it has. Walking
    // that directory, not the local headers, gives the exact place of each entry.
    std::size_t at = u32(end + 16);
    for (std::size_t entry = 0; entry < u16(end + 10); ++entry) {
        const std::size_t name_length = u16(at + 28);
        if (zip.compare(at + 46, name_length, name) == 0) {
            // The same bits are flipped in both headers, so that they still agree and the reader
            // meets the intended fault, not a mismatch between the two. The data of the entry
            // stays as it was.
            const std::size_t local = u32(at + 42);
            zip[local + local_field] = static_cast<char>(zip[local + local_field] ^ xor_mask);
            zip[at + central_field] = static_cast<char>(zip[at + central_field] ^ xor_mask);
            return;
        }
        // A central header is 46 bytes followed by the name, the extra field and the comment, each
        // of its own length. An entry named "[Content_Types].xml" with neither of the last two
        // takes 46 + 19 = 65 bytes.
        at += 46 + name_length + u16(at + 30) + u16(at + 32);
    }
    FAIL() << "no entry " << name;
}

// The original example with its main part's XML replaced.
std::string with_document_xml(const std::function<std::string(std::string)>& change) {
    // Repacks the whole example, so the result is a proper archive with correct checksums, and a
    // refusal comes from the XML and not from the ZIP around it.
    Result<Package> package = open_package(kOriginal);
    EXPECT_TRUE(package);
    Part* part = find_part(*package, "word/document.xml");
    part->data = change(part->data);
    Result<std::string> bytes = package_bytes(*package);
    EXPECT_TRUE(bytes);
    return *bytes;
}

// Each bad input is refused with "error: " and its causes, status 1, and
// leaves the outputs as they were: none written, none clobbered, no
// temporary file beside them.
TEST(CompareRunner, BadInputsAreRefusedAndWriteNothing) {
    TempDir dir;
    // Inputs and outputs have separate folders, so a listing of the output folder shows any file a
    // refused run left behind.
    const fs::path inputs = dir.path / "in";
    const fs::path outputs = dir.path / "out";
    fs::create_directories(inputs);
    fs::create_directories(outputs);
    const std::string original = read_bytes(kOriginal);
    // Outputs of an earlier run: an output replaces only a file of its own kind.
    const std::string old_redline = read_bytes(kRevised), old_report = "%PDF-1.7\n% old report\n";
    // Writes one input under the given name and returns its path as text, ready for the arguments
    // and for the expected message.
    const auto input = [&](const std::string& name, const std::string& bytes) {
        write_bytes(inputs / name, bytes);
        return (inputs / name).string();
    };
    std::string crc = original;
    // Offsets 14 and 16 are the CRC-32 in the local and the central header. Flipping one bit
    // leaves the stored data intact, but its checksum no longer matches.
    patch_entry(crc, "word/document.xml", 14, 16, 0x01);
    std::string encrypted = original;
    // Offsets 6 and 8 are the flags of the two headers, where bit 0 marks an entry as encrypted.
    // The mask turns that bit on without encrypting anything.
    patch_entry(encrypted, "word/document.xml", 6, 8, 0x01);
    // The folder and the FIFO have names ending in .docx, so they cannot be turned away for their
    // extension; what they are has to be checked.
    fs::create_directories(inputs / "folder.docx");
    const fs::path fifo = inputs / "fifo.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Serves as both input and output in one of the cases, so that a program which did overwrite
    // its input would damage this copy and not the bundled example.
    const std::string copy = input("copy.docx", original);
    const std::string revised = kRevised.string();
    const std::string redline = (outputs / "r.docx").string();
    const std::string pdf = (outputs / "r.pdf").string();
    const std::string deck = (kFixtures / "groups-original.pptx").string();
    const std::string deck_revised = (kFixtures / "groups-revised.pptx").string();

    // One refused command: what names it in the failure messages, args is the complete command
    // line, and error has to match only the start of standard error, so a varying tail can be left
    // off.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string error;  // the start of standard error
    };
    // Asks for both a redline and a report, so each bad input is checked against both outputs.
    const auto compare_of = [&](const std::string& path) {
        return std::vector<std::string>{"compare", path, revised, "-o", redline, "--pdf", pdf};
    };
    const std::string text_file = input("text.docx", "These are not the words of a ZIP archive.\n");
    // The end record sits at the end of the file, so half an archive has none and gets the same
    // message as a file that never was a ZIP.
    const std::string truncated = input("truncated.docx", original.substr(0, original.size() / 2));
    const std::string wrong_crc = input("crc.docx", crc);
    const std::string encrypted_entry = input("encrypted.docx", encrypted);
    // The byte 0xe9 followed by a space is not valid UTF-8. It goes in right after the first text
    // element's start tag, which may or may not have attributes; that is why both "<w:t>" and
    // "<w:t " are looked for. A search for "<w:t" alone would also find w:tbl or w:tab.
    const std::string not_utf8 = input("latin1.docx", with_document_xml([](std::string xml) {
                                           std::size_t at = xml.find("<w:t>");
                                           if (at == std::string::npos) at = xml.find("<w:t ");
                                           return xml.replace(xml.find('>', at) + 1, 0, "Caf\xe9 ");
                                       }));
    // Cutting off the last 30 characters ends the XML in the middle of an end tag, which is the
    // fault the expected message names.
    const std::string malformed =
        input("malformed.docx", with_document_xml([](std::string xml) { return xml.substr(0, xml.size() - 30); }));
    const std::string missing = (inputs / "missing.docx").string();
    const std::string folder = (inputs / "folder.docx").string();
    // The folder is missing on purpose. The report asked for in the same case could be written,
    // and still must not be, because the run as a whole fails.
    const std::string nowhere = (outputs / "no such folder" / "r.docx").string();
    const std::vector<Case> cases = {
        {"not a ZIP", compare_of(text_file),
         fmt::format("error: cannot open {}: not a zip archive: no end of central directory record", text_file)},
        {"a truncated ZIP", compare_of(truncated),
         fmt::format("error: cannot open {}: not a zip archive: no end of central directory record", truncated)},
        {"a wrong CRC", compare_of(wrong_crc),
         fmt::format("error: cannot open {}: zip entry word/document.xml fails its CRC-32 check", wrong_crc)},
        {"an encrypted entry", compare_of(encrypted_entry),
         fmt::format("error: cannot open {}: zip entry word/document.xml is encrypted, which is not supported",
                     encrypted_entry)},
        // A part that cannot be read names the file it is part of.
        {"a part that is not UTF-8", compare_of(not_utf8),
         fmt::format("error: cannot open {}: word/document.xml is not UTF-8: invalid UTF-8 at byte ", not_utf8)},
        {"malformed XML", compare_of(malformed),
         fmt::format("error: cannot open {}: cannot parse word/document.xml: malformed XML: unterminated end tag at "
                     "line ",
                     malformed)},
        {"a presentation given to turn",
         {"turn", deck, deck_revised, "-o", redline},
         "error: A redline works on Word documents, and this is a PowerPoint presentation"},
        {"a missing file", compare_of(missing),
         fmt::format("error: cannot read {}: No such file or directory", missing)},
        {"a folder", compare_of(folder), fmt::format("error: cannot read {}: Is a directory", folder)},
        {"a FIFO", compare_of(fifo.string()), fmt::format("error: cannot read {}: not a regular file", fifo.string())},
        {"a device", compare_of("/dev/zero"), "error: cannot read /dev/zero: not a regular file"},
        {"the output equal to an input",
         {"compare", copy, revised, "-o", copy},
         fmt::format("error: the output {} would overwrite the original document; choose another output path", copy)},
        {"an output in a folder that does not exist",
         {"compare", kOriginal.string(), revised, "-o", nowhere, "--pdf", pdf},
         fmt::format("error: cannot write {}: No such file or directory", nowhere)},
    };
    // The old outputs are written afresh for every case, so one that damages them cannot make the
    // following ones fail as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(redline, old_redline);
        write_bytes(pdf, old_report);
        const RunResult ran = run(c.args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.out, "");
        // The whole chain on one line (the variable tail of the two part
        // errors, a byte offset or a line and column, left out).
        EXPECT_EQ(ran.err.substr(0, c.error.size()), c.error);
        // The first newline has to be the last character, so the message is a single line however
        // many causes it joins.
        EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
        // The comparison is made inside EXPECT_TRUE so that a failure prints the short message and
        // not the bytes of two whole files.
        EXPECT_TRUE(read_bytes(redline) == old_redline) << "the redline output was clobbered";
        EXPECT_TRUE(read_bytes(pdf) == old_report) << "the report was clobbered";
        EXPECT_EQ(folder_names(outputs), (std::vector<std::string>{"r.docx", "r.pdf"}));
        EXPECT_TRUE(read_bytes(copy) == original) << "the input was clobbered";
    }
}

// Nesting as deep as 100,000 elements is no fault of its own: the XML tree
// and every walk over it are iterative, so the pair is compared without
// exhausting the stack; nested tables that deep are carried over whole,
// with the warning.
TEST(CompareRunner, DeepNestingIsComparedWithoutOverflow) {
    TempDir dir;
    const fs::path deep = dir.path / "deep.docx";
    write_bytes(deep, with_document_xml([](std::string xml) {
                    std::string nesting;
                    // Each round opens a table, a row and a cell, so the paragraph ends up inside
                    // 300,000 nested elements. The second loop closes them in the same number of
                    // rounds.
                    for (int i = 0; i < 100000; ++i) nesting += "<w:tbl><w:tr><w:tc>";
                    nesting += "<w:p><w:r><w:t>inside</w:t></w:r></w:p>";
                    for (int i = 0; i < 100000; ++i) nesting += "</w:tc></w:tr></w:tbl>";
                    // The 8 is the length of "<w:body>", so the nest becomes the first content of
                    // the body, with the document's own text after it.
                    return xml.replace(xml.find("<w:body>") + 8, 0, nesting);
                }));
    const RunResult ran = run({"compare", deep.string(), kRevised.string(), "-o", (dir.path / "r.docx").string(),
                               "--pdf", (dir.path / "r.pdf").string()});
    EXPECT_EQ(ran.status, 0);
    // The outermost table counts as one block, whatever it contains, so there is one warning and
    // not one for each level.
    EXPECT_EQ(ran.err, "warning: 1 block of unsupported content was carried over without tracking\n");
    EXPECT_EQ(ran.out.rfind("Wrote ", 0), 0u);
}

// An output that has other names (hard links) is refused, whatever the
// other names are: a project elsewhere may keep the file under one of them,
// and the redline and the report, written beside their paths and renamed
// over them, would part the file from its other names anyway.
TEST(CompareRunner, OutputsWithOtherHardLinksAreRefused) {
    TempDir dir;
    // Outputs of earlier runs: an output replaces only a file of its own kind.
    const std::string old_redline = read_bytes(kOriginal), old_report = "%PDF-1.7\n% old report\n";
    const fs::path redline = dir.path / "r.docx";
    const fs::path pdf = dir.path / "r.pdf";
    write_bytes(redline, old_redline);
    write_bytes(pdf, old_report);
    // Each output gets a second name in the same folder. Both names then stand for one file, which
    // is what the program has to notice before it writes.
    fs::create_hard_link(redline, dir.path / "r-kept.docx");
    fs::create_hard_link(pdf, dir.path / "r-kept.pdf");
    // The outputs are tried one at a time, because the message has to name the one that was
    // refused and a run with both would report on them together.
    for (const std::vector<std::string>& outputs :
         {std::vector<std::string>{"-o", redline.string()}, std::vector<std::string>{"--pdf", pdf.string()}}) {
        std::vector<std::string> args{"compare", kOriginal.string(), kRevised.string()};
        args.insert(args.end(), outputs.begin(), outputs.end());
        const RunResult ran = run(args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, fmt::format("error: {} {} has other hard links; choose another path\n",
                                       outputs[0] == "-o" ? "the redline output" : "the PDF report", outputs[1]));
        EXPECT_EQ(ran.out, "");
    }
    // Both names are read, since a replaced file would show the new bytes under one name and the
    // old ones under the other. The listing after that shows that no temporary file is left.
    EXPECT_EQ(read_bytes(redline), old_redline);
    EXPECT_EQ(read_bytes(dir.path / "r-kept.docx"), old_redline);
    EXPECT_EQ(read_bytes(pdf), old_report);
    EXPECT_EQ(read_bytes(dir.path / "r-kept.pdf"), old_report);
    EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"r-kept.docx", "r-kept.pdf", "r.docx", "r.pdf"}));

    // With its other name gone the file is replaced whole.
    fs::remove(dir.path / "r-kept.docx");
    // Only the redline's second name was removed, so this run asks for the redline alone; the
    // report still has its other link.
    const RunResult ran = run({"compare", kOriginal.string(), kRevised.string(), "-o", redline.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(read_bytes(redline).substr(0, 2), "PK");
}

// Output to a pipe nobody reads any more ends the run with status 1 and an
// error line, not with SIGPIPE.
TEST(ProgramEntry, ClosedPipeEndsWithStatusOne) {
    TempDir dir;
    // Covers output that follows real work and output that needs none: a comparison as JSON and
    // the help text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"compare", kOriginal.string(), kRevised.string(), "--pdf",
                                   (dir.path / "r.pdf").string(), "--json"},
          std::vector<std::string>{"--help"}}) {
        // The read end is closed before the program starts, so its writes are sure to fail and no
        // timing is involved. The write end is handed over as its standard output, and the test
        // closes its own copy afterwards.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::close(fds[0]);
        // The program runs as a process of its own, because a SIGPIPE in this one would end the
        // whole test run. If a signal does end it, exited is false and status holds the signal.
        const ProcessRun ran = run_program(args, dir.path, fds[1]);
        ::close(fds[1]);
        EXPECT_TRUE(ran.exited) << "ended by signal " << ran.status;
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, "error: cannot write to standard output: Broken pipe\n");
    }
}

// A FIFO given as a document is refused at once, not waited on.
TEST(ProgramEntry, FifoIsRefusedByTheProgram) {
    TempDir dir;
    const fs::path fifo = dir.path / "draft.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nothing ever opens the other end of this FIFO, so a program that simply opened it for
    // reading would block here for good.
    const ProcessRun ran =
        run_program({"compare", fifo.string(), kRevised.string(), "--pdf", (dir.path / "r.pdf").string()}, dir.path);
    EXPECT_TRUE(ran.exited);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, fmt::format("error: cannot read {}: not a regular file\n", fifo.string()));
}

}  // namespace
}  // namespace vantorel
