// Word comments of two documents written by LibreOffice, placed on the
// redline the comparison builds from them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/comments/word_comments.h"
#include "document/display/reader.h"
#include "engine/compare/build.h"
#include "support/fixtures.h"

namespace vantorel {
namespace {

using test::kFixtures;

// The paragraph's text as one side reads it.
std::string side_text(const DisplayParagraph& paragraph, SideFilter filter) {
    std::string text;
    // Joined before searching, so a quote split over several runs is still found.
    for (const auto& run : paragraph.runs)
        if (filter(run.mark)) text += run.text;
    return text;
}

TEST(ComparedWordComments, BothDocumentsOnTheRedline) {
    auto original = open_package(kFixtures / "compare-original.docx");
    auto revised = open_package(kFixtures / "compare-revised.docx");
    ASSERT_TRUE(original && revised);
    CompareOptions options{"vantorel", "2024-07-01T00:00:00Z", true};
    auto redline = build_redline(*original, *revised, options, true);
    ASSERT_TRUE(redline) << redline.error().to_string();
    // The preview is read from the redline, while the comments below come from the two documents
    // themselves; placing them has to bring the two together.
    auto preview = read_preview(redline->package);
    ASSERT_TRUE(preview) << preview.error().to_string();

    auto placed = compared_word_comments(*preview, *original, *revised);
    ASSERT_TRUE(placed) << placed.error().to_string();
    struct Expect {
        std::string author, text, quote;
        CommentVersion version;
    };
    // The order is part of the check: comments of the two documents are interleaved, not listed
    // one document after the other. "Shared note" is expected once, marked Both, not once for each
    // document.
    Expect expected[] = {
        {"Frank Fox", "New remark", "these terms", CommentVersion::Revised},
        {"Eve Ellis", "Shared note", "thirty days", CommentVersion::Both},
        {"Frank Fox", "Added clause", "new clause", CommentVersion::Revised},
        {"Dana Dunn", "Check scope", "agree to the terms", CommentVersion::Original},
        {"Dana Dunn", "Gone later", "by post", CommentVersion::Original},
    };
    // Has to stop the test on a difference, since the loop indexes expected by the position in
    // placed.
    ASSERT_EQ(placed->size(), std::size(expected));
    for (std::size_t i = 0; i < placed->size(); ++i) {
        const PlacedComment& item = (*placed)[i];
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(item.author, expected[i].author);
        EXPECT_EQ(item.text, expected[i].text);
        EXPECT_EQ(item.quote, expected[i].quote);
        EXPECT_EQ(item.version, expected[i].version);
        EXPECT_FALSE(item.reply_to);
        // Fatal because the anchor is dereferenced below; the two bounds checks that follow
        // protect the indexing in the same way.
        ASSERT_TRUE(item.anchor);
        // The redline paragraph it stands on carries its words on its own side.
        ASSERT_LT(item.anchor->story, preview->stories.size());
        // The anchor's paragraph number counts in this flat list of the story's paragraphs, not
        // among its top-level blocks.
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(preview->stories[item.anchor->story].blocks, paragraphs);
        ASSERT_LT(item.anchor->paragraph, paragraphs.size());
        // A comment of the original may stand on words the revision deleted, which the revised
        // text lacks. One marked Both is looked up in the revised text.
        SideFilter filter = item.version == CommentVersion::Original ? in_original_text : in_revised_text;
        EXPECT_NE(side_text(*paragraphs[item.anchor->paragraph], filter).find(item.quote), std::string::npos)
            << side_text(*paragraphs[item.anchor->paragraph], filter);
    }
}

// The document part has no w:body, so reading a preview of it fails. That makes the package a
// probe: "no w:body" shows that a preview was read. Without a value, the comments part is left out
// entirely.
Package bodyless_word_package(std::optional<std::string> comments) {
    Package package;
    put_part(package, "word/document.xml",
             R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)");
    if (comments) put_part(package, "word/comments.xml", *comments);
    return package;
}

TEST(ComparedWordComments, ReadsPreviewsOnlyWhenThereAreComments) {
    // Left empty, as none of the three calls gets as far as placing a comment.
    DisplayDocument redline;
    // Neither has comments: no preview is read, so a document without a body
    // does not matter.
    auto none = compared_word_comments(redline, bodyless_word_package(std::nullopt),
                                       bodyless_word_package(R"(<w:comments xmlns:w="urn:w"/>)"));
    ASSERT_TRUE(none) << none.error().to_string();
    EXPECT_TRUE(none->empty());

    // One comment in the revised document is enough for the previews to be read, though the
    // original has none.
    std::string one = R"(<w:comments xmlns:w="urn:w"><w:comment w:id="1"/></w:comments>)";
    auto failed = compared_word_comments(redline, bodyless_word_package(std::nullopt), bodyless_word_package(one));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "no w:body");

    // The revised document would fail with "no w:body" as before, but the original's broken
    // comments are reported instead: comments are parsed before any preview is read.
    auto unreadable = compared_word_comments(redline, bodyless_word_package("<broken"), bodyless_word_package(one));
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message(), "cannot parse word/comments.xml");
}

}  // namespace
}  // namespace vantorel
