// The reader against what LibreOffice itself shows of the same files: the
// fixtures were written by LibreOffice from flat ODF (threads.docx), or
// derived from its output with Word's thread links added (replies.docx).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "comments/word_comments.h"
#include "support/fixtures.h"

namespace vantorel {
namespace {

using test::kFixtures;

struct Listing {
    bool available = false;
    std::string why;  // when not available
    nlohmann::json json;
};

// Runs list_comments.py under a private LibreOffice profile.
Listing libreoffice_listing(const std::filesystem::path& document) {
    Listing listing;
    if (access("/usr/bin/python3", X_OK) != 0) {
        listing.why = "/usr/bin/python3 is missing";
        return listing;
    }
    auto profile = std::filesystem::temp_directory_path() / ("lo-comments-test-" + std::to_string(getpid()));
    std::string script = std::string(VANTOREL_SOURCE_DIR) + "/tests/comments/list_comments.py";
    std::string command = "/usr/bin/python3 '" + script + "' '" + document.string() + "' '" + profile.string() + "'";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        listing.why = "cannot start python3";
        return listing;
    }
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = pclose(pipe);
    std::error_code ignored;
    std::filesystem::remove_all(profile, ignored);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77) {
        listing.why = "python3-uno or LibreOffice (soffice) is missing";
        return listing;
    }
    EXPECT_EQ(code, 0) << "list_comments.py failed: " << out;
    try {
        listing.json = nlohmann::json::parse(out);
        listing.available = true;
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << "list_comments.py printed no JSON: " << e.what() << ": " << out;
        listing.why = "no listing";
    }
    return listing;
}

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
    Listing listing = libreoffice_listing(document);
    if (!listing.available) GTEST_SKIP() << "LibreOffice check skipped: " << listing.why;
    const auto& shown = listing.json.at("comments");
    ASSERT_EQ(comments.size(), shown.size());
    ASSERT_EQ(comments.size(), links.size());
    bool threads = listing.json.at("threads").get<bool>();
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
