// The reader against what LibreOffice itself shows of the same files: the
// fixtures were written by LibreOffice from flat ODF (threads.docx), or
// derived from its output with Word's thread links added (replies.docx).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "document/comments/word_comments.h"
#include "support/fixtures.h"
#include "support/libreoffice.h"

namespace vantorel {
namespace {

using test::kFixtures;

std::vector<WordComment> reader_listing(const std::filesystem::path& document) {
    auto package = open_package(document);
    EXPECT_TRUE(package) << package.error().to_string();
    if (!package) return {};
    auto comments = read_word_comments(*package);
    EXPECT_TRUE(comments) << comments.error().to_string();
    return comments ? *comments : std::vector<WordComment>{};
}

// Compares the reader's comments with LibreOffice's listing field by field;
// `links` are the reply links (reply index -> parent index) the file holds.
void expect_same_as_libreoffice(const std::filesystem::path& document,
                                const std::vector<std::optional<std::size_t>>& links) {
    auto comments = reader_listing(document);
    const test::LibreOfficeTexts lo = test::libreoffice_texts({document});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    const auto& listing = lo.json.at(document.string());
    const auto& shown = listing.at("comments");
    ASSERT_EQ(comments.size(), shown.size());
    ASSERT_EQ(comments.size(), links.size());
    bool threads = listing.at("comment_threads").get<bool>();
    for (std::size_t i = 0; i < comments.size(); ++i) {
        const auto& lo = shown[i];
        SCOPED_TRACE("comment " + std::to_string(i));
        EXPECT_EQ(comments[i].author, lo.at("author").get<std::string>());
        EXPECT_EQ(comments[i].initials, lo.at("initials").get<std::string>());
        EXPECT_EQ(comments[i].text, lo.at("text").get<std::string>());
        EXPECT_EQ(comments[i].done, lo.at("resolved").get<bool>());
        std::optional<std::string> parent;
        if (links[i]) parent = comments[*links[i]].id;
        EXPECT_EQ(comments[i].parent, parent);
        if (threads) {
            std::optional<std::size_t> lo_parent;
            if (!lo.at("parent").is_null()) lo_parent = lo.at("parent").get<std::size_t>();
            EXPECT_EQ(links[i], lo_parent);
        }
    }
    if (!threads)
        std::printf("note: this LibreOffice keeps no comment threads; reply links checked against the file only\n");
}

TEST(LibreOffice, CommentsWrittenByLibreOfficeReadAsItShowsThem) {
    // LibreOffice 7.4 writes resolved comments as done="1" entries of
    // commentsExtended and drops the ODF reply links: no reply here.
    expect_same_as_libreoffice(kFixtures / "threads.docx", {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
}

TEST(LibreOffice, RepliesAndResolvedCommentsMatch) {
    // Bob's reply and Alice's resolved reply both answer the first comment.
    expect_same_as_libreoffice(kFixtures / "replies.docx", {std::nullopt, 0, std::nullopt, 0});
}

TEST(LibreOffice, WhatTheFixtureHolds) {
    // Independent of LibreOffice: the fields the fixtures were made with.
    auto comments = reader_listing(kFixtures / "replies.docx");
    ASSERT_EQ(comments.size(), 4u);
    EXPECT_EQ(comments[0],
              (WordComment{"0", "Alice Archer", "AA", "First comment", "2024-03-01T10:00:00Z", std::nullopt, false}));
    EXPECT_EQ(comments[1].parent, "0");
    EXPECT_EQ(comments[2].text, "Line one\nLine two");
    EXPECT_TRUE(comments[2].done);
    EXPECT_EQ(comments[3].parent, "0");
    EXPECT_TRUE(comments[3].done);

    // What LibreOffice 7.4 itself wrote: paraId and done="1" for the resolved
    // comments only, no paraIdParent.
    auto package = open_package(kFixtures / "threads.docx");
    ASSERT_TRUE(package);
    const Part* extended = find_part(*package, "word/commentsExtended.xml");
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->data.find("paraIdParent"), std::string::npos);
    auto threads = read_word_comments(*package);
    ASSERT_TRUE(threads);
    ASSERT_EQ(threads->size(), 4u);
    EXPECT_EQ((std::vector<bool>{(*threads)[0].done, (*threads)[1].done, (*threads)[2].done, (*threads)[3].done}),
              (std::vector<bool>{false, false, true, true}));
}

}  // namespace
}  // namespace vantorel
