/*
 * Runs two exports, a copy of the document with its comments and a Markdown file listing them,
 * against a fake window that records the notifications. The shared fixture gives both the same
 * store, with one open and one resolved comment, so their results must differ. Each test first
 * aims the export at the document itself and expects an error with the content unchanged, then at
 * a new name and expects success. Notifications pile up in window.shown, so the order of the calls
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_services.h"
#include "records/comment_store/comment_edits.h"
#include "records/comment_store/listings.h"
#include "records/comment_store/store.h"
#include "support/base/file.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/comparison_exports.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class CommentExportsTest : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        document_ = root_ / "offer.docx";
        // Works on a copy in the test folder, since the tests pass this path as an export target.
        fs::copy_file(fs::path(VANTOREL_UI_APP_FIXTURES) / "offer-revised.docx", document_);
        Result<DocumentComments> opened = open_comment_store(document_, root_ / "reviews");
        ASSERT_TRUE(opened) << opened.error().to_string();
        store_ = opened->file;
        for (const char* quote : {"red fox", "lazy dog"}) {
            Result<TextAnchor> anchor = add_text_comment(*opened, quote, std::nullopt);
            ASSERT_TRUE(anchor) << anchor.error().to_string();
            // Anchors come from the opened document, but the comments go into store_, which the
            // tests export.
            append_comment(store_, *anchor, std::string("About ") + quote, {}, "Ann");
        }
        // A resolved comment stays out of the copy but not out of the brief.
        set_comment_resolved(store_, 2, std::string("Ann"));
    }

    fs::path document_;
    CommentFile store_;
};

TEST_F(CommentExportsTest, CopyCarriesTheOpenCommentsAndNeverReplacesTheDocument) {
    testing::FakeWindow window;
    const std::string before = *read_file(document_);

    finish_copy_with_comments(window.view, window.services(), document_, store_, "Ann", document_);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].kind, kit::NotificationKind::Error);
    EXPECT_EQ(window.shown[0].text,
              "Save the copy with comments under another name: the document itself stays as it is");
    EXPECT_EQ(*read_file(document_), before);

    const fs::path copy = root_ / "offer - comments.docx";
    finish_copy_with_comments(window.view, window.services(), document_, store_, "Ann", copy);
    ASSERT_EQ(window.shown.size(), 2u);
    // Two comments less the resolved one leaves 1, hence the singular "comment".
    EXPECT_EQ(window.shown[1].text, "Saved offer - comments.docx with 1 comment");
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(*read_file(document_), before);
}

TEST_F(CommentExportsTest, CommentsFileHoldsTheBriefAndNeverReplacesTheDocument) {
    testing::FakeWindow window;
    const std::string before = *read_file(document_);
    // Formatted once up front, so both calls below get the same text and differ only in their
    // target.
    const std::string brief = format_comment_list(store_, "offer.docx", true);

    finish_comments_brief(window.view, window.services(), document_, brief, document_);
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].kind, kit::NotificationKind::Error);
    EXPECT_EQ(*read_file(document_), before);

    const fs::path target = root_ / "offer - comments.md";
    finish_comments_brief(window.view, window.services(), document_, brief, target);
    ASSERT_EQ(window.shown.size(), 2u);
    EXPECT_EQ(window.shown[1].text, "Comments written to " + display_path(target));
    const std::string written = *read_file(target);
    EXPECT_TRUE(written.starts_with("# Comments on offer.docx")) << written;
    EXPECT_NE(written.find("About red fox"), std::string::npos);
    // Both texts must be present, as the brief keeps the resolved comment that the copy drops.
    EXPECT_NE(written.find("About lazy dog"), std::string::npos);
}

}  // namespace
}  // namespace vantorel
