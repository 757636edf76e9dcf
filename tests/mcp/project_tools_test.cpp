// The project tools and the tools that compare a project's versions: a
// negotiation set up and compared through the tools, the files picked up
// from the document folders, the refusals with their messages, and the
// default report name kept inside the matter folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "negotiation.h"
#include "office/package/package.h"
#include "records/project/documents.h"
#include "records/project/project.h"
#include "support/base/file.h"
#include "support/docx.h"
#include "support/temp_dir.h"
#include "tool_calls.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::args;
using test::docx;
using test::keys_of;
using test::Negotiation;
using test::p;
using test::refusal;
using test::structured;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// The steps share one matter folder and build on each other: two documents at creation, a third
// from a folder, a fourth through create_document. The indexes 0 and 3 in the last checks rest on
// that order.
TEST(ProjectTools, SetUpANegotiationAndListIt) {
    Negotiation n;
    // The spaces around Seller are deliberate: the answer must come back as "Seller", so the
    // party's name is trimmed before it is stored.
    Json create = args(R"({"documents":["SPA","Disclosure Letter"],"our_party":" Seller "})");
    create["folder"] = n.matter.string();
    const Json created = structured("create_project", create);
    // Keys is a vector, so this pins the order of the keys in the answer as well as their names.
    EXPECT_EQ(keys_of(created), (Keys{"name", "project_file", "our_party", "documents"}));
    EXPECT_EQ(created["name"], "Sale");
    EXPECT_EQ(created["our_party"], "Seller");
    // An assertion that stops the test, because the const operator[] on an index past the end of a
    // JSON array is undefined behaviour.
    ASSERT_EQ(created["documents"].size(), 2u);
    EXPECT_EQ(created["documents"][1]["name"], "Disclosure Letter");
    EXPECT_TRUE(fs::is_regular_file(created["project_file"].get<std::string>()));

    EXPECT_EQ(structured("set_our_party", n.with(args(R"({"our_party":"Buyer"})")))["our_party"], "Buyer");
    // An empty string is a valid value that clears the party. A null is refused as missing, as
    // RefuseBadArgumentsWithTheirMessages shows.
    EXPECT_EQ(structured("set_our_party", n.with(args(R"({"our_party":""})")))["our_party"], "");
    // Our party is put back because the version added below as ours takes its party from the
    // project, and the listing at the end expects Seller there.
    structured("set_our_party", n.with(args(R"({"our_party":"Seller"})")));

    // A relative folder of two components lies inside the matter folder.
    fs::create_directories(n.matter / "annexes" / "one");
    // Folder and name both carry outer spaces that must be trimmed. The name given, Annex, takes
    // precedence over the folder's own name, one.
    const Json added =
        structured("add_project_document", n.with(args(R"({"folder":" annexes/one ","name":" Annex "})")));
    ASSERT_EQ(added["documents"].size(), 3u);
    EXPECT_EQ(added["documents"][2]["name"], "Annex");
    // Compared as paths, not as strings, so a difference in repeated separators does not matter.
    // The relative folder comes back joined to the matter folder.
    EXPECT_EQ(fs::path(added["documents"][2]["folder"].get<std::string>()), n.matter / "annexes" / "one");

    // The document is picked by its number counted from one, so "1" is SPA at index 0. A null
    // party counts as not given and may stand beside ours, whereas an empty string there is
    // refused as giving both.
    Json ours = n.with(args(R"({"document":"1","ours":true,"party":null,"label":""})"));
    ours["file"] = n.stage("draft.docx", p("The price is 100.")).string();
    const Json version = structured("add_project_version", ours);
    EXPECT_EQ(keys_of(version), (Keys{"document", "number", "title", "path", "versions", "issues"}));
    EXPECT_EQ(version["document"], "SPA");
    EXPECT_EQ(version["number"], 1);
    EXPECT_EQ(version["versions"], 1);
    // Without a label the title would take the file's stem, as in "SPA · v1 draft" after
    // two_rounds. The empty label leaves just the document and the number.
    EXPECT_EQ(version["title"], "SPA · v1");  // the empty label is kept, not defaulted
    EXPECT_TRUE(fs::is_regular_file(version["path"].get<std::string>()));
    EXPECT_TRUE(version["issues"].contains("checked_against")) << version["issues"].dump();

    // A document that does not exist is created only when asked.
    Json annex = n.with(args(R"({"document":"Side Letter","party":"Buyer"})"));
    annex["file"] = n.stage("side.docx", p("Side.")).string();
    // rfind with position 0 can match at the very start alone, so this is a prefix test. The rest
    // of the message is left open.
    EXPECT_EQ(refusal("add_project_version", annex).rfind("the project has no document", 0), 0u);
    // The same arguments go in again with this one flag added, so the flag alone turns the refusal
    // into a new document.
    annex["create_document"] = true;
    EXPECT_EQ(structured("add_project_version", annex)["document"], "Side Letter");

    const Json listed = structured("list_project", n.project_args());
    // SPA, Disclosure Letter, Annex and Side Letter make four. The refused first attempt at Side
    // Letter must not have left an entry of its own.
    ASSERT_EQ(listed["documents"].size(), 4u);
    const Json& first = listed["documents"][0]["versions"][0];
    // The call gave ours and a null party, so this name was filled in from the project's
    // our_party.
    EXPECT_EQ(first["party"], "Seller");
    EXPECT_EQ(first["ours"], true);
    EXPECT_EQ(first["label"], "");
    // New documents go to the end of the list, which puts Side Letter at index 3.
    EXPECT_EQ(listed["documents"][3]["versions"][0]["party"], "Buyer");
}

// Files written straight into a document's folder become versions at the next tool call that names
// the project, with no add_project_version in between.
TEST(ProjectTools, NamingAProjectPicksUpFilesSavedIntoItsFolders) {
    Negotiation n;
    n.two_rounds();
    const fs::path folder = n.matter / "SPA";
    // save_package writes past the tools, so at this point the project has no record of the file.
    ASSERT_TRUE(save_package(docx(p("The price is 95.")), folder / "counter.docx"));
    // This file must not be taken for a version: the two rounds and counter.docx make 3, and
    // counting it too would give 4.
    ASSERT_TRUE(save_package(docx(p("Marked up.")), folder / "counter-redline.docx"));
    const Json listed = structured("list_project", n.project_args());
    const Json& versions = listed["documents"][0]["versions"];
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[2]["file"], "counter.docx");
    // The project file on disk lists the new version too.
    auto stored = load_project(n.matter);
    // The project is read again from disk, so the check does not lean on the tool's own answer. It
    // shows that list_project saves what it picks up.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->documents.at(0).versions.size(), 3u);
}

// Each case breaks one rule in otherwise usable arguments where it can, so the message points to
// that rule. The project from two_rounds must come through unchanged.
TEST(ProjectTools, RefuseBadArgumentsWithTheirMessages) {
    Negotiation n;
    n.two_rounds();
    const std::string project = n.matter.string();
    // A real file outside the project, so the add_project_version cases that use it fail on the
    // argument under test and not on a missing file.
    const std::string file = n.stage("other.docx", p("Other.")).string();
    const std::string required = "project is required: the path of a .vantorel file or its matter folder";
    struct Case {
        const char* tool;
        Json arguments;
        std::string message;
    };
    const Json P = n.project_args();
    // In these braces a list of name and value pairs becomes a JSON object, while {"SPA", 2}
    // becomes an array of two, here a list with one wrong element. Blank strings get the same
    // message as missing ones, but a wrong type gets its own. A folder given as the file is
    // reported as not existing, just like a path with nothing there.
    const std::vector<Case> cases{
        {"list_project", Json::object(), required},
        {"list_project", args(R"({"project":"  "})"), required},
        {"list_project", args(R"({"project":3})"), "project must be a string"},
        {"create_project", Json::object(), "folder is required: the matter folder"},
        {"create_project", args(R"({"folder":" "})"), "folder is required: the matter folder"},
        {"create_project", Json{{"folder", (n.dir.path / "New").string()}, {"documents", {"SPA", 2}}},
         "documents must be a list of names"},
        {"create_project", Json{{"folder", (n.dir.path / "New").string()}, {"documents", "SPA"}},
         "documents must be a list of names"},
        {"create_project", Json{{"folder", (n.dir.path / "New").string()}, {"our_party", false}},
         "our_party must be a string"},
        {"create_project", Json{{"folder", project}}, ""},  // filled below: already has a project
        {"set_our_party", n.with(args(R"({"our_party":null})")), "our_party is required: the party we act for"},
        {"add_project_document", n.with(args(R"({"name":" ","folder":""})")),
         "give the document's name, or the folder to add as a document"},
        {"add_project_document", n.with(args(R"({"name":1})")), "name must be a string"},
        {"add_project_version", n.with(Json{{"file", file}}), "document is required: its number, name or folder"},
        {"add_project_version", n.with(args(R"({"document":"SPA"})")),
         "file is required: the path of a .docx or .pptx file"},
        {"add_project_version", n.with(Json{{"document", "SPA"}, {"file", project + "/none.docx"}}),
         project + "/none.docx does not exist"},
        {"add_project_version", n.with(Json{{"document", "SPA"}, {"file", project}}), project + " does not exist"},
        {"add_project_version", n.with(Json{{"document", "SPA"}, {"file", file}, {"ours", true}, {"party", ""}}),
         "give either `party` or `ours`, not both"},
        {"add_project_version", n.with(Json{{"document", "SPA"}, {"file", file}, {"ours", "yes"}}),
         "ours must be true or false"},
        {"add_project_version", n.with(Json{{"document", "SPA"}, {"file", file}, {"label", 1}}),
         "label must be a string"},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(c.tool, c.arguments);
        // An empty message marks the create_project case on the folder that already holds a
        // project. There a fragment of the text is checked instead of the whole.
        if (c.message.empty())
            EXPECT_NE(message.find("already has a project"), std::string::npos) << message;
        else
            EXPECT_EQ(message, c.message) << c.tool << " " << c.arguments.dump();
    }
    // Nothing was created by the refused set-ups.
    EXPECT_FALSE(fs::exists(n.dir.path / "New"));
    // Two versions as before: none of the refused add_project_version calls recorded its file.
    EXPECT_EQ(structured("list_project", P)["documents"][0]["versions"].size(), 2u);
}

// The project's store is no document folder, and no project starts in a
// store or in a document's folder: each is refused with why, and nothing
// is made.
TEST(ProjectTools, TheStoreAndDocumentFoldersAreRefused) {
    Negotiation n;
    n.two_rounds();
    // The messages quote the caller's path as it was given but name the enclosing folder in
    // canonical form. The two differ when the temporary directory is reached through a symbolic
    // link. canonical needs an existing path, so two_rounds must run first.
    const std::string matter = n.matter.string(), real = fs::canonical(n.matter).string();
    const std::string file = (n.matter / "Sale.vantorel").string();
    const std::string named = " is the folder where the project keeps its own files";
    // This ending belongs to the create_project cases; add_project_document gives the reason
    // without the advice.
    const std::string own = "; start the project in a folder of its own";
    struct Case {
        const char* tool;
        Json arguments;
        std::string message;
    };
    // The reserved name is matched after trimming and without regard to case, yet the message
    // repeats the caller's spelling: " .Vantorel " is reported as .Vantorel. The folder itself and
    // a path below it get different wording, "is the folder" against "lies in".
    const std::vector<Case> cases{
        {"add_project_document", n.with(args(R"({"name":".vantorel"})")),
         "a document cannot be named .vantorel: that" + named},
        {"add_project_document", n.with(args(R"({"name":" .Vantorel "})")),
         "a document cannot be named .Vantorel: that" + named},
        {"add_project_document", n.with(Json{{"folder", matter + "/.vantorel"}}),
         matter + "/.vantorel is the folder where a project keeps its own files"},
        {"create_project", Json{{"folder", matter + "/.vantorel"}},
         matter + "/.vantorel is the folder where a project keeps its own files" + own},
        {"create_project", Json{{"folder", matter + "/.vantorel/reviews/new"}},
         matter + "/.vantorel/reviews/new lies in " + real + "/.vantorel, where a project keeps its own files" + own},
        {"create_project", Json{{"folder", matter + "/SPA"}},
         matter + "/SPA is the folder of the document SPA of the project " + file + own},
        {"create_project", Json{{"folder", matter + "/SPA/new"}},
         matter + "/SPA/new lies in " + real + "/SPA, the folder of the document SPA of the project " + file + own},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.tool, c.arguments), c.message) << c.arguments.dump();
    // Refusal has to come before any directory is made, since create_project otherwise creates the
    // folder it is given.
    EXPECT_FALSE(fs::exists(n.matter / "SPA" / "new"));
    EXPECT_FALSE(fs::exists(n.matter / ".vantorel" / "reviews" / "new"));
    // SPA is still the one document, so the refused names and folders were not added to the list.
    EXPECT_EQ(structured("list_project", n.project_args())["documents"].size(), 1u);
}

TEST(ResolveDocumentArg, ByPathOrByProjectDocumentAndVersion) {
    Negotiation n;
    ToolNotes notes;
    n.two_rounds();
    const fs::path staged = n.dir.path / "staged" / "draft.docx";
    // Path and project are both given to show which one wins: the staged file comes back, not the
    // copy in the SPA folder.
    Json both = n.with(args(R"({"document":"SPA","version":"1"})"));
    both["path"] = staged.string();
    auto by_path = resolve_document_arg(both, notes);
    ASSERT_TRUE(by_path) << by_path.error().to_string();
    EXPECT_EQ(by_path->path, staged);

    // A path of blanks counts as not given, so the lookup falls through to project, document and
    // version.
    auto by_version = resolve_document_arg(n.with(args(R"({"path":"  ","document":"SPA","version":"1"})")), notes);
    ASSERT_TRUE(by_version) << by_version.error().to_string();
    // A project version resolves to its file in the document's folder, although it was added from
    // the staged directory.
    EXPECT_EQ(by_version->path, n.matter / "SPA" / "draft.docx");
    // For a project version the folder is the reviews directory in the project's store, not the
    // directory that holds the document.
    EXPECT_EQ(by_version->folder, n.matter / ".vantorel" / "reviews");
    // The document's name is matched without regard to case, and leaving out the version means the
    // latest, here the buyer's second.
    auto latest = resolve_document_arg(n.with(args(R"({"document":"spa"})")), notes);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->path, n.matter / "SPA" / "buyer.docx");

    // With nothing given, the message first explains both ways to name a document and then adds
    // the project error that the other tools give.
    EXPECT_EQ(resolve_document_arg(Json::object(), notes).error().to_string(),
              "name the document by its path, or by project, document and version: project is required: the path of "
              "a .vantorel file or its matter folder");
    // Once a project is named, the caller has chosen that way, so the message asks for the
    // document alone.
    EXPECT_EQ(resolve_document_arg(n.project_args(), notes).error().to_string(),
              "document is required with project: its number, name or folder");
    // A path of the wrong type is an error of its own and is not passed over as a blank one is.
    EXPECT_EQ(resolve_document_arg(args(R"({"path":4})"), notes).error().to_string(), "path must be a string");
}

TEST(CompareVersions, ComparesTheLatestWithTheVersionItAnswers) {
    Negotiation n;
    n.two_rounds();
    // With no versions named, the latest is the revised side and the version it answers is the
    // original: the buyer's v2 against our v1.
    const Json result = structured("compare_versions", n.with(args(R"({"document":"SPA"})")));
    EXPECT_EQ(result["format"], "word");
    EXPECT_GT(result["total_changes"].get<int>(), 0);
    // The buyer's draft against our last one: its changes were made without tracking.
    EXPECT_TRUE(result.contains("untracked_changes")) << result.dump();
    EXPECT_TRUE(result.contains("sides_uncertain"));
    const Keys keys = keys_of(result);
    // The keys before these belong to the comparison itself and are not pinned here. The five that
    // name the project's versions come last, in this order.
    const Keys tail(keys.end() - 5, keys.end());
    EXPECT_EQ(tail, (Keys{"document", "original_version", "original_title", "revised_version", "revised_title"}));
    EXPECT_EQ(result["original_version"], 1);
    EXPECT_EQ(result["revised_version"], 2);
    EXPECT_EQ(result["revised_title"], "SPA · v2 Buyer's comments");
    // No output path was given, so the tool chose one and wrote the redline there.
    EXPECT_TRUE(fs::is_regular_file(result["output"].get<std::string>()));

    // Without a party of ours nothing is marked.
    structured("set_our_party", n.with(args(R"({"our_party":""})")));
    // The key is missing altogether, not zero: without our party the tool cannot tell which side's
    // changes to look for.
    EXPECT_FALSE(structured("compare_versions", n.with(args(R"({"document":"SPA"})"))).contains("untracked_changes"));
}

TEST(CompareVersions, WithEarlierVersionsEachComparisonNamesItsVersion) {
    Negotiation n;
    n.two_rounds();
    // These become versions 3 and 4. The file name goes into the text, so the two differ from each
    // other and from the first rounds.
    for (const char* name : {"third.docx", "fourth.docx"}) {
        Json a = n.with(args(R"({"document":"SPA","party":"Buyer"})"));
        a["file"] = n.stage(name, p(std::string("The price is ") + name) + p("Payment in cash.")).string();
        structured("add_project_version", a);
    }
    // Version 1 is named twice in also_from but compared once: from and one earlier version make
    // two comparisons, with from first.
    const Json result =
        structured("compare_versions", n.with(args(R"({"document":"SPA","from":"3","to":"4","also_from":["1","1"]})")));
    EXPECT_EQ(result["original_version"], 3);
    ASSERT_EQ(result["comparisons"].size(), 2u);
    EXPECT_EQ(result["comparisons"][0]["original_version"], 3);
    EXPECT_EQ(result["comparisons"][1]["original_version"], 1);
    EXPECT_TRUE(fs::is_regular_file(result["pdf"].get<std::string>()));

    const Json swapped =
        structured("compare_versions", n.with(args(R"({"document":"SPA","from":"1","to":"4","also_from":["2"]})")));
    // The call gave from as 1 and also_from as 2, yet 2 leads. As in the call above, where 3 came
    // before 1, the highest-numbered original is the main one.
    EXPECT_EQ(swapped["original_version"], 2);
}

TEST(CompareVersions, RefusesWithTheirMessages) {
    Negotiation n;
    n.two_rounds();
    // Solo gets a single version, so it has nothing earlier to be compared with by default.
    Json one = n.with(args(R"({"document":"Solo","create_document":true})"));
    one["file"] = n.stage("solo.docx", p("Alone.")).string();
    structured("add_project_version", one);
    // Versions left out take their defaults before the checks: from "latest" meets the default
    // latest on the other side, and also_from "2" is the very version being compared. Numbers are
    // not accepted as names, so document 7 and also_from [1] are refused for their type.
    const std::vector<std::pair<Json, std::string>> cases{
        {n.project_args(), "document is required: its number, name or folder"},
        {n.with(args(R"({"document":7})")), "document must be a string"},
        {n.with(args(R"({"document":"Solo"})")),
         "Solo · v1 solo is the first version; name the version to compare it with"},
        {n.with(args(R"({"document":"SPA","from":"latest"})")), "choose two different versions to compare"},
        {n.with(args(R"({"document":"SPA","to":false})")), "to must be a string"},
        {n.with(args(R"({"document":"SPA","also_from":"1"})")), "also_from must be an array of version names"},
        {n.with(args(R"({"document":"SPA","also_from":[1]})")), "also_from holds version names"},
        {n.with(args(R"({"document":"SPA","from":"1","also_from":["2"]})")),
         "SPA · v2 Buyer's comments is the version compared; name an earlier one"},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_EQ(refusal("compare_versions", arguments), message) << arguments.dump();
}

TEST(CheckUntrackedChanges, FindsTheChangesTheOtherSideMadeWithoutTracking) {
    Negotiation n;
    n.two_rounds();
    // By default the latest version is the one received and our last version before it is the one
    // sent, which gives 2 and 1.
    const Json result = structured("check_untracked_changes", n.with(args(R"({"document":"SPA"})")));
    EXPECT_EQ(keys_of(result), (Keys{"document", "sent_version", "sent_title", "received_version", "received_title",
                                     "clean", "untracked_changes", "tracked_changes", "our_open_changes", "tracked_by",
                                     "sides_uncertain", "changes_truncated", "changes"}));
    EXPECT_EQ(result["sent_version"], 1);
    EXPECT_EQ(result["received_version"], 2);
    EXPECT_EQ(result["clean"], false);
    EXPECT_GT(result["untracked_changes"].get<int>(), 0);
    // With no limit given, the list holds as many entries as the count says, and changes_truncated
    // is false to match.
    EXPECT_EQ(result["changes"].size(), result["untracked_changes"].get<std::size_t>());
    EXPECT_EQ(result["changes_truncated"], false);

    // The counts cover every change however few are listed; only the PDF asked for is written.
    const fs::path pdf = n.dir.path / "untracked.pdf";
    // Zero is a valid limit that lists nothing, while a negative one is refused. Naming "1"
    // repeats the default, so the counts can be compared with the first result.
    Json limited = n.with(args(R"({"document":"SPA","max_changes":0,"against":"1"})"));
    limited["pdf"] = pdf.string();
    const Json few = structured("check_untracked_changes", limited);
    // The list stays an empty array and does not turn into null or drop out, so a caller can
    // iterate it in either case.
    EXPECT_EQ(few["changes"], Json::array());
    EXPECT_EQ(few["changes_truncated"], true);
    EXPECT_EQ(few["untracked_changes"], result["untracked_changes"]);
    // The pdf key is added at the end when a PDF was asked for; the first result, checked key by
    // key, had none.
    EXPECT_EQ(keys_of(few).back(), "pdf");
    EXPECT_TRUE(fs::is_regular_file(pdf));
}

TEST(CheckUntrackedChanges, RefusesWithTheirMessages) {
    Negotiation n;
    n.two_rounds();
    // The file of version 1 inside the project. Naming it as the output must be refused, or the
    // redline would replace what was sent.
    const std::string sent = (n.matter / "SPA" / "draft.docx").string();
    const std::string out = (n.dir.path / "same.docx").string();
    // The first version has no earlier one from Seller, so there is nothing to check it against.
    // The limit must be a whole JSON number: -1, 2.5 and the string "10" all get the same message.
    const std::vector<std::pair<Json, std::string>> cases{
        {n.project_args(), "document is required: its number, name or folder"},
        {n.with(args(R"({"document":"SPA","version":"1"})")), "no version from Seller comes before SPA · v1 draft"},
        {n.with(args(R"({"document":"SPA","against":"latest"})")), "choose two different versions"},
        {n.with(args(R"({"document":"SPA","against":2})")), "against must be a string"},
        {n.with(Json{{"document", "SPA"}, {"output", sent}}), sent + " would overwrite a version; choose another path"},
        {n.with(Json{{"document", "SPA"}, {"output", out}, {"pdf", out}}),
         "the PDF report and the redline cannot be the same file"},
        {n.with(args(R"({"document":"SPA","ignore_formatting":1})")), "ignore_formatting must be true or false"},
        {n.with(args(R"({"document":"SPA","max_changes":-1})")), "max_changes must be a non-negative integer"},
        {n.with(args(R"({"document":"SPA","max_changes":2.5})")), "max_changes must be a non-negative integer"},
        {n.with(args(R"({"document":"SPA","max_changes":"10"})")), "max_changes must be a non-negative integer"},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_EQ(refusal("check_untracked_changes", arguments), message) << arguments.dump();
    // The clash between the two paths is found before anything is written, so the redline is not
    // left behind.
    EXPECT_FALSE(fs::exists(out));

    // Without a party of ours the version sent must be named.
    structured("set_our_party", n.with(args(R"({"our_party":""})")));
    EXPECT_EQ(refusal("check_untracked_changes", n.with(args(R"({"document":"SPA"})"))),
              "the project does not say which party we act for: call set_our_party, or name the version to check "
              "against in `against`");
    // Naming the sent version by hand makes our party unnecessary, so the same project that was
    // just refused now gets its answer.
    EXPECT_EQ(
        structured("check_untracked_changes", n.with(args(R"({"document":"SPA","against":"1"})")))["sent_version"], 1);
}

TEST(ExportDocumentsReport, ReportsTheComparableDocumentsAndListsTheOthers) {
    Negotiation n;
    n.two_rounds();
    Json one = n.with(args(R"({"document":"Solo","create_document":true})"));
    one["file"] = n.stage("solo.docx", p("Alone.")).string();
    structured("add_project_version", one);
    // A blank title counts as not given, so the report takes the project's name, Sale.
    const Json result = structured("export_documents_report", n.with(args(R"({"title":"  "})")));
    EXPECT_EQ(keys_of(result), (Keys{"pdf", "title", "documents", "skipped"}));
    // Without a pdf argument the report goes into the matter folder under the project's name with
    // "-comparison.pdf" added.
    EXPECT_EQ(fs::path(result["pdf"].get<std::string>()), n.matter / "Sale-comparison.pdf");
    EXPECT_TRUE(fs::is_regular_file(n.matter / "Sale-comparison.pdf"));
    EXPECT_EQ(result["title"], "Sale");
    ASSERT_EQ(result["documents"].size(), 1u);
    const Json& spa = result["documents"][0];
    EXPECT_EQ(keys_of(spa), (Keys{"document", "number", "original", "original_title", "revised", "revised_title",
                                  "changed_rows", "insertions", "deletions", "formatting_changes", "moves",
                                  "untracked_changes", "untracked_rows", "sides_uncertain"}));
    EXPECT_EQ(spa["number"], 1);
    // The skipped document keeps its number in the project, 2, rather than its place in this list.
    // Equality of ordered_json objects also compares the order of their keys.
    EXPECT_EQ(result["skipped"], Json::parse(R"([{"document":"Solo","number":2,"reason":"it has only one version"}])"));
}

TEST(ExportDocumentsReport, RefusesWithTheirMessages) {
    Negotiation n;
    n.two_rounds();
    Json one = n.with(args(R"({"document":"Solo","create_document":true})"));
    one["file"] = n.stage("solo.docx", p("Alone.")).string();
    structured("add_project_version", one);
    const fs::path latest = n.matter / "SPA" / "buyer.docx";
    // The overwrite case below needs a real version at this path, so the test stops if it is not
    // there.
    ASSERT_TRUE(fs::is_regular_file(latest));
    // A document that cannot be compared is skipped while others remain, but asking for Solo alone
    // leaves nothing to report and is refused, with the reason in brackets.
    const std::vector<std::pair<Json, std::string>> cases{
        {n.with(args(R"({"documents":"SPA"})")), "documents must be an array of document names"},
        {n.with(args(R"({"documents":[1]})")), "documents holds document names"},
        {n.with(args(R"({"documents":["Solo"]})")),
         "no document has two versions to compare (Solo: it has only one version)"},
        {n.with(Json{{"pdf", latest.string()}}),
         "the PDF report " + latest.string() + " would overwrite a version of SPA; choose another path"},
        {n.with(args(R"({"title":3})")), "title must be a string"},
        {n.with(args(R"({"pdf_comments":"no"})")), "pdf_comments must be true or false"},
    };
    for (const auto& [arguments, message] : cases)
        EXPECT_EQ(refusal("export_documents_report", arguments), message) << arguments.dump();
    // The cases that name no PDF would have written to this default path, so its absence shows
    // that a refusal leaves no report.
    EXPECT_FALSE(fs::exists(n.matter / "Sale-comparison.pdf"));

    test::TempDir empty;
    Json created = Json::object();
    created["folder"] = (empty.path / "Bare").string();
    structured("create_project", created);
    // With no documents at all there is nothing to give a reason for, so the brackets stay empty.
    EXPECT_EQ(refusal("export_documents_report", Json{{"project", (empty.path / "Bare").string()}}),
              "no document has two versions to compare ()");
}

// The project's name is free text from its file: the default report keeps
// to the matter folder whatever the name holds.
TEST(ExportDocumentsReport, TheDefaultReportStaysInTheMatterFolder) {
    test::TempDir dir;
    // The names try to climb out of the folder, hold both kinds of separator, consist of dots
    // alone, or hold characters that Windows forbids in file names.
    for (const char* name : {"../../Escape", "a/b\\c", "..", "Sale: Phase 2?"}) {
        // Built in memory: the default path is worked out from the project's path and name, so
        // these two fields are set and no file is needed.
        Project project;
        project.path = dir.path / "matter" / "x.vantorel";
        project.name = name;
        const fs::path pdf = default_documents_report_path(project);
        // If a separator in the name survived, "../../Escape" would give a parent other than the
        // matter folder.
        EXPECT_EQ(pdf.parent_path(), dir.path / "matter") << name;
        const std::string file = pdf.filename().string();
        EXPECT_TRUE(file.ends_with("-comparison.pdf")) << file;
        EXPECT_EQ(file.find_first_of("/\\:?"), std::string::npos) << file;
        EXPECT_NE(pdf.stem(), "..");
    }

    Negotiation n;
    n.two_rounds();
    const fs::path project_file = load_project(n.matter)->path;
    auto text = read_file(project_file);
    ASSERT_TRUE(text);
    // Parsing into ordered_json keeps the order of the keys, so the file written back differs in
    // the name alone apart from its layout.
    Json stored = Json::parse(*text);
    stored["name"] = "../../Escape";
    ASSERT_TRUE(replace_file(project_file, stored.dump()));
    // The same rule through the whole tool: it loads the edited project file and has to choose a
    // path inside the folder.
    const Json result = structured("export_documents_report", n.project_args());
    const fs::path pdf = result["pdf"].get<std::string>();
    EXPECT_EQ(pdf.parent_path(), n.matter);
    EXPECT_TRUE(fs::is_regular_file(pdf));
    // The name is changed for the file name alone. The title shows it just as the project holds
    // it.
    EXPECT_EQ(result["title"], "../../Escape");
}

}  // namespace
}  // namespace vantorel
