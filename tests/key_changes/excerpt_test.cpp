// A change quoted with its marks and a little context, cut at word
// boundaries, with ellipses where text was left out.

#include "outputs/key_changes/excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "key_changes/print.h"

namespace vantorel {
namespace {

using enum RevisionMark;

// The defaults describe untouched text, so a test names only the mark or the formatting flag that
// it is about.
DisplayRun run(std::string text, RevisionMark mark = None, bool formatting = false) {
    DisplayRun r;
    r.text = std::move(text);
    r.mark = mark;
    r.formatting_changed = formatting;
    return r;
}

DisplayParagraph paragraph(std::vector<DisplayRun> runs) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    return p;
}

// Everything goes into one body story, so a test's blocks are all that marked_excerpt can find a
// change in.
DisplayDocument document(std::vector<DisplayBlock> blocks) {
    DisplayDocument preview;
    preview.stories.push_back(Story{"Document", StoryKind::Body, std::move(blocks)});
    return preview;
}

// "www www ..." of exactly `length` characters, ending in a letter.
std::string words(std::size_t length, char letter = 'w') {
    // The text grows in steps of a letter triple and a space, then is cut to size, so spaces stand
    // at indexes 3, 7, 11 and so on. A cut that ends on a space gets a letter instead: words(4) is
    // first "www " and becomes "wwww". The length must be at least 1, because back() needs a
    // character.
    std::string text;
    while (text.size() < length) text += text.empty() ? std::string(3, letter) : " " + std::string(3, letter);
    text.resize(length);
    if (text.back() == ' ') text.back() = letter;
    return text;
}

// Dropping the marks lets a test compare the text without caring where it splits into pieces.
std::string joined(const MarkedExcerpt& excerpt) {
    std::string out;
    for (const ExcerptPiece& piece : excerpt.pieces) out += piece.text;
    return out;
}

TEST(MarkedExcerpt, FormattingOnlyParagraphsAreCutAtAWordWithinTheFirst140Characters) {
    const std::string text = words(500);
    const MarkedExcerpt cut = marked_excerpt(document({paragraph({run(text, None, true)})}), 0);
    EXPECT_TRUE(cut.formatting_only);
    // With spaces at every fourth index, the last one at or before 140 is at 139, so the excerpt
    // keeps 139 characters and then adds a space and the ellipsis.
    const std::size_t space = text.rfind(' ', 140);
    ASSERT_EQ(cut.pieces.size(), 1u);
    EXPECT_EQ(cut.pieces[0].text, text.substr(0, space) + " \u2026");

    // A text of 100 characters is under the limit and comes back whole, with no ellipsis.
    const std::string short_text = words(100);
    const MarkedExcerpt whole = marked_excerpt(document({paragraph({run(short_text, None, true)})}), 0);
    EXPECT_TRUE(whole.formatting_only);
    EXPECT_EQ(whole.pieces, (std::vector<ExcerptPiece>{{short_text, None}}));
}

TEST(MarkedExcerpt, AReplacedWordInALongClauseKeepsWordBoundedContextOnEachSide) {
    const std::string before = words(300, 'a') + " ";
    const std::string after = " " + words(300, 'b');
    const MarkedExcerpt excerpt =
        marked_excerpt(document({paragraph({run(before), run("old", Deleted), run("new", Inserted), run(after)})}), 0);
    EXPECT_FALSE(excerpt.formatting_only);
    ASSERT_EQ(excerpt.pieces.size(), 4u);
    EXPECT_TRUE(excerpt.pieces[0].text.starts_with("\u2026aaa")) << excerpt.pieces[0].text;
    EXPECT_TRUE(excerpt.pieces[0].text.ends_with("aaa ")) << excerpt.pieces[0].text;
    // The ellipsis takes three bytes in UTF-8 and size() counts bytes, hence 3 on top of at most
    // 61 characters of context.
    EXPECT_LE(excerpt.pieces[0].text.size(), 3 + 61u);
    EXPECT_EQ(excerpt.pieces[1], (ExcerptPiece{"old", Deleted}));
    EXPECT_EQ(excerpt.pieces[2], (ExcerptPiece{"new", Inserted}));
    EXPECT_TRUE(excerpt.pieces[3].text.starts_with(" bbb")) << excerpt.pieces[3].text;
    // The two sides differ: the closing ellipsis has a space before it, while the opening one
    // touches the first word kept.
    EXPECT_TRUE(excerpt.pieces[3].text.ends_with("bbb \u2026")) << excerpt.pieces[3].text;
    EXPECT_EQ(excerpt.pieces[3].mark, None);
}

TEST(MarkedExcerpt, WhereTheChangeStandsDecidesTheEllipses) {
    // At the start of the paragraph: no leading ellipsis.
    const MarkedExcerpt start =
        marked_excerpt(document({paragraph({run("Added", Inserted), run(" words follow here.")})}), 0);
    // The excerpt reaches both ends of this short paragraph, so nothing is left out and neither
    // side has an ellipsis.
    EXPECT_EQ(start.pieces, (std::vector<ExcerptPiece>{{"Added", Inserted}, {" words follow here.", None}}));

    // Three hundred characters in: "…" directly followed by a word.
    const MarkedExcerpt deep =
        marked_excerpt(document({paragraph({run(words(300) + " "), run("new", Inserted), run(".")})}), 0);
    ASSERT_FALSE(deep.pieces.empty());
    EXPECT_TRUE(deep.pieces[0].text.starts_with("\u2026www")) << deep.pieces[0].text;

    // A long insertion keeps its first and last 130 characters.
    const std::string inserted = words(400, 'i');
    const MarkedExcerpt passage = marked_excerpt(document({paragraph({run(inserted, Inserted)})}), 0);
    // Of 400 characters, indexes 0 to 129 and 270 to 399 stay. Both cuts fall inside a word here,
    // so a long change is cut by count, unlike the context around it. The ellipsis between the
    // halves is a piece of its own without a mark.
    ASSERT_EQ(passage.pieces.size(), 3u);
    EXPECT_EQ(passage.pieces[0], (ExcerptPiece{inserted.substr(0, 130), Inserted}));
    EXPECT_EQ(passage.pieces[1], (ExcerptPiece{" \u2026 ", None}));
    EXPECT_EQ(passage.pieces[2], (ExcerptPiece{inserted.substr(270), Inserted}));
}

TEST(MarkedExcerpt, WhiteSpaceCollapsesAndARowJoinsItsCells) {
    const MarkedExcerpt spaced =
        marked_excerpt(document({paragraph({run("Pay\t\u00A0 within "), run("  ten", Inserted), run(" days.")})}), 0);
    // The tab, no-break space and space inside the first run shrink to one space. Collapsing stops
    // where the mark changes, so the space that ends "within " and the one that starts " ten" both
    // remain.
    EXPECT_EQ(joined(spaced), "Pay within  ten days.");  // a space of each mark stays

    DisplayRow row;
    for (auto [text, mark] : {std::pair{"Rent", None}, std::pair{"200", Inserted}}) {
        DisplayCell cell;
        cell.blocks.push_back(paragraph({run(text, mark)}));
        row.cells.push_back(std::move(cell));
    }
    DisplayTable table;
    table.rows.push_back(std::move(row));
    const MarkedExcerpt cells = marked_excerpt(document({DisplayBlock(std::move(table))}), 0);
    // The cell separator joins the unmarked piece before it, which leaves the inserted piece
    // holding the cell's own text alone.
    EXPECT_EQ(cells.pieces, (std::vector<ExcerptPiece>{{"Rent | ", None}, {"200", Inserted}}));

    // With no change in the preview, index 0 finds nothing and the result equals a default
    // excerpt.
    EXPECT_EQ(marked_excerpt(document({paragraph({run("plain")})}), 0), MarkedExcerpt{});
}

}  // namespace
}  // namespace vantorel
