/*
 * Checks how open comments move from an earlier version of a document to a later one. The first
 * tests work in memory: a hand-made redline preview shows both versions, and carry_open_comments
 * appends to the later comment file and returns counts. The CarryFiles tests repeat this with real
 * documents and comment files in a temporary folder, giving carry_comments only the paths. In
 * both, resolved comments stay behind and a comment that was already carried is not added again.
 */
#include "outputs/comment_carry/carry.h"

#include <gtest/gtest.h>

#include "records/comment_store/comment_edits.h"
#include "records/comment_store/store.h"
#include "support/comment_docx.h"
#include "use_cases/compare_case/compare_case.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace test;

// An opened document's comments stored under its own file name, as the
// window and the carry store them.
Status store_comments(const DocumentComments& store) {
    return write_comment_file(store.folder, store.key, path_file_name(store.path), store.file);
}

// The uid follows the id, so a comment can be recognised after the carry has given it a new id.
// "Clause" in the last anchor field shows whether that field was kept or came back empty.
TextComment on(std::uint32_t id, std::string quote, std::string prefix = {}, std::string suffix = {}) {
    TextComment c;
    c.id = id;
    c.uid = "uid" + std::to_string(id);
    c.anchor = TextAnchor{0, std::move(quote), std::move(prefix), std::move(suffix), "Clause"};
    c.text = "Comment " + std::to_string(id);
    c.author = "Ann";
    c.created = "2024-03-01T10:00:00Z";
    c.replies = {Reply{"Bob", "2024-03-02T10:00:00Z", "Reply"}};
    return c;
}

// The redline of an earlier and a later version, as its preview reads.
DisplayDocument redline_preview() {
    // The numbers on the right count every paragraph of the preview, while a carried anchor counts
    // only those of the later side. There 3 and 5 drop out, so preview paragraph 4 becomes 3 and 6
    // becomes 4.
    return document({story("Document", StoryKind::Body,
                           {
                               plain("The Buyer pays the price."),                                         // 0
                               para({run("The fee is "), run("100", D), run("120", I), run(" pounds.")}),  // 1
                               para({run("Keep this "), run("drop these words", D), run(" end.")}),        // 2
                               para({run("Removed clause.", D)}, D),                                       // 3
                               plain("Next paragraph stays."),                                             // 4
                               para({run("Moved sentence here.", MF)}, MF),                                // 5
                               para({run("Moved sentence here.", MT)}, MT),                                // 6
                           })});
}

// Of eight earlier comments six are carried: the seventh is resolved, and the uid of the eighth is
// already in the later file.
TEST(CarryOpenComments, EachCommentFindsItsPlaceAndState) {
    CommentFile earlier = new_comment_file();
    earlier.tags = {"Pricing"};
    earlier.tag_colours = {{"Pricing", "teal"}};
    earlier.comments = {
        on(1, "pays", "The Buyer ", " the price."),
        on(2, "is 10", "The fee ", "0 pounds."),
        on(3, "drop these", "Keep this ", " words end."),
        on(4, "Removed"),
        on(5, "sentence", "Moved ", " here."),
        on(6, "not in the earlier text"),
        on(7, "Next"),
        on(8, "stays"),
    };
    earlier.comments[1].tags = {"Pricing"};
    earlier.comments[6].resolved = Resolved{"Bob", ""};  // resolved: stays behind
    CommentFile later = new_comment_file();
    later.tags = {"PRICING"};
    // New ids are drawn from the later file, so the six become 20 to 25 and next_id ends at 26.
    later.next_id = 20;
    // Its id is 99, not 8, so a check by id would miss that this comment is already here.
    later.comments = {on(99, "stays")};
    later.comments[0].uid = "uid8";  // already carried

    const CarryReport report = carry_open_comments(earlier, "0123456789abcdef", "v1.docx", later, redline_preview());
    EXPECT_EQ(report, (CarryReport{6, 2, 2, 2}));
    ASSERT_EQ(later.comments.size(), 7u);

    // Worked through for uid2: "is 10" ends inside "100" in the earlier "The fee is 100 pounds.".
    // The later text has "120" there, so the quote becomes "is 120" and the suffix shrinks from "0
    // pounds." to " pounds.".
    struct Expected {
        std::uint32_t id;
        std::string uid;
        TextAnchor anchor;
        CarriedState state;
    } expected[] = {
        {20, "uid1", {0, "pays", "The Buyer ", " the price.", ""}, CarriedState::NotChanged},
        // The quote grows over the deleted and the inserted run it touches.
        {21, "uid2", {1, "is 120", "The fee ", " pounds.", ""}, CarriedState::Changed},
        // Nothing left of the words: an empty quote where they stood.
        {22, "uid3", {2, "", "Keep this ", " end.", ""}, CarriedState::Deleted},
        // The paragraph is gone: the start of the next one that remains.
        {23, "uid4", {3, "", "", "Next paragraph stays.", ""}, CarriedState::Deleted},
        // Moved whole with its context: not changed, at its new place.
        {24, "uid5", {4, "sentence", "Moved ", " here.", ""}, CarriedState::NotChanged},
        // Not found in the earlier text: the anchor as it was.
        {25, "uid6", {0, "not in the earlier text", "", "", "Clause"}, CarriedState::Changed},
    };
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        // Index 0 holds the comment that was there before, so row k belongs to comment k + 1,
        // whose text still bears its earlier id.
        const TextComment& c = later.comments[k + 1];
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(c.id, expected[k].id);
        EXPECT_EQ(c.uid, expected[k].uid);
        EXPECT_EQ(c.anchor, expected[k].anchor);
        ASSERT_TRUE(c.carried);
        EXPECT_EQ(*c.carried, (Carried{"0123456789abcdef", "v1.docx", expected[k].state}));
        EXPECT_EQ(c.text, "Comment " + std::to_string(k + 1));
        EXPECT_EQ(c.replies.size(), 1u);
        EXPECT_FALSE(c.resolved);
    }
    EXPECT_EQ(later.next_id, 26u);
    // The tag takes the later list's spelling, with the earlier colour.
    EXPECT_EQ(later.comments[2].tags, (std::vector<std::string>{"PRICING"}));
    EXPECT_EQ(later.tag_colours, (std::map<std::string, std::string>{{"PRICING", "teal"}}));

    // Carrying again changes nothing.
    const CommentFile after = later;
    // All the open uids are now in the later file, so each comment is skipped and next_id does not
    // move on.
    EXPECT_EQ(carry_open_comments(earlier, "0123456789abcdef", "v1.docx", later, redline_preview()), CarryReport{});
    EXPECT_EQ(later, after);
}

// With no later paragraph to fall back on, the comment is still carried, to paragraph 0 with an
// empty quote and context, and counted as deleted.
TEST(CarryOpenComments, NoParagraphLeftOnTheLaterSide) {
    CommentFile earlier = new_comment_file();
    earlier.comments = {on(1, "Removed")};
    CommentFile later = new_comment_file();
    const DisplayDocument redline =
        document({story("Document", StoryKind::Body, {para({run("Removed clause.", D)}, D)})});
    EXPECT_EQ(carry_open_comments(earlier, "h", "", later, redline), (CarryReport{1, 0, 0, 1}));
    EXPECT_EQ(later.comments[0].anchor, (TextAnchor{0, "", "", "", "Clause"}));
    EXPECT_EQ(later.comments[0].carried->from_name, "");
}

// Members are built in the order they are declared, so temp must stay first: the paths below are
// derived from its folder.
class CarryFiles : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path earlier = temp.path / "v1.docx";
    fs::path later = temp.path / "v2.docx";
    fs::path folder = temp.path / "comments";

    void SetUp() override {
        write_docx(earlier, docx(p("The Buyer pays the price.") + p("The fee is 100 pounds a month.") +
                                 p("This clause goes.") + p("Delivery is free.")));
        write_docx(later,
                   docx(p("The Buyer pays the price.") + p("The fee is 120 pounds a month.") + p("Delivery is free.")));
    }

    // Opens, adds and saves in one go, so each call adds to the file that the call before it
    // wrote. An ASSERT in a helper leaves only the helper: after a failure the test itself runs
    // on, marked as failed.
    void comment(const std::string& quote, bool resolve = false) {
        auto store = open_comment_store(earlier, folder);
        ASSERT_TRUE(store) << store.error().to_string();
        auto anchor = add_text_comment(*store, quote, std::nullopt);
        ASSERT_TRUE(anchor) << anchor.error().to_string();
        const std::uint32_t id = append_comment(store->file, *anchor, "Look at " + quote, {}, "Ann");
        if (resolve) set_comment_resolved(store->file, id, "Ann");
        ASSERT_TRUE(store_comments(*store));
    }

    // The path is worked out from the bytes of the document, so v2.docx must exist when this is
    // called.
    fs::path later_file() { return comment_file_path(folder, file_bytes(later)); }
};

// The result has two layers: the outer one says whether the carry failed, the inner one whether
// there was anything to carry. A missing comment file and one with only a resolved comment both
// leave the inner one empty.
TEST_F(CarryFiles, NothingToCarryWritesNothing) {
    auto none = carry_comments(earlier, later, folder, folder);
    ASSERT_TRUE(none) << none.error().to_string();
    EXPECT_FALSE(*none);
    comment("Delivery", true);
    none = carry_comments(earlier, later, folder, folder);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_FALSE(fs::exists(later_file()));
}

TEST_F(CarryFiles, CarriedOnceThenNeverAgain) {
    comment("pays");
    comment("100 pounds");
    comment("This clause");
    const std::string earlier_file = file_bytes(comment_file_path(folder, file_bytes(earlier)));

    auto report = carry_comments(earlier, later, folder, folder);
    ASSERT_TRUE(report) << report.error().to_string();
    ASSERT_TRUE(*report);
    EXPECT_EQ(**report, (CarryReport{3, 1, 1, 1}));

    auto opened = open_comment_store(later, folder);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->file.comments.size(), 3u);
    EXPECT_EQ(opened->file.comments[0].anchor.quote, "pays");
    EXPECT_EQ(opened->file.comments[1].anchor.quote, "120 pounds");
    EXPECT_EQ(opened->file.comments[2].anchor.quote, "");
    EXPECT_EQ(opened->file.comments[2].carried->state, CarriedState::Deleted);
    EXPECT_EQ(opened->file.comments[0].carried->from, content_hash_text(file_bytes(earlier)));
    EXPECT_EQ(opened->file.comments[0].carried->from_name, "v1.docx");
    EXPECT_EQ(opened->file.tags, new_comment_file().tags);

    const std::string later_bytes = file_bytes(later_file());
    const auto written_at = fs::last_write_time(later_file());
    auto again = carry_comments(earlier, later, folder, folder);
    ASSERT_TRUE(again);
    // Unlike the empty value in the test above, this is a report of zeros: there are open
    // comments, but all three were carried before.
    EXPECT_EQ(*again, (CarryReport{}));
    EXPECT_EQ(file_bytes(later_file()), later_bytes);
    // Equal bytes could also come from writing the same content again; the unchanged time speaks
    // against a rewrite.
    EXPECT_EQ(fs::last_write_time(later_file()), written_at);
    EXPECT_EQ(file_bytes(comment_file_path(folder, file_bytes(earlier))), earlier_file);
}

TEST_F(CarryFiles, FailuresWriteNothing) {
    comment("pays");
    // A later comment file that cannot be read is left as it is.
    fs::create_directories(folder);
    // This is valid JSON with a number where the list of comments belongs, so reading fails on
    // shape and not on syntax.
    ASSERT_TRUE(write_file(later_file(), "{\"version\": 1, \"comments\": 3}"));
    auto refused = carry_comments(earlier, later, folder, folder);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().messages[0], "cannot read " + later_file().string());
    EXPECT_EQ(file_bytes(later_file()), "{\"version\": 1, \"comments\": 3}");
    fs::remove(later_file());

    auto missing = carry_comments(earlier, temp.path / "v3.docx", folder, folder);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "No such file or directory");  // no path added

    ASSERT_TRUE(write_file(temp.path / "v3.docx", "not a package"));
    auto not_zip = carry_comments(earlier, temp.path / "v3.docx", folder, folder);
    ASSERT_FALSE(not_zip);
    EXPECT_EQ(not_zip.error().messages[0], "not a zip archive");
    EXPECT_FALSE(fs::exists(later_file()));
}

}  // namespace
}  // namespace vantorel
