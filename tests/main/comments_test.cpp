// The comments subcommands on the bundled examples, with a folder of
// their own for the comment files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "office/package/package.h"
#include "run_helpers.h"
#include "use_cases/comments_case/comments_case.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;

// Sets environment variables for one test and puts them back after it.
class Environment {
public:
    // The first call for a name saves what the environment held; later calls for it leave that
    // saved value alone. The destructor so restores the state before the test even where one name
    // is set several times, as USER is below. A null value unsets the variable, which differs from
    // setting it to "".
    void set(const char* name, const char* value) {
        if (!saved_.contains(name)) {
            // The old value is copied into a string at once, because a later setenv or unsetenv
            // may invalidate the pointer getenv returned.
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that was unset before the test is unset again rather than left as an empty
    // string, since readers can tell the two apart.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    // Holds the value from before the first set() by name, or nullopt for a variable that was not
    // set. A key's presence also tells set() that the name is already saved.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Private copies of the example pair, so that commands which write to or beside a document leave
// the bundled files alone. dir must stay the first member: the paths below are built from
// dir.path, and members are initialised in the order they are declared.
struct Documents {
    TempDir dir;
    fs::path original = dir.path / "original.docx";
    fs::path revised = dir.path / "revised.docx";
    fs::path comments = dir.path / "comments";
    Documents() {
        fs::copy_file(kExamples / "original.docx", original);
        fs::copy_file(kExamples / "revised.docx", revised);
    }
    // Wraps the arguments so that no test depends on a default comment folder: {"list", doc}
    // becomes "comments list <doc> --comments-dir <dir>/comments". The vector is taken by value
    // because it is changed here.
    RunResult comments_run(std::vector<std::string> args) const {
        args.insert(args.begin(), "comments");
        args.push_back("--comments-dir");
        args.push_back(comments.string());
        return run(args);
    }
};

TEST(CommentAuthor, ArgumentThenUserThenUsername) {
    Environment env;
    env.set("USER", "ann");
    env.set("USERNAME", "ANN-PC");
    // A name with something in it comes back with its spaces untouched, while one of blanks alone
    // counts as not given and USER decides.
    EXPECT_EQ(comment_author(std::string(" Ben ")), " Ben ");
    EXPECT_EQ(comment_author(std::string("   ")), "ann");
    EXPECT_EQ(comment_author(std::nullopt), "ann");
    // An empty USER still counts as set: the author is then "", and USERNAME is not consulted.
    env.set("USER", "");
    EXPECT_EQ(comment_author(std::nullopt), "");
    // The byte 0xff cannot occur in UTF-8. A USER holding it is passed over, and USERNAME gives
    // the name.
    env.set("USER", "\xff");
    EXPECT_EQ(comment_author(std::nullopt), "ANN-PC");
    env.set("USER", nullptr);
    env.set("USERNAME", nullptr);
    EXPECT_EQ(comment_author(std::nullopt), "Reviewer");
}

// The steps build on each other: the numbers 1 and 2 given out by the two successful adds are the
// ones replied to, resolved and removed further down, so steps cannot be reordered freely.
TEST(CommentsRunner, AddListReplyResolveAndRemove) {
    Documents docs;
    const std::string doc = docs.original.string();
    const RunResult empty = docs.comments_run({"list", doc});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "# Comments on original.docx\n\nNo comments.\n");

    RunResult ran = docs.comments_run({"add", doc, "--quote", "Blue Heron Logistics Ltd, a company", "--tag", "Parties",
                                       "--author", "Ann", "Check the registered name"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Comment 1 added.\n");
    // No text is passed here, which is allowed; the listing below shows this comment with "" as
    // its text.
    ran = docs.comments_run({"add", doc, "--quote", "monthly fee of EUR 12,500", "--author", "Ann"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Comment 2 added.\n");
    // A quote has to pick out one place. This one occurs more than once, so the add fails, and the
    // count of 2 open comments below shows that nothing was stored for it.
    ran = docs.comments_run({"add", doc, "--quote", "the Customer"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err.find("error: \"the Customer\" occurs "), 0u) << ran.err;

    ran = docs.comments_run({"list", doc, "--json"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("{\n  \"document\": "), std::string::npos) << ran.out;
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(ran.out);
    EXPECT_EQ(json["open"], 2);
    EXPECT_EQ(json["comments"][0]["quote"], "Blue Heron Logistics Ltd, a company");
    EXPECT_EQ(json["comments"][0]["tags"], nlohmann::ordered_json::array({"Parties"}));
    EXPECT_EQ(json["comments"][1]["text"], "");

    // With --resolve the reply also closes the comment, though the printed line speaks only of the
    // reply. The listing with --all confirms it and names the replier, Ben, as the resolver.
    ran = docs.comments_run({"reply", doc, "1", "Checked against the register", "--author", "Ben", "--resolve"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Replied to comment 1.\n");
    ran = docs.comments_run({"reply", doc, "9", "Done"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "error: there is no comment 9\n");
    // A reply of blanks alone is treated as empty, even though comment 2 exists.
    ran = docs.comments_run({"reply", doc, "2", "   "});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "error: the reply is empty\n");

    ran = docs.comments_run({"list", doc, "--all", "--json"});
    json = nlohmann::ordered_json::parse(ran.out);
    EXPECT_EQ(json["open"], 1);
    EXPECT_EQ(json["total"], 2);
    EXPECT_EQ(json["comments"][0]["status"], "resolved");
    EXPECT_EQ(json["comments"][0]["resolved_by"], "Ben");

    // Comment 2 was never resolved, so this shows that reopening an open comment succeeds.
    ran = docs.comments_run({"resolve", doc, "2", "--reopen"});
    EXPECT_EQ(ran.out, "Comment 2 is open again.\n");
    ran = docs.comments_run({"resolve", doc, "2", "--author", "Cy"});
    EXPECT_EQ(ran.out, "Comment 2 resolved.\n");
    ran = docs.comments_run({"resolve", doc, "5"});
    EXPECT_EQ(ran.err, "error: there is no comment 5\n");

    ran = docs.comments_run({"list", doc, "--all"});
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the listing free.
    EXPECT_EQ(ran.out.rfind("# Comments on original.docx\n\n2 comments, 0 open.\n", 0), 0u) << ran.out;

    // Removing the last comment removes the comment file.
    ASSERT_EQ(folder_names(docs.comments).size(), 1u);
    // Numbers are not handed on: once comment 1 is gone, asking for it again fails, and the other
    // comment is still number 2.
    EXPECT_EQ(docs.comments_run({"remove", doc, "1"}).out, "Comment 1 removed.\n");
    EXPECT_EQ(docs.comments_run({"remove", doc, "1"}).err, "error: there is no comment 1\n");
    EXPECT_EQ(docs.comments_run({"remove", doc, "2"}).out, "Comment 2 removed.\n");
    EXPECT_TRUE(folder_names(docs.comments).empty());
}

TEST(CommentsRunner, ExportAndCarry) {
    Documents docs;
    const std::string doc = docs.original.string();
    // The quotes are chosen for the carry step below: between them they meet text that stays, text
    // that changes and text that is deleted in the revised document, one of each.
    for (const char* quote : {"Blue Heron Logistics Ltd, a company", "monthly fee of EUR 12,500", "does not warrant"})
        ASSERT_EQ(docs.comments_run({"add", doc, "--quote", quote, "--author", "Ann", "Look at this"}).status, 0);

    const fs::path copy = docs.dir.path / "with comments.docx";
    // The folder "brief" is not created by the test, so the export has to make it.
    const fs::path brief = docs.dir.path / "brief" / "comments.md";
    RunResult ran = docs.comments_run({"export", doc, "-o", copy.string(), "--markdown", brief.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, fmt::format("Wrote {} with 3 comments.\nWrote {}.\n", copy.string(), brief.string()));
    Result<Package> package = open_package(copy);
    ASSERT_TRUE(package);
    EXPECT_NE(find_part(*package, "word/comments.xml"), nullptr);
    EXPECT_EQ(read_bytes(brief).rfind("# Comments on original.docx\n\n3 open comments.", 0), 0u) << read_bytes(brief);

    ran = docs.comments_run({"export", doc, "--markdown", doc});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err,
              fmt::format("error: the Markdown brief {} is the same file as the document {}; choose another path\n",
                          doc, doc));
    // Equal bytes show that neither the refused export nor the commands before it altered the
    // document itself.
    EXPECT_EQ(read_bytes(docs.original), read_bytes(kExamples / "original.docx"));

    ran = docs.comments_run({"carry", doc, docs.revised.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "Carried 3 comments: 1 on text not changed, 1 on changed text, 1 on deleted text.\n");
    ran = docs.comments_run({"list", docs.revised.string(), "--json"});
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(ran.out);
    // The comment on deleted text is kept and stays open too: 1 + 1 + 1 = 3.
    EXPECT_EQ(json["open"], 3);

    ran = docs.comments_run({"carry", docs.revised.string(), doc});
    ASSERT_EQ(ran.status, 0) << ran.err;
    ran = docs.comments_run({"carry", (docs.dir.path / "none.docx").string(), doc});
    EXPECT_EQ(ran.status, 1);
}

// The text of the body's w:t elements between the comment's range start
// and its range end, in document order.
std::string commented_words(const std::string& document, const std::string& id) {
    const std::string start = "<w:commentRangeStart w:id=\"" + id + "\"/>";
    const std::size_t from = document.find(start);
    const std::size_t to = document.find("<w:commentRangeEnd w:id=\"" + id + "\"/>");
    // A missing or reversed pair of markers gives a text of its own, so a failure can be told from
    // a range that holds no words.
    if (from == std::string::npos || to == std::string::npos || to < from) return "(no range)";
    std::string words;
    // When no further "<w:t" is found, at becomes npos, the largest value, so the condition at <
    // to ends the loop in that case as well.
    for (std::size_t at = document.find("<w:t", from); at < to; at = document.find("<w:t", at + 1)) {
        const std::size_t open = document.find('>', at);
        if (document[at + 4] != '>' && document[at + 4] != ' ') continue;  // w:tab, w:tbl...
        // The length leaves out the '>' itself: in "<w:t>10</w:t>" open is 4 and the end tag
        // starts at 7, so 7 - 4 - 1 = 2 characters are taken.
        words += document.substr(open + 1, document.find("</w:t>", open) - open - 1);
    }
    return words;
}

TEST(CommentsRunner, AnExportedCommentCoversItsWordsInARunWithARenderedPageBreak) {
    TempDir dir;
    const fs::path doc = dir.path / "notice.docx";
    fs::copy_file(fs::path(VANTOREL_SOURCE_DIR) / "tests/comment_export/fixtures/notice.docx", doc);
    const std::string comments = (dir.path / "comments").string();
    const std::string quote = "10 Business Days\u2019 notice of any";
    RunResult ran = run({"comments", "add", doc.string(), "--quote", quote, "--comments-dir", comments, "Say 20"});
    ASSERT_EQ(ran.status, 0) << ran.err;
    const fs::path copy = dir.path / "with comments.docx";
    ran = run({"comments", "export", doc.string(), "-o", copy.string(), "--comments-dir", comments});
    ASSERT_EQ(ran.status, 0) << ran.err;
    Result<Package> package = open_package(copy);
    ASSERT_TRUE(package);
    const Part* body = find_part(*package, "word/document.xml");
    ASSERT_NE(body, nullptr);
    // Equality with the quote fails both when the range starts or ends too early and when it does
    // so too late. The exported id is "0", although the first comment added is number 1 on the
    // command line.
    EXPECT_EQ(commented_words(body->data, "0"), quote);
}

TEST(CommentsRunner, NoEarlierCommentsAndNoFolder) {
    Documents docs;
    RunResult ran = docs.comments_run({"carry", docs.original.string(), docs.revised.string()});
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, fmt::format("{} has no open comments.\n", docs.original.string()));

    Environment env;
    // With these variables gone there is no default folder either. The runs below call run()
    // directly, because comments_run would add --comments-dir.
    for (const char* name : {"VANTOREL_REVIEWS_DIR", "APPDATA", "LOCALAPPDATA", "XDG_DATA_HOME", "HOME"})
        env.set(name, nullptr);
    ran = run({"comments", "carry", docs.original.string(), docs.revised.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "error: no folder to keep comments in: pass --comments-dir\n");
    ran = run({"comments", "list", docs.original.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "error: no folder to keep comments in: pass one\n");
}

}  // namespace
}  // namespace vantorel
