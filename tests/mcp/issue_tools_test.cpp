// The issue tools and the key-changes memo tool: issues added, linked to a
// change, listed, updated, deleted and carried over to a new version; the
// issues table and the memo written; the refusals with their messages, in
// the order the arguments are checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "office/package/zip.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "support/matter.h"
#include "tool_calls.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::args;
using test::heading;
using test::keys_of;
using test::p;
using test::refusal;
using test::structured;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// Only the rent and notices paragraphs vary, and the deposit and the headings between them stay
// the same. Versions that differ in both therefore give two separate changes, which the tests name
// as change 1, the rent, and change 2, the notices.
std::string lease(const char* rent, const char* notices) {
    return heading("Payment") + p(rent) + p("The deposit is one month's rent.") + heading("Notices") + p(notices);
}

// A lease of two versions: the rent and the notices changed.
struct Lease {
    // Members are initialised in the order they are declared, and the two below call add_version
    // on this one. It must stay first, and v1 before v2, since the order of adding makes them
    // versions 1 and 2.
    test::Matter matter;
    std::string v1 = matter.add_version("v1.docx", lease("The rent is 100 a month.", "Notices go by post."));
    std::string v2 = matter.add_version("v2.docx", lease("The rent is 120 a month.", "Notices go by email."));

    // The extra arguments are copied over the project, so a test could replace it by passing its
    // own "project". A case that must lack the project has to do without this helper.
    Json with(Json extra = Json::object()) {
        Json a = Json::object();
        a["project"] = matter.project().path.string();
        for (auto& [key, value] : extra.items()) a[key] = value;
        return a;
    }
    fs::path issues_file() { return issues_path(matter.project().path); }
    // A file that cannot be read gives "", so a test comparing two readings should store an issue
    // first, or it may compare nothing with nothing.
    std::string stored() { return read_file(issues_file()).value_or(""); }
    fs::path out(const std::string& name) { return matter.root() / name; }
};

// The parts of the archive at the path, by name; empty when it is none.
std::map<std::string, std::string> archive_parts(const fs::path& path) {
    std::map<std::string, std::string> parts;
    auto bytes = read_file(path);
    // A missing file and one that is no archive both give an empty map instead of a failure, so
    // the callers simply answer false for them.
    if (!bytes) return parts;
    MemoryZipSource source(*bytes);
    auto entries = read_zip_directory(source);
    if (!entries) return parts;
    // An entry that cannot be read is left out of the map, so its part then counts as absent.
    for (const ZipEntry& entry : *entries)
        if (auto data = read_zip_entry(source, entry)) parts[entry.name] = std::move(*data);
    return parts;
}

// True only if the file exists, reads as an archive and holds the part, which makes it a check
// that an output was written and in which format.
bool is_package_with(const fs::path& path, const std::string& part) { return archive_parts(path).contains(part); }

// Whether any part of the archive holds the text.
bool archive_holds(const fs::path& path, const std::string& text) {
    // The search runs on the unpacked parts, because text in compressed entries cannot be found in
    // the file's raw bytes. False is also the answer for a file that is no archive, so an expected
    // absence means something only once is_package_with has passed.
    for (const auto& [name, data] : archive_parts(path))
        if (data.find(text) != std::string::npos) return true;
    return false;
}

TEST(IssueTools, AnIssueLinkedToAChangeIsListedUpdatedAndDeleted) {
    Lease l;
    // No versions are named, so the change is looked up in the comparison of v1 with v2. The
    // blanks and capital in " High " check that the priority is trimmed and stored in small
    // letters.
    const Json added =
        structured("add_issue", l.with(args(R"({"document":"Lease","topic":"Rent","change":"1","priority":" High ",
                                    "their_position":"120","response":"accepted as amended"})")));
    EXPECT_EQ(added["id"], 1);
    // The document is stored by its folder; the name people use for it is reported beside it.
    EXPECT_EQ(added["document"], l.matter.folder());
    EXPECT_EQ(added["document_name"], "Lease");
    EXPECT_EQ(added["status"], "open");  // the first status that does not close
    EXPECT_EQ(added["raised"], today_utc_text());
    EXPECT_EQ(added["priority"], "high");
    EXPECT_EQ(added["response_type"], "accepted as amended");
    EXPECT_EQ(added["is_closed"], false);
    // No clause was given: it comes from the linked change, and the rent paragraph stands under
    // the "Payment" heading.
    EXPECT_NE(added["clause"].get<std::string>().find("Payment"), std::string::npos) << added.dump();
    // The issue is anchored in the newer version of the pair. The drift test below relies on this
    // starting point when a third version arrives.
    EXPECT_EQ(added["anchored_in"], l.v2);
    ASSERT_EQ(added["links"].size(), 1u);
    EXPECT_EQ(added["links"][0]["role"], "raised");
    EXPECT_EQ(added["links"][0]["original"], l.v1);
    EXPECT_EQ(added["links"][0]["revised"], l.v2);
    // Arguments count changes from 1 and stored links from 0, so change "1" is kept as 0.
    EXPECT_EQ(added["links"][0]["change"], 0);

    // An issue of the whole matter, from its clause alone; no priority.
    const Json matter_wide = structured("add_issue", l.with(args(R"({"clause":"Schedule 2","priority":"none"})")));
    EXPECT_EQ(matter_wide["id"], 2);
    // With no document named the issue belongs to the matter as a whole, which is stored as an
    // empty document; an empty priority is null instead.
    EXPECT_EQ(matter_wide["document"], "");
    EXPECT_EQ(matter_wide["topic"], "");
    EXPECT_EQ(matter_wide["priority"], nullptr);

    const Json all = structured("list_issues", l.with());
    EXPECT_EQ(keys_of(all),
              (Keys{"issues_file", "statuses", "open_issues", "closed_issues", "drifted_issues", "issues"}));
    EXPECT_EQ(fs::path(all["issues_file"].get<std::string>()), l.issues_file());
    EXPECT_EQ(all["open_issues"], 2);
    EXPECT_EQ(all["issues"].size(), 2u);
    // Compared whole, so listing must give the same fields and values as adding did.
    EXPECT_EQ(all["issues"][0], added);

    // Agreed with the change that settled it: dated closed, the link's role
    // changed, the note emptied.
    const Json agreed = structured(
        "update_issue", l.with(args(R"({"id":1,"status":"Agreed","note":"","change":"1","role":"resolves"})")));
    // links_changed follows the issue's own fields, and is there to tell an update that touched
    // the links from one that did not.
    EXPECT_EQ(keys_of(agreed).back(), "links_changed");
    EXPECT_EQ(agreed["links_changed"], true);
    EXPECT_EQ(agreed["status"], "agreed");
    EXPECT_EQ(agreed["is_closed"], true);
    EXPECT_EQ(agreed["closed"], today_utc_text());
    EXPECT_EQ(agreed["note"], "");
    // Naming a change that is already linked alters the role of that link and does not add a
    // second one. The argument "resolves" is stored as "resolved".
    ASSERT_EQ(agreed["links"].size(), 1u);
    EXPECT_EQ(agreed["links"][0]["role"], "resolved");
    EXPECT_EQ(agreed["priority"], "high");  // fields not given stay

    // The filters; the counts stay those of the whole list.
    struct Filter {
        const char* arguments;
        std::vector<int> ids;
    };
    // At this point issue 1 is closed and on the Lease, and issue 2 is open and on no document. A
    // document filter therefore leaves out issue 2, and adding "open":true leaves nothing. Status
    // and document match in any case, the document also by its number, and a null filter counts as
    // not given, so the last row keeps both.
    for (const Filter& f : std::vector<Filter>{{R"({"open":true})", {2}},
                                               {R"({"open":false})", {1}},
                                               {R"({"status":"  AGREED "})", {1}},
                                               {R"({"document":"1"})", {1}},
                                               {R"({"document":"lease","open":true})", {}},
                                               {R"({"drifted":true})", {}},
                                               {R"({"drifted":false,"open":null})", {1, 2}}}) {
        const Json listed = structured("list_issues", l.with(args(f.arguments)));
        std::vector<int> ids;
        for (const Json& issue : listed["issues"]) ids.push_back(issue["id"]);
        EXPECT_EQ(ids, f.ids) << f.arguments;
        EXPECT_EQ(listed["open_issues"], 1) << f.arguments;
        EXPECT_EQ(listed["closed_issues"], 1) << f.arguments;
    }

    // Unlinking a change the issue has no link to changes no link.
    EXPECT_EQ(structured("update_issue", l.with(args(R"({"id":1,"change":"2","unlink":true})")))["links_changed"],
              false);
    const Json unlinked = structured("update_issue", l.with(args(R"({"id":1,"change":"1","unlink":true})")));
    EXPECT_EQ(unlinked["links_changed"], true);
    // Removing the last link leaves an empty list, and the issue itself stays until it is deleted
    // below.
    EXPECT_EQ(unlinked["links"], Json::array());

    // Deleting reads no other argument, and the number is not given out again.
    const Json deleted = structured("update_issue", l.with(args(R"({"id":1,"delete":true,"priority":"urgent"})")));
    // The bad priority would be refused in an ordinary update, as the next test shows, so this
    // answer proves that it was not looked at.
    EXPECT_EQ(deleted, args(R"({"deleted":1,"topic":"Rent"})"));
    EXPECT_EQ(structured("add_issue", l.with(args(R"({"topic":"Deposit"})")))["id"], 3);
    // Two are left, the matter-wide issue 2 and the new issue 3.
    EXPECT_EQ(structured("list_issues", l.with())["issues"].size(), 2u);
}

TEST(IssueTools, RefuseWithTheirMessages) {
    Lease l;
    // Gives the update cases an issue 1 to find, so that they get past the number and are refused
    // for the argument under test.
    structured("add_issue", l.with(args(R"({"topic":"Rent","document":"Lease"})")));
    const std::string before = l.stored();
    // The indexes count from 0, so (0, 1) is the second version of the first document, which the
    // message calls "version 2 of Lease".
    const std::string version = version_path(l.matter.project(), 0, 1).string();
    struct Case {
        const char* tool;
        Json arguments;
        std::string message;
        // The default lets most rows leave it out. A row that uses it has an empty message, and
        // the loop then compares only the beginning.
        std::string prefix = {};  // the store's messages: only how they begin
    };
    // Rows with two faults fix which is reported first: an unknown document before a bad priority,
    // a bad priority before a link without a document. With only "from":"latest" the other side is
    // the latest version too, hence the refusal of equal versions. The id 9 is well formed and
    // fails at the lookup, while 4294967296, or 2^32, is one more than 32 unsigned bits hold and
    // is refused as no issue number; cut to 32 bits it would turn into 0.
    const std::vector<Case> cases{
        {"list_issues", Json::object(), "project is required: the path of a .vantorel file or its matter folder"},
        {"list_issues", l.with(args(R"({"status":"done"})")), "done is not a status of this project"},
        {"list_issues", l.with(args(R"({"status":1})")), "status must be a string"},
        {"list_issues", l.with(args(R"({"open":"yes"})")), "open must be true or false"},
        {"list_issues", l.with(args(R"({"document":"Deed"})")), "the project has no document Deed (it has: Lease)"},
        // The document is checked before the fields, the fields before the link.
        {"add_issue", l.with(args(R"({"document":"Deed","priority":"urgent"})")),
         "the project has no document Deed (it has: Lease)"},
        {"add_issue", l.with(args(R"({"priority":"urgent","change":"1"})")),
         "priority must be high, medium or low, not urgent"},
        {"add_issue", l.with(args(R"({"topic":"Rent","change":"1"})")),
         "name the document whose comparison holds the change (`document`)"},
        {"add_issue", l.with(args(R"({"document":"Lease","change":"1","role":"blocks"})")),
         "role must be raised or resolved, not blocks"},
        {"add_issue", l.with(args(R"({"document":"Lease","change":"1","group":"Rent"})")),
         "link a change or a group, not both"},
        {"add_issue", l.with(args(R"({"document":"Lease","change":"1","from":"latest"})")),
         "choose two different versions to compare"},
        {"add_issue", l.with(args(R"({"note":"Nothing else"})")), "an issue needs a topic or a clause"},
        {"add_issue", l.with(args(R"({"topic":3})")), "topic must be a string"},
        {"add_issue", l.with(args(R"({"topic":"Rent","response":"maybe"})")),
         "response must be accepted, rejected or accepted as amended, not maybe"},
        {"add_issue", l.with(args(R"({"topic":"Rent","raised":"yesterday"})")), "",
         "date yesterday is not of the form YYYY-MM-DD: "},
        {"update_issue", l.with(), "id is required: the issue's number"},
        {"update_issue", l.with(args(R"({"id":null})")), "id must be an issue number"},
        {"update_issue", l.with(args(R"({"id":0})")), "id must be an issue number"},
        {"update_issue", l.with(args(R"({"id":-1})")), "id must be an issue number"},
        {"update_issue", l.with(args(R"({"id":1.5})")), "id must be an issue number"},
        {"update_issue", l.with(args(R"({"id":"1"})")), "id must be an issue number"},
        {"update_issue", l.with(args(R"({"id":4294967296})")), "id must be an issue number"},
        {"update_issue", l.with(args(R"({"id":9})")), "there is no issue #9"},
        {"update_issue", l.with(args(R"({"id":9,"delete":true})")), "there is no issue #9"},
        {"update_issue", l.with(args(R"({"id":1,"delete":"yes"})")), "delete must be true or false"},
        {"update_issue", l.with(args(R"({"id":1,"unlink":true})")),
         "name the change or group to unlink with `change` or `group`"},
        {"update_issue", l.with(args(R"({"id":1,"status":"done"})")), "", "done is not a status of this project ("},
        {"export_issues", l.with(), "output is required: the path of a .docx or .xlsx file"},
        {"export_issues", l.with(args(R"({"output":" "})")), "output is required: the path of a .docx or .xlsx file"},
        {"export_issues", l.with(Json{{"output", l.out("x.docx").string()}, {"layout", "table"}}),
         "layout must be issues or comments, not table"},
        // The filters are read before the output's kind is told.
        {"export_issues", l.with(Json{{"output", l.out("x.pdf").string()}, {"open", 1}}), "open must be true or false"},
        {"export_issues", l.with(Json{{"output", l.out("x.pdf").string()}}),
         "write the issues list to a .docx or .xlsx file, not " + l.out("x.pdf").string()},
        {"export_issues", l.with(Json{{"output", version}}),
         "the issues list " + version + " is the same file as version 2 of Lease " + version + "; choose another path"},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(c.tool, c.arguments);
        if (c.message.empty())
            EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
        else
            EXPECT_EQ(message, c.message) << c.tool << " " << c.arguments.dump();
    }
    // Checked once after all rows: none of them may have added, changed or removed an issue.
    EXPECT_EQ(l.stored(), before);
    // This path was a proper output in the row with the bad layout, so its absence shows that the
    // layout is checked before writing.
    EXPECT_FALSE(fs::exists(l.out("x.docx")));
    // The last row named this version as its output; it must still be a Word document afterwards,
    // not an issues list.
    EXPECT_TRUE(is_package_with(version, "word/document.xml"));
}

TEST(IssueTools, AnIssueWhoseDocumentLeftTheProjectKeepsItsFields) {
    Lease l;
    structured("add_issue", l.with(args(R"({"topic":"Rent","document":"Lease"})")));
    // The stored list is edited directly because add_issue refuses a document the project does not
    // have, so the tool cannot bring about this state.
    IssueList list = load_issues(l.issues_file()).value();
    list.issues.at(0).document = "Old lease";
    ASSERT_TRUE(save_issues(list));

    const Json changed = structured("update_issue", l.with(args(R"({"id":1,"owner":"Ann"})")));
    EXPECT_EQ(changed["owner"], "Ann");
    // With no such document in the project to take a name from, the stored text itself is
    // reported.
    EXPECT_EQ(changed["document_name"], "Old lease");
    EXPECT_EQ(refusal("update_issue", l.with(args(R"({"id":1,"change":"1"})"))),
              "name the document whose comparison holds the change (`document`)");
    // The new document must be applied before the change is looked up: the same call without it
    // was refused just above, and here it both moves the issue and makes the link.
    const Json moved = structured("update_issue", l.with(args(R"({"id":1,"change":"1","document":"Lease"})")));
    EXPECT_EQ(moved["document_name"], "Lease");
    EXPECT_EQ(moved["links"].size(), 1u);
}

// An agreed clause reworded in a new version: flagged by the check, listed
// as drifted, and acknowledged before the fields of the same call are read.
TEST(IssueTools, ADriftIsFlaggedListedAndAcknowledged) {
    Lease l;
    // Issue 1 is agreed and on the rent, issue 2 open and on the notices. The next version rewords
    // the rent alone, so the two must come out differently.
    structured("add_issue", l.with(args(R"({"document":"Lease","topic":"Rent","change":"1","status":"agreed"})")));
    structured("add_issue", l.with(args(R"({"document":"Lease","topic":"Notices","change":"2"})")));
    // Both issues are anchored in v2, still the latest version, so there is nothing to check them
    // against.
    EXPECT_EQ(structured("check_issues", l.with())["checked_against"], Json::array());

    // Against v2 the rent goes from 120 to 130 and the notices stay as they were: issue 1 is
    // flagged and issue 2 carried over.
    const std::string v3 = l.matter.add_version("v3.docx", lease("The rent is 130 a month.", "Notices go by email."));
    const Json report = structured("check_issues", l.with());
    EXPECT_EQ(keys_of(report), (Keys{"checked_against", "carried", "followed", "flagged", "cleared", "lost", "errors",
                                     "drifted_issues"}));
    // The parentheses are needed because the macro would otherwise split its arguments at the
    // commas inside the braces. The value is a list of one entry, one for the document and not one
    // for each issue.
    EXPECT_EQ(report["checked_against"], (Json{{{"document", l.matter.folder()}, {"version", v3}}}));
    EXPECT_EQ(report["flagged"], Json::array({1}));
    EXPECT_EQ(report["carried"], Json::array({2}));
    ASSERT_EQ(report["drifted_issues"].size(), 1u);
    EXPECT_EQ(report["drifted_issues"][0]["drift"]["version"], v3);

    const Json drifted = structured("list_issues", l.with(args(R"({"drifted":true})")));
    ASSERT_EQ(drifted["issues"].size(), 1u);
    EXPECT_EQ(drifted["issues"][0]["id"], 1);
    EXPECT_EQ(drifted["drifted_issues"], 1);
    // A flagged issue is not reopened: issue 1 remains agreed, and only issue 2 counts as open.
    EXPECT_EQ(drifted["open_issues"], 1);

    // The acknowledgement is saved before the bad priority is read.
    EXPECT_EQ(refusal("update_issue", l.with(args(R"({"id":1,"acknowledge_drift":true,"priority":"urgent"})"))),
              "priority must be high, medium or low, not urgent");
    // Read from the file because the refused call returned just its message; what it had already
    // saved can be seen only here.
    const IssueList saved = load_issues(l.issues_file()).value();
    const Issue& acknowledged = *find_issue(saved, 1).value();
    EXPECT_FALSE(acknowledged.drift);
    // Acknowledging moves the anchor from v2 to v3, so the agreed wording is now that of v3 and
    // the check at the end finds no drift.
    EXPECT_EQ(acknowledged.anchored_in, v3);
    EXPECT_EQ(acknowledged.priority, std::nullopt);
    // With nothing to acknowledge the call still applies its fields.
    EXPECT_EQ(structured("update_issue", l.with(args(R"({"id":1,"acknowledge_drift":true,"owner":"Ann"})")))["owner"],
              "Ann");
    EXPECT_EQ(structured("check_issues", l.with())["drifted_issues"], Json::array());
}

TEST(IssueTools, ExportIssuesWritesTheTableOfTheIssuesThatPass) {
    Lease l;
    structured("add_issue", l.with(args(R"({"document":"Lease","topic":"Rent","change":"1"})")));
    // A closed issue on no document, so that the open filter and the document filter each leave it
    // out and keep the one on the rent.
    structured("add_issue", l.with(args(R"({"topic":"Costs","status":"agreed"})")));
    struct Export {
        const char* file;
        Json extra;
        const char* layout;
        int rows;
        const char* part;
        std::vector<const char*> topics;
    };
    // The rows cover both formats, an extension in capitals, and the long name of a layout, which
    // is reported back as "comments". The last row lets no issue through, and its file is still
    // written, with 0 rows.
    for (const Export& e : std::vector<Export>{
             {"issues.docx", Json::object(), "issues", 2, "word/document.xml", {"Rent", "Costs"}},
             {"open.XLSX", args(R"({"open":true})"), "issues", 1, "xl/workbook.xml", {"Rent"}},
             {"rtc.docx",
              args(R"({"layout":"Response to comments","document":"Lease","their_position":null})"),
              "comments",
              1,
              "word/document.xml",
              {"Rent"}},
             {"none.xlsx", args(R"({"drifted":true})"), "issues", 0, "xl/workbook.xml", {}},
         }) {
        Json a = l.with(e.extra);
        a["output"] = l.out(e.file).string();
        const Json result = structured("export_issues", a);
        EXPECT_EQ(keys_of(result), (Keys{"output", "layout", "rows"}));
        EXPECT_EQ(result["output"], l.out(e.file).string());
        EXPECT_EQ(result["layout"], e.layout) << e.file;
        EXPECT_EQ(result["rows"], e.rows) << e.file;
        EXPECT_TRUE(is_package_with(l.out(e.file), e.part)) << e.file;
        // Both topics are looked for in every file: a filtered issue that got in anywhere fails
        // the test just as a missing one does.
        for (const char* topic : {"Rent", "Costs"}) {
            // The string_view makes find compare the letters. Given the bare pointer, it would
            // compare addresses, and equal words need not share one.
            const bool kept = std::find(e.topics.begin(), e.topics.end(), std::string_view(topic)) != e.topics.end();
            EXPECT_EQ(archive_holds(l.out(e.file), topic), kept) << e.file << " " << topic;
        }
    }
}

TEST(ExportKeyChanges, WritesTheMemoOfTheRoundAndSaysWhatWentIn) {
    Lease l;
    // The status matters: the memo below names no status of its own and takes its decisions from
    // the issues that are "for client".
    structured("add_issue", l.with(args(R"({"document":"Lease","topic":"Rent","change":"1","status":"for client"})")));
    const fs::path docx = l.out("memo.docx");
    const Json memo = structured("export_key_changes", l.with(Json{{"document", "Lease"}, {"output", docx.string()}}));
    EXPECT_EQ(keys_of(memo),
              (Keys{"changes", "listed", "unreviewed", "themes", "decisions", "decision_status", "raised_or_resolved",
                    "output", "original_title", "revised_title", "has_review", "summary"}));
    EXPECT_EQ(memo["output"], docx.string());
    // No versions are named in the call, so the titles show which pair was taken: the first
    // version as the original and the second as the revised.
    EXPECT_EQ(memo["original_title"], version_display_name(l.matter.project(), 0, 0));
    EXPECT_EQ(memo["revised_title"], version_display_name(l.matter.project(), 0, 1));
    EXPECT_EQ(memo["has_review"], false);
    EXPECT_EQ(memo["changes"], 2);
    // No review of this pair is stored yet, so every listed change counts as unreviewed.
    EXPECT_EQ(memo["unreviewed"], memo["listed"]);
    EXPECT_EQ(memo["decision_status"], "for client");
    ASSERT_EQ(memo["decisions"].size(), 1u);
    EXPECT_EQ(memo["decisions"][0]["topic"], "Rent");
    EXPECT_FALSE(memo["summary"].get<std::string>().empty());
    EXPECT_TRUE(is_package_with(docx, "word/document.xml"));

    // "base" in capitals with blanks; a PDF by its extension in any case;
    // no decisions drawn from issues for this memo alone.
    const fs::path pdf = l.out("memo.PDF");
    const Json none = structured(
        "export_key_changes",
        l.with(Json{{"document", "1"}, {"from", " BASE "}, {"to", "2"}, {"output", pdf.string()}, {"status", "None"}}));
    EXPECT_EQ(none["decisions"], Json::array());
    EXPECT_EQ(none["decision_status"], nullptr);
    // The format follows the extension even in capitals, so the file's first bytes are checked and
    // not just that it exists.
    EXPECT_EQ(read_file(pdf).value().rfind("%PDF-", 0), 0u);
    // The status given for one memo must not be saved as the project's choice, or later memos
    // without one would lose their decisions.
    EXPECT_EQ(load_issues(l.issues_file()).value().decision_status, std::nullopt);

    // A stored review of the pair is found.
    l.matter.write_review(0, 1, R"({"version": 1, "tags": ["Pricing"], "groups": [], "changes": []})");
    // The same call as the first one, so the answer can differ only through the review stored in
    // between. It also writes to a path that already holds a memo.
    EXPECT_EQ(
        structured("export_key_changes", l.with(Json{{"document", "Lease"}, {"output", docx.string()}}))["has_review"],
        true);
}

TEST(ExportKeyChanges, RefusesInTheOrderOfItsArguments) {
    Lease l;
    // A second document with a single version, for the case where there is no earlier version to
    // compare with.
    l.matter.add_version("solo.docx", p("Alone."), "Deed");
    const std::string memo = l.out("memo.docx").string();
    const std::string text = l.out("memo.txt").string();
    // The document's type is told before the missing output, and the output's extension before the
    // document is looked up: "Nope" with a .txt path is refused for the path, and with a .docx
    // path for the name. Version "1" has nothing before it, and "latest" is version 2, so
    // comparing it with "2" is refused as the same version.
    const std::vector<std::pair<Json, std::string>> cases{
        {l.with(), "document is required: its number, name or folder"},
        {l.with(args(R"({"document":2})")), "document must be a string"},
        {l.with(args(R"({"document":"Lease"})")), "output is required: the path of a .pdf or .docx file"},
        {l.with(Json{{"document", "Nope"}, {"output", text}}),
         "write the key-changes memo to a .pdf or .docx file, not " + text},
        {l.with(Json{{"document", "Nope"}, {"output", memo}}),
         "the project has no document Nope (it has: Lease, Deed)"},
        {l.with(Json{{"document", "Deed"}, {"output", memo}}),
         version_display_name(l.matter.project(), 1, 0) + " is the first version; name the version to compare it with"},
        {l.with(Json{{"document", "Lease"}, {"output", memo}, {"to", "1"}}),
         version_display_name(l.matter.project(), 0, 0) + " is the first version; name the version to compare it with"},
        {l.with(Json{{"document", "Lease"}, {"output", memo}, {"from", "latest"}, {"to", "2"}}),
         "choose two different versions to compare"},
        {l.with(Json{{"document", "Lease"}, {"output", memo}, {"status", 3}}), "status must be a string"},
        {l.with(Json{{"document", "Lease"}, {"output", memo}, {"status", "pending"}}), ""},  // below
        {l.with(Json{{"document", "Lease"}, {"output", version_path(l.matter.project(), 0, 0).string()}}),
         "the key-changes memo " + version_path(l.matter.project(), 0, 0).string() +
             " is the same file as version 1 of Lease " + version_path(l.matter.project(), 0, 0).string() +
             "; choose another path"},
    };
    // An empty message marks the "pending" row, whose refusal goes on to text this test does not
    // fix; only its beginning is compared.
    for (const auto& [arguments, message] : cases) {
        const std::string refused = refusal("export_key_changes", arguments);
        if (message.empty())
            EXPECT_EQ(refused.rfind("pending is not a status of this project (", 0), 0u) << refused;
        else
            EXPECT_EQ(refused, message) << arguments.dump();
    }
    // Many rows name this path as a valid output, so its absence shows that each of them was
    // refused before anything was written.
    EXPECT_FALSE(fs::exists(memo));
    // The last row named version 1 itself as the output, and it must still open as the document it
    // was.
    EXPECT_TRUE(is_package_with(version_path(l.matter.project(), 0, 0), "word/document.xml"));
}

}  // namespace
}  // namespace vantorel
