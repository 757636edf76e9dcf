// A copy written with comments, as python-docx and LibreOffice read it: each
// comment on its words, with its tags and replies as further lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "outputs/comment_export/export.h"
#include "records/comment_store/comment_edits.h"
#include "support/comment_docx.h"
#include "support/libreoffice.h"
#include "support/tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace test;

TEST(UsersTools, ACopyWithCommentsShowsEachOnItsWordsWithItsReplies) {
    TempFolder temp;
    const fs::path document = temp.path / "stories.docx";
    fs::copy_file(fs::path(VANTOREL_FIXTURES) / "stories.docx", document);
    auto store = open_comment_store(document, temp.path / "comments");
    ASSERT_TRUE(store) << store.error().to_string();

    // Words in the body, a table cell, a nested table and an inline content
    // control. LibreOffice 7.4 refuses to load any document with a comment
    // in a footnote or a header, and drops the anchor and first line of a
    // comment inside a block-level content control, also in small files
    // written by hand; the writer's own tests place comments there.
    struct Wanted {
        std::string quote;
        std::string text;
        std::vector<std::string> tags;
        std::vector<std::pair<std::string, std::string>> replies;
    } wanted[] = {
        {"deliver the Goods", "Which goods?", {"Scope"}, {{"Bob", "The ones in schedule one."}, {"Ann", "Say so."}}},
        // A character XML 1.0 forbids (a vertical tab pasted from elsewhere)
        // is left out, so the copy still opens.
        {"Ten pounds", "Too\v high.", {"Pricing"}, {}},
        {"Nested cell two", "", {}, {}},
        {"30 days", "Make it 60.", {"Term", "Pricing"}, {{"", "Agreed"}}},
    };
    for (const Wanted& w : wanted) {
        auto anchor = add_text_comment(*store, w.quote, std::nullopt);
        ASSERT_TRUE(anchor) << anchor.error().to_string();
        const std::uint32_t id = append_comment(store->file, *anchor, w.text, w.tags, "Ann Archer");
        for (const auto& [author, text] : w.replies) ASSERT_TRUE(add_reply(store->file, id, author, text));
    }
    const fs::path output = temp.path / "with comments.docx";
    auto written = export_word_comments(*store, output, "Reviewer", false);
    ASSERT_TRUE(written) << written.error().to_string();
    ASSERT_EQ(*written, std::size(wanted));

    const auto text_of = [&](const std::string& quote) {
        const auto c = std::find_if(store->file.comments.begin(), store->file.comments.end(),
                                    [&](const TextComment& t) { return t.anchor.quote == quote; });
        return xml_char_text(word_comment_text(*c));
    };

    // python-docx opens the copy and finds every comment through the
    // document's relationship.
    const bool have_python_docx = have_python_module("docx");
    if (have_python_docx) {
        const CommandOutput read =
            run_command("/usr/bin/python3 " + shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") +
                        " " + shell_quoted(output));
        ASSERT_EQ(read.status, 0) << read.out;
        std::vector<std::string> texts = nlohmann::json::parse(read.out).at("comments").get<std::vector<std::string>>();
        std::vector<std::string> expected;
        for (const Wanted& w : wanted) expected.push_back(text_of(w.quote));
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);
    }

    // LibreOffice shows each comment on exactly its words, replies as lines.
    const LibreOfficeTexts lo = libreoffice_texts({output});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    std::map<std::string, nlohmann::json> by_anchor;
    for (const nlohmann::json& comment : lo.json.at(output.string()).at("annotations"))
        by_anchor[comment.at("anchor").is_string() ? comment.at("anchor").get<std::string>() : ""] = comment;
    EXPECT_EQ(by_anchor.size(), std::size(wanted));
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(w.quote);
        ASSERT_TRUE(by_anchor.contains(w.quote));
        const nlohmann::json& shown = by_anchor[w.quote];
        EXPECT_EQ(shown.at("content").get<std::string>(), text_of(w.quote));
        EXPECT_EQ(shown.at("author").get<std::string>(), "Ann Archer");
        EXPECT_EQ(shown.at("initials").get<std::string>(), "AA");
    }
    EXPECT_EQ(by_anchor["deliver the Goods"].at("content").get<std::string>(),
              "[Scope] Which goods?\nBob: The ones in schedule one.\nAnn: Say so.");
    EXPECT_EQ(by_anchor["30 days"].at("content").get<std::string>(), "[Term, Pricing] Make it 60.\nAgreed");
    EXPECT_EQ(by_anchor["Ten pounds"].at("content").get<std::string>(), "[Pricing] Too high.");
    EXPECT_EQ(by_anchor["Nested cell two"].at("content").get<std::string>(), "Highlighted");

    if (!have_python_docx) GTEST_SKIP() << "python-docx check skipped: python3-docx is not installed";
}

// A clause whose one run starts with the page break Word rendered before
// it, and a numbered line whose run holds a tab: each comment covers its
// words alone, as python-docx reads the ranges and LibreOffice shows them,
// and the text reads as before.
TEST(UsersTools, ACommentInARunWithAPageBreakOrATabCoversOnlyItsWords) {
    TempFolder temp;
    const fs::path document = temp.path / "notice.docx";
    fs::copy_file(fs::path(VANTOREL_FIXTURES) / "notice.docx", document);
    auto store = open_comment_store(document, temp.path / "comments");
    ASSERT_TRUE(store) << store.error().to_string();
    const std::vector<std::string> quotes = {"10 Business Days\u2019 notice of any", "payable monthly"};
    for (const std::string& quote : quotes) {
        auto anchor = add_text_comment(*store, quote, std::nullopt);
        ASSERT_TRUE(anchor) << anchor.error().to_string();
        append_comment(store->file, *anchor, "About " + quote, {}, "Ann Archer");
    }
    const fs::path output = temp.path / "notice with comments.docx";
    auto written = export_word_comments(*store, output, "Reviewer", false);
    ASSERT_TRUE(written) << written.error().to_string();
    ASSERT_EQ(*written, quotes.size());

    const bool have_python_docx = have_python_module("docx");
    std::vector<std::string> paragraphs;
    if (have_python_docx) {
        const CommandOutput read =
            run_command("/usr/bin/python3 " + shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") +
                        " " + shell_quoted(output));
        ASSERT_EQ(read.status, 0) << read.out;
        const nlohmann::json docx = nlohmann::json::parse(read.out);
        EXPECT_EQ(docx.at("comment_words").get<std::vector<std::string>>(), quotes);
        for (const nlohmann::json& paragraph : docx.at("paragraphs"))
            paragraphs.push_back(paragraph.at("text").get<std::string>());
        EXPECT_EQ(paragraphs, (std::vector<std::string>{"Changes to the Services",
                                                        "The Supplier may change the way in which it provides the "
                                                        "Services, and shall give the Customer at least 10 Business "
                                                        "Days\u2019 notice of any such change.",
                                                        "4.2\tThe fees are payable monthly in arrears."}));
    }

    const LibreOfficeTexts lo = libreoffice_texts({output});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    std::vector<std::string> anchors;
    for (const nlohmann::json& comment : lo.json.at(output.string()).at("annotations")) {
        anchors.push_back(comment.at("anchor").get<std::string>());
        EXPECT_EQ(comment.at("content").get<std::string>(), "About " + anchors.back());
    }
    EXPECT_EQ(anchors, quotes);
    if (have_python_docx) {
        EXPECT_EQ(lo.json.at(output.string()).at("text").get<std::vector<std::string>>(), paragraphs);
    }
    if (!have_python_docx) GTEST_SKIP() << "python-docx check skipped: python3-docx is not installed";
}

}  // namespace
}  // namespace vantorel
