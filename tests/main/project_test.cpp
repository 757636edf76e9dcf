// The `project` subcommands: a whole negotiation scripted on a fresh matter
// folder with the built program, and the branches' own rules in-process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "office/package/package.h"
#include "run_helpers.h"
#include "support/docx.h"
#include "support/tools.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

// The local day, as the store dates a file by its modification time.
std::string today_local() {
    // The day is taken in local time because the store dates a file by its local modification day.
    // In UTC the two could differ for part of the day, and the listing lines built from this
    // string for drafts made during the test would not match.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The pattern yields ten characters, as in 2026-01-05, so sixteen leaves room for the closing
    // null that strftime also writes.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Builds the body of a two-clause document. Rent and term sit under headings of their own, so a
// test can change one clause and leave the other word for word the same. The comparison and drift
// tests depend on that: "weekly" in place of "monthly" touches Payment, while Term changes only
// when its own argument does.
std::string lease(const std::string& rent, const std::string& term) {
    return test::heading("Payment") + test::p(rent) + test::heading("Term") + test::p(term);
}

// The keys of an issue as the program shows it: those of its stored record,
// then the name and closed state, then each key the record left out.
std::vector<std::string> issue_keys(const Json& stored) {
    // The result is compared as a vector, so order counts as well as presence. The stored record's
    // own order comes first, which works because ordered_json keeps keys as they were read. A new
    // key in the program's output has to be added here at the matching place.
    std::vector<std::string> keys = keys_of(stored);
    keys.push_back("document_name");
    keys.push_back("is_closed");
    // Keys the stored record lacks follow in the order of this list. A record with "document" and
    // "owner" but no "note" or "priority" gets "note" and then "priority" after the two fixed
    // keys, while the two it has stay where they stood and are not repeated.
    for (const char* key : {"document", "clause", "our_position", "their_position", "owner", "raised", "closed", "note",
                            "priority", "response_type", "links", "anchored_in", "drift"})
        if (!stored.contains(key)) keys.push_back(key);
    return keys;
}

// What one of the test readers (python-docx, openpyxl) makes of the file, as JSON.
Json read_with(const char* reader, const fs::path& file) {
    // The reader script comes from the source tree and the command goes through a shell, so both
    // paths are quoted. A checkout or scratch folder with a space in its name would otherwise be
    // split into several arguments.
    const test::CommandOutput read = test::run_command(
        "/usr/bin/python3 " + test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests" / "tools" / reader) + " " +
        test::shell_quoted(file));
    // An EXPECT, because a gtest ASSERT returns without a value and cannot be used in a function
    // that returns Json.
    EXPECT_EQ(read.status, 0) << reader << " " << file;
    // The last argument turns exceptions off. Output that is not JSON gives a discarded value here
    // instead of throwing, after the status check above has had its chance to report the reader's
    // failure.
    return Json::parse(read.out, nullptr, false);
}

// A fresh matter folder in a scratch folder, and the built program.
class ProjectSession : public ::testing::Test {
protected:
    // Runs the built program as a process of its own, with the scratch folder as its working area.
    // Standard output is read back from program.out there, and the result takes the same shape as
    // the in-process runs, so tests read both alike. Nothing is checked here: tests that expect a
    // failure or a message on standard error call this directly, the others go through ok().
    RunResult vantorel(std::vector<std::string> args) {
        const ProcessRun ran = run_program(args, dir_.path);
        RunResult result;
        // A run that ended without exiting gets 128 added, the way shells report a signal: a
        // status of 11 becomes 139. A crash therefore cannot be mistaken for the 0 or 1 that the
        // tests look for.
        result.status = ran.exited ? ran.status : 128 + ran.status;
        result.out = read_bytes(dir_.path / "program.out");
        result.err = ran.err;
        return result;
    }
    // The run succeeded and printed nothing on standard error.
    RunResult ok(std::vector<std::string> args) {
        // Silence on standard error is part of success here. A command that prints a warning or a
        // note fails this helper even with status 0, which is why such runs use vantorel()
        // instead. The result is returned even after a failed check, so callers still guard their
        // indexing.
        RunResult result = vantorel(args);
        EXPECT_EQ(result.status, 0) << fmt::format("{}", fmt::join(args, " ")) << "\n" << result.err;
        EXPECT_EQ(result.err, "") << fmt::format("{}", fmt::join(args, " "));
        return result;
    }
    Json ok_json(std::vector<std::string> args) {
        const RunResult result = ok(args);
        // The first newline must also be the last character, which proves that the JSON is a
        // single line with nothing printed before or after it. On empty output both sides equal
        // npos, and it is the parse below that throws.
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one line: " << result.out;
        return Json::parse(result.out);
    }
    // Writes a document in the scratch folder, beside the matter and not inside it. A file made
    // this way becomes a version only when add-version brings it in. A draft meant to be found by
    // the listing is saved straight into lease_folder() instead.
    fs::path staged(const std::string& name, const std::string& body) {
        const fs::path path = dir_.path / name;
        EXPECT_TRUE(save_package(test::docx(body), path));
        return path;
    }
    // `project list` with its header, line by line.
    Lines listing() { return lines_of(ok({"project", "list", matter().string()}).out); }

    // The stored record of issue 1.
    Json stored_issue() { return Json::parse(read_bytes(matter() / ".vantorel" / "issues.json"))["issues"][0]; }
    // The folder does not exist at first: `project new` makes it. Files placed in the scratch
    // folder beside it stay outside the project, which the tests use for redlines, reports and
    // memos.
    fs::path matter() const { return dir_.path / "matter"; }
    fs::path lease_folder() const { return matter() / "Lease"; }
    const fs::path& scratch() const { return dir_.path; }

private:
    TempDir dir_;
};

TEST_F(ProjectSession, ANegotiationFromTheCommandLine) {
    // The steps below build on one another: each uses the versions and issues left by the ones
    // before, so moving a block changes the version numbers and listings expected later. After the
    // steps that should leave the versions alone, the listing is taken again to show that nothing
    // was added.
    const std::string m = matter().string();
    const std::string today = today_local();

    // A new project, then its one document.
    Lines created = lines_of(ok({"project", "new", m, "--name", "Lease matter", "--our-party", "Acme Ltd"}).out);
    // Asserted before the lines are indexed, so that a shorter output ends the test with a message
    // instead of reading past the vector.
    ASSERT_EQ(created.size(), 3u);
    const fs::path project_file = matter() / "Lease matter.vantorel";
    EXPECT_EQ(created[0], "Created " + project_file.string());
    EXPECT_EQ(created[1], "  We act for Acme Ltd");
    EXPECT_EQ(created[2], "  (no documents yet)");
    EXPECT_EQ(ok({"project", "add-document", m, "Lease"}).out,
              "Added Lease (folder " + lease_folder().string() + ")\n");
    // Each later listing starts with this header and the party line, then one line for the
    // document and one for each version. Expected line counts follow from it: two versions give 2
    // + 1 + 2 = 5 lines.
    const std::string header = "Lease matter (" + project_file.string() + ")";
    EXPECT_EQ(listing(), (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)"}));

    // Our first draft, from elsewhere: copied into the document's folder.
    const fs::path v1 = staged("Lease v1.docx", lease("Rent is due monthly.", "The term is one year."));
    // The date is given outright, so this version's listing line is fixed. The two versions that
    // follow carry no given date and are expected under today's.
    EXPECT_EQ(ok({"project", "add-version", m, "Lease", v1.string(), "--ours", "--label", "First draft", "--date",
                  "2026-01-05"})
                  .out,
              "Added " + (lease_folder() / "Lease v1.docx").string() + " as Lease · v1 First draft\n");
    // Kept without the "(latest)" mark, because the mark moves as versions are added. The test
    // appends it to whichever line is last at that point: v1 here, then v2, then v3.
    const std::string line_v1 = "   v1 First draft · Acme Ltd · 2026-01-05  [Lease v1.docx]";
    EXPECT_EQ(listing(), (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1 + "  (latest)"}));

    // Their draft, saved into the folder by hand: picked up by the listing,
    // which says so on standard error, its JSON being the one on standard output.
    ASSERT_TRUE(save_package(test::docx(lease("Rent is due weekly.", "The term is two years.")),
                             lease_folder() / "Lease v2 Bloggs.docx"));
    // Run without ok(), since the pick-up is told on standard error and ok() would count that as a
    // failure.
    const RunResult picked = vantorel({"project", "list", m, "--json"});
    EXPECT_EQ(picked.status, 0);
    EXPECT_EQ(picked.err,
              "Found " + (lease_folder() / "Lease v2 Bloggs.docx").string() + " as Lease · v2 Lease v2 Bloggs\n");
    const Json listed = Json::parse(picked.out);
    EXPECT_EQ(keys_of(listed), (std::vector<std::string>{"name", "project_file", "our_party", "documents"}));
    ASSERT_EQ(listed["documents"].size(), 1u);
    const Json& versions = listed["documents"][0]["versions"];
    // The draft was saved into the folder without add-version, so a count of two shows that the
    // listing itself found it. Its label is the file name without the extension, and with no
    // --ours given it is not counted as our version.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(keys_of(versions[1]),
              (std::vector<std::string>{"number", "file", "path", "label", "party", "date", "note", "ours", "exists"}));
    EXPECT_EQ(versions[1]["file"], "Lease v2 Bloggs.docx");
    EXPECT_EQ(versions[1]["number"], 2);
    EXPECT_EQ(versions[1]["exists"], true);
    EXPECT_EQ(versions[0]["ours"], true);
    EXPECT_EQ(versions[1]["ours"], false);
    // The stamp has whole seconds, so the pick-up shows in the stored versions, not in it.
    EXPECT_NE(read_bytes(project_file).find("Lease v2 Bloggs.docx"), std::string::npos)
        << "the pick-up saved the project";
    // A version picked up from the folder has no party, so that part is left out of the line and
    // not shown blank. Its date is the file's modification day, which is why it is compared with
    // today's.
    const std::string line_v2 = "   v2 Lease v2 Bloggs · " + today + "  [Lease v2 Bloggs.docx]";
    EXPECT_EQ(listing(),
              (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1, line_v2 + "  (latest)"}));

    // Compare: the latest with the version it answers.
    const fs::path redline = scratch() / "redline.docx";
    const fs::path pdf = scratch() / "compare.pdf";
    // No versions are named, so the command takes the latest, v2, and sets it against v1. The JSON
    // run below names the pair as 1 and 2 and has to report the same two numbers.
    Lines compared =
        lines_of(ok({"project", "compare", m, "Lease", "-o", redline.string(), "--pdf", pdf.string()}).out);
    ASSERT_GE(compared.size(), 2u);
    EXPECT_EQ(compared[0], "Comparing Lease · v1 First draft with Lease · v2 Lease v2 Bloggs");
    // rfind with position 0 is a test for a prefix. What follows the bracket depends on the
    // comparison's result and is left unchecked, so a change in how the differences are counted
    // does not break this line.
    EXPECT_EQ(compared[1].rfind("Wrote " + redline.string() + " and " + pdf.string() + " (", 0), 0u) << compared[1];
    const Json compare_json = ok_json({"project", "compare", m, "Lease", "1", "2", "-o", redline.string(), "--json"});
    std::vector<std::string> compare_keys = keys_of(compare_json);
    // Guards the iterator arithmetic below, where end() - 3 needs at least three keys. The keys in
    // the middle belong to the comparison itself, so only the first one and the three the project
    // adds at the end are pinned.
    ASSERT_GE(compare_keys.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(compare_keys.end() - 3, compare_keys.end()),
              (std::vector<std::string>{"document", "original_version", "revised_version"}));
    EXPECT_EQ(compare_keys.front(), "output");
    EXPECT_EQ(compare_json["document"], "Lease");
    EXPECT_EQ(compare_json["original_version"], 1);
    EXPECT_EQ(compare_json["revised_version"], 2);
    EXPECT_GT(compare_json["insertions"].get<int>(), 0);
    EXPECT_EQ(listing().size(), 5u) << "the redline outside the matter is no version";

    // The report of the project's documents.
    const fs::path report = scratch() / "report.pdf";
    // The report chooses the pair itself, the latest version with the one before it. The document
    // counts as reported because it now has two versions; with a single version the command
    // refuses, as a later test shows.
    Lines reported = lines_of(ok({"project", "report", m, "--pdf", report.string()}).out);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "Wrote " + report.string() + " (1 document in the report)");
    EXPECT_EQ(reported[1].rfind("  Lease (v2 · Lease v2 Bloggs with v1 · First draft): ", 0), 0u) << reported[1];
    EXPECT_EQ(read_bytes(report).substr(0, 5), "%PDF-");
    if (have_tool("pdfinfo")) {
        // The page check is an extra that needs a tool on the machine. Without it the test prints
        // a line and goes on, so what is certain to be checked of this PDF is its "%PDF-"
        // signature.
        EXPECT_EQ(std::system(fmt::format("pdfinfo '{}' >/dev/null 2>&1", report.string()).c_str()), 0);
    } else {
        std::fprintf(stderr, "pdfinfo is missing: the report's pages are not checked\n");
    }
    const Json report_json =
        ok_json({"project", "report", m, "--pdf", report.string(), "--title", "For the client", "--json"});
    EXPECT_EQ(keys_of(report_json), (std::vector<std::string>{"pdf", "title", "documents", "skipped"}));
    EXPECT_EQ(report_json["title"], "For the client");
    ASSERT_EQ(report_json["documents"].size(), 1u);
    EXPECT_EQ(report_json["documents"][0]["document"], "Lease");
    EXPECT_EQ(report_json["skipped"], Json::array());
    EXPECT_EQ(listing().size(), 5u) << "the report outside the matter is no version";

    // The check of their draft against ours for changes made without tracking.
    Lines checked = lines_of(ok({"project", "check", m, "Lease"}).out);
    // No version is named: the check takes the newest draft as received and the newest one marked
    // as ours as sent, here v2 against v1. It is the --ours given when v1 was added that makes
    // this choice possible.
    ASSERT_GE(checked.size(), 2u);
    EXPECT_EQ(checked[0], "Checking Lease · v2 Lease v2 Bloggs against Lease · v1 First draft");
    // Their draft was saved as plain text with the new wording already in place, so it holds no
    // tracked changes although it differs from v1 in both clauses.
    EXPECT_EQ(checked[1], "Tracked changes by the other side: 0");
    const Json check_json = ok_json({"project", "check", m, "Lease", "--json"});
    std::vector<std::string> check_keys = keys_of(check_json);
    ASSERT_GE(check_keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(check_keys.end() - 4, check_keys.end()),
              (std::vector<std::string>{"document", "sent_version", "received_version", "drifted_issues"}));
    EXPECT_EQ(check_keys.front(), "clean");
    EXPECT_EQ(check_json["sent_version"], 1);
    EXPECT_EQ(check_json["received_version"], 2);
    // Empty at this point because no issue exists yet. The same check is run again after an issue
    // is agreed and its clause has moved, and then it lists that issue.
    EXPECT_EQ(check_json["drifted_issues"], Json::array());
    EXPECT_EQ(listing().size(), 5u);

    // Our turn on their draft, listed first (nothing written), then with
    // every change declined: the working copy reads as our first draft.
    const Json turn_list = ok_json({"project", "turn", m, "Lease", "base", "2", "--list", "--json"});
    EXPECT_EQ(keys_of(turn_list),
              (std::vector<std::string>{"document", "sent_version", "received_version", "changes"}));
    // Kept to compare with the count in the message of the real turn below: listing the changes
    // and declining them must agree on how many there are.
    const std::size_t changes = turn_list["changes"].size();
    ASSERT_GT(changes, 0u);
    EXPECT_EQ(listing().size(), 5u) << "listing the changes adds no version";
    // "base" stands for the version that the named one answers, so "base 2" reads v2 against v1.
    // Declining every change puts our wording back, and the result is saved as a new version, v3,
    // while v2 remains as it was received.
    Lines turned = lines_of(ok({"project", "turn", m, "Lease", "base", "2", "--decline-all"}).out);
    // The copy is named after the draft it was made from, with " - working copy" put before the
    // extension. The name is needed again below, since the issue checks report the drifted version
    // by its file name.
    const std::string copy_name = "Lease v2 Bloggs - working copy.docx";
    EXPECT_EQ(turned, (Lines{"Added " + (lease_folder() / copy_name).string() + " as Lease · v3 Working copy",
                             fmt::format("Lease · v2 Lease v2 Bloggs read against Lease · v1 First draft: all {} "
                                         "changes declined",
                                         changes)}));
    // The working copy counts as our own draft, so it carries our party, unlike v2. It is also the
    // newest version from here on, so commands that take the latest now mean v3.
    const std::string line_v3 = "   v3 Working copy · Acme Ltd · " + today + "  [" + copy_name + "]";
    EXPECT_EQ(listing(),
              (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1, line_v2, line_v3 + "  (latest)"}));

    // An issue raised by their change to the rent, then agreed.
    const Json added = ok_json({"project", "add-issue", m, "--document", "Lease", "--topic", "Rent", "--change",
                                "weekly", "--from", "1", "--to", "2", "--json"});
    // The shown issue is compared with the record read back from the issues file, so this also
    // proves that the edit was saved before the program answered.
    EXPECT_EQ(keys_of(added), issue_keys(stored_issue()));
    EXPECT_EQ(added["id"], 1);
    EXPECT_EQ(added["document"], "Lease");
    EXPECT_EQ(added["document_name"], "Lease");
    EXPECT_EQ(added["status"], "open");
    // The issue is tied to the revised side of the comparison, v2, where "weekly" stands. This is
    // the wording that later versions are measured against when the program looks for drift.
    EXPECT_EQ(added["anchored_in"], "Lease v2 Bloggs.docx");
    ASSERT_EQ(added["links"].size(), 1u);
    EXPECT_EQ(added["links"][0]["role"], "raised");
    EXPECT_EQ(added["links"][0]["original"], "Lease v1.docx");
    EXPECT_EQ(added["links"][0]["revised"], "Lease v2 Bloggs.docx");
    // Three fields change in one edit. The short "h" is stored as "high", and "agreed" is a
    // closing status, so the issue becomes closed and gets a closing date without being asked for
    // one.
    const Json updated = ok_json({"project", "update-issue", m, "1", "--status", "agreed", "--priority", "h",
                                  "--our-position", "Monthly rent", "--json"});
    EXPECT_EQ(keys_of(updated), issue_keys(stored_issue()));
    EXPECT_EQ(updated["status"], "agreed");
    EXPECT_EQ(updated["is_closed"], true);
    EXPECT_EQ(updated["priority"], "high");
    // Compared with the stored record and not with a date worked out here, so what is checked is
    // that the program shows exactly what it saved.
    EXPECT_EQ(updated["closed"],
              Json::parse(read_bytes(matter() / ".vantorel" / "issues.json"))["issues"][0]["closed"]);
    Lines shown = lines_of(ok({"project", "update-issue", m, "1", "--owner", "Jo"}).out);
    // Four lines allow the indexing up to shown[3]. The exact count is asserted further down, just
    // before the fifth line is read, so that a difference in the earlier lines is reported first.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Updated issue #1");
    EXPECT_EQ(shown[1].rfind("#1 [agreed] Rent · Lease", 0), 0u) << shown[1];
    EXPECT_TRUE(shown[1].ends_with(" · high · Jo")) << shown[1];
    EXPECT_EQ(shown[2].rfind("   raised ", 0), 0u) << shown[2];
    EXPECT_NE(shown[2].find(", closed "), std::string::npos) << shown[2];
    EXPECT_EQ(shown[3], "   Ours: Monthly rent");
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[4].rfind("   raised by change ", 0), 0u) << shown[4];
    EXPECT_NE(shown[4].find(" of v1 → v2: "), std::string::npos) << shown[4];
    EXPECT_EQ(listing(),
              (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1, line_v2, line_v3 + "  (latest)"}));

    // The working copy took the rent back to monthly: the agreed clause
    // changed, and the check says so every time until it is acknowledged.
    const Json report_of_check = ok_json({"project", "check-issues", m, "--json"});
    // The drift comes from the steps above. The issue was agreed on v2, where the rent is
    // "weekly", and the working copy v3 declined that change, so the rent is "monthly" again. The
    // check carries the issue to v3, sees other wording and flags it.
    EXPECT_EQ(keys_of(report_of_check), (std::vector<std::string>{"checked_against", "carried", "followed", "flagged",
                                                                  "cleared", "lost", "errors", "drifted_issues"}));
    EXPECT_EQ(report_of_check["checked_against"],
              Json::parse(R"([{"document": "Lease", "version": ")" + copy_name + R"("}])"));
    EXPECT_EQ(report_of_check["flagged"], Json::parse("[1]"));
    ASSERT_EQ(report_of_check["drifted_issues"].size(), 1u);
    EXPECT_EQ(keys_of(report_of_check["drifted_issues"][0]), issue_keys(stored_issue()));
    EXPECT_EQ(report_of_check["drifted_issues"][0]["drift"]["version"], copy_name);
    const std::string drift_line = "! #1 [agreed] Rent: clause changed in " + copy_name + " since it was agreed";
    // Run a second time on purpose: reporting the drift does not clear it. The two closing lines
    // are read from the end because the number of lines between the opening line and them is not
    // fixed by this test.
    const Lines again = lines_of(ok({"project", "check-issues", m}).out);
    ASSERT_GE(again.size(), 3u);
    EXPECT_EQ(again.front(), "Checked Lease against " + copy_name);
    EXPECT_EQ(std::vector<std::string>(again.end() - 2, again.end()),
              (std::vector<std::string>{"Agreed issues whose clause changed since:", drift_line}));
    const Json drifted = ok_json({"project", "issues", m, "--drifted", "--json"});
    EXPECT_EQ(keys_of(drifted), (std::vector<std::string>{"issues_file", "statuses", "open_issues", "closed_issues",
                                                          "drifted_issues", "issues"}));
    EXPECT_EQ(drifted["drifted_issues"], 1);
    EXPECT_EQ(drifted["closed_issues"], 1);
    ASSERT_EQ(drifted["issues"].size(), 1u);
    const Lines listed_issue = lines_of(ok({"project", "issues", m}).out);
    ASSERT_GE(listed_issue.size(), 3u);
    EXPECT_EQ(listed_issue[2], "   ! Clause changed in " + copy_name + " since it was agreed");
    // Version 2 is named because the latest is now our own working copy, which is not a draft
    // received from the other side. The issue's drift is reported with it even though it was found
    // in v3.
    const Json check_after = ok_json({"project", "check", m, "Lease", "2", "--json"});
    ASSERT_EQ(check_after["drifted_issues"].size(), 1u);
    EXPECT_EQ(check_after["drifted_issues"][0]["id"], 1);
    EXPECT_EQ(listing(),
              (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1, line_v2, line_v3 + "  (latest)"}));

    // The issues as tables, opened by the libraries clients read them with.
    const fs::path table_docx = scratch() / "issues.docx";
    // Written outside the matter, so that the table cannot be picked up as a new version of the
    // document; the listing taken after both exports confirms it.
    EXPECT_EQ(ok({"project", "issues", m, "--export", table_docx.string()}).out,
              "Wrote Issues list (1 issue) to " + table_docx.string() + "\n");
    // Opening the file with a library other than the program's own shows that it is well formed
    // for other readers. When the module is missing this part is left out with a message, and only
    // the printed line has been checked.
    if (test::have_python_module("docx")) {
        const Json read = read_with("read_docx.py", table_docx);
        ASSERT_EQ(read["tables"].size(), 1u);
        const Json& rows = read["tables"][0];
        ASSERT_EQ(rows.size(), 2u) << "the header and issue #1";
        EXPECT_EQ(rows[1]["cells"][0], "#1");
        // The topic is looked for anywhere in the row, so the columns after the first may be
        // rearranged without breaking the test.
        EXPECT_NE(std::find(rows[1]["cells"].begin(), rows[1]["cells"].end(), "Rent"), rows[1]["cells"].end());
        EXPECT_EQ(read["paragraphs"][0]["text"], "Issues list");
    } else {
        std::fprintf(stderr, "python3-docx is missing: the exported table is not opened\n");
    }
    const fs::path table_xlsx = scratch() / "schedule.xlsx";
    // The file's extension picks the format and --layout picks the columns. The row count in the
    // answer leaves out the header: one issue gives "rows": 1, although the sheet read back below
    // has two rows.
    const Json exported =
        ok_json({"project", "issues", m, "--export", table_xlsx.string(), "--layout", "comments", "--json"});
    EXPECT_EQ(exported,
              Json::parse(R"({"output": ")" + table_xlsx.string() + R"(", "layout": "comments", "rows": 1})"));
    EXPECT_EQ(keys_of(exported), (std::vector<std::string>{"output", "layout", "rows"}));
    if (test::have_python_module("openpyxl")) {
        const Json sheets = read_with("read_xlsx.py", table_xlsx);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]["title"], "Response to comments");
        ASSERT_EQ(sheets[0]["rows"].size(), 2u);
        // The sheet holds the issue's number as the number 1, where the Word table has the text
        // "#1".
        EXPECT_EQ(sheets[0]["rows"][1][0], 1);
    } else {
        std::fprintf(stderr, "python3-openpyxl is missing: the exported sheet is not opened\n");
    }
    EXPECT_EQ(listing(),
              (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1, line_v2, line_v3 + "  (latest)"}));

    // The key-changes memo of their draft: the pair has no review, so a
    // note says the memo is thin; the JSON form prints no note.
    const fs::path memo_docx = scratch() / "memo.docx";
    // Run without ok(), since the note about the missing review is expected on standard error
    // while the status is still 0.
    const RunResult memo = vantorel({"project", "key-changes", m, "Lease", "1", "2", "-o", memo_docx.string()});
    ASSERT_EQ(memo.status, 0) << memo.err;
    const Lines memo_lines = lines_of(memo.out);
    ASSERT_EQ(memo_lines.size(), 2u);
    EXPECT_EQ(memo_lines[0],
              "Wrote the key changes of Lease · v2 Lease v2 Bloggs compared with Lease · v1 First "
              "draft to " +
                  memo_docx.string());
    EXPECT_FALSE(memo_lines[1].empty());
    EXPECT_EQ(memo.err,
              "note: the comparison has no review yet: tag and group its changes in the desktop app to "
              "fill the memo\n");
    if (test::have_python_module("docx")) {
        const Json read = read_with("read_docx.py", memo_docx);
        // At least four paragraphs are needed before index 3 is read, where the memo's lead text
        // stands. That text must equal the second line printed, so the terminal and the document
        // cannot tell different stories.
        ASSERT_GE(read["paragraphs"].size(), 4u);
        EXPECT_EQ(read["paragraphs"][0]["text"], "Key changes");
        EXPECT_EQ(read["paragraphs"][3]["text"], memo_lines[1]) << "the lead text printed is the memo's";
    } else {
        std::fprintf(stderr, "python3-docx is missing: the memo is not opened\n");
    }
    const fs::path memo_pdf = scratch() / "memo.pdf";
    // ok_json() fails on any text on standard error, so this call is also the proof that the JSON
    // form prints no note. The missing review is told by "review": false instead.
    const Json memo_json = ok_json({"project", "key-changes", m, "Lease", "1", "2", "-o", memo_pdf.string(), "--json"});
    EXPECT_EQ(keys_of(memo_json),
              (std::vector<std::string>{"changes", "listed", "unreviewed", "themes", "decisions", "decision_status",
                                        "raised_or_resolved", "output", "review"}));
    EXPECT_EQ(memo_json["output"], memo_pdf.string());
    EXPECT_EQ(memo_json["review"], false);
    EXPECT_GT(memo_json["changes"].get<int>(), 0);
    // The issue raised from the "weekly" change belongs to this pair of versions, so the memo
    // finds it by itself, although no option names it.
    ASSERT_EQ(memo_json["raised_or_resolved"].size(), 1u) << memo_json.dump();
    EXPECT_EQ(memo_json["raised_or_resolved"][0]["issue"], "#1");
    EXPECT_EQ(read_bytes(memo_pdf).substr(0, 5), "%PDF-");
    if (have_tool("qpdf")) {
        EXPECT_EQ(std::system(fmt::format("qpdf --check '{}' >/dev/null 2>&1", memo_pdf.string()).c_str()), 0);
    } else {
        std::fprintf(stderr, "qpdf is missing: the memo's PDF is not checked\n");
    }
    if (have_tool("pdfinfo")) {
        EXPECT_EQ(std::system(fmt::format("pdfinfo '{}' >/dev/null 2>&1", memo_pdf.string()).c_str()), 0);
    } else {
        std::fprintf(stderr, "pdfinfo is missing: the memo's pages are not checked\n");
    }
    EXPECT_EQ(listing(),
              (Lines{header, "  We act for Acme Ltd", "1. Lease (Lease/)", line_v1, line_v2, line_v3 + "  (latest)"}));

    // A damaged project file: every edit fails with the read error and the
    // file stays as it was, byte for byte.
    const std::string damaged = read_bytes(project_file).substr(0, 40);
    // Keeping the first forty bytes cuts the JSON off partway, so the file exists but cannot be
    // read. A command that went on with an empty project and saved it would wipe out the matter,
    // which is what the loop below rules out.
    write_bytes(project_file, damaged);
    const fs::path v4 = staged("Lease v4.docx", lease("Rent is due yearly.", "The term is one year."));
    // A new file in the document's folder gives the listing something to record. Without it,
    // `project list` would have no reason to save, and finding the project file unchanged would
    // prove little for that command.
    ASSERT_TRUE(save_package(test::docx(lease("Rent is due daily.", "x")), lease_folder() / "Dropped.docx"));
    // The list holds more than plain edits: `list` saves what it picks up, `turn` adds a version
    // and `check-issues` updates the issues. A new subcommand that writes to the matter belongs
    // here as well.
    const std::vector<std::vector<std::string>> edits = {
        {"project", "set", m, "--our-party", "Other"},
        {"project", "add-document", m, "Annex"},
        {"project", "add-version", m, "Lease", v4.string()},
        {"project", "list", m},
        {"project", "list", m, "--json"},
        {"project", "compare", m, "Lease", "--pdf", (scratch() / "x.pdf").string()},
        {"project", "turn", m, "Lease", "base", "2"},
        {"project", "add-issue", m, "--topic", "Deposit"},
        {"project", "update-issue", m, "1", "--owner", "Sam"},
        {"project", "remove-issue", m, "1"},
        {"project", "issue-statuses", m, "open", "done", "--closed", "done"},
        {"project", "check-issues", m},
    };
    // Some of these commands change the issues file and not the project file. It is still intact
    // and readable, so it has to be compared too: the project must be read before any issue is
    // touched.
    const std::string issues_before = read_bytes(matter() / ".vantorel" / "issues.json");
    std::string first_error;
    for (const auto& args : edits) {
        const RunResult ran = vantorel(args);
        EXPECT_EQ(ran.status, 1) << fmt::format("{}", fmt::join(args, " "));
        EXPECT_EQ(ran.out, "") << fmt::format("{}", fmt::join(args, " "));
        EXPECT_EQ(ran.err.rfind("error: ", 0), 0u) << ran.err;
        EXPECT_NE(ran.err.find(project_file.string()), std::string::npos) << ran.err;
        // The first command sets the message and the others are held to it, so the test asks for
        // one shared read error without fixing its wording beyond the "error: " prefix and the
        // file's path.
        if (first_error.empty()) first_error = ran.err;
        EXPECT_EQ(ran.err, first_error) << "the same read error for " << fmt::format("{}", fmt::join(args, " "));
        EXPECT_EQ(read_bytes(project_file), damaged) << fmt::format("{}", fmt::join(args, " "));
    }
    EXPECT_EQ(read_bytes(matter() / ".vantorel" / "issues.json"), issues_before);
    // add-version copies the given file into the document's folder. Its absence shows that the
    // failure came before the copy, leaving no stray file that a later listing would take for a
    // version.
    EXPECT_FALSE(fs::exists(lease_folder() / "Lease v4.docx"));
}

// The branches' own rules, run in-process on a small matter.
class ProjectBranches : public ::testing::Test {
protected:
    // gtest makes a new object for each test, so each starts from a matter with one empty
    // document, Lease, and no party set. dir_ is declared last but is already built here, since
    // members are made before the constructor's body runs.
    ProjectBranches() {
        EXPECT_EQ(run({"project", "new", m(), "--name", "Deal"}).status, 0);
        EXPECT_EQ(run({"project", "add-document", m(), "Lease"}).status, 0);
    }
    std::string m() const { return (dir_.path / "matter").string(); }
    fs::path lease_folder() const { return dir_.path / "matter" / "Lease"; }
    fs::path issues_file() const { return dir_.path / "matter" / ".vantorel" / "issues.json"; }
    // Stages a document beside the matter and adds it to Lease. The label is taken from the file
    // name, so "one.docx" is shown as "v1 one", and the number follows the order of the calls. An
    // ASSERT failing here ends this helper and not the test that called it.
    void add_version(const std::string& name, const std::string& body, const std::vector<std::string>& more = {}) {
        const fs::path path = dir_.path / name;
        ASSERT_TRUE(save_package(test::docx(body), path));
        std::vector<std::string> args{"project", "add-version", m(), "Lease", path.string()};
        args.insert(args.end(), more.begin(), more.end());
        const RunResult ran = run(args);
        ASSERT_EQ(ran.status, 0) << ran.err;
    }
    // The failure's one line, after checking the status and that nothing was printed.
    std::string error_of(const std::vector<std::string>& args) {
        // Runs a command that must fail with status 1 and hands back its whole standard error.
        // Tests compare that text in full, newline included, so an extra warning beside the error
        // would show up.
        const RunResult ran = run(args);
        EXPECT_EQ(ran.status, 1) << ran.out;
        return ran.err;
    }

    TempDir dir_;
};

TEST_F(ProjectBranches, SetUpAndParty) {
    EXPECT_EQ(run({"project", "set", m()}).out, "Deal: the party we act for is not set\n");
    // The spaces around the name are trimmed before it is stored, as the plain `set` that follows
    // shows. By the same trimming, a name of one space is empty and clears the party again.
    EXPECT_EQ(run({"project", "set", m(), "--our-party", "  Acme  "}).out, "Deal: we act for Acme\n");
    EXPECT_EQ(run({"project", "set", m()}).out, "Deal: we act for Acme\n");
    EXPECT_EQ(run({"project", "set", m(), "--our-party", " "}).out, "Deal: the party we act for is not set\n");

    // Without a party, --ours fails before the document is looked up.
    const fs::path staged = dir_.path / "a.docx";
    ASSERT_TRUE(save_package(test::docx(test::p("A")), staged));
    // Both the party and the document are wrong here, and the message names the party. That fixes
    // the order of the two checks.
    EXPECT_EQ(error_of({"project", "add-version", m(), "No such document", staged.string(), "--ours"}),
              "error: the project does not say which party we act for; set it with `vantorel project set "
              "--our-party`\n");

    // A folder brings its documents as versions.
    const fs::path annex = dir_.path / "Annexes";
    fs::create_directories(annex);
    ASSERT_TRUE(save_package(test::docx(test::p("A")), annex / "one.docx"));
    // With --folder and no name, the document takes the folder's own name. The folder lies outside
    // the matter and is used where it is, so it is shown by its full path, while Lease is shown
    // relative to the matter.
    EXPECT_EQ(run({"project", "add-document", m(), "--folder", annex.string()}).out,
              "Added Annexes (folder " + annex.string() + "), 1 version\n");
    const fs::path schedules = dir_.path / "Schedules";
    fs::copy(annex, schedules);
    ASSERT_TRUE(save_package(test::docx(test::p("B")), schedules / "two.docx"));
    EXPECT_EQ(run({"project", "add-document", m(), "Schedules", "--folder", schedules.string()}).out,
              "Added Schedules (folder " + schedules.string() + "), 2 versions\n");

    // A version whose file is gone is shown missing, never removed.
    fs::remove(annex / "one.docx");
    const fs::path project_file = dir_.path / "matter" / "Deal.vantorel";
    // Taken after the file is deleted and before the listing, which may save the project when it
    // finds new files. A lost file must not cause such a save, or the version's record could be
    // dropped while, say, a drive is away.
    const std::string before = read_bytes(project_file);
    const Lines listed = lines_of(run({"project", "list", m()}).out);
    EXPECT_EQ(read_bytes(project_file), before) << "a missing file alone is not written back";
    // The header, Lease with no versions, Annexes with one and Schedules with two: 1 + 1 + 2 + 3 =
    // 7 lines. There is no party line, because the party was cleared above.
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(listed[1], "1. Lease (Lease/)");
    EXPECT_EQ(listed[2], "2. Annexes (" + annex.string() + "/)");
    EXPECT_EQ(listed[4], "3. Schedules (" + schedules.string() + "/)");
    // The ends of the lines are compared, as what comes before them holds the day's date.
    // "[one.docx]  (missing)" is 21 characters and "[two.docx]  (latest)" is 20. The missing file
    // is the only version of its document and still does not get the "(latest)" mark.
    EXPECT_EQ(listed[3].substr(listed[3].size() - 21), "[one.docx]  (missing)");
    EXPECT_EQ(listed[6].substr(listed[6].size() - 20), "[two.docx]  (latest)");

    // Named after the folder when no name is given.
    const RunResult named = run({"project", "new", (dir_.path / "Second matter").string() + "/", "--json"});
    // The path given ends in a slash, so its last component is empty. The name must come from the
    // folder before the slash.
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(nlohmann::ordered_json::parse(named.out)["name"], "Second matter");
}

TEST_F(ProjectBranches, VersionsToCompare) {
    add_version("one.docx", test::p("Rent is due monthly."));
    // With one version there is nothing earlier to fall back on. compare says which version to
    // name, while report, which goes through the documents by itself, gives the reason for the
    // document it had to skip.
    EXPECT_EQ(error_of({"project", "compare", m(), "Lease", "--pdf", (dir_.path / "r.pdf").string()}),
              "error: Lease · v1 one is the first version; name the version to compare it with\n");
    EXPECT_EQ(error_of({"project", "report", m(), "--pdf", (dir_.path / "r.pdf").string()}),
              "error: no document has two versions to compare (Lease: it has only one version)\n");
    add_version("two.docx", test::p("Rent is due weekly."));
    // "latest" is turned into a number before the two are compared: with two versions it is 2, the
    // same as the other argument. The key-changes call below meets the same rule.
    EXPECT_EQ(error_of({"project", "compare", m(), "Lease", "2", "latest", "--pdf", (dir_.path / "r.pdf").string()}),
              "error: choose two different versions to compare\n");
    EXPECT_EQ(error_of({"project", "compare", m(), "Lease", "--pdf", (dir_.path / "r.pdf").string(), "--against", "2"}),
              "error: Lease · v2 two is the version compared; name an earlier one\n");
    // The output path is checked against the files of the versions. Without that, writing the
    // report would destroy one of the drafts it is made from.
    EXPECT_EQ(error_of({"project", "report", m(), "--pdf", (lease_folder() / "one.docx").string()}),
              "error: the report would overwrite a version of Lease; choose another file\n");
    EXPECT_EQ(error_of({"project", "check", m(), "Lease"}),
              "error: the project does not say which party we act for; set it with `vantorel project set "
              "--our-party`, or name the version to check against with --against\n");
    // No version in this matter is marked as ours, so the check cannot find what was sent. Naming
    // it with --against takes the place of the party.
    const RunResult checked = run({"project", "check", m(), "Lease", "--against", "1", "--json"});
    ASSERT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(nlohmann::ordered_json::parse(checked.out)["drifted_issues"], nlohmann::ordered_json::array());
    EXPECT_EQ(error_of({"project", "turn", m(), "Lease", "1", "1"}), "error: choose two different versions\n");
    EXPECT_EQ(error_of({"project", "turn", m(), "Lease", "base", "1"}),
              "error: Lease · v1 one is the first version; name the version it answers\n");
    EXPECT_EQ(error_of({"project", "key-changes", m(), "Lease", "2", "latest", "-o", (dir_.path / "k.docx").string()}),
              "error: choose two different versions to compare\n");
    // The memo's own refusals come after the comparison, and write nothing.
    const std::string memo_txt = (dir_.path / "k.txt").string();
    const std::string memo_docx = (dir_.path / "k.docx").string();
    // Each row pairs a command with its full error. The third row has two things wrong, a first
    // version with nothing before it and a .txt output, and the message is about the version:
    // choosing the pair comes before looking at the output path.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"project", "key-changes", m(), "Lease", "-o", memo_txt},
         "error: write the key-changes memo to a .pdf or .docx file, not " + memo_txt + "\n"},
        {{"project", "key-changes", m(), "Lease", "-o", memo_docx, "--status", "pending"},
         "error: pending is not a status of this project (open, for client, parked, agreed subject to drafting, "
         "agreed, closed, reserved)\n"},
        {{"project", "key-changes", m(), "Lease", "base", "1", "-o", memo_txt},
         "error: Lease · v1 one is the first version; name the version to compare it with\n"},
        {{"project", "key-changes", m(), "Lease", "-o", (lease_folder() / "one.docx").string()},
         fmt::format(
             "error: the key-changes memo {0} is the same file as version 1 of Lease {0}; choose another path\n",
             (lease_folder() / "one.docx").string())},
    };
    // The last refused command is aimed at this file, so its bytes are kept to show that the
    // refusal came before anything was written to it.
    const std::string version_before = read_bytes(lease_folder() / "one.docx");
    for (const auto& [args, error] : refused)
        EXPECT_EQ(error_of(args), error) << fmt::format("{}", fmt::join(args, " "));
    EXPECT_EQ(read_bytes(lease_folder() / "one.docx"), version_before);
    EXPECT_FALSE(fs::exists(memo_txt));
    EXPECT_FALSE(fs::exists(memo_docx));
    // The extension in any letter case; a status for this memo alone.
    const std::string memo_pdf = (dir_.path / "k.PDF").string();
    // The value "None" asks for a memo without decisions and comes back as a null decision_status.
    // "pending" was refused above because it is neither a status of the project nor this word.
    const RunResult memo = run({"project", "key-changes", m(), "Lease", "-o", memo_pdf, "--status", "None", "--json"});
    ASSERT_EQ(memo.status, 0) << memo.err;
    EXPECT_EQ(memo.err, "") << "no note with --json";
    EXPECT_EQ(read_bytes(memo_pdf).substr(0, 5), "%PDF-");
    const nlohmann::ordered_json summary = nlohmann::ordered_json::parse(memo.out);
    EXPECT_TRUE(summary["decision_status"].is_null());
    EXPECT_EQ(summary["output"], memo_pdf);

    // Two turns on one draft: two working copies.
    for (int i = 0; i < 2; ++i) {
        const RunResult turned = run({"project", "turn", m(), "Lease", "base", "2", "--no-review", "--json"});
        ASSERT_EQ(turned.status, 0) << turned.err;
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(turned.out);
        EXPECT_EQ(keys_of(json),
                  (std::vector<std::string>{"document", "sent_version", "received_version", "version", "output",
                                            "changes", "declined", "accepted", "declined_changes"}));
        // Two versions exist before the loop, so the working copies become 3 and then 4. The
        // second turn reads v2 again and not the first copy, because the draft is named by its
        // number.
        EXPECT_EQ(json["version"], 3 + i);
        // Changes that are not declined count as accepted, so the two figures must add up to the
        // total whatever the comparison finds.
        EXPECT_EQ(json["accepted"], json["changes"].get<int>() - json["declined"].get<int>());
        EXPECT_EQ(turned.err, "") << "no note about the party with --json";
    }
    EXPECT_TRUE(fs::exists(lease_folder() / "two - working copy.docx"));
    // The second copy gets a number in its name instead of replacing the first, which may already
    // hold someone's edits.
    EXPECT_TRUE(fs::exists(lease_folder() / "two - working copy (2).docx"));
}

TEST_F(ProjectBranches, AVersionWhoseFileIsGoneIsPassedOverWithAWarning) {
    add_version("one.docx", test::p("Rent is due monthly."));
    add_version("two.docx", test::p("Rent is due weekly."));
    add_version("three.docx", test::p("Rent is due daily."));
    // The file is deleted while its record stays in the project, so v3 is still the newest by
    // number but cannot be opened.
    fs::remove(lease_folder() / "three.docx");
    const std::string warning = fmt::format("warning: Lease · v3 three is missing ({}), so it was passed over\n",
                                            (lease_folder() / "three.docx").string());

    const std::string redline = (dir_.path / "r.docx").string();
    const RunResult compared = run({"project", "compare", m(), "Lease", "-o", redline, "--json"});
    ASSERT_EQ(compared.status, 0) << compared.err;
    // The warning goes to standard error even with --json, so standard output remains a single
    // JSON value that can be parsed as it is.
    EXPECT_EQ(compared.err, warning);
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(compared.out);
    // With v3 passed over, the choice moves back one step: v2 becomes the latest that can be read
    // and v1 the version it answers. The report below has to land on the same pair with the same
    // warning.
    EXPECT_EQ(json["original_version"], 1);
    EXPECT_EQ(json["revised_version"], 2);

    const fs::path pdf = dir_.path / "report.pdf";
    const RunResult reported = run({"project", "report", m(), "--pdf", pdf.string()});
    ASSERT_EQ(reported.status, 0) << reported.err;
    EXPECT_EQ(reported.err, warning);
    EXPECT_NE(reported.out.find("(v2 · two with v1 · one)"), std::string::npos) << reported.out;

    // Named outright, the version is the one compared, and its file is named.
    const RunResult named = run({"project", "compare", m(), "Lease", "2", "3", "-o", redline, "--json"});
    // Passing over applies when the program chooses the version. A user who names v3 gets an
    // error, since quietly comparing another draft would give a wrong answer to the question
    // asked.
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.err.find((lease_folder() / "three.docx").string()), std::string::npos) << named.err;
}

TEST_F(ProjectBranches, IssueEditsAndTheirChecks) {
    EXPECT_EQ(run({"project", "issues", m()}).out, "No issues\n");
    EXPECT_EQ(run({"project", "check-issues", m()}).out, "The issues are up to date with the newest versions\n");
    // The edits and queries from here to the file check are refused before anything is saved. The
    // first two commands above only read, and an issues file that does not exist counts as an
    // empty list.
    EXPECT_EQ(error_of({"project", "issues", m(), "--status", "done"}),
              "error: \"done\" is not a status of this project\n");
    EXPECT_EQ(error_of({"project", "add-issue", m(), "--topic", "Rent", "--change", "1"}),
              "error: name the document (--document) whose comparison holds the change\n");
    EXPECT_EQ(error_of({"project", "add-issue", m(), "--topic", "Rent", "--from", "1"}),
              "error: --from and --to name the comparison of a --change or --group\n");
    // The command names an unknown document and an unknown priority, and the document is reported.
    // The next one has a known setting and shows the priority's own message.
    EXPECT_EQ(error_of({"project", "add-issue", m(), "--document", "Nope", "--priority", "urgent"}),
              "error: the project has no document Nope (it has: Lease)\n");
    EXPECT_EQ(error_of({"project", "add-issue", m(), "--topic", "Rent", "--priority", "urgent"}),
              "error: priority must be high, medium or low, not urgent\n");
    EXPECT_FALSE(fs::exists(issues_file())) << "nothing written by a failed edit";

    // A clause is enough to raise an issue without a topic. The role describes a link to a change,
    // and with no --change or --group there is no link, so the odd value is not refused.
    const RunResult clause_only = run({"project", "add-issue", m(), "--clause", "4.2", "--role", "whatever"});
    ASSERT_EQ(clause_only.status, 0) << clause_only.err;
    const Lines added = lines_of(clause_only.out);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0], "Added issue #1");
    // The two spaces are right: the empty topic stands between the status and the clause's
    // separator.
    EXPECT_EQ(added[1], "#1 [open]  · 4.2");
    EXPECT_EQ(added[2].rfind("   raised ", 0), 0u);
    // Statuses are matched without regard to letter case or repeated spaces, and stored in the
    // project's own spelling: "For  CLIENT" is read back below as "for client".
    ASSERT_EQ(run({"project", "add-issue", m(), "--topic", "Deposit", "--status", "For  CLIENT"}).status, 0);

    const std::string before = read_bytes(issues_file());
    EXPECT_EQ(error_of({"project", "update-issue", m(), "1", "--unlink"}),
              "error: name the change or group to unlink with --change or --group\n");
    EXPECT_EQ(error_of({"project", "update-issue", m(), "1", "--acknowledge-drift", "--owner", "Jo"}),
              "error: issue #1's clause has not changed since it was agreed\n");
    EXPECT_EQ(error_of({"project", "update-issue", m(), "9", "--owner", "Jo"}), "error: there is no issue #9\n");
    // Three refusals of different kinds, and the file is the same to the byte. An edit that failed
    // halfway, or that rewrote the file before checking, would show here.
    EXPECT_EQ(read_bytes(issues_file()), before);

    const RunResult for_client = run({"project", "issues", m(), "--status", "For  Client", "--json"});
    ASSERT_EQ(for_client.status, 0) << for_client.err;
    const nlohmann::ordered_json listed = nlohmann::ordered_json::parse(for_client.out);
    ASSERT_EQ(listed["issues"].size(), 1u);
    EXPECT_EQ(listed["issues"][0]["status"], "for client");
    // The counts cover the whole project and not the filtered list: one issue is shown, yet both
    // are open.
    EXPECT_EQ(listed["open_issues"], 2);
    // The export's refusals, in the order of the checks; none writes a file.
    add_version("one.docx", test::p("Rent is due monthly."));
    const std::string version_before = read_bytes(lease_folder() / "one.docx");
    const std::string xlsx = (dir_.path / "i.xlsx").string();
    const std::string csv = (dir_.path / "i.csv").string();
    // The rows fix the order of the checks. With a bad status and a bad layout, the status is
    // reported; with a bad document and a bad status, the document is. The layout is put into
    // lower case before it is looked up, so "Minutes" is quoted back as "minutes".
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"project", "issues", m(), "--export", xlsx, "--layout", "Minutes"},
         "error: layout must be issues or comments, not minutes\n"},
        {{"project", "issues", m(), "--export", csv},
         "error: write the issues list to a .docx or .xlsx file, not " + csv + "\n"},
        {{"project", "issues", m(), "--export", xlsx, "--status", "done", "--layout", "minutes"},
         "error: \"done\" is not a status of this project\n"},
        {{"project", "issues", m(), "--export", xlsx, "--document", "Nope", "--status", "done"},
         "error: the project has no document Nope (it has: Lease)\n"},
        {{"project", "issues", m(), "--export", (lease_folder() / "one.docx").string()},
         fmt::format("error: the issues list {0} is the same file as version 1 of Lease {0}; choose another path\n",
                     (lease_folder() / "one.docx").string())},
    };
    for (const auto& [args, error] : refused)
        EXPECT_EQ(error_of(args), error) << fmt::format("{}", fmt::join(args, " "));
    // The last refused export names this version's own file as its output, so the draft must come
    // through untouched.
    EXPECT_EQ(read_bytes(lease_folder() / "one.docx"), version_before);
    EXPECT_FALSE(fs::exists(xlsx));
    EXPECT_FALSE(fs::exists(csv));
    // A filter that keeps nothing still writes the table.
    EXPECT_EQ(run({"project", "issues", m(), "--export", xlsx, "--closed"}).out,
              "Wrote Issues list (0 issues) to " + xlsx + "\n");
    EXPECT_TRUE(fs::exists(xlsx));
    // "RTC" is accepted as another name for the comments layout, in any letter case. The earlier
    // table at this path is replaced without complaint, since the file is not a version of a
    // document.
    EXPECT_EQ(run({"project", "issues", m(), "--export", xlsx, "--status", "for client", "--layout", "RTC"}).out,
              "Wrote Response to comments (1 issue) to " + xlsx + "\n");

    EXPECT_EQ(run({"project", "remove-issue", m(), "2"}).out, "Removed issue #2 Deposit\n");
    EXPECT_EQ(error_of({"project", "remove-issue", m(), "2"}), "error: there is no issue #2\n");
    // Number 2 is not given out again, although it was the highest and is now free. References to
    // an issue by its number in letters or memos therefore cannot come to mean a different issue.
    EXPECT_EQ(lines_of(run({"project", "add-issue", m(), "--topic", "Term"}).out)[0], "Added issue #3");

    EXPECT_EQ(error_of({"project", "issue-statuses", m(), "--closed", "agreed"}),
              "error: name the statuses too: --closed marks which of them close an issue\n");
    EXPECT_EQ(error_of({"project", "issue-statuses", m(), "open", "agreed", "--closed", "done"}),
              "error: \"done\" is given with --closed but is not one of the statuses\n");
    // The closing statuses are matched to the list just given, ignoring case and outer spaces, and
    // shown in the list's spelling.
    EXPECT_EQ(run({"project", "issue-statuses", m(), "open", "agreed", "--closed", " AGREED "}).out,
              "open\nagreed (closes the issue)\n");
    // Giving --decisions alone changes that mark and leaves the statuses and their closing marks
    // as they were. "None" then removes the mark in the same way, without touching the rest.
    EXPECT_EQ(run({"project", "issue-statuses", m(), "--decisions", "open"}).out,
              "open (decisions in the key-changes memo)\nagreed (closes the issue)\n");
    EXPECT_EQ(run({"project", "issue-statuses", m(), "--decisions", "None"}).out, "open\nagreed (closes the issue)\n");
}

// A new version that changes an agreed clause is reported by add-version
// itself, after its own line.
TEST_F(ProjectBranches, AddVersionWarnsOfAChangedAgreedClause) {
    add_version("one.docx", lease("Rent is due monthly.", "The term is one year."));
    add_version("two.docx", lease("Rent is due weekly.", "The term is one year."));
    // No versions are named for the change, so it is looked up in the comparison of the newest
    // pair, v1 with v2, where "weekly" replaced "monthly". The issue is raised as already agreed,
    // which makes its clause one to watch from the start.
    const RunResult added = run({"project", "add-issue", m(), "--document", "Lease", "--topic", "Rent", "--change",
                                 "weekly", "--status", "agreed"});
    ASSERT_EQ(added.status, 0) << added.err;
    const fs::path three = dir_.path / "three.docx";
    ASSERT_TRUE(save_package(test::docx(lease("Rent is due daily.", "The term is one year.")), three));
    const RunResult ran = run({"project", "add-version", m(), "Lease", three.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    // The rent goes from "weekly", as agreed in v2, to "daily" in v3, so the issue is flagged as
    // part of adding the version. The term is the same in the three drafts, which keeps the
    // expected output to a single warning line.
    EXPECT_EQ(ran.out, "Added " + (lease_folder() / "three.docx").string() + " as Lease · v3 three\n" +
                           "! #1 [agreed] Rent: clause changed in three.docx since it was agreed\n");
    // The warning is part of the command's normal answer on standard output, unlike the messages
    // about missing files, which go to standard error.
    EXPECT_EQ(ran.err, "");
}

}  // namespace
}  // namespace vantorel
