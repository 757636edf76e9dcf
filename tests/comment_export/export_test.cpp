/*
 * Checks the copy of a document that carries its stored comments as Word comments. Two tests stay
 * in memory: word_comment_text for the wording, comments_for_export for selection, order and
 * character ranges. The Export tests open a copied fixture, write a new package and read it back
 * through anchored_words, which shows the words that each comment's range encloses. They also
 * check that the source document stays as it was and that a refused export leaves no output.
 */
#include "outputs/comment_export/export.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "document/comments/word_comments.h"
#include "document/display/reader.h"
#include "records/comment_store/comment_edits.h"
#include "support/comment_docx.h"
#include "support/comment_store.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace test;

const fs::path fixtures = VANTOREL_FIXTURES;

// Tags go in brackets before the trimmed text, and each reply takes its own line, led by its
// author if it has one. "Highlighted" stands in only when there are neither tags nor text.
TEST(WordCommentText, TagsTextAndReplies) {
    const auto text_of = [](std::vector<std::string> tags, std::string text, std::vector<Reply> replies) {
        TextComment c;
        c.tags = std::move(tags);
        c.text = std::move(text);
        c.replies = std::move(replies);
        return word_comment_text(c);
    };
    EXPECT_EQ(text_of({"Pricing", "Term"}, " Too high. ", {}), "[Pricing, Term] Too high.");
    EXPECT_EQ(text_of({}, "  ", {}), "Highlighted");
    EXPECT_EQ(text_of({"Pricing"}, "", {}), "[Pricing]");
    EXPECT_EQ(text_of({}, "Why?", {{"Bob", "", " Because. "}, {"", "", "Agreed"}}), "Why?\nBob: Because.\nAgreed");
}

// Comments come out by paragraph and, within one, in the order they were added: in paragraph 1 the
// starts run 18, 14, 0. A start and end of 0 mean the whole paragraph.
TEST(CommentsForExport, OrderPlacesAndRanges) {
    DocumentComments store = store_of(
        {plain("First paragraph."), para({run("The fee is "), run("100", D), run("120", I), run(" pounds.")})});
    const auto add = [&](std::uint64_t paragraph, std::string quote, std::string prefix, bool resolved) {
        TextAnchor anchor{paragraph, std::move(quote), std::move(prefix), "", ""};
        const std::uint32_t id = append_comment(store.file, anchor, "c", {}, "Ann");
        if (resolved) set_comment_resolved(store.file, id, "Ann");
    };
    add(1, "pounds", "", false);      // after the deleted run: offsets count every run
    add(0, "gone words", "", false);  // not found: the whole of the nearest paragraph
    // The prefix stands right before "120" only when the deleted "100" is left out, yet the
    // resulting range, 14 to 17, counts it.
    add(1, "120", "The fee is ", true);
    add(7, "", "", false);  // nothing to find: the nearest paragraph to 7

    const auto placed = [](const std::vector<NewWordComment>& list) {
        std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> out;
        for (const NewWordComment& c : list) out.emplace_back(c.paragraph, c.start, c.end);
        return out;
    };
    using T = std::tuple<std::size_t, std::size_t, std::size_t>;
    // The runs of paragraph 1 are 11, 3, 3 and 8 characters long, so "pounds" starts at 11 + 3 + 3
    // + 1 = 18 and ends at 24. Without the deleted run it would start at 15.
    EXPECT_EQ(placed(comments_for_export(store.file, store.paragraphs, false)),
              (std::vector<T>{{0, 0, 0}, {1, 18, 24}, {1, 0, 0}}));
    EXPECT_EQ(placed(comments_for_export(store.file, store.paragraphs, true)),
              (std::vector<T>{{0, 0, 0}, {1, 18, 24}, {1, 14, 17}, {1, 0, 0}}));
    // Without any paragraphs the comments are still returned, the first at paragraph 0; the
    // refusal comes later in the export, as the last test shows.
    EXPECT_EQ(comments_for_export(store.file, CommentParagraphs{}, false).front().paragraph, 0u);
}

// The paths are derived from temp, so it must be declared first. SetUp makes the output's folder,
// because an export into a missing one fails, but not the comments folder, whose absence later
// proves that no comment file was written.
class Export : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path document = temp.path / "stories.docx";
    fs::path folder = temp.path / "comments";
    fs::path output = temp.path / "out" / "with comments.docx";

    void SetUp() override {
        fs::copy_file(fixtures / "stories.docx", document);
        fs::create_directories(output.parent_path());
    }

    // ASSERT needs a function that returns void, so a failure is recorded with EXPECT and an empty
    // store is returned in place of a value that is not there.
    DocumentComments open() {
        auto store = open_comment_store(document, folder);
        EXPECT_TRUE(store) << store.error().to_string();
        return store ? std::move(*store) : DocumentComments{};
    }
};

// Where each Word comment of a package stands: its id's text and the words
// between its range start and end.
std::map<std::string, std::string> anchored_words(const Package& package) {
    // The result is keyed by comment text, so the texts in a package must differ or one entry
    // replaces another.
    std::map<std::string, std::string> text_of;
    auto comments = read_word_comments(package);
    EXPECT_TRUE(comments) << comments.error().to_string();
    if (!comments) return {};
    for (const WordComment& c : *comments) text_of[c.id] = c.text;
    auto preview = read_preview(package);
    EXPECT_TRUE(preview);
    if (!preview) return {};
    std::map<std::string, std::string> words;
    for (const DisplayParagraph* paragraph : preview_paragraphs(*preview)) {
        std::string text;
        for (const DisplayRun& r : paragraph->runs) text += r.text;
        // Starts are kept for one paragraph at a time: a range that ends in a later paragraph
        // gives no entry, and the caller's lookup fails. A start must also be listed before its
        // end.
        std::map<std::string, std::size_t> starts;
        for (const CommentAnchor& a : paragraph->comment_anchors) {
            if (a.kind == CommentAnchorKind::Start) starts[a.comment_id] = a.offset;
            if (a.kind == CommentAnchorKind::End && starts.contains(a.comment_id)) {
                const std::size_t s = starts[a.comment_id];
                words[text_of[a.comment_id]] = text.substr(s, a.offset - s);
            }
        }
    }
    return words;
}

TEST_F(Export, EveryCommentOnItsWordsInEveryStory) {
    DocumentComments store = open();
    const std::vector<std::string> quotes = {
        "deliver the Goods", "Ten pounds",   "Nested cell two", "law of England", "30 days", "Custom clause", "120",
        "value added tax",   "schedule two", "Confidential",    "Prepared"};
    for (const std::string& quote : quotes) {
        auto anchor = add_text_comment(store, quote, std::nullopt);
        ASSERT_TRUE(anchor) << quote << ": " << anchor.error().to_string();
        // The comment lives only in memory, and its text ties it to the words it must enclose.
        append_comment(store.file, *anchor, "On " + quote, {}, "Ann");
    }
    const std::string before = file_bytes(document);
    auto written = export_word_comments(store, output, "Reviewer", false);
    ASSERT_TRUE(written) << written.error().to_string();
    EXPECT_EQ(*written, quotes.size());
    EXPECT_EQ(file_bytes(document), before);
    EXPECT_FALSE(fs::exists(folder));  // the comment file is not written

    auto copy = open_package(output);
    ASSERT_TRUE(copy);
    const std::map<std::string, std::string> words = anchored_words(*copy);
    for (const std::string& quote : quotes) {
        const auto found = words.find("On " + quote);
        ASSERT_NE(found, words.end()) << quote;
        // The tracked insertion is marked whole: its wrapper is not cut.
        EXPECT_EQ(found->second, quote);
    }
}

TEST_F(Export, ParagraphNumbersOfTheStoreAndOfTheWriterAgree) {
    // One comment per paragraph, over the whole of its text, named by the
    // paragraph's number in the store's list: each must land on that paragraph.
    DocumentComments store = open();
    const std::vector<CommentParagraph>& paragraphs = store.paragraphs.paragraphs;
    std::vector<NewWordComment> list;
    std::vector<std::string> texts;
    // Paragraphs of zero length get no comment but still use up a number, so i stays the place in
    // the store's list.
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        texts.push_back(paragraphs[i].text);
        if (paragraphs[i].full_length) list.push_back({"P" + std::to_string(i), "", i, 0, paragraphs[i].full_length});
    }
    // The fixture has paragraphs in every place the two walks must agree on.
    const std::vector<std::string> places = {"Definitions",
                                             "Ten pounds",
                                             "before tax",
                                             "Nested cell one",
                                             "Nested cell two",
                                             "after the nested table",
                                             "Governing law is the law of England.",
                                             "Payment within 30 days of the invoice.",
                                             "Custom clause text stays readable.",
                                             "The fee is 120 pounds a month.",
                                             "Prices exclude value added tax.",
                                             "Costs are listed in schedule two.",
                                             "Confidential draft for the Buyer",
                                             "Prepared by the Supplier"};
    for (const std::string& text : places) EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;

    // The writer changes the package it is given, so it gets a copy; store.preview still shows the
    // document before the marks and supplies the expected words below.
    Package copy = store.package;
    auto written = write_word_comments(copy, list, "T", "2024-05-01T00:00:00Z");
    ASSERT_TRUE(written) << written.error().to_string();
    EXPECT_EQ(written->count, list.size());
    EXPECT_TRUE(written->not_placed.empty());

    const std::map<std::string, std::string> words = anchored_words(copy);
    auto again = read_preview(copy);
    ASSERT_TRUE(again);
    ASSERT_EQ(comment_paragraphs(*again, CommentSide::Revised).paragraphs.size(), paragraphs.size());
    for (const NewWordComment& c : list) {
        SCOPED_TRACE(c.text);
        const auto found = words.find(c.text);
        ASSERT_NE(found, words.end());
        std::string full;
        // The same number indexes the preview's own list, which ties the numbering of the store,
        // the writer and the preview together. All runs are joined because full_length counts
        // deleted words too.
        for (const DisplayRun& r : preview_paragraphs(store.preview)[c.paragraph]->runs) full += r.text;
        EXPECT_EQ(found->second, full);
    }
}

TEST_F(Export, RefusalsWriteNothing) {
    DocumentComments store = open();
    auto anchor = add_text_comment(store, "Ten pounds", std::nullopt);
    ASSERT_TRUE(anchor);
    append_comment(store.file, *anchor, "x", {}, "Ann");

    // The "." makes this path differ as text from the document's own, so the check has to compare
    // the places they lead to.
    auto itself = export_word_comments(store, temp.path / "." / "stories.docx", "R", false);
    ASSERT_FALSE(itself);
    EXPECT_EQ(itself.error().to_string(), "output is the document itself; choose another file");

    const fs::path nowhere = temp.path / "missing" / "out.docx";
    auto unwritable = export_word_comments(store, nowhere, "R", false);
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error().to_string(), "cannot write " + nowhere.string() + ": No such file or directory");

    // A document without a single paragraph has no place for a comment.
    write_docx(temp.path / "empty.docx", docx(""));
    auto empty = open_comment_store(temp.path / "empty.docx", folder);
    ASSERT_TRUE(empty) << empty.error().to_string();
    // One anchor has words that cannot be found, the other has none. Both would fall back to the
    // nearest paragraph, but there is none, and a single message names both ids.
    append_comment(empty->file, TextAnchor{0, "words", "", "", ""}, "lost?", {}, "Ann");
    append_comment(empty->file, TextAnchor{2, "", "", "", ""}, "", {}, "Ann");
    auto lost = export_word_comments(*empty, output, "R", false);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().to_string(), "comments 1, 2 could not be placed in the document; nothing was written");
    EXPECT_FALSE(fs::exists(output));

    // No comments at all: the copy is still written.
    DocumentComments none = open();
    // The comments added above were never saved, so open() finds none. An empty list is no
    // failure, unlike a list whose comments have no place.
    ASSERT_TRUE(export_word_comments(none, output, "R", false));
    EXPECT_TRUE(fs::exists(output));
}

}  // namespace
}  // namespace vantorel
