/*
 * Draws the memo as PDF pages through a ReportWriter, whose y is the cursor that grows down the
 * page and is shared by the drawing functions here. Each step draws at the cursor and then adds
 * its own gap. Before headings and change entries, the room they need is measured with the same
 * fonts, sizes and widths as the drawing, and page_check opens a new page if it is lacking. The
 * gaps therefore appear twice, in the measuring functions and in memo_pdf, and have to agree.
 * memo_pdf loads the fonts, opens the first page, draws the sections and turns the writer's pages
 * into bytes.
 */
#include "outputs/key_changes/memo_pdf.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "document/line_layout/line_layout.h"
#include "outputs/report/fonts.h"
#include "outputs/report/pdf.h"
#include "outputs/report/rationale.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

namespace {

// The indented column and the excerpt column end at the same right edge: 88 + 449.28 and 194 +
// 343.28 are both 537.28.
constexpr float kIndentX = 88;
constexpr float kIndentWidth = 449.28f;
// The label column runs from 76 to 184, which leaves 10 points before the excerpt at 194.
constexpr float kLabelX = 76;
constexpr float kLabelWidth = 108;
constexpr float kExcerptX = 194;
constexpr float kExcerptWidth = 343.28f;
constexpr float kExcerptSize = 9.5f;
constexpr float kLineFactor = 1.3f;
// The height of one excerpt line, 1.3 * 9.5, so an empty line takes as much room as a written one.
// It has to follow a change of either factor.
constexpr float kEmptyLineHeight = 12.35f;

// The same three colours as in the Word form's mark_properties.
constexpr Rgb kInsertedColour = rgb(0x1F4FBF);
constexpr Rgb kDeletedColour = rgb(0xB3261E);
constexpr Rgb kMovedColour = rgb(0x2E7D32);

StyledRun styled(std::string text, float size, std::uint16_t font, Rgb colour,
                 Decoration decoration = Decoration::None) {
    StyledRun run = make_run(std::move(text), size, font, colour);
    run.decoration = decoration;
    return run;
}

void paragraph(ReportWriter& writer, const std::vector<StyledRun>& runs, float x, float width, float size) {
    draw_paragraph_text(writer, runs, x, width, size);
}

// Draws across the whole content width. full_width_height measures with the same width, so the two
// must be kept alike.
void full_width(ReportWriter& writer, std::string text, float size, std::uint16_t font, Rgb colour) {
    paragraph(writer, {styled(std::move(text), size, font, colour)}, kContentLeft, kContentRight - kContentLeft, size);
}

// A new page when none is open, or when `height` does not fit below the
// cursor and the cursor is not already at the top.
void page_check(ReportWriter& writer, float height) {
    // The half point allows for rounding in the cursor. Without the second test, a block taller
    // than a page would leave an empty page behind when the cursor is already at the top.
    if (writer.pages.empty() || (writer.y + height > writer.bottom && writer.y > writer.top + 0.5f)) start_page(writer);
}

// Gives the height by which memo_change_entry moves down for a line; lay_out_entry adds up the
// same values, so measured and drawn heights agree.
float laid_height(const ReportLine& line) {
    return line.runs.empty() || line.size <= 0 ? kEmptyLineHeight : kLineFactor * line.size;
}

}  // namespace

// Maps each piece to a run in the decoration and colour of its mark, in the order given. The
// result is not empty even without pieces, so an entry has something to show in its excerpt
// column.
std::vector<StyledRun> excerpt_runs(const std::vector<ExcerptPiece>& pieces, bool formatting_only) {
    std::vector<StyledRun> runs;
    for (const ExcerptPiece& piece : pieces) {
        switch (piece.mark) {
        case RevisionMark::None: runs.push_back(styled(piece.text, kExcerptSize, kBuiltinRegular, kTextColour)); break;
        case RevisionMark::Inserted:
            runs.push_back(styled(piece.text, kExcerptSize, kBuiltinRegular, kInsertedColour, Decoration::Underline));
            break;
        case RevisionMark::Deleted:
            runs.push_back(
                styled(piece.text, kExcerptSize, kBuiltinRegular, kDeletedColour, Decoration::StrikeThrough));
            break;
        case RevisionMark::MovedFrom:
            runs.push_back(styled(piece.text, kExcerptSize, kBuiltinRegular, kMovedColour, Decoration::StrikeThrough));
            break;
        case RevisionMark::MovedTo:
            runs.push_back(
                styled(piece.text, kExcerptSize, kBuiltinRegular, kMovedColour, Decoration::DoubleUnderline));
            break;
        }
    }
    // The two remarks exclude each other: a formatting-only change without text says only that its
    // formatting changed, not that the paragraph is empty.
    if (formatting_only) {
        runs.push_back(styled(" (formatting changed)", kExcerptSize, kBuiltinItalic, kSecondaryTextColour));
    } else if (pieces.empty()) {
        runs.push_back(styled("(empty paragraph)", kExcerptSize, kBuiltinItalic, kSecondaryTextColour));
    }
    return runs;
}

// Blank text draws nothing and leaves the cursor alone, so callers may pass optional fields
// untested and no stray gap appears.
void labeled_line(ReportWriter& writer, std::string_view label, std::string_view text) {
    const std::string trimmed = trim_whitespace(text);
    if (trimmed.empty()) return;
    paragraph(writer,
              {styled(std::string(label) + ": ", 10.5f, kBuiltinBold, kTextColour),
               styled(trimmed, 10.5f, kBuiltinRegular, kTextColour)},
              kIndentX, kIndentWidth, 10.5f);
    writer.y += 2;
}

namespace {

// A change entry laid out: its two columns and the room it asks for before it starts.
struct EntryLayout {
    // The lines are kept so that memo_change_entry draws exactly what was measured, without laying
    // the text out twice for one entry.
    std::vector<ReportLine> label;
    std::vector<ReportLine> excerpt;
    float room = 0;
};

// Lays out without drawing, which the const writer ensures. group_room and theme_room use it to
// look ahead at an entry that is drawn later.
EntryLayout lay_out_entry(const ReportWriter& writer, const MemoChange& change) {
    const ReportFonts& fonts = *writer.fonts;
    EntryLayout entry;
    const std::string label = change.clause.empty() ? fmt::format("Change {}", change.number) : change.clause;
    entry.label = collect_laid_lines(layout_lines(fonts, {styled(label, kExcerptSize, kBuiltinBold, kTextColour)},
                                                  LineWidths{kLabelWidth, kLabelWidth, 0, 0}));
    entry.excerpt = collect_laid_lines(layout_lines(fonts, excerpt_runs(change.excerpt, change.formatting_only),
                                                    LineWidths{kExcerptWidth, kExcerptWidth, 0, 0}));
    float label_height = 0, excerpt_height = 0;
    for (const ReportLine& line : entry.label) label_height += laid_height(line);
    for (const ReportLine& line : entry.excerpt) excerpt_height += laid_height(line);
    // The columns stand side by side, so the taller one sets the height of the entry.
    const float height = std::max(label_height, excerpt_height);
    const float first = entry.excerpt.empty() ? kEmptyLineHeight : laid_height(entry.excerpt.front());
    // An entry that fits on an empty page asks for its whole height plus 4 and so is not split: 20
    // excerpt lines make 247 points and ask for 251. A longer one must be split anyway, so it asks
    // only for its first excerpt line and starts where the cursor is.
    entry.room = height <= kContentBottom - kContentTop ? height + 4 : first;
    return entry;
}

// The colour has no bearing on the height, so titles drawn in any colour can be measured here.
float full_width_height(const ReportWriter& writer, const std::string& text, float size, std::uint16_t font) {
    return text_height(*writer.fonts, styled(text, size, font, kTextColour), kContentRight - kContentLeft, size);
}

// The room a group title needs: besides its own line and the 30 points
// below it, its first change, so that a title never ends a page alone.
float group_room(const ReportWriter& writer, const std::string& title, const std::vector<MemoChange>& changes) {
    const float title_height = full_width_height(writer, title, 11, kBuiltinBold);
    float room = title_height + 30;
    // The 2 is the gap memo_pdf leaves below the title. A first change of one line has a room of
    // 16.35, and 2 + 16.35 is below 30, so the 30 points decide; a change with a room of 251
    // raises the sum to the title's height plus 253.
    if (!changes.empty()) room = std::max(room, title_height + 2 + lay_out_entry(writer, changes.front()).room);
    return room;
}

// The room a theme heading needs to keep its first group title, or its
// first ungrouped change, on its page.
float theme_room(const ReportWriter& writer, const MemoTheme& theme) {
    // Looks only at what follows the heading directly, since later groups and entries make their
    // own checks.
    const float heading = full_width_height(writer, theme.theme, 13, kBuiltinBold);
    float after = 0;
    if (!theme.groups.empty()) {
        // The 6 is the gap memo_pdf adds above each group title.
        after = 6 + group_room(writer, theme.groups.front().title, theme.groups.front().changes);
    } else if (!theme.changes.empty()) {
        after = lay_out_entry(writer, theme.changes.front()).room;
    }
    // The 2 is the gap below the theme heading. With a single one-line change the sum is 18.35, so
    // the minimum of 40 applies.
    return heading + std::max(40.0f, 2 + after);
}

}  // namespace

// Draws the label and the excerpt as two columns from the same height and leaves the cursor 5
// points below the entry. Only the excerpt column is continued on further pages.
void memo_change_entry(ReportWriter& writer, const MemoChange& change) {
    const EntryLayout entry = lay_out_entry(writer, change);
    page_check(writer, entry.room);
    const std::vector<ReportLine>& label_lines = entry.label;
    const std::vector<ReportLine>& excerpt_lines = entry.excerpt;

    const float start = writer.y;
    float y = start;
    for (const ReportLine& line : label_lines) {
        draw_text_line(writer, line, kLabelX, y, kExcerptSize);
        y += laid_height(line);
    }
    const float label_end = y;
    // The excerpt goes back to the height where the label began, which puts the first lines of
    // both columns level.
    y = start;
    bool moved = false;
    for (const ReportLine& line : excerpt_lines) {
        const float h = laid_height(line);
        // The same test as page_check, but on the local y, because writer.y does not follow the
        // lines while the columns are drawn. After a new page the local y is taken from the writer
        // again.
        if (writer.pages.empty() || (y + h > writer.bottom && y > writer.top + 0.5f)) {
            start_page(writer);
            y = writer.y;
            moved = true;
        }
        draw_text_line(writer, line, kExcerptX, y, kExcerptSize);
        y += h;
    }
    // After a page break label_end is a height on an earlier page and says nothing about this one,
    // so it is ignored. Otherwise the lower column counts: from 100, two label lines end at 124.7
    // and one excerpt line at 112.35, so the cursor moves to 129.7.
    writer.y = (moved ? y : std::max(label_end, y)) + 5;
}

Result<std::string> memo_pdf(const KeyChangesMemo& memo) {
    Result<ReportFonts> loaded = load_builtin_fonts();
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    // The writer shares these fonts and measures with them through writer.fonts, and
    // write_report_pdf is given the same object at the end.
    auto fonts = std::make_shared<const ReportFonts>(std::move(*loaded));
    ReportWriter writer = make_report_writer(fonts);
    // A page must be open before the outline entry below can point to page 0 and before the rule
    // is pushed onto a page.
    start_page(writer);

    writer.outline.push_back(OutlineEntry{memo.title, 0, kContentTop, 0});
    full_width(writer, memo.title, 22, kBuiltinBold, kTextColour);
    writer.y += 2;
    if (!memo.subtitle.empty()) full_width(writer, memo.subtitle, 11, kBuiltinRegular, kSecondaryTextColour);
    full_width(writer, memo.compared, 11, kBuiltinRegular, kSecondaryTextColour);
    writer.y += 10;
    // The rule is placed at the cursor without moving it; the gaps above and below it are added by
    // hand.
    push_page_item(writer, page_item::Line{kContentLeft, writer.y, kContentRight, writer.y, 0.6f, kRuleColour});
    writer.y += 12;

    // Each line of a block is drawn as a paragraph of its own, and the 4 points come only after a
    // block, so single newlines stay tighter than blank lines.
    for (const std::string& block : text_blocks(memo.lead)) {
        for (std::size_t start = 0;;) {
            const std::size_t end = block.find('\n', start);
            std::string line = block.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.ends_with('\r')) line.pop_back();
            full_width(writer, std::move(line), 10.5f, kBuiltinRegular, kTextColour);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        writer.y += 4;
    }

    if (!memo.decisions.empty()) {
        // The gap is added before the check, so that it counts towards the room used on the
        // current page.
        writer.y += 18;
        // The section heading keeps the first decision's heading with it.
        page_check(writer, full_width_height(writer, "Decisions needed", 16, kBuiltinBold) + 4 + 8 + 54.95f);
        draw_heading(writer, "Decisions needed", 16, 0);
        // This 4, the 8 at the start of the loop and the 54.95 asked for each decision are the
        // terms summed in the check above; they must change together.
        writer.y += 4;
        for (std::size_t i = 0; i < memo.decisions.size(); ++i) {
            const MemoDecision& decision = memo.decisions[i];
            writer.y += 8;
            const std::string heading = decision_heading(i + 1, decision);
            // Has to come before the outline entry, which records the current page and cursor: a
            // page opened afterwards would leave the bookmark pointing to the page before the
            // heading. Pages count from 0, hence the size less 1.
            page_check(writer, 54.95f);
            writer.outline.push_back(OutlineEntry{heading, writer.pages.size() - 1, writer.y, 1});
            full_width(writer, heading, 11.5f, kBuiltinBold, kTextColour);
            writer.y += 2;
            // The clause gets its own line only beside a topic, as in the Word form, which tests
            // both; here labeled_line drops a blank clause.
            if (!decision.topic.empty()) labeled_line(writer, "Clause", decision.clause);
            if (!decision.excerpt.empty()) {
                paragraph(writer, excerpt_runs(decision.excerpt, false), kIndentX, kIndentWidth, kExcerptSize);
                writer.y += 2;
            }
            labeled_line(writer, "Their position", decision.their_position);
            labeled_line(writer, "Our position", decision.our_position);
            for (const std::string& block : text_blocks(decision.note)) {
                paragraph(writer, {styled(block, 10.5f, kBuiltinRegular, kTextColour)}, kIndentX, kIndentWidth, 10.5f);
                writer.y += 2;
            }
            if (decision.this_round) {
                paragraph(writer,
                          {styled(*decision.this_round == LinkRole::Raised ? "Raised in this round."
                                                                           : "Resolved in this round.",
                                  kExcerptSize, kBuiltinItalic, kSecondaryTextColour)},
                          kIndentX, kIndentWidth, kExcerptSize);
            }
        }
    }

    if (!memo.themes.empty()) {
        writer.y += 18;
        // Reserves the section heading, the gaps of 4 and 8 that follow it, and the first theme's
        // heading with its first entry, so that the two headings are not parted from the content.
        page_check(writer, full_width_height(writer, "Key changes", 16, kBuiltinBold) + 4 + 8 +
                               theme_room(writer, memo.themes.front()));
        draw_heading(writer, "Key changes", 16, 0);
        writer.y += 4;
        for (const MemoTheme& theme : memo.themes) {
            writer.y += 8;
            // Each theme is checked again because the themes before it have moved the cursor; the
            // check above covers the first one only.
            page_check(writer, theme_room(writer, theme));
            draw_heading(writer, theme.theme, 13, 1);
            writer.y += 2;
            for (const MemoGroup& group : theme.groups) {
                writer.y += 6;
                // Runs after the gap of 6, which theme_room counts for the first group.
                page_check(writer, group_room(writer, group.title, group.changes));
                full_width(writer, group.title, 11, kBuiltinBold, kTextColour);
                writer.y += 2;
                for (const MemoChange& change : group.changes) memo_change_entry(writer, change);
                render_rationale(writer, group.rationale, std::nullopt);
            }
            if (!theme.changes.empty()) {
                if (!theme.groups.empty()) {
                    writer.y += 6;
                    // Ungrouped changes below groups are treated like a group with a fixed title,
                    // so the same room rule keeps the title with the first of them.
                    page_check(writer, group_room(writer, "Other changes", theme.changes));
                    full_width(writer, "Other changes", 11, kBuiltinBold, kTextColour);
                    writer.y += 2;
                }
                for (const MemoChange& change : theme.changes) {
                    memo_change_entry(writer, change);
                    for (const std::string& block : text_blocks(change.note)) {
                        // Set in the excerpt column, so a note stands below the excerpt of its
                        // change and not below the label.
                        paragraph(writer, {styled(block, kExcerptSize, kBuiltinItalic, kSecondaryTextColour)},
                                  kExcerptX, kExcerptWidth, kExcerptSize);
                        writer.y += 2;
                    }
                }
            }
        }
    }

    // Apart: an issue raised and still open is no point resolved.
    for (const LinkRole role : {LinkRole::Raised, LinkRole::Resolved}) {
        bool headed = false;
        for (const RaisedOrResolved& item : memo.raised_or_resolved) {
            if (item.role != role) continue;
            // The first item of a role brings the gap and the heading with it, so a role without
            // items takes up no space.
            if (!headed) {
                writer.y += 18;
                draw_heading(writer, raised_or_resolved_heading(role), 16, 0);
                writer.y += 4;
            }
            headed = true;
            full_width(writer, raised_or_resolved_line(item), 10.5f, kBuiltinRegular, kTextColour);
            writer.y += 3;
        }
    }

    // Built at the end from the memo's title and compared line. The date is that of the export, so
    // the same memo can give different bytes on another day.
    const std::vector<RunningTitles> titles{RunningTitles{
        fmt::format("{} \u00B7 {}", memo.title, memo.compared),
        today_local_shown_date(),
        memo.title,
        fmt::format("{}: {}", memo.title, memo.compared),
    }};
    Result<std::vector<std::uint8_t>> bytes = write_report_pdf(writer, *fonts, titles);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    // Copied into a string so that the result has the same type as memo_docx's, which lets
    // write_key_changes_memo choose between the two in one expression.
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace vantorel
