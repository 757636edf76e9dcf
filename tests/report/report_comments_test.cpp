/*
 * Tests for the cards that render_word_comments draws for Word comments. A test builds a
 * PlacedComment with comment(), draws it into a ReportWriter, and reads the writer's pages back as
 * items, so no PDF is written or parsed. The wording is covered by one table of cases, while
 * colours, geometry and page breaks have tests of their own. Drawing advances writer.y and may add
 * pages, so checks that look at a whole page need a writer that holds one card only.
 */
#include "outputs/report/report_comments.h"

#include <gtest/gtest.h>

#include <memory>

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::find_text_containing;
using test::page_items;

// Ends each text item with "|", so a search can also check where an item stops. "Ann|" matches
// only if no blank follows the name, and "2024-03-05|" only if the time was cut off.
std::string all_text(const ReportWriter& writer) {
    std::string out;
    for (const ReportPage& page : writer.pages)
        for (const auto& t : page_items<page_item::Text>(page)) out += t.text + "|";
    return out;
}

// Gives each comment a full timestamp and the Original version, so that a test changes only the
// field it is about.
PlacedComment comment(std::string author, std::string text, std::string quote = "") {
    PlacedComment c;
    c.author = std::move(author);
    c.text = std::move(text);
    c.quote = std::move(quote);
    c.date = "2024-03-05T10:20:30Z";
    c.version = CommentVersion::Original;
    return c;
}

class WordCommentCards : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test draws with fonts that did
    // not load. The page is started here because some tests read or set writer.y before drawing.
    void SetUp() override {
        ASSERT_TRUE(builtin_fonts()) << "the built-in report fonts do not load";
        writer = make_report_writer(builtin_fonts());
        start_page(writer);
    }
    ReportWriter writer;
};

TEST_F(WordCommentCards, HeaderQuoteAndText) {
    struct Case {
        const char* name;
        PlacedComment comment;
        bool reply;
        std::vector<std::string> present;
        // Strings that must not appear in the drawn text, which is how the cases check that
        // something was left out.
        std::vector<std::string> absent;
    };
    PlacedComment resolved = comment("Ann", "Storage is billed separately.", "storage charges");
    resolved.done = true;
    PlacedComment short_date = comment("Ann", "Fine.");
    // A date without a day is not shown in part: the case expects no "2024" at all.
    short_date.date = "2024-03";
    PlacedComment no_date = comment("Ann", "Fine.");
    no_date.date.reset();
    PlacedComment plain_date = comment("Ann", "Fine.");
    plain_date.date = "2024-03-05";
    PlacedComment both = comment("Ann", "Fine.");
    both.version = CommentVersion::Both;
    PlacedComment revised = comment("Ann", "Fine.");
    revised.version = CommentVersion::Revised;
    // 117 + 3 + 30 makes 150 characters. A cut after 120 falls just behind the three blanks, and
    // the case expects the ellipsis right after the last q, so the blanks at the cut must go as
    // well.
    const std::string q150 = std::string(117, 'q') + "   " + std::string(30, 'z');
    const std::string q120 = std::string(120, 'q');
    // The reply is given a quote on purpose, and its case looks for the absence of the opening
    // quotation mark. The last case has a text of white space only and expects the quote to be
    // drawn all the same.
    const Case cases[] = {
        {"plain",
         comment("  Ann ", "  Is thirty days usual?\n", " thirty days "),
         false,
         {"Ann|", "Original", "2024-03-05|", "“thirty days”", "Is thirty days usual?"},
         {"Resolved", "10:20"}},
        {"resolved", resolved, false, {"Resolved", "“storage charges”"}, {}},
        {"reply has no quote", comment("Bob", "Yes.", "thirty days"), true, {"Bob", "Yes."}, {"“"}},
        {"no author", comment(" \t", "Fine."), false, {"Unknown author"}, {}},
        {"short date", short_date, false, {"Ann"}, {"2024"}},
        {"no date", no_date, false, {"Ann"}, {"2024"}},
        {"date only", plain_date, false, {"2024-03-05"}, {}},
        {"both versions", both, false, {"Both versions"}, {}},
        {"revised", revised, false, {"Revised"}, {"Original"}},
        {"quote of 150 is cut", comment("Ann", "Fine.", q150), false, {"“" + std::string(117, 'q') + "…”"}, {"z"}},
        {"quote of 120 is whole", comment("Ann", "Fine.", q120), false, {"“" + q120 + "”"}, {"…"}},
        {"white-space text", comment("Ann", " \n ", "words"), false, {"“words”"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new writer for each case, since text left by an earlier case would upset the absent
        // list.
        ReportWriter w = make_report_writer(builtin_fonts());
        start_page(w);
        render_word_comments(w, c.comment, c.reply);
        // Not const, because the loop below removes the separators that line ends put inside the
        // long quotes. Only a "|" between two q's goes, so "Ann|" and the date keep theirs.
        std::string text = all_text(w);
        // A quote longer than a line is split into items at the line end.
        for (std::size_t at; (at = text.find("q|q")) != std::string::npos;) text.erase(at + 1, 1);
        for (const auto& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << " in " << text;
        for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << " in " << text;
    }
}

TEST_F(WordCommentCards, ColoursOfOpenAndResolvedComments) {
    PlacedComment open = comment("Ann", "Open text.", "quoted");
    render_word_comments(writer, open, false);
    EXPECT_EQ(find_text_containing(writer, "Ann")->colour, rgb(0x1B1B1B));
    EXPECT_EQ(find_text_containing(writer, "Ann")->font, kBuiltinBold);
    EXPECT_EQ(find_text_containing(writer, "Original")->colour, rgb(0x5F5F5F));
    EXPECT_EQ(find_text_containing(writer, "quoted")->colour, rgb(0x5F5F5F));
    EXPECT_EQ(find_text_containing(writer, "quoted")->font, kBuiltinItalic);
    EXPECT_EQ(find_text_containing(writer, "Open")->colour, rgb(0x1B1B1B));
    EXPECT_EQ(find_text_containing(writer, "Open")->size, 9.5f);

    // A separate writer, so that the loop over all text items sees the resolved card alone.
    ReportWriter done_writer = make_report_writer(builtin_fonts());
    PlacedComment done = comment("Ann", "Done text.", "quoted");
    done.done = true;
    render_word_comments(done_writer, done, false);
    // Resolving replaces both the dark and the grey text colour of an open card with one lighter
    // grey.
    for (const auto& t : page_items<page_item::Text>(done_writer.pages.back()))
        EXPECT_EQ(t.colour, rgb(0x8A8A8A)) << t.text;
    EXPECT_EQ(find_text_containing(done_writer, "Resolved")->font, kBuiltinBold);
}

TEST_F(WordCommentCards, CardGeometryAndReplyIndent) {
    // Taken before drawing, which moves the cursor below the card.
    const float start = writer.y;
    render_word_comments(writer, comment("Ann", "Text."), false);
    const auto& items = writer.pages.back().items;
    // The least a card can hold here is a fill, some text and an outline. The fill comes first so
    // that it lies under the text, and the outline comes last.
    ASSERT_GE(items.size(), 3u);
    const auto* fill = std::get_if<page_item::FilledShape>(&items.front());
    const auto* outline = std::get_if<page_item::OutlinedShape>(&items.back());
    ASSERT_TRUE(fill && outline);
    EXPECT_FLOAT_EQ(fill->x, kContentLeft + 8);
    EXPECT_FLOAT_EQ(fill->width, kContentRight - kContentLeft - 8);
    EXPECT_FLOAT_EQ(fill->y, start);
    EXPECT_EQ(fill->colour, rgb(0xF6F6F6));
    EXPECT_FLOAT_EQ(fill->corner_radius, 3);
    EXPECT_EQ(outline->colour, rgb(0xE3E3E3));
    EXPECT_FLOAT_EQ(outline->height, fill->height);
    // Header 8.5 and one text line of 9.5, with the card's padding.
    const float header = 1.3f * 8.5f, body = 1.3f * 9.5f;
    // In numbers: 6 + 11.05 + 1.5 + 12.35 + 1.5 + 4.5 = 36.9. The cursor then ends 4 below the
    // card, at start + 40.9.
    EXPECT_NEAR(fill->height, 6 + header + 1.5f + body + 1.5f + 4.5f, 0.01f);
    EXPECT_NEAR(writer.y, start + fill->height + 4, 0.01f);
    // The text starts 6 inside the card's left edge (14 - 8). A reply keeps that distance (30 -
    // 24), with the whole card moved 16 further right.
    EXPECT_FLOAT_EQ(find_text_containing(writer, "Ann")->x, kContentLeft + 14);

    ReportWriter w = make_report_writer(builtin_fonts());
    render_word_comments(w, comment("Bob", "Reply."), true);
    const auto* reply_fill = std::get_if<page_item::FilledShape>(&w.pages.back().items.front());
    ASSERT_TRUE(reply_fill);
    EXPECT_FLOAT_EQ(reply_fill->x, kContentLeft + 24);
    EXPECT_FLOAT_EQ(find_text_containing(w, "Bob")->x, kContentLeft + 30);
}

TEST_F(WordCommentCards, CardReachingTheBottomGoesOnOnTheNextPage) {
    // Room for the header and a first line of text, but not for the long text below.
    writer.y = writer.bottom - 40;
    std::string text;
    for (int i = 0; i < 40; ++i) text += "A long comment text that takes several lines on the card. ";
    render_word_comments(writer, comment("Ann", text), false);
    ASSERT_EQ(writer.pages.size(), 2u);
    // Each page has to hold a complete piece of the card, with its own fill and outline.
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const auto& items = writer.pages[p].items;
        const auto* fill = std::get_if<page_item::FilledShape>(&items.front());
        const auto* outline = std::get_if<page_item::OutlinedShape>(&items.back());
        ASSERT_TRUE(fill && outline);
        EXPECT_FLOAT_EQ(fill->y, p == 0 ? writer.bottom - 40 : kContentTop);
        // The box may pass the bottom of the content area by up to 3, but no text may.
        EXPECT_LE(fill->y + fill->height, kContentBottom + 3);
        for (const auto& t : page_items<page_item::Text>(writer.pages[p])) EXPECT_LT(t.y, kContentBottom);
    }
    // The header stays on the first piece; the text goes on.
    EXPECT_NE(all_text(writer).find("Ann"), std::string::npos);
    // The second piece must carry text and not be just an empty box.
    EXPECT_FALSE(page_items<page_item::Text>(writer.pages[1]).empty());
}

TEST_F(WordCommentCards, StartsANewPageWhenTheHeaderDoesNotFit) {
    // By the sizes in the geometry test, padding and header take 17.05, and a first text line
    // brings that to 30.9. So 20 is too little for both, while the 40 of the test before is
    // enough.
    writer.y = writer.bottom - 20;
    render_word_comments(writer, comment("Ann", "Text."), false);
    ASSERT_EQ(writer.pages.size(), 2u);
    // Nothing may stay behind on the old page, not even an empty fill.
    EXPECT_TRUE(writer.pages[0].items.empty());
}

}  // namespace
}  // namespace vantorel
