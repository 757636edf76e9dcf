/*
 * Checks how a window's text comments are saved to a file that another program may also write. The
 * helpers build a comment file in memory, wrap it in a review that points at a path under the test
 * folder, and read the result back from disk. A save works both ways: it writes the review's store
 * and brings into that store what it merged from the file. It also has to tell foreign additions
 * from comments this review has removed.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/comment_store/store.h"
#include "support/base/file.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

using testing::FolderTest;

// Anchor, author and time are the same for each comment built here, so the tests tell comments
// apart by uid, id, text and tags.
TextComment comment(std::uint32_t id, std::string uid, std::string text, std::vector<std::string> tags = {}) {
    TextComment c;
    c.id = id;
    c.uid = std::move(uid);
    c.anchor = TextAnchor{0, "fee", "The ", " is", ""};
    c.text = std::move(text);
    c.tags = std::move(tags);
    c.author = "Ann";
    c.created = "2024-03-01T10:00:00Z";
    return c;
}

CommentFile file_of(std::vector<TextComment> comments) {
    CommentFile file = new_comment_file();
    // The next id has to lie above the ids in use: comments 1 and 2 raise it to at least 3. This
    // runs before the move below, which takes the list away.
    for (const TextComment& c : comments) file.next_id = std::max(file.next_id, c.id + 1);
    file.comments = std::move(comments);
    return file;
}

class CommentsSaveTest : public FolderTest {
protected:
    std::filesystem::path file() const { return root_ / "reviews" / "c.comments.json"; }

    TextReview review_of(CommentFile store) const {
        TextReview review;
        review.store = std::move(store);
        review.location = CommentsLocation{file(), "contract.docx", std::nullopt};
        return review;
    }

    // Reads from disk, not from the review in memory. A failed read or load marks the test failed
    // but yields an empty file, so the caller's comparisons still run.
    CommentFile stored() const {
        Result<std::string> text = read_file(file());
        EXPECT_TRUE(text) << text.error().to_string();
        Result<CommentFile> loaded = load_comment_file(text ? *text : std::string());
        EXPECT_TRUE(loaded);
        return loaded ? *loaded : CommentFile{};
    }
};

std::vector<std::string> uids_of(const CommentFile& file) {
    std::vector<std::string> uids;
    for (const TextComment& c : file.comments) uids.push_back(c.uid);
    return uids;
}

// Another program adds a comment to the file between two saves of the
// window: the window's next save keeps it, and its own comments too.
TEST_F(CommentsSaveTest, SaveKeepsTheCommentsAddedToTheFileMeanwhile) {
    TextReview review = review_of(file_of({comment(1, "u-window-1", "Ask for the old fee")}));
    ASSERT_TRUE(save_text_comments(review));

    CommentFile elsewhere = stored();
    // Takes the same id 2 as the window's own next comment but another uid, so the merge has to
    // renumber one of them and must not treat them as one comment.
    elsewhere.comments.push_back(comment(2, "u-cli", "Added by the command line", {"Urgent"}));
    elsewhere.next_id = 3;
    ASSERT_TRUE(store_comment_file(file(), "contract.docx", elsewhere));

    // The window meanwhile adds its own comment 2.
    review.store->comments.push_back(comment(2, "u-window-2", "Check the term"));
    review.store->next_id = 3;
    ASSERT_TRUE(save_text_comments(review));

    const CommentFile saved = stored();
    EXPECT_EQ(uids_of(saved), (std::vector<std::string>{"u-window-1", "u-window-2", "u-cli"}));
    // The window's comment keeps its id; the merged one takes the next free id.
    EXPECT_EQ(saved.comments[1].id, 2u);
    EXPECT_EQ(saved.comments[2].id, 3u);
    EXPECT_EQ(saved.next_id, 4u);
    EXPECT_NE(std::find(saved.tags.begin(), saved.tags.end(), "Urgent"), saved.tags.end());
    // The window shows what it saved.
    EXPECT_EQ(uids_of(*review.store), uids_of(saved));
}

// After the first save u1 is still on disk while the window has dropped it; the second save must
// not bring it back as if another program had added it.
TEST_F(CommentsSaveTest, RemovedCommentsStayRemovedAndTheLastOneRemovesTheFile) {
    TextReview review = review_of(file_of({comment(1, "u1", "One"), comment(2, "u2", "Two")}));
    ASSERT_TRUE(save_text_comments(review));
    ASSERT_TRUE(remove_text_comment(review, 1));
    EXPECT_FALSE(remove_text_comment(review, 1));
    ASSERT_TRUE(save_text_comments(review));
    EXPECT_EQ(uids_of(stored()), std::vector<std::string>{"u2"});
    ASSERT_TRUE(remove_text_comment(review, 2));
    ASSERT_TRUE(save_text_comments(review));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// The save has to load the file before it writes: replacing bytes it cannot parse would lose
// whatever another program put there.
TEST_F(CommentsSaveTest, UnreadableFileIsNeitherMergedNorOverwritten) {
    std::filesystem::create_directories(file().parent_path());
    ASSERT_TRUE(write_file_atomically(file(), "{ not a comments file"));
    TextReview review = review_of(file_of({comment(1, "u1", "One")}));
    const Status saved = save_text_comments(review);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().to_string().find("not a comments file"), std::string::npos) << saved.error().to_string();
    EXPECT_EQ(*read_file(file()), "{ not a comments file");
    // The edits stay in memory for the next try.
    EXPECT_EQ(uids_of(*review.store), std::vector<std::string>{"u1"});
}

}  // namespace
}  // namespace vantorel
