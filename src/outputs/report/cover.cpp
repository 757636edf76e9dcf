/*
 * Draws the cover from top to bottom: titles, a table of facts, count tiles, notes, the review
 * summary and the legend. The parts share the cursor `writer.y`: a part reserves room with
 * ensure_page_room, places its items relative to the cursor and leaves the cursor below them, so
 * the order of calls is the order on the page. Breaking to a new page moves the cursor, so
 * positions are read after room is reserved. Heights are measured with the same run, width and
 * size that are then drawn; change one and its partner must change too.
 */
#include "outputs/report/cover.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/redline/caveats.h"
#include "outputs/report/change_excerpts.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

constexpr Rgb kTileFill = rgb(0xF5F5F5);
constexpr Rgb kWarningFill = rgb(0xFFF4CE);
constexpr Rgb kWarningStripe = rgb(0x9D5D00);
constexpr Rgb kInformationFill = rgb(0xE8F1FA);

// A caption equal to the file name is dropped so the name does not appear twice; caption "v3" with
// file "a.docx" gives "v3 (a.docx)".
std::string display_name(const std::string& file_name, const std::optional<std::string>& caption) {
    if (!caption || *caption == file_name) return file_name;
    return fmt::format("{} ({})", *caption, file_name);
}

// Without comments the result is empty, which makes draw_facts leave the row out. Two comments in
// the original and one in both, one of the three done, give "3 comments (2 in the original, 1 in
// both), 1 resolved".
std::string word_comments_value(const std::vector<PlacedComment>& comments) {
    if (comments.empty()) return {};
    std::size_t sides[3] = {0, 0, 0};
    std::size_t done = 0;
    for (const PlacedComment& comment : comments) {
        // The version's numeric value is the index, so its values must stay within 0 to 2 and in
        // the order of `side_words` below.
        ++sides[static_cast<std::size_t>(comment.version)];
        if (comment.done) ++done;
    }
    static constexpr std::string_view side_words[3] = {"in the original", "in the revised document", "in both"};
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < 3; ++i)
        if (sides[i] > 0) parts.push_back(fmt::format("{} {}", sides[i], side_words[i]));
    std::string value =
        fmt::format("{} ({})", count_text(comments.size(), "comment", "comments"), fmt::join(parts, ", "));
    if (done > 0) value += fmt::format(", {} resolved", done);
    return value;
}

// "138 changes in 108 changed paragraphs or rows": the list's changes, and
// the paragraphs and rows that hold them (one paragraph can hold several).
std::string changes_value(std::size_t changes, std::size_t changed_rows) {
    const std::string rows = count_text(changed_rows, "changed paragraph or row", "changed paragraphs or rows");
    // With nothing in the list the row count stands alone, as in "0 changed paragraphs or rows".
    if (changes == 0) return rows;
    return fmt::format("{} in {}", count_text(changes, "change", "changes"), rows);
}

// Draws one ruled row per fact, with the label on the left and the value wrapped in its own
// column. A fact that does not apply is passed as empty text and leaves no gap.
void draw_facts(ReportWriter& writer, std::size_t changes, std::size_t changed_rows,
                const std::vector<PlacedComment>& comments, const ReportComparison& comparison, bool changes_only,
                bool presentation) {
    // Stays empty when there is no tracking data or when at least one flag is set; the second case
    // is reported by cover_notes instead. An empty list of flags counts as fully tracked, because
    // none_of holds for an empty range.
    std::string untracked;
    if (comparison.untracked &&
        std::none_of(comparison.untracked->begin(), comparison.untracked->end(), [](bool b) { return b; })) {
        untracked = "None: every change against the version sent was tracked";
    }
    const std::pair<std::string_view, std::string> rows[] = {
        {"Original", display_name(comparison.original, comparison.original_caption)},
        {"Revised", display_name(comparison.revised, comparison.revised_caption)},
        {"Compared", comparison.date},
        {"Shown", changes_only ? std::string("Changed paragraphs only, with one paragraph of context around each")
                               : fmt::format("The whole {}, with every change marked",
                                             presentation ? "presentation" : "document")},
        {"Changes", changes_value(changes, changed_rows)},
        {"Word comments", word_comments_value(comments)},
        {"Untracked", untracked},
    };
    draw_rule(writer);
    for (const auto& [label, value] : rows) {
        if (value.empty()) continue;
        const StyledRun run = make_run(value, 10.5f, kBuiltinRegular, kTextColour);
        const float height = text_height(*writer.fonts, run, 371.28f, 10.5f);
        // The extra 10 is the padding of 5 above and 5 below the text, so a row moves to the next
        // page as a whole.
        ensure_page_room(writer, height + 10);
        // The label is placed before the cursor moves, and placing it does not move the cursor, so
        // label and value share the row. Its baseline offset of 15.5 is the 5 of padding plus the
        // value's size of 10.5.
        push_page_item(writer, page_item::Text{std::string(label), kContentLeft, writer.y + 15.5f, 9, kBuiltinRegular,
                                               kSecondaryTextColour});
        writer.y += 5;
        draw_paragraph_text(writer, {run}, 166, 371.28f, 10.5f);
        writer.y += 5;
        draw_rule(writer);
    }
    writer.y += 26;
}

// How the tiles' stretches and the list's changes add up: a change holds one
// stretch or more, but a move is two changes of the list (where its text
// left and where it arrives) and one stretch.
std::string stretches_in_changes(std::uint64_t stretches, std::size_t changes, std::uint64_t moves) {
    // The sentence is left without its full stop because the two endings below continue it
    // differently.
    const std::string held =
        fmt::format("The {} of the list of changes hold these {}", count_text(changes, "change", "changes"),
                    count_text(stretches, "stretch", "stretches"));
    if (moves == 0) return held + ", one or more each.";
    // The number of moves is added only from two upwards: one move ends in "holding its one
    // stretch.", three in "holding its one stretch (3 moves).".
    return fmt::format(
        "{}: one or more each, except that a move is two changes, where its text left and where it "
        "arrives, holding its one stretch{}.",
        held, moves == 1 ? "" : fmt::format(" ({} moves)", moves));
}

void draw_tiles(ReportWriter& writer, const ChangeCounts& counts, std::size_t changes, bool presentation) {
    draw_subheading(writer, "Summary of changes");
    ensure_page_room(writer, 62);
    // Stripe and number have separate colours because the formatting tile uses one colour for the
    // bar and another for the text.
    struct Tile {
        std::string_view label;
        std::uint64_t count;
        Rgb stripe;
        Rgb number;
    };
    const Tile tiles[] = {
        {"Insertions", counts.insertions, kInsertionColour, kInsertionColour},
        {"Deletions", counts.deletions, kDeletionColour, kDeletionColour},
        {"Moves", counts.moves, kMoveColour, kMoveColour},
        {"Formatting", counts.formatting_changes, kFormattingColour, kFormattingTextColour},
    };
    // All four tiles hang from this one height; the cursor is moved once, after the loop, by the
    // tile's 62 and a gap of 10.
    const float y = writer.y;
    for (std::size_t i = 0; i < 4; ++i) {
        // The step is the tile's width of 107.82 plus a gap of 10, so four tiles span 4 × 107.82 +
        // 3 × 10 = 461.28.
        const float x = kContentLeft + static_cast<float>(i) * 117.82f;
        push_page_item(writer, page_item::FilledShape{x, y, 107.82f, 62, 0, kTileFill});
        // Pushed after the grey ground, whose top 3 points it covers.
        push_page_item(writer, page_item::FilledShape{x, y, 107.82f, 3, 0, tiles[i].stripe});
        push_page_item(writer, page_item::Text{fmt::format("{}", tiles[i].count), x + 10, y + 33, 22, kBuiltinBold,
                                               tiles[i].number});
        push_page_item(writer, page_item::Text{std::string(tiles[i].label), x + 10, y + 51, 9, kBuiltinRegular,
                                               kSecondaryTextColour});
    }
    writer.y = y + 72;
    // The tiles count stretches, the list counts changes: the note says which
    // and how the two meet, so that neither reads as the other's total.
    const std::uint64_t stretches = counts.insertions + counts.deletions + counts.moves + counts.formatting_changes;
    const std::string explanation =
        presentation ? std::string(
                           "Insertions and deletions count the inserted and deleted runs of text; a replaced word "
                           "counts as one of each. A moved slide counts once. PowerPoint has no tracked changes: this "
                           "report is the comparison.")
                     : fmt::format(
                           "The tiles count stretches of changed text, as the JSON results list them: a stretch of "
                           "changed words counts once however many pieces the redline writes it in (a replaced one "
                           "as one of each), and so does a table row inserted or deleted whole. A moved paragraph "
                           "counts once, where it arrives. {}",
                           stretches_in_changes(stretches, changes, counts.moves));
    draw_paragraph_text(writer, {make_run(explanation, 9, kBuiltinRegular, kSecondaryTextColour)}, kContentLeft,
                        kContentWidth, 9);
    writer.y += 10;
}

// `warning` selects the yellow box and its stripe; a note that merely informs sets it to false and
// gets the blue one.
struct Note {
    std::string text;
    bool warning = true;
};

// Collects the notes in the order they are drawn, leaving out those whose count is zero. The
// result can be empty, and draw_notes accepts that.
std::vector<Note> cover_notes(const ChangeCounts& counts, std::size_t changes, std::size_t untracked_rows,
                              const ReportComparison& comparison) {
    std::vector<Note> notes;
    // Without tracking data `untracked_rows` is ignored, so a report that did not check tracking
    // makes no statement about it.
    if (comparison.untracked) {
        const std::size_t n = untracked_rows;
        if (n > 0) {
            const bool one = n == 1;
            notes.push_back(
                {fmt::format("{} {} changes made without tracking: the other side's redline does not "
                             "show {}. {} marked Untracked in the list of changes.",
                             count_text(n, "changed paragraph or row", "changed paragraphs or rows"),
                             one ? "holds" : "hold", one ? "it" : "them", one ? "It is" : "They are")});
        }
    }
    if (counts.untracked_blocks > 0) {
        notes.push_back(
            {fmt::format("{} the comparison does not understand (such as embedded documents or custom "
                         "XML) came over from the revised document without tracking.",
                         count_text(counts.untracked_blocks, "block", "blocks"))});
    }
    if (counts.untracked_stories > 0) {
        notes.push_back({fmt::format("{} of sections only the original document has {} not shown.",
                                     count_text(counts.untracked_stories, "header or footer", "headers or footers"),
                                     counts.untracked_stories == 1 ? "is" : "are")});
    }
    for (const std::string& opening : counts.coarse_paragraphs) {
        std::string note = coarse_paragraph_note(opening);
        // Capitalises the sentence by overwriting its first character. This needs a note that is
        // not empty and starts with "t", so its wording and this line must change together.
        note.front() = 'T';
        notes.push_back({note + "."});
    }
    // The test for an empty list also protects `captions.back()` in the sentence below.
    if (comparison.earlier_captions && !comparison.earlier_captions->empty()) {
        const auto& captions = *comparison.earlier_captions;
        std::vector<std::size_t> per_caption(captions.size(), 0);
        std::size_t marked = 0;
        if (comparison.since) {
            for (const auto& index : *comparison.since) {
                // A change without an index carries no "since" mark and falls under "the others"
                // in the note.
                if (!index) continue;
                ++marked;
                if (*index < captions.size()) ++per_caption[*index];
            }
        }
        std::vector<std::string> parts;
        // Captions with no changes are listed too. For captions v2 and v3, four changes and
        // indexes 0, none, 1, 0, the counts are 2 and 1 and `marked` is 3: "Of the 4 changes, 2
        // were changed since v2, 1 was changed since v3. They are marked …".
        for (std::size_t i = 0; i < captions.size(); ++i)
            parts.push_back(
                fmt::format("{} since {}", count_text(per_caption[i], "was changed", "were changed"), captions[i]));
        // The marks are per change, so the note counts changes.
        notes.push_back({fmt::format("Of the {}, {}. {} marked “since …” in the margin and in the list of changes; "
                                     "the others were already in {}.",
                                     count_text(changes, "change", "changes"), fmt::join(parts, ", "),
                                     marked == 1 ? "It is" : "They are", captions.back()),
                         false});
    }
    return notes;
}

// Draws each note as a coloured box with a stripe at its left edge. The box is pushed before its
// text, so the text lies on top, and its height is the text's plus 7 above and 7 below.
void draw_notes(ReportWriter& writer, const std::vector<Note>& notes) {
    for (const Note& note : notes) {
        const StyledRun run = make_run(note.text, 9.5f, kBuiltinRegular, kTextColour);
        const float h = text_height(*writer.fonts, run, 441.28f, 9.5f);
        ensure_page_room(writer, h + 14);
        // Read after ensure_page_room, which may have moved the cursor to another page.
        const float top = writer.y;
        push_page_item(writer, page_item::FilledShape{kContentLeft, top, kContentWidth, h + 14, 0,
                                                      note.warning ? kWarningFill : kInformationFill});
        push_page_item(writer, page_item::FilledShape{kContentLeft, top, 3, h + 14, 0,
                                                      note.warning ? kWarningStripe : kAccentColour});
        writer.y += 7;
        draw_paragraph_text(writer, {run}, 88, 441.28f, 9.5f);
        // Computed from the top of the box and not from where the text ended, so the next box
        // starts exactly 8 below this one.
        writer.y = top + h + 14 + 8;
    }
    writer.y += 14;
}

// A tag without a chosen colour gives no value, and draw_tag_chip then uses the accent colours.
std::optional<TagColour> colour_of(const Review& review, const std::string& name) {
    auto found = review.tag_colours.find(name);
    if (found == review.tag_colours.end()) return std::nullopt;
    return found->second;
}

bool is_blank(std::string_view text) { return trim_whitespace(text).empty(); }

// Draws a sentence of totals and then one row per tag in use, with its label and count. Entries
// are counted afresh for each tag, in the order of the review's own tag list.
void draw_review(ReportWriter& writer, const Review& review) {
    draw_subheading(writer, "Review");
    std::size_t reviewed = 0;
    for (const auto& [index, entry] : review.entries)
        if (entry.reviewed) ++reviewed;
    const std::size_t groups = groups_with_changes(review).size();
    const std::string groups_sentence = groups > 0
                                            ? fmt::format(" {} with the reasons for them follow this page.",
                                                          count_text(groups, "group of changes", "groups of changes"))
                                            : std::string();
    const std::string summary =
        fmt::format("{} annotated, {} marked as reviewed.{}", count_text(review.entries.size(), "change", "changes"),
                    reviewed, groups_sentence);
    draw_paragraph_text(writer, {make_run(summary, 10.5f, kBuiltinRegular, kTextColour)}, kContentLeft, kContentWidth,
                        10.5f);
    writer.y += 6;

    std::vector<std::pair<std::string, std::size_t>> rows;
    // A change with two tags counts in both rows, so the rows can add up to more than the number
    // of annotated changes. Tags that no entry carries get no row.
    for (const std::string& tag : review.tags) {
        std::size_t count = 0;
        for (const auto& [index, entry] : review.entries)
            if (std::find(entry.tags.begin(), entry.tags.end(), tag) != entry.tags.end()) ++count;
        if (count > 0) rows.emplace_back(tag, count);
    }
    std::size_t untagged = 0;
    // An entry without tags counts here when it is reviewed or has a note with visible text; one
    // that has neither is left out.
    for (const auto& [index, entry] : review.entries)
        if (entry.tags.empty() && (entry.reviewed || !is_blank(entry.note))) ++untagged;
    if (untagged > 0) rows.emplace_back("Untagged", untagged);
    for (const auto& [name, count] : rows) {
        // A row is the chip's height of 14 and a gap of 6.
        ensure_page_room(writer, 20);
        draw_tag_chip(writer, kContentLeft, writer.y, name, colour_of(review, name));
        push_page_item(writer, page_item::Text{count_text(count, "change", "changes"), 206, writer.y + 11, 9.5f,
                                               kBuiltinRegular, kSecondaryTextColour});
        writer.y += 20;
    }
    writer.y += 14;
}

// The text members are views, so an entry must be built from text that outlives it, as the string
// literals in draw_legend do.
struct LegendEntry {
    std::string_view sample;
    Rgb colour;
    Decoration decoration;
    std::optional<Rgb> frame;
    std::string_view description;
};

// Shared by the measuring pass and the drawing pass of draw_legend, so that the reserved height
// matches what is drawn.
StyledRun legend_description(const LegendEntry& entry) {
    return make_run(std::string(entry.description), 10.5f, kBuiltinRegular, kSecondaryTextColour);
}

// Words the last sentence to suit the report: where the list of changes stands and whether "since"
// labels occur. Both flags must be set on the writer before the cover is drawn. draw_legend
// measures this same text and draw_closing draws it.
StyledRun closing_sentence(const ReportWriter& writer) {
    constexpr std::string_view start =
        "A bar in the left margin (the right one beside a table that reaches into it) marks every paragraph or "
        "table row with a change, in the colour of its first "
        "change, and the number beside it is the change's number in the list of changes at the end of ";
    std::string text;
    // This flag is tested first because its text already says "this comparison", which also suits
    // a report with several comparisons.
    if (writer.since_notes_shown) {
        text = fmt::format(
            "{}this comparison. A label such as “since v3” under the number marks a change made after "
            "that newer version.",
            start);
    } else if (writer.several_comparisons) {
        text = fmt::format("{}this comparison.", start);
    } else {
        text = fmt::format("{}the report.", start);
    }
    return make_run(std::move(text), 9.5f, kBuiltinRegular, kSecondaryTextColour);
}

void draw_legend(ReportWriter& writer) {
    const LegendEntry entries[] = {
        {"Inserted text", kInsertionColour, Decoration::Underline, std::nullopt, "is in the revised document only."},
        {"Deleted text", kDeletionColour, Decoration::StrikeThrough, std::nullopt, "is in the original document only."},
        {"Moved text", kMoveColour, Decoration::StrikeThrough, std::nullopt,
         "left this place in the original document…"},
        {"Moved text", kMoveColour, Decoration::DoubleUnderline, std::nullopt,
         "…and arrives here in the revised document."},
        {"Reformatted text", kTextColour, Decoration::None, kReformattedFrame,
         "has the same words with different formatting; a coloured ground is the document's own "
         "highlight."},
        {"¶", kInsertionColour, Decoration::None, std::nullopt,
         "a paragraph was split here (blue) or joined with the next one (red)."},
    };
    // The legend and the sentence closing it stand on one page: the subheading, its
    // entries and the sentence, as they are drawn below.
    float height = 13 * 1.3f + 6 + 4 + text_height(*writer.fonts, closing_sentence(writer), 439.28f, 9.5f);
    // An entry is at least one line high, 10.5 × 1.3 = 13.65, and is followed by a gap of 4, just
    // as the drawing loop moves the cursor.
    for (const LegendEntry& entry : entries)
        height += std::max(text_height(*writer.fonts, legend_description(entry), 331.28f, 10.5f), 13.65f) + 4;
    // Once the whole height fits, the smaller room tests below find enough space and do not split
    // the legend.
    ensure_page_room(writer, height);
    draw_subheading(writer, "How to read the redline");
    for (const LegendEntry& entry : entries) {
        ensure_page_room(writer, 17.65f);
        const float y = writer.y;
        StyledRun sample = make_run(std::string(entry.sample), 10.5f, kBuiltinRegular, entry.colour);
        sample.decoration = entry.decoration;
        sample.frame = entry.frame;
        // The sample is laid out in a column of 130 and its first line alone is drawn, so it
        // cannot run into the description that starts at 206.
        const auto lines = collect_laid_lines(layout_lines(*writer.fonts, {sample}, LineWidths{130, 130, 0, 0}));
        if (!lines.empty()) draw_text_line(writer, lines.front(), kContentLeft, y, 10.5f);
        draw_paragraph_text(writer, {legend_description(entry)}, 206, 331.28f, 10.5f);
        // The next entry starts below whichever is lower, the sample's single line or the wrapped
        // description.
        writer.y = std::max(writer.y, y + 13.65f) + 4;
    }
}

// Draws the closing sentence beside a small specimen of the margin mark it describes: the number 7
// and a bar as tall as the sentence. Called straight after draw_legend, which has reserved the
// room.
void draw_closing(ReportWriter& writer) {
    writer.y += 4;
    const StyledRun run = closing_sentence(writer);
    const float h = text_height(*writer.fonts, run, 439.28f, 9.5f);
    ensure_page_room(writer, h);
    push_page_item(writer,
                   page_item::Text{"7", kContentLeft, writer.y + 9.5f, 7.5f, kBuiltinRegular, kInsertionColour});
    push_page_item(writer, page_item::FilledShape{85, writer.y, 2.5f, h, 0, kInsertionColour});
    draw_paragraph_text(writer, {run}, 98, 439.28f, 9.5f);
}

}  // namespace

Rgb tag_colour_base(TagColour colour) {
    switch (colour) {
    case TagColour::Purple: return rgb(0x7B3FB5);
    case TagColour::Teal: return rgb(0x00838F);
    case TagColour::Orange: return rgb(0xD8670A);
    case TagColour::Pink: return rgb(0xC2187A);
    case TagColour::Brown: return rgb(0x8D5A32);
    case TagColour::Slate: return rgb(0x5C6B7A);
    case TagColour::Olive: return rgb(0x7A741C);
    }
    // Reached by a value outside the enumerators, which gets the same grey as Slate.
    return rgb(0x5C6B7A);
}

// Zero takes the plural, as in "0 changes".
std::string count_text(std::uint64_t count, std::string_view singular, std::string_view plural) {
    return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

void ensure_page_room(ReportWriter& writer, float need) {
    // The half point allows for rounding in the cursor. At the top of a page the test stays put
    // even if `need` exceeds the page, since another page would offer no more room.
    if (writer.pages.empty() || (writer.bottom < writer.y + need && writer.y > writer.top + 0.5f)) break_column(writer);
}

void draw_subheading(ReportWriter& writer, const std::string& text) {
    // The title's line of 16.9 and the gap of 6 use 22.9 of this, so 44 remain below it and a
    // title is not left alone at the foot of a page.
    ensure_page_room(writer, 66.9f);
    draw_paragraph_text(writer, {make_run(text, 13, kBuiltinBold, kTextColour)}, kContentLeft, kContentWidth, 13);
    writer.y += 6;
}

// Draws a rounded label 14 high, with 6 of padding on either side of the text. It neither reserves
// room nor moves the cursor, so the caller does both.
float draw_tag_chip(ReportWriter& writer, float x, float y, const std::string& text, std::optional<TagColour> colour) {
    LayoutStyle style;
    style.size = 8;
    style.font = kBuiltinRegular;
    const float width = text_width(*writer.fonts, style, text) + 12;
    Rgb fill = kInformationFill;
    Rgb ink = kAccentColour;
    if (colour) {
        const Rgb base = tag_colour_base(*colour);
        auto lighten = [](std::uint8_t c) {
            // Keeps a fifth of the distance from white: a channel of 123 becomes 255 − 132 × 0.2 =
            // 228.6, rounded to 229. The pale ground is why the text takes the normal text colour.
            const double v = std::round(255.0 - (255.0 - c) * 0.2);
            return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        };
        fill = Rgb{lighten(base.r), lighten(base.g), lighten(base.b)};
        ink = kTextColour;
    }
    push_page_item(writer, page_item::FilledShape{x, y, width, 14, 3, fill});
    push_page_item(writer, page_item::Text{text, x + 6, y + 10, 8, kBuiltinRegular, ink});
    return width;
}

// Draws the parts in a fixed order from the numbers it is given; it counts no changes itself.
// draw_closing has to follow draw_legend directly, because the legend reserves the height of both.
void render_report_cover(ReportWriter& writer, const ChangeCounts& counts, std::size_t changes,
                         std::size_t changed_rows, std::size_t untracked_rows,
                         const std::vector<PlacedComment>& comments, const Review* review,
                         const ReportComparison& comparison, bool changes_only, bool presentation) {
    start_page(writer);
    // A zero-based index, valid because start_page has just opened a page. The header exemption
    // and the outline entry both refer to it.
    const std::uint64_t page = writer.pages.size() - 1;
    writer.header_free_pages.push_back(page);
    writer.outline.push_back(OutlineEntry{"Summary", page, writer.y, 0});
    push_page_item(writer, page_item::Icon{kContentLeft, writer.y - 2, 16});
    push_page_item(writer, page_item::Text{"COMPARISON REPORT", 98, writer.y + 9, 9, kBuiltinBold, kAccentColour});
    writer.y += 22;

    // A long file name is cut to two lines here and in the subtitle; the
    // facts below give it whole.
    draw_paragraph_text(
        writer, {make_run(comparison.title ? *comparison.title : comparison.revised, 22, kBuiltinBold, kTextColour)},
        kContentLeft, kContentWidth, 22, std::nullopt, 2);

    std::vector<StyledRun> subtitle;
    // With a title, the subtitle has to name both sides, as in "v3 compared with v2". Without one,
    // the heading above already shows the revised file, so the subtitle starts at "compared with".
    if (comparison.title) {
        subtitle.push_back(make_run(comparison.revised_caption ? *comparison.revised_caption : comparison.revised, 13,
                                    kBuiltinBold, kSecondaryTextColour));
        subtitle.push_back(make_run(" ", 13, kBuiltinRegular, kSecondaryTextColour));
    }
    subtitle.push_back(make_run("compared with ", 13, kBuiltinRegular, kSecondaryTextColour));
    subtitle.push_back(make_run(comparison.original_caption ? *comparison.original_caption : comparison.original, 13,
                                kBuiltinBold, kSecondaryTextColour));
    draw_paragraph_text(writer, subtitle, kContentLeft, kContentWidth, 13, std::nullopt, 2);
    writer.y += 18;

    draw_facts(writer, changes, changed_rows, comments, comparison, changes_only, presentation);
    draw_tiles(writer, counts, changes, presentation);
    draw_notes(writer, cover_notes(counts, changes, untracked_rows, comparison));
    if (review) draw_review(writer, *review);
    draw_legend(writer);
    draw_closing(writer);
}

}  // namespace vantorel
