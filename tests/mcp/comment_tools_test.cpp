// The comment tools on a project's draft: comments added on quoted words,
// replied to and resolved, listed and exported as Word comments or a brief;
// the refusals with their messages, after which the comment file is as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "negotiation.h"
#include "office/package/package.h"
#include "support/base/file.h"
#include "tool_calls.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::args;
using test::keys_of;
using test::p;
using test::refusal;
using test::structured;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// Our draft "SPA", its comments kept in the project's reviews folder.
struct Commented : test::Negotiation {
    // Kept exactly as add_project_version returned it, because the tests below compare it as text
    // with the document named in the tools' results.
    fs::path draft;
    // The project has to exist before a version can be added, so the two calls run in this order.
    // The paragraphs are chosen for the quotes: "100 pounds" stands once, "due in cash" twice, and
    // of the two paragraphs holding the latter only the last also holds "interest".
    Commented() {
        Json created = args(R"({"documents":["SPA"],"our_party":"Seller"})");
        created["folder"] = matter.string();
        structured("create_project", created);
        Json a = with(args(R"({"document":"SPA","ours":true})"));
        a["file"] = stage("draft.docx", p("The price is 100 pounds.") + p("Payment is due in cash.") +
                                            p("Late payment bears interest; payment is due in cash."))
                        .string();
        draft = structured("add_project_version", a)["path"].get<std::string>();
    }
    // The document named by project and document, with the extra arguments.
    Json on(std::string_view extra) const {
        // The document is set after the extra arguments, so a "document" among them would be
        // overwritten: a test cannot name another document through this helper.
        Json a = with(args(extra));
        a["document"] = "SPA";
        return a;
    }
    // The one comment file of the reviews folder ("" when there is none).
    std::string comment_file() const {
        // With the error code, a missing reviews folder gives an end iterator instead of an
        // exception, so the loop does not run and "" is returned. That is how a draft without
        // comments reads.
        const fs::path reviews = matter / ".vantorel" / "reviews";
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(reviews, error))
            if (entry.path().string().ends_with(".comments.json")) return read_file(entry.path()).value();
        return "";
    }
};

// Numbers follow the order of adding, 1, 2, 3, while the list follows the paragraphs; the third
// comment is put on an earlier paragraph than the second so that the two orders differ.
TEST(CommentTools, AddedCommentsAreFoundOnTheirWordsAndListed) {
    Commented c;
    const Json empty = structured("list_comments", c.on("{}"));
    // The keys are compared as a sequence, so a field that is added, dropped or moved in the
    // result fails here as well as a wrong value.
    EXPECT_EQ(keys_of(empty), (Keys{"document", "comments_file", "open", "total", "comments"}));
    EXPECT_EQ(empty["document"], c.draft.string());
    // Only the folder is compared, since the file's own name is not fixed by this test.
    EXPECT_EQ(fs::path(empty["comments_file"].get<std::string>()).parent_path(), c.matter / ".vantorel" / "reviews");
    EXPECT_EQ(empty["open"], 0);
    EXPECT_EQ(empty["total"], 0);
    EXPECT_EQ(empty["comments"], Json::array());
    // Listing names the place where the comments would be kept but must not create the file:
    // reading leaves no trace.
    EXPECT_FALSE(fs::exists(empty["comments_file"].get<std::string>()));

    // Blanks around the quote are not part of it; no text makes a highlight.
    const Json highlight = structured("add_comment", c.on(R"({"quote":"  100 pounds "})"));
    EXPECT_EQ(keys_of(highlight), (Keys{"id", "status", "clause", "quote", "before", "after", "text", "tags", "author",
                                        "created", "replies", "found", "paragraph"}));
    EXPECT_EQ(highlight["id"], 1);
    EXPECT_EQ(highlight["quote"], "100 pounds");
    EXPECT_EQ(highlight["text"], "");
    EXPECT_EQ(highlight["status"], "open");
    EXPECT_EQ(highlight["author"], "AI assistant");
    EXPECT_EQ(highlight["found"], true);
    EXPECT_EQ(highlight["paragraph"], "The price is 100 pounds.");

    // Twice in the document: refused with the count, placed by near.
    EXPECT_EQ(refusal("add_comment", c.on(R"({"quote":"due in cash"})")),
              "\"due in cash\" occurs 2 times; quote more of the text, or name other words of its paragraph as near");
    const Json near = structured(
        "add_comment",
        c.on(R"({"quote":"due in cash","near":"interest","text":"Allow transfers.","tags":["Pricing"],"author":""})"));
    // The refusal just before used up no number: the comment after 1 is 2.
    EXPECT_EQ(near["id"], 2);
    EXPECT_EQ(near["paragraph"], "Late payment bears interest; payment is due in cash.");
    EXPECT_EQ(near["text"], "Allow transfers.");
    EXPECT_EQ(near["tags"], Json::parse(R"(["Pricing"])"));
    // An author given as "" stays empty. Only a missing one becomes "AI assistant", as in the
    // highlight above.
    EXPECT_EQ(near["author"], "");

    // Found once, in the second paragraph, because capitals count: the third holds "payment is
    // due" with a small p. Were case ignored, this quote would be refused as occurring twice.
    EXPECT_EQ(structured("add_comment", c.on(R"({"quote":"Payment is due"})"))["id"], 3);

    // The path names the same file and its comments, listed by the
    // paragraph each is on, then by number.
    Json by_path = Json::object();
    by_path["path"] = c.draft.string();
    const Json listed = structured("list_comments", by_path);
    EXPECT_EQ(listed["open"], 3);
    EXPECT_EQ(listed["total"], 3);
    ASSERT_EQ(listed["comments"].size(), 3u);
    // Comment 1 is on the first paragraph, 3 on the second and 2 on the third, so the list runs 1,
    // 3, 2.
    EXPECT_EQ(listed["comments"][0]["id"], 1);
    EXPECT_EQ(listed["comments"][1]["id"], 3);
    // The whole entry is compared, so list_comments must report a comment with the same fields and
    // values as add_comment did when it made it.
    EXPECT_EQ(listed["comments"][2], near);
}

TEST(CommentTools, RefusedCommentsLeaveTheCommentFileAsItWas) {
    Commented c;
    // One comment is stored first so that there is a file to compare; a refusal that rewrote it or
    // added to it would then show.
    structured("add_comment", c.on(R"({"quote":"100 pounds"})"));
    const std::string before = c.comment_file();
    // Without this check two empty strings would compare equal at the end, and the test would pass
    // with no comment file at all.
    ASSERT_FALSE(before.empty());
    // Apart from the argument under test each row is in order: "price" occurs once, so the rows
    // quoting it can be refused only for near, tags, author or text. In the row with near "price",
    // both words are in the document but never in one paragraph.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {R"({})", "quote is required: the words to comment on"},
        {R"({"quote":3})", "quote must be a string"},
        {R"({"quote":"   "})", "the quote is empty: name the words to comment on"},
        {R"({"quote":"in euros"})", "\"in euros\" is not in the document"},
        {R"({"quote":"due in cash","near":"price"})", "\"due in cash\" is not in a paragraph that holds \"price\""},
        {R"({"quote":"price","near":1})", "near must be a string"},
        {R"({"quote":"price","tags":"Pricing"})", "tags must be a list of strings"},
        {R"({"quote":"price","tags":[3]})", "tags must be a list of strings: write a change number as \"3\""},
        {R"({"quote":"price","author":false})", "author must be a string"},
        {R"({"quote":"price","text":["a"]})", "text must be a string"},
    };
    for (const auto& refused : cases)
        EXPECT_EQ(refusal("add_comment", c.on(refused.arguments)), refused.message) << refused.arguments;
    // One comparison after the loop covers every row, since anything a refused call had written
    // would still be there.
    EXPECT_EQ(c.comment_file(), before);
}

TEST(CommentTools, RepliesAndResolutions) {
    Commented c;
    structured("add_comment", c.on(R"({"quote":"100 pounds","text":"Check the price."})"));
    // This second comment is never replied to, so it is the one left open when the first is
    // resolved.
    structured("add_comment", c.on(R"({"quote":"Late payment"})"));
    const std::string before = c.comment_file();
    // 3.0, -1 and "1" are not whole numbers from 0 up and are refused as no id. 0 and
    // 18446744073709551615, the largest unsigned 64-bit number, pass that check and fail only at
    // the lookup; the large one must come back in full, not narrowed to some smaller number that
    // might exist.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {R"({"text":"Done."})", "id is required: the comment's number"},
        {R"({"id":3.0,"text":"Done."})", "id is required: the comment's number"},
        {R"({"id":-1,"text":"Done."})", "id is required: the comment's number"},
        {R"({"id":"1","text":"Done."})", "id is required: the comment's number"},
        {R"({"id":0,"text":"Done."})", "there is no comment 0; list_comments gives their numbers"},
        {R"({"id":18446744073709551615,"text":"Done."})",
         "there is no comment 18446744073709551615; list_comments gives their numbers"},
        {R"({"id":1})", "text is required: the reply"},
        {R"({"id":1,"text":2})", "text must be a string"},
        {R"({"id":1,"text":"   "})", "the reply is empty"},
        {R"({"id":1,"text":"Done.","author":7})", "author must be a string"},
        {R"({"id":1,"text":"Done.","resolve":"yes"})", "resolve must be true or false"},
    };
    for (const auto& refused : cases)
        EXPECT_EQ(refusal("reply_to_comment", c.on(refused.arguments)), refused.message) << refused.arguments;
    EXPECT_EQ(c.comment_file(), before);

    const Json replied = structured("reply_to_comment", c.on(R"({"id":1,"text":" Price checked. "})"));
    EXPECT_EQ(replied["id"], 1);
    EXPECT_EQ(replied["status"], "open");
    ASSERT_EQ(replied["replies"].size(), 1u);
    EXPECT_EQ(replied["replies"][0]["author"], "AI assistant");
    EXPECT_EQ(replied["paragraph"], "The price is 100 pounds.");

    // Resolving comes with a reply, and the reply's author is recorded as the one who resolved the
    // comment.
    const Json resolved =
        structured("reply_to_comment", c.on(R"({"id":1,"text":"Agreed.","resolve":true,"author":"Ann"})"));
    EXPECT_EQ(resolved["status"], "resolved");
    EXPECT_EQ(resolved["resolved_by"], "Ann");
    // "resolve":false does not reopen: the comment stays resolved, yet the reply is still added,
    // making three.
    const Json still = structured("reply_to_comment", c.on(R"({"id":1,"text":"One more.","resolve":false})"));
    EXPECT_EQ(still["status"], "resolved");
    EXPECT_EQ(still["replies"].size(), 3u);

    const Json open = structured("list_comments", c.on("{}"));
    // Resolved comments are left out of the list by default but not out of the total: 1 open, 2 in
    // all.
    EXPECT_EQ(open["open"], 1);
    EXPECT_EQ(open["total"], 2);
    ASSERT_EQ(open["comments"].size(), 1u);
    EXPECT_EQ(open["comments"][0]["id"], 2);
    // By the paragraph each was made in, then by number.
    const Json all = structured("list_comments", c.on(R"({"include_resolved":true})"));
    ASSERT_EQ(all["comments"].size(), 2u);
    EXPECT_EQ(all["comments"][0]["id"], 1);
    EXPECT_EQ(all["comments"][1]["id"], 2);
    EXPECT_EQ(refusal("list_comments", c.on(R"({"include_resolved":1})")), "include_resolved must be true or false");
}

TEST(CommentTools, ExportWritesWordCommentsAndTheBriefOrReturnsIt) {
    Commented c;
    structured("add_comment", c.on(R"({"quote":"100 pounds","text":"Check the price."})"));
    const std::string stored = c.comment_file();

    // Nothing asked for: the brief comes back and nothing is written; the
    // author is not read without an output.
    const Json brief = structured("export_comments", c.on(R"({"output":"  ","author":5})"));
    EXPECT_EQ(keys_of(brief), (Keys{"document", "brief"}));
    EXPECT_EQ(brief["document"], c.draft.string());
    const std::string text = brief["brief"];
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // brief begins.
    EXPECT_EQ(text.rfind("# Comments on draft.docx\n", 0), 0u) << text;
    EXPECT_NE(text.find("Check the price."), std::string::npos) << text;

    Json copy = c.on(R"({"author":"Reviewer"})");
    copy["output"] = (c.dir.path / "with comments.docx").string();
    const Json word = structured("export_comments", copy);
    EXPECT_EQ(keys_of(word), (Keys{"document", "output", "word_comments"}));
    EXPECT_EQ(word["output"], (c.dir.path / "with comments.docx").string());
    EXPECT_EQ(word["word_comments"], 1);
    // The copy is opened again from disk: the count in the result alone would not show that the
    // comments part was written.
    auto package = open_package(c.dir.path / "with comments.docx");
    ASSERT_TRUE(package) << package.error().to_string();
    EXPECT_TRUE(has_part(*package, "word/comments.xml"));

    // With both paths given, one call writes both files. The brief on disk must be the same text
    // as the one returned earlier, and exporting must leave the stored comments alone.
    Json both = c.on("{}");
    both["output"] = (c.dir.path / "again.docx").string();
    both["markdown"] = (c.dir.path / "brief.md").string();
    const Json written = structured("export_comments", both);
    EXPECT_EQ(keys_of(written), (Keys{"document", "output", "word_comments", "markdown"}));
    EXPECT_EQ(read_file(c.dir.path / "brief.md").value(), text);
    EXPECT_EQ(c.comment_file(), stored);

    // The document itself, however it is written, is never the output.
    Json itself = c.on("{}");
    // The "." makes the path differ as text from the draft's while it names the same file, so a
    // plain comparison of strings would let the draft be overwritten.
    itself["output"] = (c.matter / "SPA" / "." / "draft.docx").string();
    // A usable second output goes with the refused one. That it is missing afterwards shows that
    // the outputs are checked before either is written.
    itself["markdown"] = (c.dir.path / "not written.md").string();
    EXPECT_EQ(refusal("export_comments", itself), "output is the document itself; choose another file");
    Json brief_itself = c.on("{}");
    brief_itself["markdown"] = c.draft.string();
    EXPECT_EQ(refusal("export_comments", brief_itself), "the Markdown brief " + c.draft.string() +
                                                            " is the same file as the document " + c.draft.string() +
                                                            "; choose another path");
    EXPECT_FALSE(fs::exists(c.dir.path / "not written.md"));
    EXPECT_TRUE(open_package(c.draft));

    // The same author value passed in the first call, where no output was named; here a Word copy
    // is asked for, so it is read and refused before the file is made.
    Json bad_author = c.on(R"({"author":5})");
    bad_author["output"] = (c.dir.path / "third.docx").string();
    EXPECT_EQ(refusal("export_comments", bad_author), "author must be a string");
    EXPECT_EQ(refusal("export_comments", c.on(R"({"markdown":4})")), "markdown must be a string");
    EXPECT_EQ(refusal("export_comments", c.on(R"({"output":4})")), "output must be a string");
    EXPECT_EQ(refusal("export_comments", c.on(R"({"include_resolved":"no"})")),
              "include_resolved must be true or false");
    EXPECT_FALSE(fs::exists(c.dir.path / "third.docx"));
}

// Comparing the matter's draft with a file in no project carries its open
// comments to the file's comment store in the application's data folder:
// the result says where they went.
TEST(CommentTools, CommentsCarriedOutOfTheMatterAreToldWhereTheyWent) {
    Commented c;
    const fs::path application = c.dir.path / "application reviews";
    // The value is copied at once, because setenv may change or free the storage getenv points to.
    // The optional keeps a variable that was not set apart from one set to "".
    const char* const saved = std::getenv("VANTOREL_REVIEWS_DIR");
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("VANTOREL_REVIEWS_DIR", application.c_str(), 1);
    structured("add_comment", c.on(R"({"quote":"100 pounds","text":"Our floor is 95"})"));
    const fs::path outside = c.stage("outside.docx", p("The price is 90 pounds.") + p("Payment is due in cash."));
    // The quoted "100 pounds" reads "90 pounds" in the outside file, so the comment has to be
    // carried although its words were changed.
    Json arguments = Json::object();
    arguments["original"] = c.draft.string();
    arguments["revised"] = outside.string();
    arguments["output"] = (c.dir.path / "red.docx").string();
    const Json result = test::call("compare_documents", arguments);
    // The variable is put back before the first ASSERT: a failing ASSERT leaves the test at once,
    // and later tests in the process would go on using this temporary folder.
    if (restore)
        ::setenv("VANTOREL_REVIEWS_DIR", restore->c_str(), 1);
    else
        ::unsetenv("VANTOREL_REVIEWS_DIR");
    ASSERT_EQ(result["isError"], false) << result.dump();
    ASSERT_EQ(result["structuredContent"]["comments"]["carried"], 1) << result.dump();
    std::vector<std::string> notes;
    // The first content item is skipped and the rest gathered, so the comparison below fails on an
    // extra note as well as on a missing or differently worded one.
    for (std::size_t i = 1; i < result["content"].size(); ++i) notes.push_back(result["content"][i]["text"]);
    EXPECT_EQ(notes, std::vector<std::string>{"warning: the 1 comment(s) carried from " + c.draft.string() + " to " +
                                              outside.string() + " are kept in " + application.string() +
                                              ", the application's data folder, apart from " +
                                              (c.matter / ".vantorel" / "reviews").string()});
}

}  // namespace
}  // namespace vantorel
