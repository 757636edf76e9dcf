// The untracked, turn and sanitize runners on fixtures, as text and JSON.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "front_ends/mcp/tools.h"
#include "front_ends/results/untracked_results.h"
#include "front_ends/runners/compare_runner.h"
#include "front_ends/runners/console.h"
#include "run_helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;

// The limit of clip_text counts characters of the text, not bytes, and the ellipsis that marks a
// cut comes on top of it, so a result can be one character longer than the limit.
TEST(ClipText, CollapsesAndCutsByCharacters) {
    const std::string hundred(100, 'a');
    EXPECT_EQ(clip_text(hundred, 100), hundred);
    EXPECT_EQ(clip_text(hundred + "b", 100), hundred + "\u2026");
    EXPECT_EQ(clip_text("  one\ttwo\n\nthree  ", 100), "one two three");
    // This letter takes two bytes in UTF-8. Cut at 2 bytes the result would hold one of them; cut
    // at 2 characters it holds two.
    EXPECT_EQ(clip_text("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026");
    EXPECT_EQ(clip_text("a\u00a0\u2003b", 100), "a b");
}

// A use case says what is missing; each front end names the input that
// answers it in its own terms, and passes every other error on as it is.
TEST(Refusals, EachFrontEndWordsTheHintInItsOwnTerms) {
    // One refusal with its wording in both front ends. The subject is the detail that the wording
    // may need apart from the statement, such as the list of documents shown in parentheses, and
    // is empty where the error has none.
    struct Case {
        ErrorKind refusal;
        const char* statement;
        const char* subject;
        const char* command_line;
        const char* server;
    };
    // The front ends need not both add a hint: a missing comments folder gets one from the command
    // line and none from the server, a missing comment the reverse. The row with ErrorKind::None
    // must come through both unchanged.
    const Case cases[] = {
        {ErrorKind::OurPartyUnset, "the project does not say which party we act for", "",
         "the project does not say which party we act for; set it with `vantorel project set --our-party`, or name "
         "the version to check against with --against",
         "the project does not say which party we act for: call set_our_party, or name the version to check "
         "against in `against`"},
        {ErrorKind::NoCommentsFolder, "no folder to keep comments in", "",
         "no folder to keep comments in: pass --comments-dir", "no folder to keep comments in"},
        {ErrorKind::ClosedWithoutStatuses, "the closing statuses are named without the statuses", "",
         "name the statuses too: --closed marks which of them close an issue",
         "the closing statuses are named without the statuses"},
        {ErrorKind::ClosedNotAStatus, "\"Done\" is marked as closing but is not one of the statuses", "\"Done\"",
         "\"Done\" is given with --closed but is not one of the statuses",
         "\"Done\" is marked as closing but is not one of the statuses"},
        {ErrorKind::NoSuchComment, "there is no comment 7", "7", "there is no comment 7",
         "there is no comment 7; list_comments gives their numbers"},
        {ErrorKind::NothingToCompare, "no document has two versions to compare", "Lease: it has one version",
         "no document has two versions to compare (Lease: it has one version)",
         "no document has two versions to compare (Lease: it has one version)"},
        {ErrorKind::NothingToCompare, "no document has two versions to compare", "",
         "no document has two versions to compare", "no document has two versions to compare ()"},
        {ErrorKind::None, "cannot open x.docx", "", "cannot open x.docx", "cannot open x.docx"},
    };
    for (const Case& c : cases) {
        // The rows share the two expectations, so the trace is what tells which row failed.
        SCOPED_TRACE(c.command_line);
        const Error error(c.statement, c.refusal, c.subject);
        EXPECT_EQ(command_line_error(error).to_string(), c.command_line);
        EXPECT_EQ(tool_error(error).to_string(), c.server);
    }
    // The causes below a plain error stay with it.
    const Error nested = Error("not a zip archive").context("cannot open x.docx");
    EXPECT_EQ(command_line_error(nested).to_string(), "cannot open x.docx: not a zip archive");
    EXPECT_EQ(tool_error(nested).to_string(), "cannot open x.docx: not a zip archive");
}

// The command line's hint follows the error's kind, whatever its words and
// whatever context lies above it.
TEST(Refusals, TheCompareHintFollowsTheKindNotTheWords) {
    const std::string need_report(kEarlierVersionsNeedReport);
    struct Case {
        Error error;
        std::string shown;
    };
    // The first two rows have the same words and differ only in their kind, so a hint chosen by
    // the words would fail the second. In the third the kind must still be found under the outer
    // context, and the hint goes to the end of the chain.
    const Case cases[] = {
        {Error(need_report, ErrorKind::EarlierVersionsNeedReport), need_report + ": give --pdf"},
        {Error(need_report), need_report},
        {Error("reworded", ErrorKind::EarlierVersionsNeedReport).context("outer"), "outer: reworded: give --pdf"},
        {Error(std::string(kPresentationRedlineRefusal), ErrorKind::PresentationRedline),
         std::string(kPresentationRedlineRefusal)},
    };
    for (const Case& c : cases) EXPECT_EQ(compare_error_text(c.error).to_string(), c.shown);
}

// The revised example carries no tracked changes: all its changes were made
// without tracking.
TEST(UntrackedRunner, ChangesMadeWithoutTracking) {
    // The folder and what the run leaves in it are removed when dir goes out of scope, also after
    // a failed ASSERT, which returns from the test, unless VANTOREL_KEEP_TEST_FILES is set.
    TempDir dir;
    const fs::path redline = dir.path / "u.docx";
    const fs::path pdf = dir.path / "u.pdf";
    const RunResult ran =
        run({"untracked", kOriginal.string(), kRevised.string(), "-o", redline.string(), "--pdf", pdf.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> lines = lines_of(ran.out);
    ASSERT_GE(lines.size(), 5u) << ran.out;
    EXPECT_EQ(lines[0], "Tracked changes by the other side: 0");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(lines[1].rfind("Changes made without tracking: ", 0), 0u) << lines[1];
    // The prefix is 31 characters long, so the number starts there: "Changes made without
    // tracking: 12" gives 12.
    const std::size_t count = std::stoul(lines[1].substr(31));
    // Ties the number announced to the lines listed: a count of 12 needs 2 + 12 + 2 = 16 lines,
    // the last two for the redline and the PDF.
    ASSERT_EQ(lines.size(), 2 + count + 2) << ran.out;
    for (std::size_t i = 2; i < 2 + count; ++i) {
        const std::string& line = lines[i];
        EXPECT_TRUE(line.rfind("  + inserted: ", 0) == 0 || line.rfind("  - deleted: ", 0) == 0 ||
                    line.rfind("  ~ formatted: ", 0) == 0 || line.rfind("  > moved: ", 0) == 0)
            << line;
    }
    EXPECT_EQ(lines[lines.size() - 2], "Wrote " + redline.string());
    EXPECT_EQ(lines.back(), "Wrote " + pdf.string());
    EXPECT_TRUE(fs::exists(redline));
    EXPECT_EQ(read_bytes(pdf).substr(0, 5), "%PDF-");

    const RunResult json_run =
        run({"untracked", kOriginal.string(), kRevised.string(), "--pdf", pdf.string(), "--json"});
    ASSERT_EQ(json_run.status, 0) << json_run.err;
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(json_run.out);
    // ordered_json keeps the keys as they were written, so this checks their order as well as
    // their names.
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{"clean", "untracked_changes", "tracked_changes", "our_open_changes",
                                        "tracked_by", "sides_uncertain", "changes", "pdf"}));
    EXPECT_EQ(json["clean"], false);
    EXPECT_EQ(json["untracked_changes"], count);
    EXPECT_EQ(json["changes"].size(), count);
}

// A draft whose every change is tracked by the other side: the authors are
// named and nothing was made without tracking.
TEST(UntrackedRunner, TrackedChangesOfTheOtherSide) {
    TempDir dir;
    const fs::path draft = dir.path / "their draft.docx";
    // The draft is made by the program itself: compare writes the differences as tracked changes
    // under the given author, which is the name that untracked must report below.
    const RunResult made = run({"compare", kOriginal.string(), kRevised.string(), "-o", draft.string(), "--author",
                                "Other Side", "--date", "2024-06-01T10:00:00Z"});
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult ran = run({"untracked", kOriginal.string(), draft.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> lines = lines_of(ran.out);
    ASSERT_EQ(lines.size(), 2u) << ran.out;
    EXPECT_EQ(lines[0].rfind("Tracked changes by the other side: ", 0), 0u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 16), " (by Other Side)") << lines[0];
    EXPECT_EQ(lines[1], "No changes made without tracking");

    const RunResult json_run = run({"untracked", kOriginal.string(), draft.string(), "--json"});
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(json_run.out);
    EXPECT_EQ(json["clean"], true);
    EXPECT_EQ(json["tracked_by"], nlohmann::ordered_json::array({"Other Side"}));
    // An empty list stays in the object as an empty array, while the paths of files that were not
    // asked for are left out altogether.
    EXPECT_EQ(json["changes"], nlohmann::ordered_json::array());
    EXPECT_FALSE(json.contains("output"));
    EXPECT_FALSE(json.contains("pdf"));
}

// One presentation among the two inputs is enough for the refusal, even with a Word document as
// the other. A refusal means status 1, nothing on standard output and one line on standard error
// that names the file.
TEST(UntrackedRunner, PresentationIsRefused) {
    const fs::path deck = kFixtures / "groups-original.pptx";
    const RunResult ran = run({"untracked", deck.string(), kRevised.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, fmt::format("error: {} is not a Word document: only Word documents have tracked changes to "
                                   "check\n",
                                   deck.string()));
}

// Copies of the two examples in a folder of their own. The turn command puts its working copy
// beside the draft by default, so running it on the examples would write into the source tree.
struct TurnPair {
    // Must stay the first member: sent and draft are built from its path, and members are
    // initialised in the order of declaration.
    TempDir dir;
    fs::path sent = dir.path / "Sent.docx";
    fs::path draft = dir.path / "Their draft.docx";
    TurnPair() {
        fs::copy_file(kOriginal, sent);
        fs::copy_file(kRevised, draft);
    }
};

TEST(TurnRunner, ListsTheChangesWithTheirDecisions) {
    TurnPair pair;
    const RunResult ran = run({"turn", pair.sent.string(), pair.draft.string(), "--list", "--decline", "3"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::vector<std::string> lines = lines_of(ran.out);
    ASSERT_GT(lines.size(), 3u);
    // The first 16 characters are the number, ending in column four, and the decision between two
    // gaps of two. Change 1 has no decision, so eight spaces stand where "declined" would.
    EXPECT_EQ(lines[0].substr(0, 16), "   1            ") << lines[0];
    EXPECT_EQ(lines[2].substr(0, 16), "   3  declined  ") << lines[2];
    // The two ends of the move are decided together.
    bool linked = false;
    for (const std::string& line : lines) linked = linked || line.find("  (decided with ") != std::string::npos;
    EXPECT_TRUE(linked) << ran.out;
    // --list only reports: no working copy has appeared beside the draft.
    EXPECT_EQ(folder_names(pair.dir.path), (std::vector<std::string>{"Sent.docx", "Their draft.docx"}));

    // An --accept for one change outweighs --decline-all: change 1 is left out of the declining
    // and the rest stay declined.
    const RunResult json_run =
        run({"turn", pair.sent.string(), pair.draft.string(), "--list", "--json", "--decline-all", "--accept", "1"});
    ASSERT_EQ(json_run.status, 0) << json_run.err;
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(json_run.out);
    EXPECT_EQ(keys_of(json), std::vector<std::string>{"changes"});
    ASSERT_EQ(json["changes"].size(), lines.size());
    // An accepted change is shown as null, not by a word of its own.
    EXPECT_TRUE(json["changes"][0]["decision"].is_null());
    for (std::size_t i = 1; i < json["changes"].size(); ++i) EXPECT_EQ(json["changes"][i]["decision"], "decline") << i;
    EXPECT_EQ(keys_of(json["changes"][0]).front(), "change");
}

TEST(TurnRunner, WritesTheWorkingCopy) {
    TurnPair pair;
    const RunResult ran =
        run({"turn", pair.sent.string(), pair.draft.string(), "--decline", "2", "--decline", "1", "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(ran.out);
    // Without -o the copy goes beside the draft and takes its name with " - working copy" added.
    const fs::path copy = pair.dir.path / "Their draft - working copy.docx";
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{"output", "changes", "declined", "accepted", "declined_changes"}));
    EXPECT_EQ(json["output"], copy.string());
    // Given as 2 and 1, reported as 1 and 2: the list is in the order of the changes, not of the
    // options.
    EXPECT_EQ(json["declined_changes"], nlohmann::ordered_json::array({1, 2}));
    EXPECT_EQ(json["declined"], 2);
    // A change counts as accepted unless it was declined, so the two counts add up to the total:
    // 12 changes with 2 declined leave 10.
    EXPECT_EQ(json["accepted"].get<int>() + 2, json["changes"].get<int>());
    EXPECT_TRUE(fs::exists(copy));

    const RunResult text =
        run({"turn", pair.sent.string(), pair.draft.string(), "-o", (pair.dir.path / "w.docx").string()});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, fmt::format("Wrote {} (none of the {} changes declined)\n", (pair.dir.path / "w.docx").string(),
                                    json["changes"].get<int>()));

    const RunResult same = run({"turn", pair.sent.string(), pair.draft.string(), "-o", pair.draft.string()});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "error: the working copy would overwrite one of the two documents\n");
    // The "." in the path makes a different string for the same file, so the refusal has to
    // recognise the file and not only compare the two texts.
    const RunResult other_spelling =
        run({"turn", pair.sent.string(), pair.draft.string(), "-o", (pair.dir.path / "." / "Sent.docx").string()});
    EXPECT_EQ(other_spelling.status, 1);
    // The refused runs must leave both documents as they were copied.
    EXPECT_EQ(read_bytes(pair.draft), read_bytes(kRevised));
    EXPECT_EQ(read_bytes(pair.sent), read_bytes(kOriginal));

    const RunResult unknown = run({"turn", pair.sent.string(), pair.draft.string(), "--list", "--decline", "999"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err.rfind("error: change 999 is not in the comparison (", 0), 0u) << unknown.err;
}

TEST(TurnRunner, DraftWithoutChanges) {
    TurnPair pair;
    // The sent document serves as its own draft. Finding no changes is a success and not an error.
    const RunResult ran =
        run({"turn", pair.sent.string(), pair.sent.string(), "-o", (pair.dir.path / "w.docx").string(), "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    // Doubled braces are fmt's way to write a single one; the one plain pair takes the path.
    // Comparing the whole text also fixes the compact form and the closing line feed.
    EXPECT_EQ(ran.out, fmt::format(R"({{"output":"{}","changes":0,"declined":0,"accepted":0,"declined_changes":[]}})"
                                   "\n",
                                   (pair.dir.path / "w.docx").string()));
}

TEST(SanitizeRunner, ReportsWhatItRemoved) {
    TempDir dir;
    const fs::path input = dir.path / "report.docx";
    // Works on a copy because the default output goes beside the input, with "-sanitized" added to
    // its name.
    fs::copy_file(kFixtures / "reviewed.docx", input);
    const RunResult ran = run({"sanitize", input.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const fs::path output = dir.path / "report-sanitized.docx";
    EXPECT_TRUE(fs::exists(output));
    const std::vector<std::string> lines = lines_of(ran.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Wrote " + output.string());
    EXPECT_EQ(lines[1].rfind("  Authors replaced by Author: ", 0), 0u) << ran.out;
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 2), "  ") << lines[i];
    // The leading line feed ties the match to the start of a line. The changes are kept because
    // this run was not given --accept-changes.
    EXPECT_NE(ran.out.find("\n  Tracked changes kept: "), std::string::npos) << ran.out;
    // Standard error may hold warnings although the run succeeded. With none, lines_of returns an
    // empty list and the loop checks nothing.
    for (const std::string& line : lines_of(ran.err)) EXPECT_EQ(line.rfind("warning: ", 0), 0u) << line;

    const fs::path accepted = dir.path / "accepted.docx";
    const RunResult json_run = run({"sanitize", input.string(), "-o", accepted.string(), "--accept-changes",
                                    "--remove-comments", "--author", "Firm", "--json"});
    ASSERT_EQ(json_run.status, 0) << json_run.err;
    EXPECT_EQ(json_run.err, "");
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(json_run.out);
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{"output", "authors_replaced", "tracked_changes", "tracked_changes_accepted",
                                        "comments", "comments_removed", "document_properties", "custom_properties",
                                        "document_variables", "custom_xml_parts", "attached_template", "revision_ids",
                                        "image_metadata", "image_file_names", "warnings"}));
    EXPECT_EQ(json["output"], accepted.string());
    EXPECT_EQ(json["tracked_changes_accepted"], true);
    EXPECT_EQ(json["comments_removed"], true);

    // A cleaned copy has nothing more to give up.
    const RunResult again =
        run({"sanitize", accepted.string(), "-o", (dir.path / "again.docx").string(), "--author", "Firm"});
    ASSERT_EQ(again.status, 0) << again.err;
    // --author is the same name as in the pass before, so there is no other name to replace, and
    // one sentence takes the place of the detail lines.
    EXPECT_EQ(again.out,
              fmt::format("Wrote {}\n  No identifying data found to remove\n", (dir.path / "again.docx").string()));

    const RunResult same = run({"sanitize", input.string(), "-o", input.string()});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.err, fmt::format("error: the output {} would overwrite the input document; choose another output "
                                    "path\n",
                                    input.string()));
}

}  // namespace
}  // namespace vantorel
