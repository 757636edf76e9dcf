// The worked examples, each taken through the whole chain: change list and
// change texts, comparison view, and the rows shown in only-changes mode.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/view/change_text.h"
#include "document/view/shown.h"
#include "document/view/view.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

// Gives each kind of view row its own form, so that a title cannot be mistaken for a paragraph
// with the same words: titles stand in brackets and table rows get a prefix. Paragraph text joins
// the runs whatever their mark, which is why deleted and inserted words appear together, as in
// «Pay tentwenty days and net».
std::string row_text(const ViewRow& row) {
    if (const auto* title = row.as_title()) return "[" + title->text + "]";
    std::string text;
    if (const auto* paragraph = row.as_paragraph()) {
        for (const DisplayRun& r : paragraph->paragraph.runs) text += r.text;
        return text;
    }
    // Reached when the row is neither title nor paragraph, so it has to be a table row; the
    // pointer is used without a check.
    return "row: " + change_text_with_tab(ChangeTarget{&row.as_table_row()->row});
}

std::vector<std::string> describe_rows(const ComparisonView& view) {
    std::vector<std::string> out;
    for (const ViewRow& row : view.rows) out.push_back(row_text(row));
    return out;
}

// "row: comment comment* ..." in row order; a star marks a reply.
std::vector<std::string> describe_comments(const ComparisonView& view) {
    std::vector<std::string> out;
    // Goes by row index and looks each one up, which gives row order however the container is
    // sorted. Rows without comments are left out.
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        auto found = view.row_comments.find(r);
        if (found == view.row_comments.end()) continue;
        std::string line = std::to_string(r) + ":";
        for (const RowComment& entry : found->second)
            line += " " + std::to_string(entry.comment) + (entry.reply ? "*" : "");
        out.push_back(line);
    }
    return out;
}

std::string describe_shown(const std::vector<ShownRow>& shown) {
    std::string out;
    for (const ShownRow& item : shown) {
        if (!out.empty()) out += ", ";
        // A gap prints how many rows it hides, other entries the index of the row in the view.
        // «gap 4, 4» is thus four hidden rows followed by row 4.
        out += item.as_gap() ? "gap " + std::to_string(item.as_gap()->count) : std::to_string(item.as_row()->index);
    }
    return out;
}

// Row 5 changes and keeps one neighbour on each side. Rows 0 to 3 become a gap of 4 and rows 7 to
// 9 a gap of 3.
DisplayDocument ten_rows() {
    std::vector<DisplayBlock> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.emplace_back(i == 5 ? para({run("r5 "), run("new", I)}) : plain("r" + std::to_string(i)));
    return document({story("Document", StoryKind::Body, std::move(blocks))});
}

// Both changes are in the second paragraph, so the list of change rows names row 1 twice, once for
// each change.
DisplayDocument pay_document() {
    DisplayParagraph pay = para({run("Pay "), run("ten", D), run("twenty", I), run(" days and "), run("net", I)});
    return document({story("Document", StoryKind::Body, {plain("Terms"), pay, plain("End")})});
}

// The header has no change and gets no rows in the expected view. The footnote title is two rows
// above the change, beyond the one neighbour otherwise kept, and still stays visible.
DisplayDocument footnote_document() {
    return document({
        story("Document", StoryKind::Body, {plain("See the note.")}),
        story("Footnotes", StoryKind::Footnotes, {plain("1 First note."), para({run("2 Second "), run("amended", I)})}),
        story("Header (default pages, section 1)", StoryKind::Header, {plain("Draft")}),
    });
}

// Shared by both comment examples; the deleted «x» makes row 1 the only changed row.
DisplayDocument two_paragraphs() {
    return document({story("Document", StoryKind::Body, {plain("Hello world"), para({run("Second "), run("x", D)})})});
}

// The first comment is placed on row 1. The second has no anchor, so the view adds a closing title
// row and puts it there, which gives «2: 1».
std::vector<PlacedComment> unanchored(const DisplayDocument&) {
    PlacedComment placed, lost;
    placed.anchor = PlacedAnchor{0, 1};
    return {placed, lost};
}

// The original carries a comment and a reply to it; the revised document
// carries the same comment unchanged.
std::vector<PlacedComment> reply_to_shared(const DisplayDocument& redline) {
    // Wraps the first five bytes of a paragraph in a start and an end anchor with the same id.
    auto anchored = [](DisplayParagraph p, const char* id) {
        p.comment_anchors = {{id, 0, CommentAnchorKind::Start}, {id, 5, CommentAnchorKind::End}};
        return p;
    };
    // Static, so that whatever the returned comments refer to in these documents and lists remains
    // valid after the function returns.
    static const DisplayDocument original = document(
        {story("Document", StoryKind::Body, {anchored(plain("Hello world"), "1"), anchored(plain("Second x"), "2")})});
    static const DisplayDocument revised =
        document({story("Document", StoryKind::Body, {anchored(plain("Hello world"), "4"), plain("Second")})});
    // The second entry names «1» as its parent. Its own anchor is in the second paragraph, yet the
    // view is expected to show it on row 0, right after the comment it answers.
    static const std::vector<WordComment> original_comments = {
        {"1", "Ann", "A", "Why?", "2024-01-01T00:00:00Z", std::nullopt, false},
        {"2", "Bob", "B", "Because.", "2024-01-02T00:00:00Z", "1", false},
    };
    // The id is «4» here and «1» in the original, while author, text and date agree, so the match
    // cannot rest on the id.
    static const std::vector<WordComment> revised_comments = {
        {"4", "Ann", "A", "Why?", "2024-01-01T00:00:00Z", std::nullopt, false},
    };
    std::vector<PlacedComment> placed = place_word_comments(redline, CommentedDocument{original, original_comments},
                                                            CommentedDocument{revised, revised_comments});
    // Three comments go in and two come out, because the shared one is merged into a single entry
    // marked Both.
    EXPECT_EQ(placed.size(), 2u);
    // ASSERT macros return without a value and cannot be used in a function that returns one, so
    // an if guards the access instead.
    if (!placed.empty()) {
        EXPECT_EQ(placed[0].version, CommentVersion::Both);
    }
    return placed;
}

// One scenario with what each stage of the chain should give. The document and comments are
// functions, so they are built only when their turn comes.
struct Example {
    const char* name;
    std::function<DisplayDocument()> make;
    std::function<std::vector<PlacedComment>(const DisplayDocument&)> comments;
    std::vector<std::string> change_texts;
    std::vector<std::string> rows;
    std::vector<std::size_t> change_rows;
    std::vector<std::string> row_comments;
    std::string shown;  // only changes, comments shown
};

TEST(Examples, ThroughTheWholeChain) {
    auto none = [](const DisplayDocument&) { return std::vector<PlacedComment>{}; };
    const std::vector<Example> examples = {
        {"Pay ten→twenty days: two changes in one paragraph",
         pay_document,
         none,
         {"tentwenty", "net"},
         {"Terms", "Pay tentwenty days and net", "End"},
         {1, 1},
         {},
         "0, 1, 2"},
        {"rows 0 to 9 with one change on row 5",
         ten_rows,
         none,
         {"r5 new"},
         {"r0", "r1", "r2", "r3", "r4", "r5 new", "r6", "r7", "r8", "r9"},
         {5},
         {},
         "gap 4, 4, 5, 6, gap 3"},
        {"a changed footnote",
         footnote_document,
         none,
         {"2 Second amended"},
         {"See the note.", "[Footnotes]", "1 First note.", "2 Second amended"},
         {3},
         {},
         "gap 1, 1, 2, 3"},
        {"an unanchored comment",
         two_paragraphs,
         unanchored,
         {"Second x"},
         {"Hello world", "Second x", "[Comments not found in the text]"},
         {1},
         {"1: 0", "2: 1"},
         "0, 1, 2"},
        {"a reply to a comment both documents carry",
         two_paragraphs,
         reply_to_shared,
         {"Second x"},
         {"Hello world", "Second x"},
         {1},
         {"0: 0 1*"},
         "0, 1"},
    };
    for (const Example& example : examples) {
        SCOPED_TRACE(example.name);
        // Kept in a variable because the changes point into its stories while their texts are
        // read.
        const DisplayDocument doc = example.make();
        std::vector<std::string> texts;
        for (const BlockChange& change : changed_blocks(doc.stories)) texts.push_back(change_text(change));
        EXPECT_EQ(texts, example.change_texts);

        // The comments are placed against this same document, so that their anchors fit the rows
        // built from it.
        ComparisonView view = build_view_model(doc, example.comments(doc));
        EXPECT_EQ(describe_rows(view), example.rows);
        // Holds one row index for each change, in the order of the change list, so its length must
        // equal the number of texts checked above.
        EXPECT_EQ(view.change_rows, example.change_rows);
        EXPECT_EQ(describe_comments(view), example.row_comments);
        EXPECT_EQ(describe_shown(visible_rows(view, true, {}, true, {})), example.shown);
    }
}

}  // namespace
}  // namespace vantorel
