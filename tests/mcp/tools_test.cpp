// tools/call and the document tools: argument checking with its messages,
// the defaults, the refusals and the key orders of the results.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/mcp/compare_tool.h"
#include "front_ends/mcp/tools.h"
#include "office/package/package.h"
#include "records/project/versions.h"
#include "support/docx.h"
#include "support/json/json.h"
#include "support/temp_dir.h"
#include "tool_calls.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::args;
using test::call;
using test::del;
using test::docx;
using test::ins;
using test::keys_of;
using test::p;
using test::r;
using test::refusal;
using test::structured;

// Tests work on copies of these fixtures, so files written beside an input land in the scratch
// folder.
const fs::path kFixtures = VANTOREL_FIXTURES;

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    std::string name;
    // Stays empty when the variable was not set, which the destructor tells apart from a variable
    // set to an empty string.
    std::optional<std::string> old;
    ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
        // The old value is copied into a string before the change, because the pointer from getenv
        // may not outlast the setenv or unsetenv below.
        if (const char* was = std::getenv(name.c_str())) old = was;
        // A null value removes the variable for the scope instead of setting it.
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    // Scopes for the same variable can nest: locals are destroyed in reverse order, so the inner
    // one puts back the outer one's value before the outer one puts back the first.
    ~ScopedEnv() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// A scratch folder with the two Word fixtures, and the comments kept away
// from the user's own folders.
struct Scratch {
    test::TempDir dir;
    // Must stay declared after dir. Members are built in order, so dir.path is ready here, and
    // they are destroyed in reverse, so the variable is restored before dir is destroyed.
    ScopedEnv reviews{"VANTOREL_REVIEWS_DIR", (dir.path / "reviews").c_str()};
    fs::path original, revised;
    Scratch() {
        original = copy("original.docx");
        revised = copy("revised.docx");
    }
    // Copies a fixture under its own name and returns the new path. copy_file without options
    // throws when the target exists, so one Scratch can copy a given name once; original.docx and
    // revised.docx are already taken by the constructor.
    fs::path copy(const std::string& name) {
        fs::copy_file(kFixtures / name, dir.path / name);
        return dir.path / name;
    }
    // Writes a package built in the test into the scratch folder. A failed save is recorded as a
    // test failure, but the path is still returned.
    fs::path save(const std::string& name, const Package& package) {
        EXPECT_TRUE(save_package(package, dir.path / name));
        return dir.path / name;
    }
};

// The smallest valid arguments for compare_documents; tests add or replace keys on the result.
Json paths(const fs::path& original, const fs::path& revised) {
    Json a = Json::object();
    a["original"] = original.string();
    a["revised"] = revised.string();
    return a;
}

// Absent and null both read as no value, and a wrong type is an error that begins with the
// argument's name. string_arg keeps "" as a value, whereas filled_string_arg turns both "" and a
// string of spaces and tabs into no value. path_arg goes one step further and makes no value an
// error.
TEST(ArgumentReaders, ReadOrRefuseWithTheArgumentsName) {
    const Json a = args(R"({"s":"","b":true,"n":null,"x":3,"blank":"  \t","list":["1",2],"nulls":[null]})");
    EXPECT_EQ(string_arg(a, "s").value(), std::optional<std::string>(""));
    EXPECT_EQ(string_arg(a, "n").value(), std::nullopt);
    EXPECT_EQ(string_arg(a, "absent").value(), std::nullopt);
    EXPECT_EQ(string_arg(a, "x").error().to_string(), "x must be a string");
    EXPECT_EQ(filled_string_arg(a, "blank").value(), std::nullopt);
    EXPECT_EQ(filled_string_arg(a, "s").value(), std::nullopt);
    EXPECT_EQ(filled_string_arg(a, "x").error().to_string(), "x must be a string");
    EXPECT_EQ(bool_arg(a, "b").value(), std::optional<bool>(true));
    EXPECT_EQ(bool_arg(a, "s").error().to_string(), "s must be true or false");
    EXPECT_EQ(path_arg(a, "blank").error().to_string(), "blank is required: the path of a .docx or .pptx file");
    EXPECT_EQ(path_arg(a, "n").error().to_string(), "n is required: the path of a .docx or .pptx file");
    EXPECT_EQ(path_arg(a, "x").error().to_string(), "x must be a string");
    // A number in the list earns the hint about writing it as a string; the null in the next check
    // gets the plain message.
    EXPECT_EQ(string_list_items(a["list"], "list").error().to_string(),
              "list must be a list of strings: write a change number as \"3\"");
    EXPECT_EQ(string_list_items(a["nulls"], "nulls").error().to_string(), "nulls must be a list of strings");
    // Order and duplicates survive, so a caller that needs distinct items has to remove repeats
    // itself.
    EXPECT_EQ(string_list_items(args(R"(["a","b","a"])"), "l").value(), (std::vector<std::string>{"a", "b", "a"}));
    // The word matches in any mix of case but only as a whole: the extra letter in "bases" is
    // enough to fail.
    EXPECT_TRUE(is_base_word("BaSe"));
    EXPECT_FALSE(is_base_word("bases"));
}

TEST(ExpandHome, ExpandsOnlyAWholeTildeComponentAndMakesThePathAbsolute) {
    // HOME and USERPROFILE are both set, so the first checks also show that HOME wins.
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv profile("USERPROFILE", "/profile");
    EXPECT_EQ(expand_home("~").value(), fs::path("/home/someone"));
    // Dot components are folded away: "a/.." cancels out and leaves b.docx directly under the home
    // folder.
    EXPECT_EQ(expand_home("~/a/../b.docx").value(), fs::path("/home/someone/b.docx"));
    // "~other" is not looked up as another user's home. It counts as an ordinary relative name
    // under the current folder.
    EXPECT_EQ(expand_home("~other/x").value(), fs::current_path() / "~other/x");
    EXPECT_EQ(expand_home("/x/./y/../z").value(), fs::path("/x/z"));
    EXPECT_EQ(expand_home("").error().to_string(), "cannot make an empty path absolute");
    // With HOME unset, the tilde falls back to USERPROFILE. This scope ends before the one named
    // home, so the real HOME is what remains after the test.
    ScopedEnv no_home("HOME", nullptr);
    EXPECT_EQ(expand_home("~/d.docx").value(), fs::path("/profile/d.docx"));
}

TEST(CompareDocuments, WritesTheRedlineBesideTheRevisedFileAndListsTheChanges) {
    Scratch s;
    const Json result = structured("compare_documents", paths(s.original, s.revised));
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"format", "insertions", "deletions", "formatting_changes",
                                                         "moves", "untracked_blocks", "untracked_stories",
                                                         "total_changes", "changes_truncated", "changes", "output"}));
    EXPECT_EQ(result["format"], "word");
    // With no output given, the name is the revised file's stem plus "-redline", in the same
    // folder.
    EXPECT_EQ(result["output"], (s.dir.path / "revised-redline.docx").string());
    EXPECT_TRUE(fs::is_regular_file(s.dir.path / "revised-redline.docx"));
    EXPECT_GT(result["total_changes"].get<int>(), 0);
    // No max_changes was given and this pair's list is not cut, so its length equals the total.
    EXPECT_EQ(result["changes"].size(), result["total_changes"].get<std::size_t>());
    EXPECT_EQ(keys_of(result["changes"][0]), (std::vector<std::string>{"kind", "text", "change"}));
    EXPECT_EQ(result["changes_truncated"], false);

    // A limit of 0 is valid and shortens only the listing: the total stays as in the first call,
    // the list is empty and changes_truncated turns true. The separate output path keeps this call
    // off the first call's redline.
    Json none = paths(s.original, s.revised);
    none["max_changes"] = 0;
    none["output"] = (s.dir.path / "zero.docx").string();
    const Json zero = structured("compare_documents", none);
    EXPECT_TRUE(zero["changes"].empty());
    EXPECT_EQ(zero["total_changes"], result["total_changes"]);
    EXPECT_EQ(zero["changes_truncated"], true);
}

TEST(CompareDocuments, RecordsTheDateAsGiven) {
    Scratch s;
    Json a = paths(s.original, s.revised);
    // An offset such as +02:00 is accepted as well as Z, and it must reach w:date unchanged, not
    // converted to UTC.
    a["date"] = "2024-05-01T10:00:00+02:00";
    // An empty author is a value of its own: it is written as an empty w:author and no default
    // takes its place.
    a["author"] = "";
    structured("compare_documents", a);
    auto redline = open_package(s.dir.path / "revised-redline.docx");
    // ASSERT stops the test here, since the next line dereferences the package.
    ASSERT_TRUE(redline);
    const std::string& body = find_part(*redline, "word/document.xml")->data;
    EXPECT_NE(body.find(R"(w:date="2024-05-01T10:00:00+02:00")"), std::string::npos);
    EXPECT_NE(body.find(R"(w:author="")"), std::string::npos);
}

TEST(CompareDocuments, RefusesBadArgumentsBeforeWritingAnything) {
    Scratch s;
    // Lays extra keys over valid paths, so a case holds just what it is about. A key that is
    // already there, such as "original", is replaced.
    const auto with = [&](std::string_view extra) {
        Json a = paths(s.original, s.revised);
        const Json added = Json::parse(extra);
        for (const auto& [key, value] : added.items()) a[key] = value;
        return a;
    };
    const std::string original = s.original.string(), revised = s.revised.string();
    const std::string report = (s.dir.path / "r.pdf").string();
    // Each message is the expected start of the refusal. When also_against repeats the original
    // and the PDF would overwrite that same file, the message speaks of the original document, not
    // of an earlier version. A folder given as the revised document is reported as not existing,
    // as a missing file would be.
    const std::vector<std::pair<Json, std::string>> cases = {
        {with(R"({"max_changes":-1})"), "max_changes must be a non-negative integer"},
        {with(R"({"max_changes":2.5})"), "max_changes must be a non-negative integer"},
        {with(R"({"max_changes":"3"})"), "max_changes must be a non-negative integer"},
        {with(R"({"max_changes":true})"), "max_changes must be a non-negative integer"},
        {with(R"({"date":"2024-05-01"})"), "date \"2024-05-01\" is not of the form YYYY-MM-DDThh:mm:ssZ"},
        {with(R"({"date":5})"), "date must be a string"},
        {with(R"({"author":5})"), "author must be a string"},
        {with(R"({"ignore_formatting":"no"})"), "ignore_formatting must be true or false"},
        {with(R"({"pdf_comments":1})"), "pdf_comments must be true or false"},
        {with(R"({"output":7})"), "output must be a string"},
        {with(R"({"also_against":"x.docx"})"), "also_against must be an array of paths"},
        {with(R"({"also_against":["x.docx",3]})"), "also_against holds paths"},
        {with(Json{{"output", original}}.dump()),
         "the output " + original + " would overwrite the original document; choose another output path"},
        {with(Json{{"pdf", revised}}.dump()),
         "the PDF report " + revised + " would overwrite the revised document; choose another path"},
        {with(Json{{"output", report}, {"pdf", report}}.dump()),
         "the PDF report and the redline cannot be the same file"},
        {with(Json{{"also_against", {original}}, {"pdf", original}}.dump()),
         "the PDF report " + original + " would overwrite the original document; choose another path"},
        {with(Json{{"also_against", {(s.dir.path / "gone.docx").string()}}}.dump()),
         "the earlier version " + (s.dir.path / "gone.docx").string() + " does not exist"},
        {with(Json{{"original", (s.dir.path / "gone.docx").string()}}.dump()),
         "the original document " + (s.dir.path / "gone.docx").string() + " does not exist"},
        {with(Json{{"revised", s.dir.path.string()}}.dump()),
         "the revised document " + s.dir.path.string() + " does not exist"},
        {with(R"({"original":"  "})"), "original is required: the path of a .docx or .pptx file"},
    };
    for (const auto& [arguments, message] : cases) {
        const std::string got = refusal("compare_documents", arguments);
        // Only the beginning is compared, so a message may go on after the expected text. A call
        // that succeeds gives "", which starts with none of the messages and so fails.
        EXPECT_TRUE(got.starts_with(message)) << arguments.dump() << "\n gave: " << got;
    }
    // The cases share one Scratch, so checking once after the loop covers them all: neither the
    // default redline nor the named report may have been left by any refusal.
    EXPECT_FALSE(fs::exists(s.dir.path / "revised-redline.docx"));
    EXPECT_FALSE(fs::exists(s.dir.path / "r.pdf"));
}

TEST(CompareDocuments, AnEarlierVersionThatIsTheReportIsRefused) {
    Scratch s;
    const fs::path older = s.copy("reviewed.docx");
    Json a = paths(s.original, s.revised);
    // A single string in braces becomes a one-element array, the type also_against needs.
    a["also_against"] = {older.string()};
    a["pdf"] = older.string();
    // The path appears twice: once as the report to be written and once as the earlier version it
    // would destroy.
    EXPECT_EQ(refusal("compare_documents", a), "the PDF report " + older.string() +
                                                   " would overwrite the earlier version " + older.string() +
                                                   "; choose another path");
}

TEST(CompareDocuments, AnEmptyAlsoAgainstIsNoEarlierVersion) {
    Scratch s;
    Json a = paths(s.original, s.revised);
    // An empty array behaves like a missing argument, so the result has no comparisons and no PDF
    // report is made by default.
    a["also_against"] = Json::array();
    const Json result = structured("compare_documents", a);
    EXPECT_FALSE(result.contains("comparisons"));
    EXPECT_FALSE(result.contains("pdf"));
}

TEST(CompareDocuments, WithEarlierVersionsWritesTheReportAndOneEntryEach) {
    Scratch s;
    // An older draft: the original without its last paragraph.
    const fs::path older = s.save("older.docx", docx(p("Share Purchase Agreement") + p("The Seller shall sell.")));
    Json a = paths(s.original, s.revised);
    a["also_against"] = {older.string()};
    const Json result = structured("compare_documents", a);
    // The summary's "changed_rows" and "changed_since_newer" give way to its
    // last keys.
    EXPECT_EQ(keys_of(result),
              (std::vector<std::string>{"insertions", "deletions", "formatting_changes", "moves", "changes",
                                        "changes_truncated", "total_changes", "format", "untracked_blocks",
                                        "untracked_stories", "output", "pdf", "comparisons"}));
    // Earlier versions bring a PDF report even though none was asked for, named from the revised
    // file's stem plus "-comparison".
    EXPECT_EQ(result["pdf"], (s.dir.path / "revised-comparison.pdf").string());
    EXPECT_TRUE(fs::is_regular_file(s.dir.path / "revised-comparison.pdf"));
    // The comparison with the original comes first and the earlier versions follow it, so one
    // earlier version makes two entries.
    ASSERT_EQ(result["comparisons"].size(), 2u);
    EXPECT_EQ(result["comparisons"][0]["original"], s.original.string());
    EXPECT_EQ(result["comparisons"][0]["original_title"], "original.docx");
    EXPECT_EQ(result["comparisons"][1]["original_title"], "older.docx");
    // The key is present even when it has nothing to say, so a reader of the result finds null,
    // not a missing key.
    for (const Json& change : result["changes"]) EXPECT_EQ(change["since"], nullptr);
}

TEST(CompareDocuments, MarkedComparisonWithEarlierVersionsKeepsTheSwappedKeyOrder) {
    Scratch s;
    const fs::path sent = s.save("sent.docx", docx(p("One two three.") + p("Four five six.")));
    // Returned with one tracked change and one made without tracking.
    const fs::path back =
        s.save("back.docx", docx("<w:p>" + r("One two ") + ins("1", "Them", "2024-01-01T00:00:00Z", "and ") +
                                 r("three.") + "</w:p>" + p("Four five seven.")));
    const fs::path older = s.save("older.docx", docx(p("One two.")));
    Json a = paths(sent, back);
    a["also_against"] = {older.string()};
    // Called directly and not through call(): the marking mode is a C++ parameter here, not a key
    // in the JSON arguments.
    auto result = run_comparison_tool(a, UntrackedChanges::Marked, nullptr, std::nullopt);
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(keys_of(result->json),
              (std::vector<std::string>{"insertions", "deletions", "formatting_changes", "moves", "sides_uncertain",
                                        "untracked_rows", "total_changes", "changes_truncated", "changes",
                                        "untracked_changes", "format", "untracked_blocks", "untracked_stories",
                                        "output", "pdf", "comparisons"}));
    // Without earlier versions the marks follow the changes.
    Json single = paths(sent, back);
    // Its own output path keeps this redline apart from the one the first comparison wrote.
    single["output"] = (s.dir.path / "marked.docx").string();
    auto marked = compare_files_tool(single, UntrackedChanges::Marked, std::nullopt, nullptr, std::nullopt);
    ASSERT_TRUE(marked) << marked.error().to_string();
    EXPECT_EQ(
        keys_of(marked->json),
        (std::vector<std::string>{"format", "insertions", "deletions", "formatting_changes", "moves",
                                  "untracked_blocks", "untracked_stories", "total_changes", "changes_truncated",
                                  "changes", "untracked_changes", "untracked_rows", "sides_uncertain", "output"}));
    // The bare change from "six" to "seven" must be counted. The check is a lower bound, leaving
    // open how many changes that edit is split into.
    EXPECT_GE(marked->json["untracked_changes"].get<int>(), 1);
    // In marked mode a listed change gains "untracked" between its text and its number.
    EXPECT_EQ(keys_of(marked->json["changes"][0]), (std::vector<std::string>{"kind", "text", "untracked", "change"}));
}

TEST(CompareDocuments, PresentationsGoToAPdfReport) {
    Scratch s;
    const fs::path a = s.copy("deck-original.pptx"), b = s.copy("deck-revised.pptx");
    // With no output named, two presentations yield a report beside the revised deck, and the
    // result carries "pdf" where a Word comparison has "output".
    const Json result = structured("compare_documents", paths(a, b));
    EXPECT_EQ(result["format"], "powerpoint");
    EXPECT_EQ(result["pdf"], (s.dir.path / "deck-revised-comparison.pdf").string());
    EXPECT_FALSE(result.contains("output"));

    // For presentations an output ending in .pdf names the report, whatever the case of the
    // extension. The path is used as written and comes back under "pdf".
    Json upper = paths(a, b);
    upper["output"] = (s.dir.path / "Deck.PDF").string();
    EXPECT_EQ(structured("compare_documents", upper)["pdf"], (s.dir.path / "Deck.PDF").string());
    EXPECT_TRUE(fs::is_regular_file(s.dir.path / "Deck.PDF"));

    // Any redline would need tracked changes, so a .docx output for two decks is refused with a
    // pointer to the pdf argument.
    Json word = paths(a, b);
    word["output"] = (s.dir.path / "deck.docx").string();
    EXPECT_EQ(refusal("compare_documents", word),
              "PowerPoint has no tracked changes, so two presentations cannot be compared into a redline file; write "
              "the comparison as a PDF report instead (`pdf`)");
}

// Opening a FIFO for reading waits until some process opens it for writing, and nothing here does.
// The tools must therefore look at the file type before opening; if one did not, this test would
// hang instead of failing.
TEST(DocumentInputs, AFifoIsRefusedWithoutBlocking) {
    Scratch s;
    const fs::path fifo = s.dir.path / "pipe.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(refusal("compare_documents", paths(fifo, s.revised)),
              "the original document " + fifo.string() + " does not exist");
    EXPECT_EQ(refusal("compare_documents", paths(s.original, fifo)),
              "the revised document " + fifo.string() + " does not exist");
    Json earlier = paths(s.original, s.revised);
    earlier["also_against"] = {fifo.string()};
    EXPECT_EQ(refusal("compare_documents", earlier), "the earlier version " + fifo.string() + " does not exist");
    // The double braces make an object with one key, since the inner pair begins with a string.
    EXPECT_EQ(refusal("sanitize_document", Json{{"path", fifo.string()}}),
              "the document " + fifo.string() + " does not exist");
    // read_document words this differently: the refusal comes from opening the file, so it says
    // that the path is not a regular file, where the other tools say that it does not exist.
    EXPECT_EQ(refusal("read_document", Json{{"path", fifo.string()}}),
              "could not open " + fifo.string() + ": cannot read " + fifo.string() + ": not a regular file");
}

TEST(SanitizeDocument, WritesTheCopyAndReportsWhatWasRemoved) {
    Scratch s;
    const fs::path input = s.copy("reviewed.docx");
    // A null output counts as not given, so the copy gets the default name: the input's stem plus
    // "-sanitized", beside the input.
    const Json result = structured("sanitize_document", Json{{"path", input.string()}, {"output", nullptr}});
    EXPECT_EQ(keys_of(result),
              (std::vector<std::string>{"output", "authors_replaced", "tracked_changes", "tracked_changes_accepted",
                                        "comments", "comments_removed", "document_properties", "custom_properties",
                                        "document_variables", "custom_xml_parts", "attached_template", "revision_ids",
                                        "image_metadata", "image_file_names", "warnings"}));
    EXPECT_EQ(result["output"], (s.dir.path / "reviewed-sanitized.docx").string());
    EXPECT_TRUE(fs::is_regular_file(s.dir.path / "reviewed-sanitized.docx"));
    // The fixture has authors to replace, so an empty list here would mean that the names were
    // missed.
    EXPECT_FALSE(result["authors_replaced"].empty());
}

TEST(SanitizeDocument, RefusesBadArgumentsWithTheirMessages) {
    Scratch s;
    const fs::path input = s.copy("reviewed.docx");
    const std::string path = input.string();
    // An empty output is an error, unlike the null one above that selects the default name. The
    // blank author and the presentation are expected only up to "cannot sanitize" and the path,
    // because the reason that follows is not fixed here.
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json{{"path", s.dir.path.string()}}, "the document " + s.dir.path.string() + " does not exist"},
        {Json{{"path", (s.dir.path / "gone.docx").string()}},
         "the document " + (s.dir.path / "gone.docx").string() + " does not exist"},
        {Json{{"path", 4}}, "path must be a string"},
        {Json{{"path", path}, {"output", 1}}, "output must be a string"},
        {Json{{"path", path}, {"output", ""}}, "cannot make an empty path absolute"},
        {Json{{"path", path}, {"author", false}}, "author must be a string"},
        {Json{{"path", path}, {"accept_changes", "yes"}}, "accept_changes must be true or false"},
        {Json{{"path", path}, {"remove_comments", 0}}, "remove_comments must be true or false"},
        {Json{{"path", path}, {"output", path}},
         "the output " + path + " would overwrite the input document; choose another output path"},
        {Json{{"path", path}, {"author", " "}}, "cannot sanitize " + path},
        {Json{{"path", s.copy("deck-original.pptx").string()}},
         "cannot sanitize " + (s.dir.path / "deck-original.pptx").string()},
    };
    for (const auto& [arguments, message] : cases) {
        const std::string got = refusal("sanitize_document", arguments);
        EXPECT_TRUE(got.starts_with(message)) << arguments.dump() << "\n gave: " << got;
    }
    // Neither input may have a copy under its default name once all the refusals are done.
    EXPECT_FALSE(fs::exists(s.dir.path / "reviewed-sanitized.docx"));
    EXPECT_FALSE(fs::exists(s.dir.path / "deck-original-sanitized.docx"));
}

TEST(ReadDocument, GivesTheAcceptedOrRejectedText) {
    Scratch s;
    const std::string date = "2024-01-01T00:00:00Z";
    const fs::path marked =
        s.save("marked.docx",
               docx("<w:p>" + r("Keep ") + ins("1", "A", date, "new ") + del("2", "A", date, "old ") + r("text.") +
                    "</w:p>" + "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p><w:p/>"));
    // Without a view argument the accepted text is returned.
    const Json accepted = structured("read_document", Json{{"path", marked.string()}});
    // Comparing the written JSON checks the keys, their order and the values together. The tab
    // element becomes \t, the break \n, and the empty paragraph stays as "", so positions in the
    // list still match the document.
    EXPECT_EQ(json::write_compact(accepted),
              json::write_compact(Json{
                  {"path", marked.string()}, {"view", "accepted"}, {"paragraphs", {"Keep new text.", "a\tb\nc", ""}}}));
    const Json rejected = structured("read_document", Json{{"path", marked.string()}, {"view", "rejected"}});
    EXPECT_EQ(rejected["paragraphs"], (Json{"Keep old text.", "a\tb\nc", ""}));
    EXPECT_EQ(rejected["view"], "rejected");
}

// Word names the main part in the package's relationships; "document.xml" is
// only the usual name.
TEST(ReadDocument, FindsAMainPartOfAnotherName) {
    Scratch s;
    Package package = docx(p("First clause.") + p("Second clause."));
    for (Part& part : package.parts) {
        // The part and its relationships file are renamed together, because a relationships file
        // is found by the name of the part it belongs to.
        for (const std::string_view from : {"word/document.xml", "word/_rels/document.xml.rels"})
            if (part.name == from)
                part.name = from == "word/document.xml" ? "word/body.xml" : "word/_rels/body.xml.rels";
        // The package relationships and the content types name the main part by path, so both must
        // follow the new name or the package would point at a part that is gone.
        if (part.name == "_rels/.rels" || part.name == "[Content_Types].xml")
            for (std::size_t at = part.data.find("word/document.xml"); at != std::string::npos;
                 at = part.data.find("word/document.xml", at))
                part.data.replace(at, 17, "word/body.xml");
    }
    const fs::path renamed = s.save("renamed.docx", package);
    const Json result = structured("read_document", Json{{"path", renamed.string()}});
    EXPECT_EQ(result["paragraphs"], (Json{"First clause.", "Second clause."}));
}

TEST(ReadDocument, GivesAPresentationsSlides) {
    Scratch s;
    const fs::path deck = s.copy("deck-revised.pptx");
    const Json result = structured("read_document", Json{{"path", deck.string()}, {"view", "rejected"}});
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"path", "view", "paragraphs", "slides"}));
    // The top-level paragraphs must equal the slides' paragraphs joined in slide order, so a
    // caller can use either form.
    Json flat = Json::array();
    for (std::size_t i = 0; i < result["slides"].size(); ++i) {
        // Slide numbers start at 1, one above the index in the array.
        EXPECT_EQ(result["slides"][i]["slide"], i + 1);
        for (const Json& text : result["slides"][i]["paragraphs"]) flat.push_back(text);
    }
    EXPECT_EQ(flat, result["paragraphs"]);
    // A bad view is refused before the slides are read.
    EXPECT_EQ(refusal("read_document", Json{{"path", deck.string()}, {"view", "Accepted"}}),
              R"(view must be "accepted" or "rejected", not "Accepted")");
}

TEST(ReadDocument, RefusesWithTheReadersMessages) {
    Scratch s;
    // A package with content types and a workbook but neither of the two main parts the reader
    // looks for. It saves without trouble, so the refusal comes from reading.
    Package book;
    book.parts.push_back({"[Content_Types].xml", "<Types/>"});
    book.parts.push_back({"xl/workbook.xml", "<workbook/>"});
    const fs::path workbook = s.save("book.xlsx", book);
    const std::string gone = (s.dir.path / "gone.docx").string();
    // The package reader itself refuses a package that is neither.
    EXPECT_EQ(refusal("read_document", Json{{"path", workbook.string()}}),
              "could not open " + workbook.string() + ": cannot open " + workbook.string() +
                  ": not a Word document or PowerPoint presentation: missing word/document.xml and "
                  "ppt/presentation.xml");
    // Only the start is checked, as the reason after "cannot read" is left open.
    EXPECT_TRUE(
        refusal("read_document", Json{{"path", gone}}).starts_with("could not open " + gone + ": cannot read "));
    EXPECT_EQ(refusal("read_document", Json{{"path", s.original.string()}, {"view", "a\"b\\"}}),
              R"(view must be "accepted" or "rejected", not "a\"b\\")");
    EXPECT_EQ(refusal("read_document", Json{{"path", s.original.string()}, {"view", 1}}), "view must be a string");
}

}  // namespace
}  // namespace vantorel
