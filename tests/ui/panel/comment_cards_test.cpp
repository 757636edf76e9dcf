// The Word comment cards of a row: their header, quote and body lines, the
// chip, and the cards of a comparison whose documents carry comments and
// replies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "ui/window/panel/comment_cards.h"

namespace vantorel {
namespace {

// Builds a comment by hand with just these six fields set; whatever else PlacedComment holds keeps
// its default. The default arguments give an unresolved comment of the revised document without a
// quote, so each case spells out only what it varies.
PlacedComment comment(std::string author, std::optional<std::string> date, std::string text, std::string quote = "",
                      CommentVersion version = CommentVersion::Revised, bool done = false) {
    PlacedComment c;
    c.author = std::move(author);
    c.date = std::move(date);
    c.text = std::move(text);
    c.quote = std::move(quote);
    c.version = version;
    c.done = done;
    return c;
}

TEST(CommentCard, HeaderOfAuthorVersionAndDate) {
    const PanelPalette palette = test::light_palette();
    // The member called comment hides the helper only inside the struct, so the initialisers below
    // still call the function.
    const struct {
        const char* why;
        PlacedComment comment;
        std::string author;
        std::string version;
        // A date shows only if the text starts with ten bytes of the form 2024-05-01; what
        // follows, be it a time or a letter, is dropped. "2024-05-0" and a two-byte letter has its
        // tenth byte in the middle of that letter, so no date is shown. The literal with \xFF is
        // split in two because the escape would otherwise swallow the digits 01.
        std::optional<std::string> date;
    } cases[] = {
        {"blank author", comment(" \t ", "2024-05-01T10:30:00Z", "x"), "Unknown author", "Revised", "2024-05-01"},
        {"empty author", comment("", "2024-05-01", "x", "", CommentVersion::Original), "Unknown author", "Original",
         "2024-05-01"},
        {"blanks kept around a name", comment(" Ann ", std::nullopt, "x", "", CommentVersion::Both), " Ann ",
         "Both versions", std::nullopt},
        {"date without leading zeros", comment("Ann", "2024-5-1", "x"), "Ann", "Revised", std::nullopt},
        {"cut inside a character", comment("Ann", "2024-05-0\xC3\xA9", "x"), "Ann", "Revised", std::nullopt},
        {"malformed bytes",
         comment("Ann",
                 "2024-05\xFF"
                 "01",
                 "x"),
         "Ann", "Revised", std::nullopt},
        {"a character after the date", comment("Ann", "2024-05-01\xC3\xA9", "x"), "Ann", "Revised", "2024-05-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const CommentCard card = render_row_piece(c.comment, false, palette);
        EXPECT_EQ(card.author, c.author);
        EXPECT_EQ(card.version, c.version);
        EXPECT_EQ(card.date, c.date);
        // No case sets done, so all of them must come out without the chip and at full opacity;
        // ResolvedCardAndChips covers the other side.
        EXPECT_EQ(card.resolved, std::nullopt);
        EXPECT_EQ(card.opacity, 1.0F);
        EXPECT_EQ(card.author_colour, palette.text);
        EXPECT_EQ(card.header_colour, palette.muted_text);
    }
}

TEST(CommentCard, QuoteShortenedToItsFirst120Characters) {
    const PanelPalette palette = test::light_palette();
    // Exactly at the limit: the quote gains its quotation marks but no ellipsis.
    const std::string exact(120, 'q');
    // 121 characters whose 120th is a blank: 119 characters and the ellipsis.
    const std::string long_quote = std::string(119, 'w') + " z";
    // Characters, not bytes: 121 two-byte letters are cut after 120.
    std::string accented;
    // Makes 242 bytes, of which the expected quote keeps 240, that is 120 letters. A cut counted
    // in bytes would stop after 60.
    for (int i = 0; i < 121; ++i) accented += "\xC3\xA9";
    const struct {
        std::string quote;
        // An empty quote must give no value at all, not an empty pair of quotation marks.
        std::optional<std::string> shown;
    } cases[] = {
        {exact, "\u201C" + exact + "\u201D"},
        {long_quote, "\u201C" + std::string(119, 'w') + "\u2026\u201D"},
        {accented, "\u201C" + accented.substr(0, 240) + "\u2026\u201D"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quote);
        EXPECT_EQ(render_row_piece(comment("Ann", std::nullopt, "x", c.quote), false, palette).quote, c.shown);
    }
    // A reply shows no quote, however filled, and sits indented.
    const CommentCard reply = render_row_piece(comment("Ann", std::nullopt, "x", "words"), true, palette);
    EXPECT_EQ(reply.quote, std::nullopt);
    EXPECT_TRUE(reply.reply);
    // The indent comes from the reply flag alone: the same comment drawn as no reply, just below,
    // starts at 0.
    EXPECT_EQ(reply.indent, 16);
    EXPECT_EQ(render_row_piece(comment("Ann", std::nullopt, "x", "words"), false, palette).indent, 0);
}

TEST(CommentCard, BodyLines) {
    const PanelPalette palette = test::light_palette();
    const struct {
        std::string text;
        // A line feed ends a line rather than starting a new one, so "two\n" adds no empty line at
        // the end and "\n" alone is one empty line, whereas empty text has no lines. Empty lines
        // in the middle are kept.
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo\n", {"one", "two"}}, {"one\n\ntwo", {"one", "", "two"}}, {"", {}}, {"\n", {""}},
        {"keep\r", {"keep\r"}},  // only a return before a line feed goes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(render_row_piece(comment("Ann", std::nullopt, c.text), false, palette).body, c.lines);
    }
}

TEST(CommentCard, ResolvedCardAndChips) {
    const PanelPalette palette = test::dark_palette();
    const CommentCard card =
        render_row_piece(comment("Ann", std::nullopt, "done", "", CommentVersion::Revised, true), false, palette);
    // The done flag, the last argument above, both fades the card to 0.7 and brings in the chip.
    EXPECT_EQ(card.opacity, 0.7F);
    // Compares the whole chip, including that it has no background. The outer parentheses keep the
    // macro from splitting the braces at their commas.
    EXPECT_EQ(card.resolved, (TagChip{"Resolved", palette.divider, std::nullopt, palette.muted_text}));
    EXPECT_EQ(card.border, palette.divider);
    EXPECT_EQ(card.background, palette.light_fill);

    const kit::Rgba teal = tag_colour_rgba(TagColour::Teal, true);
    const TagChip chip = render_tag_chip("Pricing", teal, palette);
    EXPECT_EQ(chip.border, teal);
    // 0.16 of 255 is 40.8, rounded to 41. The tag's colour is opaque on the border and faint
    // behind the label, which keeps the ordinary text colour.
    EXPECT_EQ(chip.background, test::hex("#4FC9D3", 41));  // alpha 0.16
    EXPECT_EQ(chip.label_colour, palette.text);
}

// Word comments of both documents, with a thread and a resolved reply, as
// the cards of the rows they stand on.
TEST(CommentCard, CardsOfAComparisonWithReplies) {
    using test::commented;
    using test::p;
    using test::r;
    const std::string second_original =
        "<w:p>" + r("The fee is ") + commented("1", r("ten pounds")) + r(".") + "</w:p>";
    const std::string second_revised =
        "<w:p>" + r("The fee is ") + commented("1", r("twelve pounds")) + r(".") + "</w:p>";
    // Stands unchanged in both documents with the same comment 7, which must end up as one card
    // marked "Both versions", not two.
    const std::string shared = "<w:p>" + commented("7", r("Payment within thirty days")) + r(" of invoice.") + "</w:p>";
    // The last three values of an entry are the comment's own paragraph id, the paragraph id of
    // the comment it answers, and whether it is done. Empty ids leave a comment outside any
    // thread.
    const Package original =
        test::with_comments(test::docx(p("Opening words stay.") + second_original + shared),
                            {{"1", "Dana Dunn", "2024-05-01T09:00:00Z", "Too low", "00000010", "", false},
                             {"7", "Eve Ellis", "2024-05-02T09:00:00Z", "Shared note", "", "", false}});
    // The revised document answers Dana twice; the second answer closes the thread.
    std::string revised_second = "<w:p>" + r("The fee is ") +
                                 "<w:commentRangeStart w:id=\"2\"/><w:commentRangeStart w:id=\"3\"/>" +
                                 commented("4", r("twelve pounds")) +
                                 "<w:commentRangeEnd w:id=\"2\"/><w:r><w:commentReference w:id=\"2\"/></w:r>"
                                 "<w:commentRangeEnd w:id=\"3\"/><w:r><w:commentReference w:id=\"3\"/></w:r>" +
                                 r(".") + "</w:p>";
    // Both answers name 00000020, the first comment's paragraph, as their parent. That first
    // comment has the author, date and text of comment 1 in the original but other ids, so pairing
    // the two cannot rest on ids.
    const Package revised =
        test::with_comments(test::docx(p("Opening words stay.") + revised_second + shared),
                            {{"2", "Dana Dunn", "2024-05-01T09:00:00Z", "Too low", "00000020", "", false},
                             {"3", "Frank Fox", "2024-05-03T12:00:00Z", "Raised to twelve.\nSee the schedule.",
                              "00000021", "00000020", false},
                             {"4", "  ", "2024-05-04", "Agreed", "00000022", "00000020", true},
                             {"7", "Eve Ellis", "2024-05-02T09:00:00Z", "Shared note", "", "", false}});
    const test::Comparison comparison = test::compare_documents(original, revised);
    const PanelPalette palette = test::light_palette();

    // Flattens a card together with its row, and reduces the resolved chip to whether there is
    // one, since its look is tested above.
    struct Card {
        std::size_t row;
        std::string author, version;
        std::optional<std::string> date, quote;
        std::vector<std::string> body;
        bool reply, resolved;
    };
    std::vector<Card> cards;
    for (std::size_t row = 0; row < comparison.view.rows.size(); ++row) {
        // The comments are keyed by row index, and a row without any has no entry. Such a row must
        // yield no cards, and the loop moves on before the end iterator could be dereferenced.
        const auto found = comparison.view.row_comments.find(row);
        if (found == comparison.view.row_comments.end()) {
            EXPECT_TRUE(collect_row_pieces({}, comparison.view, palette).empty());
            continue;
        }
        for (const CommentCard& card : collect_row_pieces(found->second, comparison.view, palette))
            cards.push_back({row, card.author, card.version, card.date, card.quote, card.body, card.reply,
                             card.resolved.has_value()});
    }
    // The order counts: by row, then the first comment followed by its answers. The paired comment
    // quotes the revised words, "twelve pounds", not "ten pounds". Only the answer that is itself
    // done carries the chip; the comment it answers does not.
    const std::vector<Card> expected = {
        {1, "Dana Dunn", "Both versions", "2024-05-01", "\u201Ctwelve pounds\u201D", {"Too low"}, false, false},
        {1,
         "Frank Fox",
         "Revised",
         "2024-05-03",
         std::nullopt,
         {"Raised to twelve.", "See the schedule."},
         true,
         false},
        {1, "Unknown author", "Revised", "2024-05-04", std::nullopt, {"Agreed"}, true, true},
        {2,
         "Eve Ellis",
         "Both versions",
         "2024-05-02",
         "\u201CPayment within thirty days\u201D",
         {"Shared note"},
         false,
         false},
    };
    // Must stop the test on a mismatch, because the loop uses one index for both lists and would
    // read past the end of a shorter expected.
    ASSERT_EQ(cards.size(), expected.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        // Compared field by field, so that a failure names the field, and the trace gives the
        // card's index.
        EXPECT_EQ(cards[i].row, expected[i].row);
        EXPECT_EQ(cards[i].author, expected[i].author);
        EXPECT_EQ(cards[i].version, expected[i].version);
        EXPECT_EQ(cards[i].date, expected[i].date);
        EXPECT_EQ(cards[i].quote, expected[i].quote);
        EXPECT_EQ(cards[i].body, expected[i].body);
        EXPECT_EQ(cards[i].reply, expected[i].reply);
        EXPECT_EQ(cards[i].resolved, expected[i].resolved);
    }
}

}  // namespace
}  // namespace vantorel
