// The cards column of a row: which changes of a comparison's row get an
// entry, the row's marks, the change lines and text-comment cards as
// models, and their painting and hit test.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "canvas.h"
#include "document/view/row_text.h"
#include "fixture.h"
#include "records/review/editing.h"
#include "records/text_comments/comment_file.h"
#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {
namespace {

using test::canvas;

// Fills the annotations that most tests need. Decision, reviewed and untracked keep their
// defaults; a test that needs them sets them on the result.
CardAnnotations annotated(std::vector<TagWithColour> tags = {}, std::string note = "",
                          std::optional<std::pair<std::string, std::optional<TagColour>>> group = std::nullopt,
                          bool filtered_out = false) {
    CardAnnotations a;
    a.tags = std::move(tags);
    a.note = std::move(note);
    a.group = std::move(group);
    a.filtered_out = filtered_out;
    return a;
}

// A text becomes one piece without a revision mark. No text leaves the excerpt absent, which
// differs from an empty text: that one still renders as a pair of quotes with nothing inside.
RowChangeEntry entry(std::size_t index, CardAnnotations annotations, std::optional<std::string> text = std::nullopt,
                     bool current = false) {
    std::optional<std::vector<ShownPiece>> pieces;
    if (text) pieces = std::vector<ShownPiece>{{std::move(*text)}};
    return RowChangeEntry{std::move(annotations), index, current, std::move(pieces)};
}

// The callback made for a clickable row does nothing when called. Its presence is what counts,
// because render_row_cards gives part lines their ids and makes them clickable when there is one.
RowCards cards_of(std::vector<RowChangeEntry> changes, bool clickable = false) {
    RowCards cards;
    cards.changes = std::move(changes);
    if (clickable) cards.on_change_click = [](std::size_t) {};
    return cards;
}

// A row with two changes apart (the fee and the term), one with a single
// change, and an unchanged one.
test::Comparison fee_comparison() {
    using test::p;
    // The words between the two edits of the fee sentence are the same on both sides, so "twelve"
    // and "sixty" stay separate as changes 0 and 1. The words added to the delivery sentence are
    // change 2.
    const Package original = test::docx(
        p("Opening words stay.") + p("The fee is ten pounds, payable within thirty days.") + p("Delivery is free."));
    const Package revised =
        test::docx(p("Opening words stay.") + p("The fee is twelve pounds, payable within sixty days.") +
                   p("Delivery is free of charge."));
    return test::compare_documents(original, revised);
}

// Runs row_change_entries over rows with two, one and no changes. Annotations and formatting flags
// are looked up by the change's index in the whole comparison, not by its place within the row,
// and what a lone change gets differs from what changes sharing a row get.
TEST(RowCards, EntriesOfAComparisonsRows) {
    const test::Comparison comparison = fee_comparison();
    const ComparisonView& view = comparison.view;
    // One element per change, holding the index of its row; two equal neighbours therefore mean a
    // row with two changes.
    ASSERT_EQ(view.change_rows.size(), 3U);
    const std::size_t fee_row = view.change_rows[0];
    ASSERT_EQ(fee_row, 1U);  // after the unchanged opening
    ASSERT_EQ(view.change_rows[1], fee_row);
    const std::size_t delivery_row = view.change_rows[2];
    // The parts are optional, and the second is dereferenced just below for the range expected of
    // the current change.
    ASSERT_TRUE(view.change_parts[0] && view.change_parts[1]);
    const ChangePart term = *view.change_parts[1];

    // Change 1 alone is marked, so an annotation copied to the wrong entry would show.
    std::vector<CardAnnotations> annotations(3);
    annotations[1].reviewed = true;
    // One flag per change of the comparison. The cases that pass an empty list get all their
    // changes, so a missing flag reads as not formatting-only.
    const std::vector<bool> fee_formatting = {true, false, false};
    const std::vector<bool> all_formatting = {true, true, true};
    // No change has the index 99, so the value tells whether a click ever arrived.
    std::size_t clicked = 99;
    const ChangeClick click = [&](std::size_t change) { clicked = change; };

    // An empty changes list expects no cards at all rather than cards without entries. The single
    // texts flag stands for excerpt and callback together, since a row gets both or neither.
    const struct Case {
        const char* why;
        std::size_t row;
        std::span<const CardAnnotations> annotations;
        std::vector<bool> formatting;
        std::optional<std::size_t> current;
        std::vector<std::size_t> changes;  // none at all: no cards
        bool texts;
        std::optional<CurrentChangeRange> range;
    } cases[] = {
        {"two changes, the second current",
         fee_row,
         annotations,
         {},
         1,
         {0, 1},
         true,
         CurrentChangeRange{term.start, term.end, term.includes_mark}},
        {"the current change on another row", fee_row, annotations, {}, 2, {0, 1}, true, std::nullopt},
        {"a formatting-only change is skipped; the row still holds two",
         fee_row,
         annotations,
         fee_formatting,
         1,
         {1},
         true,
         CurrentChangeRange{term.start, term.end, term.includes_mark}},
        {"one change: no excerpt, no callback", delivery_row, annotations, {}, 2, {2}, false, std::nullopt},
        {"annotations past the list read as none", delivery_row, {}, {}, std::nullopt, {2}, false, std::nullopt},
        {"every change formatting-only", fee_row, annotations, all_formatting, 1, {}, false, std::nullopt},
        {"an unchanged row", 0, annotations, {}, 0, {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<RowCards> cards =
            row_change_entries(view, c.row, c.annotations, c.formatting, c.current, click);
        if (c.changes.empty()) {
            EXPECT_FALSE(cards);
            continue;
        }
        ASSERT_TRUE(cards);
        ASSERT_EQ(cards->changes.size(), c.changes.size());
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            const RowChangeEntry& got = cards->changes[i];
            const std::size_t change = c.changes[i];
            EXPECT_EQ(got.change_index, change);
            // Comparing an optional with an index is false when the optional is empty, so the
            // cases without a current change expect no entry to be current.
            EXPECT_EQ(got.current, c.current == change);
            // The list of annotations may be shorter than the list of changes; a change beyond its
            // end gets default annotations.
            EXPECT_EQ(got.annotations, change < c.annotations.size() ? c.annotations[change] : CardAnnotations{});
            EXPECT_EQ(got.change_text.has_value(), c.texts);
            if (c.texts) {
                EXPECT_EQ(got.change_text, row_paragraph_pieces(view, change));
            }
        }
        // The range needs the current change to be on this row and the row to hold several
        // changes. Change 2 is current on the delivery row and still gives none, while the fee row
        // keeps its range when its first change is skipped as formatting-only.
        EXPECT_EQ(cards->current_change_range, c.range);
        // The condition is the number of changes the row holds, not the number of entries: with
        // change 0 skipped, one entry is left and it still has its excerpt and the callback.
        EXPECT_EQ(static_cast<bool>(cards->on_change_click), c.texts);
        // Calling it shows that the cards carry the caller's own callback, with the change index
        // passed through unaltered.
        if (cards->on_change_click) cards->on_change_click(1);
    }
    EXPECT_EQ(clicked, 1U);
    // The excerpts are the changes' own words.
    const std::optional<RowCards> fee = row_change_entries(view, fee_row, annotations, {}, std::nullopt, click);
    ASSERT_TRUE(fee);
    // Dereferences the excerpt without a check, so it must be given entries of a row with several
    // changes.
    const auto words = [](const RowChangeEntry& entry) {
        std::string text;
        for (const ShownPiece& piece : *entry.change_text) text += piece.text;
        return text;
    };
    // Searched for rather than compared whole, because an excerpt can also hold the words that
    // were replaced.
    EXPECT_NE(words(fee->changes[0]).find("twelve"), std::string::npos);
    EXPECT_NE(words(fee->changes[1]).find("sixty"), std::string::npos);
}

TEST(RowCards, RowMarks) {
    const test::Comparison comparison = fee_comparison();
    // Every case uses this one row with cards made by hand, so differences in the marks come from
    // the cards and the palette alone.
    const ViewRow& row = comparison.view.rows[comparison.view.change_rows[0]];
    const std::optional<RevisionMark> kind = block_change_kind(row);
    // The row needs a kind of its own; otherwise the case in which filtering removes the bar would
    // prove nothing.
    ASSERT_TRUE(kind);
    const PanelPalette light = test::light_palette();
    const PanelPalette dark = test::dark_palette();
    const auto tag = [](const char* name, std::optional<TagColour> colour) { return TagWithColour{name, colour}; };
    const auto rgba = [](TagColour colour, bool is_dark) { return tag_colour_rgba(colour, is_dark); };

    // In order, the colours are purple from the group, teal, nothing for the plain tag, teal
    // again, orange and pink. The repeated teal is dropped and pink would be the fourth, so
    // purple, teal and orange remain.
    const RowCards four_colours = cards_of({
        entry(0, annotated({tag("Price", TagColour::Teal), tag("Plain", std::nullopt), tag("Again", TagColour::Teal)},
                           "", std::pair<std::string, std::optional<TagColour>>{"Fees", TagColour::Purple})),
        entry(1, annotated({tag("Late", TagColour::Orange), tag("Legal", TagColour::Pink)})),
    });
    const RowCards one_filtered = cards_of({
        entry(0, annotated({tag("Hidden", TagColour::Olive)}, "", std::nullopt, true)),
        entry(1, annotated({tag("Shown", TagColour::Slate)})),
    });
    // The second change has no tags: dimming follows the filter flags and not what the annotations
    // hold.
    const RowCards all_filtered = cards_of({
        entry(0, annotated({tag("Hidden", TagColour::Olive)}, "", std::nullopt, true)),
        entry(1, annotated({}, "", std::nullopt, true)),
    });
    // With no changes, "every change is filtered out" would hold trivially; the row must have at
    // least one change before it can dim.
    const RowCards comments_only = [] {
        RowCards cards;
        cards.comments.push_back(TextCommentCard{});
        return cards;
    }();
    const auto marked = [](std::optional<ChangeDecision> decision, bool untracked, bool filtered_out = false) {
        CardAnnotations a = annotated({}, "", std::nullopt, filtered_out);
        a.decision = decision;
        a.untracked = untracked;
        return a;
    };
    using Sign = MarkerSign::Kind;
    // The signs have a fixed order, not that of the changes: accepted and untracked come from the
    // first change, yet declined stands first. Two declined changes give a single sign.
    const RowCards decided =
        cards_of({entry(0, marked(ChangeDecision::Accept, true)), entry(1, marked(ChangeDecision::Decline, false)),
                  entry(2, marked(ChangeDecision::Decline, false))});
    // The hidden change is both declined and untracked and gives neither sign. The second one is
    // still shown, so the row is not dimmed and keeps its bar.
    const RowCards decided_hidden =
        cards_of({entry(0, marked(ChangeDecision::Decline, true, true)), entry(1, marked(std::nullopt, false))});
    // A null cards pointer stands for a row that has no cards; it keeps its bar and is not dimmed.
    const struct Case {
        const char* why;
        const RowCards* cards;
        const PanelPalette* palette;
        RowMarks marks;
    } cases[] = {
        {"without cards", nullptr, &light, RowMarks{false, kind, {}, {}}},
        {"group first, then tags, change by change; three at most", &four_colours, &light,
         RowMarks{false,
                  kind,
                  {rgba(TagColour::Purple, false), rgba(TagColour::Teal, false), rgba(TagColour::Orange, false)},
                  {}}},
        {"the dark column in a dark theme", &four_colours, &dark,
         RowMarks{false,
                  kind,
                  {rgba(TagColour::Purple, true), rgba(TagColour::Teal, true), rgba(TagColour::Orange, true)},
                  {}}},
        {"a filtered-out change gives no colour and does not dim the row", &one_filtered, &light,
         RowMarks{false, kind, {rgba(TagColour::Slate, false)}, {}}},
        {"every change filtered out: dimmed, no change bar", &all_filtered, &light,
         RowMarks{true, std::nullopt, {}, {}}},
        {"comment cards alone never dim", &comments_only, &light, RowMarks{false, kind, {}, {}}},
        {"one sign for each of declined, accepted, untracked that some change has", &decided, &light,
         RowMarks{false, kind, {}, {Sign::Declined, Sign::Accepted, Sign::Untracked}}},
        {"a filtered-out change gives no sign", &decided_hidden, &light, RowMarks{false, kind, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(row_marks(row, c.cards, *c.palette), c.marks);
        // row_tag_colours takes the cards by reference, so the case without cards is left out. For
        // the others it must agree with the colours inside the marks.
        if (c.cards) {
            EXPECT_EQ(row_tag_colours(*c.cards, c.palette->dark), c.marks.tag_colours);
        }
    }
}

// Renders whole rows and looks at which lines exist, their headers, ids and opacity. What stands
// within a line is the subject of ChangeBadges.
TEST(RowCards, ChangeLines) {
    const PanelPalette palette = test::light_palette();
    CardAnnotations reviewed;
    reviewed.reviewed = true;
    CardAnnotations filtered = reviewed;
    filtered.filtered_out = true;

    // The part of a ChangeLine compared here. The id also settles whether the line is clickable,
    // so there is no separate field for that.
    struct Line {
        std::optional<std::string> label;
        std::optional<std::string> excerpt;
        std::optional<CardElementId> id;
        float opacity;
    };
    const auto plain = [](std::optional<std::string> label = std::nullopt,
                          std::optional<std::string> excerpt = std::nullopt) {
        return Line{std::move(label), std::move(excerpt), std::nullopt, 1};
    };
    // The id carries the change's index from 0 while the label counts from 1: index 4 reads
    // "Change 5".
    const auto part = [](std::size_t index, std::string label, std::string excerpt, float opacity) {
        return Line{std::move(label), std::move(excerpt), CardElementId{"part-line", index}, opacity};
    };
    const struct Case {
        const char* why;
        RowCards cards;
        std::vector<Line> lines;  // none at all: render_row_cards gives none
    } cases[] = {
        {"nothing annotated", cards_of({entry(0, {})}), {}},
        {"a note of blanks only", cards_of({entry(0, annotated({}, " \t\n "))}), {}},
        // The row marker shows a decision, the change card a review: no line
        // comes and goes with them, moving the text below.
        {"one reviewed change alone", cards_of({entry(3, reviewed)}), {}},
        {"one declined, untracked change alone",
         cards_of({entry(3,
                         [] {
                             // Like the lone changes that row_change_entries returns, this entry
                             // has no excerpt, so nothing is left that would call for a line.
                             CardAnnotations a;
                             a.decision = ChangeDecision::Decline;
                             a.untracked = true;
                             return a;
                         }())}),
         {}},
        {"a tagged, reviewed change: one line, no header, no id",
         cards_of({entry(3,
                         [&] {
                             // The tag is what brings the line into being; the same change with
                             // its review alone renders nothing.
                             CardAnnotations a = reviewed;
                             a.tags = {TagWithColour{"Price", std::nullopt}};
                             return a;
                         }())}),
         {plain()}},
        {"two changes, one filtered out, which alone is dimmed",
         cards_of({entry(0, filtered, "ten"), entry(1, {}, "thirty")}, true),
         {part(0, "Change 1", "\u201Cten\u201D", 0.4F), part(1, "Change 2", "\u201Cthirty\u201D", 1)}},
        {"both filtered out: neither dimmed",
         cards_of({entry(4, filtered, ""), entry(5, filtered, "x")}, true),
         {part(4, "Change 5", "\u201C\u201D", 1), part(5, "Change 6", "\u201Cx\u201D", 1)}},
        {"several changes without a callback: headers, no ids",
         cards_of({entry(0, filtered, "ten"), entry(1, {}, "thirty")}),
         {plain("Change 1", "\u201Cten\u201D"), plain("Change 2", "\u201Cthirty\u201D")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::shared_ptr<const RowCardsModel> model = render_row_cards(&c.cards, palette);
        // Nothing to draw is a null model, not a model with empty lists, so callers must test the
        // pointer first.
        if (c.lines.empty()) {
            EXPECT_EQ(model, nullptr);
            continue;
        }
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->comments.empty());
        ASSERT_EQ(model->changes.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const ChangeLine& got = model->changes[i];
            const Line& want = c.lines[i];
            EXPECT_EQ(got.header.has_value(), want.label.has_value());
            // Both sides are tested so that a header missing on one of them is reported above
            // without either being dereferenced.
            if (got.header && want.label) {
                EXPECT_EQ(got.header->label, *want.label);
                EXPECT_EQ(excerpt_text(*got.header), *want.excerpt);
            }
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.clickable, want.id.has_value());
            // Two of these cases show when a line is not dimmed: when every change is filtered
            // out, and when the row has no callback. The 0.4 belongs to a filtered-out change
            // beside one still shown, in a clickable row.
            EXPECT_EQ(got.opacity, want.opacity);
        }
    }
    EXPECT_EQ(render_row_cards(nullptr, palette), nullptr);
}

// Two boxes of one line flipped: each change's line reads as the box that
// was and the box that is, the old one struck through in the deletion's
// colour and the new one underlined in the insertion's, a separator between.
TEST(RowCards, AFlippedCheckBoxReadsAsTheBoxThatWasAndTheBoxThatIs) {
    // A check box as a Word form field. There is no text between the separate and the end mark, so
    // the box character in the excerpt has to come from the checked value.
    const auto box = [](bool checked) {
        return std::string("<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:checkBox><w:checked w:val=\"") +
               (checked ? "1" : "0") +
               "\"/></w:checkBox></w:ffData></w:fldChar></w:r><w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    // The two boxes are always opposite, so passing the other value flips both and leaves the
    // words around them alone: two changes in one paragraph.
    const auto form = [&](bool male) {
        return "<w:p><w:r><w:t xml:space=\"preserve\">Sex: </w:t></w:r>" + box(male) +
               "<w:r><w:t xml:space=\"preserve\"> male </w:t></w:r>" + box(!male) +
               "<w:r><w:t xml:space=\"preserve\"> female</w:t></w:r></w:p>";
    };
    const test::Comparison comparison = test::compare_documents(test::docx(form(true)), test::docx(form(false)));
    const PanelPalette palette = test::light_palette();
    // The document is one paragraph, hence row 0. Neither annotations nor a callback are needed
    // for the excerpts, which come from the row having two changes.
    const std::optional<RowCards> cards = row_change_entries(comparison.view, 0, {}, {}, std::nullopt, {});
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->changes.size(), 2U);
    // After the text and the colour, the two flags of a piece are underline and strike-through;
    // the quotes and the separator have neither.
    const HeaderPiece open{"\u201C", palette.muted_text}, close{"\u201D", palette.muted_text};
    const HeaderPiece separator{" / ", palette.muted_text};
    const HeaderPiece unchecked_now{"\u2610", palette.inserted, true, false};
    const HeaderPiece checked_was{"\u2612", palette.deleted, false, true};
    const HeaderPiece checked_now{"\u2612", palette.inserted, true, false};
    const HeaderPiece unchecked_was{"\u2610", palette.deleted, false, true};
    // The original has "male" checked and the revised one "female". The first change therefore
    // shows the empty box as new and the crossed one as old, and the second the reverse; the new
    // state comes first in both.
    const std::vector<HeaderPiece> want[] = {
        {open, unchecked_now, separator, checked_was, close},
        {open, checked_now, separator, unchecked_was, close},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ChangeLine line = render_change_badges(cards->changes[i], palette);
        ASSERT_TRUE(line.header);
        EXPECT_EQ(line.header->excerpt, want[i]);
    }
}

TEST(RowCards, ChangeBadges) {
    const PanelPalette palette = test::dark_palette();
    const kit::Rgba teal = tag_colour_rgba(TagColour::Teal, true);
    const kit::Rgba olive = tag_colour_rgba(TagColour::Olive, true);
    // The note has blanks at both ends and the second tag has no colour: the blanks are trimmed
    // from the note, and the tag still gets a chip.
    CardAnnotations a = annotated({{"Price", TagColour::Teal}, {"Plain", std::nullopt}}, "  Check the cap.\n",
                                  std::pair<std::string, std::optional<TagColour>>{"Fees", TagColour::Olive});
    a.untracked = true;
    a.reviewed = true;
    a.decision = ChangeDecision::Accept;
    // Index 6 is labelled "Change 7". The last argument makes the entry the current one, which
    // turns the label to the primary colour.
    ChangeLine line = render_change_badges(entry(6, a, "twelve", true), palette);
    ASSERT_TRUE(line.header);
    EXPECT_EQ(line.header->label, "Change 7");
    EXPECT_EQ(line.header->label_colour, palette.primary);  // the current change
    EXPECT_EQ(line.header->excerpt,
              (std::vector<HeaderPiece>{
                  {"\u201C", palette.muted_text}, {"twelve", palette.muted_text}, {"\u201D", palette.muted_text}}));
    // Of the badges on this line, this one is expected to have an id and a tooltip; hit_row_cards
    // reports both when the pointer is over it.
    EXPECT_EQ(
        line.untracked,
        (CardBadge{CardElementId{"untracked", std::nullopt}, "icons/triangle-alert.svg", "Untracked", palette.warning,
                   600, true, "The other side made a change here without tracking: their redline does not show it"}));
    EXPECT_EQ(line.reviewed, (CardBadge{.icon = "icons/check.svg", .label = "Reviewed", .colour = palette.muted_text}));
    // Accepted and reviewed share the check icon; label, colour and weight set them apart.
    EXPECT_EQ(line.decision,
              (CardBadge{.icon = "icons/check.svg", .label = "Accepted", .colour = palette.text, .weight = 600}));
    // The group is drawn as an ordinary tag chip with "Group: " before its name.
    EXPECT_EQ(line.group, render_tag_chip("Group: Fees", olive, palette));
    EXPECT_EQ(line.tags, (std::vector<TagChip>{render_tag_chip("Price", teal, palette),
                                               render_tag_chip("Plain", std::nullopt, palette)}));
    EXPECT_EQ(line.note, "Check the cap.");
    EXPECT_EQ(line.colour, palette.muted_text);

    // Starts again from defaults so that nothing set above remains; the checks for absent badges
    // below depend on it.
    a = CardAnnotations{};
    a.decision = ChangeDecision::Decline;
    line = render_change_badges(entry(0, a, "x"), palette);
    EXPECT_EQ(line.header->label_colour, palette.text);
    EXPECT_EQ(line.decision,
              (CardBadge{.icon = "icons/close.svg", .label = "Declined", .colour = palette.text, .weight = 600}));
    EXPECT_FALSE(line.untracked || line.reviewed || line.group || line.note);
    // A group of unknown colour is a plain chip.
    a.group.emplace("Misc", std::nullopt);
    EXPECT_EQ(render_change_badges(entry(0, a), palette).group, render_tag_chip("Group: Misc", std::nullopt, palette));

    // The excerpt's words keep the page's marks, so that the words put in
    // read apart from those taken out; an entry of one unmarked piece is
    // plain.
    RowChangeEntry replaced = entry(1, {});
    // One piece for each kind of mark. Words that arrive, inserted or moved here, are underlined;
    // words that leave, deleted or moved away, are struck through; the unmarked separator is muted
    // like the quotes.
    replaced.change_text = std::vector<ShownPiece>{{"1,350", RevisionMark::Inserted},
                                                   {" / ", RevisionMark::None},
                                                   {"1,200", RevisionMark::Deleted},
                                                   {" there", RevisionMark::MovedFrom},
                                                   {" here", RevisionMark::MovedTo}};
    EXPECT_EQ(render_change_badges(replaced, palette).header->excerpt,
              (std::vector<HeaderPiece>{{"\u201C", palette.muted_text},
                                        {"1,350", palette.inserted, true, false},
                                        {" / ", palette.muted_text},
                                        {"1,200", palette.deleted, false, true},
                                        {" there", palette.moved, false, true},
                                        {" here", palette.moved, true, false},
                                        {"\u201D", palette.muted_text}}));
    // A piece made without a mark reads the same as one marked None.
    EXPECT_EQ(render_change_badges(entry(0, {}, "x"), palette).header->excerpt,
              (std::vector<HeaderPiece>{
                  {"\u201C", palette.muted_text}, {"x", palette.muted_text}, {"\u201D", palette.muted_text}}));
}

TEST(RowCards, TextCommentCards) {
    const PanelPalette palette = test::light_palette();
    // The accent of a comment card when none of its tags has a colour.
    const kit::Rgba amber = test::hex("#E0A800");
    const kit::Rgba teal = tag_colour_rgba(TagColour::Teal, false);
    // A complete comment that each case then alters, so what a case sets is exactly what it is
    // about.
    const auto comment = [](std::uint32_t id) {
        TextCommentCard c;
        c.id = id;
        c.author = "Ann";
        c.created = "2024-05-01T09:30:00Z";
        c.quote = "ten pounds";
        c.text = "Too low";
        return c;
    };
    const struct Case {
        const char* why;
        TextCommentCard comment;
        bool clickable;
        TextCommentCardModel want;  // only the fields this case sets are compared
    } cases[] = {
        {"no coloured tag: amber", comment(1), true, {}},
        {"the first coloured tag gives the accent",
         [&] {
             // The first tag has no colour and is passed over; the accent comes from the second.
             TextCommentCard c = comment(2);
             c.tags = {{"Plain", std::nullopt}, {"Price", TagColour::Teal}};
             return c;
         }(),
         true,
         {}},
        {"current and resolved",
         [&] {
             // The two flags act on different things: current raises the background's alpha from
             // 15 to 36 and gives the title the primary colour, while resolved lowers the opacity
             // to 0.6 and adds the badge.
             TextCommentCard c = comment(3);
             c.current = true;
             c.resolved = true;
             return c;
         }(),
         true,
         {}},
        {"a highlight with a ragged quote, no author, a 9-byte date",
         [&] {
             // Text made of blanks counts as no text, and an empty author as none. Runs of blanks
             // and line breaks in the quote shrink to single spaces. The date needs ten
             // characters, as in "2024-05-01"; with nine it is left out, not shown cut short.
             TextCommentCard c = comment(4);
             c.author.clear();
             c.text = " \n ";
             c.quote = "  first\nsecond   third ";
             c.created = "2024-05-0";
             return c;
         }(),
         false,
         {}},
    };
    struct Want {
        kit::Rgba accent;
        std::uint8_t background_alpha;
        float opacity;
        kit::Rgba title_colour;
        bool resolved;
        std::optional<std::string> author, date, quote, text;
    };
    // Matched to the cases by position, so a case added or moved above needs the same done here.
    const Want wants[] = {
        {amber, 15, 1, palette.text, false, "Ann", "2024-05-01", "\u201Cten pounds\u201D", "Too low"},
        {teal, 15, 1, palette.text, false, "Ann", "2024-05-01", "\u201Cten pounds\u201D", "Too low"},
        {amber, 36, 0.6F, palette.primary, true, "Ann", "2024-05-01", "\u201Cten pounds\u201D", "Too low"},
        {amber, 15, 1, palette.text, false, std::nullopt, std::nullopt,
         "\u201C"
         "first second third"
         "\u201D",
         std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Want& w = wants[i];
        SCOPED_TRACE(c.why);
        const TextCommentCardModel card = text_comment_card(c.comment, c.clickable, palette);
        EXPECT_EQ(card.id, (CardElementId{"comment-card", c.comment.id}));  // clickable or not
        EXPECT_EQ(card.comment, c.comment.id);
        EXPECT_EQ(card.clickable, c.clickable);
        EXPECT_EQ(card.accent, w.accent);
        // with_alpha takes a fraction while the table holds the stored byte. 15 of 255 is about
        // 0.06 and 36 about 0.14, and the next check makes sure the fraction comes back as the
        // same byte.
        EXPECT_EQ(card.background, with_alpha(w.accent, w.background_alpha / 255.0));
        EXPECT_EQ(card.background.alpha, w.background_alpha);
        EXPECT_EQ(card.opacity, w.opacity);
        EXPECT_EQ(card.icon, "icons/message-square.svg");
        // Comments are named by their id as it stands, unlike changes, whose label is the index
        // plus one.
        EXPECT_EQ(card.title, "Comment " + std::to_string(c.comment.id));
        EXPECT_EQ(card.title_colour, w.title_colour);
        EXPECT_EQ(card.resolved.has_value(), w.resolved);
        if (w.resolved) {
            EXPECT_EQ(card.resolved,
                      (CardBadge{.icon = "icons/check.svg", .label = "Resolved", .colour = palette.muted_text}));
        }
        EXPECT_EQ(card.author, w.author);
        EXPECT_EQ(card.date, w.date);
        EXPECT_EQ(card.quote, w.quote);
        EXPECT_EQ(card.text, w.text);
        EXPECT_EQ(card.carried, std::nullopt);  // not carried
        EXPECT_EQ(card.words_not_found, std::nullopt);
    }

    // The chips of carried comments and of words not found.
    const struct {
        std::optional<CarriedState> state;
        std::optional<TagChip> chip;
    } carried[] = {
        {CarriedState::NotChanged, TagChip{"Not changed", palette.warning, std::nullopt, palette.warning}},
        {CarriedState::Changed, TagChip{"Text changed", palette.divider, std::nullopt, palette.muted_text}},
        {CarriedState::Deleted, TagChip{"Text deleted", palette.divider, std::nullopt, palette.muted_text}},
        {std::nullopt, std::nullopt},
    };
    // Not changed is the state that takes the warning colour; the other two stay muted, and a
    // comment that was not carried gets no chip.
    for (const auto& c : carried) {
        TextCommentCard card = comment(5);
        card.carried = c.state;
        EXPECT_EQ(text_comment_card(card, true, palette).carried, c.chip);
    }
    TextCommentCard lost = comment(6);
    lost.words_not_found = true;
    lost.tags = {{"Price", TagColour::Teal}};
    lost.replies = {{"Bob", "Agreed."}};
    const TextCommentCardModel card = text_comment_card(lost, true, palette);
    EXPECT_EQ(card.words_not_found, (TagChip{"Words not found", palette.warning, std::nullopt, palette.warning}));
    EXPECT_EQ(card.tags, std::vector<TagChip>{render_tag_chip("Price", teal, palette)});
    // The colon is added to the reply's author by the card, not stored with the reply.
    EXPECT_EQ(card.replies, (std::vector<CommentReplyLine>{{"Bob:", "Agreed.", palette.text, palette.text}}));

    // The change lines come first, then the cards; a card with no callback
    // keeps its id.
    RowCards cards = cards_of({entry(0, annotated({}, "Note"))});
    cards.comments = {comment(8), comment(9)};
    const std::shared_ptr<const RowCardsModel> model = render_row_cards(&cards, palette);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->changes.size(), 1U);
    ASSERT_EQ(model->comments.size(), 2U);
    EXPECT_EQ(model->comments[1].id, (CardElementId{"comment-card", 9}));
    // The cards have no comment callback, and this is all that makes the comment unclickable.
    EXPECT_FALSE(model->comments[1].clickable);
}

// Counts both edges, since a QRect's bottom and right are the last row and column inside it. The
// area must lie within the image, because pixelColor has no defined result outside.
int non_white(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) != QColor(Qt::white);
    return count;
}

// Heights, pixels and hits of one laid-out column: an untracked change
// quoted on its own line, the two lines of a row of two changes, and a
// comment card.
TEST(RowCards, PaintedAndHit) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    CardAnnotations untracked;
    untracked.untracked = true;
    RowCards single = cards_of({entry(2, untracked, "ten")});
    const std::shared_ptr<const RowCardsModel> lone = render_row_cards(&single, palette);
    ASSERT_NE(lone, nullptr);
    // A boxed badge of 18 px and the line's 6 px bottom padding.
    EXPECT_EQ(row_cards_height(*lone, 300, font), 18 + 6);

    // One list for each callback, so a click sent to the wrong one, or sent twice, would show at
    // the end.
    std::vector<std::size_t> change_clicks;
    std::vector<std::uint32_t> comment_clicks;
    RowCards row = cards_of({entry(0, untracked, "ten"), entry(1, annotated({}, "A note"), "thirty")});
    // The callbacks must be set before rendering: the model records then whether its lines and
    // cards can be clicked.
    row.on_change_click = [&](std::size_t change) { change_clicks.push_back(change); };
    row.on_comment_click = [&](std::uint32_t comment) { comment_clicks.push_back(comment); };
    TextCommentCard comment;
    comment.id = 7;
    comment.quote = "ten";
    comment.text = "Too low";
    row.comments = {comment};
    const std::shared_ptr<const RowCardsModel> model = render_row_cards(&row, palette);
    ASSERT_NE(model, nullptr);
    // Two lines of 18 px, a chip's height even without one, with their
    // paddings; the card: padding, a 16 px header, the quote's 16 px and
    // the text's 18 px line 2 px apart, padding, and its bottom margin.
    const float card_height = 4 + 16 + 2 + 16 + 2 + 18 + 4;
    const float card_top = 24 + 4 + 24 + 4;
    // Each line is 18 + 6 = 24 high with 4 px after it, which puts the card at 56. The card is 62
    // high and has a 6 px margin, so the whole column measures 124.
    EXPECT_EQ(row_cards_height(*model, 400, font), card_top + card_height + 6);
    // A long note wraps in a narrow column.
    RowCards wordy = cards_of({entry(0, annotated({}, std::string(40, 'w') + " " + std::string(40, 'w')))});
    const std::shared_ptr<const RowCardsModel> wrapped = render_row_cards(&wordy, palette);
    // On one line the note fits the 18 px minimum height. In the narrow column it breaks at least
    // at the space between the two long words, so two 16 px text lines set the height instead.
    EXPECT_EQ(row_cards_height(*wrapped, 2000, font), 18 + 6);
    EXPECT_GE(row_cards_height(*wrapped, 120, font), 2 * 16 + 6);

    const kit::LibraryAssets icons;
    QImage image = canvas(400, static_cast<int>(row_cards_height(*model, 400, font)));
    // Copied while still blank. QImage detaches on the first write, so painting one leaves the
    // other white.
    QImage bare = image;
    {
        // Both painters end with this block, so the drawing is finished before any pixel is read.
        QPainter painter(&image);
        paint_row_cards(painter, *model, QRectF(0, 0, 400, image.height()), font, &icons);
        QPainter no_icons(&bare);
        paint_row_cards(no_icons, *lone, QRectF(0, 0, 400, 24), font);
    }
    const auto pixel = [&](int x, int y) { return image.pixelColor(x, y); };
    const int card = static_cast<int>(card_top);
    // 30 px down lies well inside the card's 62, away from its corners, and x = 1 falls within the
    // left border.
    EXPECT_EQ(pixel(1, card + 30), kit::qt_colour(test::hex("#E0A800")));  // the amber left border
    // The card's tint: amber at alpha 0.06 over white.
    const QColor tint = pixel(390, card + 30);
    // The expected values are about 253, 250 and 240. The tolerance of 2 takes up rounding, since
    // the stored alpha is 15 of 255 and not exactly 0.06.
    EXPECT_NEAR(tint.red(), 255 + (0xE0 - 255) * 0.06, 2);
    EXPECT_NEAR(tint.green(), 255 + (0xA8 - 255) * 0.06, 2);
    EXPECT_NEAR(tint.blue(), 255 + (0x00 - 255) * 0.06, 2);
    // The card covers 56 to 118, so this reads row 120, inside the margin that ends at 124. The
    // next check reads row 54, between the second line's end at 52 and the card.
    EXPECT_EQ(pixel(390, card + static_cast<int>(card_height) + 2), QColor(Qt::white));  // the margin below it
    EXPECT_EQ(pixel(390, card - 2), QColor(Qt::white));                                  // the gap above it
    // The lone untracked badge, after the line's header: its
    // warning-coloured box, and its icon only when an icon source is given.
    int badge = -1;
    // The badge follows the header, whose width depends on the font, so its place is found by
    // asking the hit test from left to right at the middle of the 18 px line. The first hit is its
    // left edge.
    for (int x = 0; x < 400 && badge < 0; ++x)
        if (hit_row_cards(*lone, 400, font, {static_cast<qreal>(x), 9}).element == CardElementId{"untracked", {}})
            badge = x;
    // Still -1 when no badge was found, and every position below is counted from it.
    ASSERT_GE(badge, 0);
    // The icon is 12 px square, centred in the 18 px badge: (18 - 12) / 2 = 3 from the top.
    const QRect icon_area(badge + 7, 3, 12, 12);
    bool warned = false;  // its box and label in the warning colour
    // Looks for one exact match anywhere in the badge, because where the text's solid pixels fall
    // depends on the font.
    for (int y = 0; y < 18 && !warned; ++y)
        for (int x = badge; x < badge + 100 && !warned; ++x)
            warned = bare.pixelColor(x, y) == kit::qt_colour(palette.warning);
    EXPECT_TRUE(warned);
    // Without an icon source the icon's place is kept but stays empty, so the same area can be
    // compared with the second image.
    EXPECT_EQ(non_white(bare, icon_area), 0);
    QImage with_icons = canvas(400, 24);
    {
        QPainter painter(&with_icons);
        paint_row_cards(painter, *lone, QRectF(0, 0, 400, 24), font, &icons);
    }
    EXPECT_GT(non_white(with_icons, icon_area), 0);

    // An excerpt of words put in and taken out is drawn in both change
    // colours, and a narrow line cuts it, the words it still shows coloured.
    RowCards replaced = cards_of({entry(0, {}, "1,350 / 1,200"), entry(1, {}, "x")}, true);
    // Replaces the single unmarked piece made by entry with marked ones, which are what gives the
    // excerpt its colours.
    replaced.changes[0].change_text = std::vector<ShownPiece>{
        {"1,350", RevisionMark::Inserted}, {" / ", RevisionMark::None}, {"1,200", RevisionMark::Deleted}};
    const std::shared_ptr<const RowCardsModel> excerpt = render_row_cards(&replaced, palette);
    // Draws the column at a given width and tells whether the insertion's and the deletion's
    // colours appear. The canvas is 22 px high and the second line starts at 28, so the first line
    // alone is seen.
    const auto colours_in = [&](int width) {
        QImage drawn = canvas(width, 22);
        {
            QPainter painter(&drawn);
            paint_row_cards(painter, *excerpt, QRectF(0, 0, width, 22), font);
        }
        // Compares for equality, so the paler pixels at the edges of letters do not count as the
        // colour.
        const auto has = [&](kit::Rgba colour) {
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixelColor(x, y) == kit::qt_colour(colour)) return true;
            return false;
        };
        return std::pair{has(palette.inserted), has(palette.deleted)};
    };
    EXPECT_EQ(colours_in(400), (std::pair{true, true}));
    bool cut_after_the_new_words = false;
    // The width at which the cut falls between the two words depends on the font, so it is
    // searched for. The new words stand first and outlast the old ones as the line narrows.
    for (int width = 80; width < 400 && !cut_after_the_new_words; width += 4)
        cut_after_the_new_words = colours_in(width) == std::pair{true, false};
    EXPECT_TRUE(cut_after_the_new_words);

    const std::string tooltip = untracked_tooltip();
    // The hit test takes the width and the font again, and these must be the ones used for
    // painting, or the boxes would fall elsewhere.
    const auto hit = [&](const RowCardsModel& cards, qreal x, qreal y) {
        return hit_row_cards(cards, 400, font, {x, y});
    };
    // An expected hit lists the element, the change to click, the comment to click and the
    // tooltip. Its points follow the heights above: y = 48 is in the second line's padding,
    // between 46 and 52; y = 26 is in the gap from 24 to 28; and 3 px below the card is its
    // margin.
    const struct Case {
        const char* why;
        const RowCardsModel* cards;
        QPointF at;
        RowCardsHit want;
    } cases[] = {
        {"a lone change's badge: tooltip, no click",
         lone.get(),
         {badge + 3.0, 9},
         {CardElementId{"untracked", {}}, {}, {}, tooltip}},
        {"a lone change's line has no id", lone.get(), {300, 9}, {}},
        {"a part line", model.get(), {350, 10}, {CardElementId{"part-line", 0}, 0, {}, {}}},
        {"the second part line, its padding included",
         model.get(),
         {350, 28 + 20},
         {CardElementId{"part-line", 1}, 1, {}, {}}},
        {"between lines", model.get(), {350, 26}, {}},
        {"a comment card", model.get(), {200, card + 10.0}, {CardElementId{"comment-card", 7}, {}, 7, {}}},
        {"below the cards", model.get(), {200, card + card_height + 3.0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hit(*c.cards, c.at.x(), c.at.y()), c.want);
    }
    // The badge of a part line is found on top of the line and clicks it.
    bool found_badge = false;
    // The badge lies within the part line, and the hit names the badge as its element while
    // keeping the line's change index, so the tooltip does not cost the line its click.
    for (int x = 0; x < 400 && !found_badge; ++x) {
        const RowCardsHit over = hit(*model, x, 9);
        if (over.element == CardElementId{"untracked", {}}) {
            found_badge = true;
            EXPECT_EQ(over.change_click, 0U);
            EXPECT_EQ(over.tooltip, tooltip);
        }
    }
    EXPECT_TRUE(found_badge);

    EXPECT_TRUE(click_row_cards(row, hit(*model, 350, 48)));
    EXPECT_TRUE(click_row_cards(row, hit(*model, 200, card + 10.0)));
    // A point in the gap hits nothing, so no callback runs; the lists below hold one click each
    // for that reason.
    EXPECT_FALSE(click_row_cards(row, hit(*model, 350, 26)));
    EXPECT_EQ(change_clicks, std::vector<std::size_t>{1});
    EXPECT_EQ(comment_clicks, std::vector<std::uint32_t>{7});
    // Without the comment callback the card is hit but takes no click.
    row.on_comment_click = nullptr;
    // Rendered again because the model keeps whether a card is clickable; the earlier one would
    // still offer the click. The layout does not change, so the same point is over the card.
    const std::shared_ptr<const RowCardsModel> unclickable = render_row_cards(&row, palette);
    const RowCardsHit over_card = hit(*unclickable, 200, card + 10.0);
    EXPECT_EQ(over_card.element, (CardElementId{"comment-card", 7}));
    // The hit still names the card but holds nothing to click, so the pointer does not change over
    // it and the click is refused.
    EXPECT_FALSE(over_card.pointing());
    EXPECT_FALSE(click_row_cards(row, over_card));
}

}  // namespace
}  // namespace vantorel
