/*
 * Draws two kinds of content through a ReportWriter: a section listing the grouped changes with
 * each group's reasons, and the annotations placed above a change in the redline. Both work down
 * the page from the cursor `writer.y`: room is asked for first, items are placed at the cursor,
 * then the cursor moves on. Since asking for room can move the cursor to another page, a position
 * is read only after the request. The section needs the positions recorded while the redline was
 * drawn, because its rows link to them.
 */
#include "outputs/report/rationale.h"

#include <fmt/format.h>

#include "document/view/changes.h"
#include "outputs/report/change_excerpts.h"
#include "outputs/report/cover.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

constexpr Rgb kReviewedColour = rgb(0x2E7D32);

// An empty line (a blank row) takes `empty_height` itself.
float group_line_height(const ReportLine& line, float empty_height) {
    // Callers pass 1.3 times their text size as `empty_height`, so a blank line is as tall as a
    // written one: 12.35 for 9.5 points, 13.65 for 10.5.
    return line.size > 0 ? 1.3f * line.size : empty_height;
}

void draw_change_row(ReportWriter& writer, const DisplayDocument& preview, const BlockChange& change, std::size_t index,
                     const ChangePosition& place) {
    const auto lines = fit_change_excerpt(*writer.fonts, change_runs(preview.stories, change, 9.5f), 321.28f, 8);
    const BaseDirection direction = change_direction(change);
    // Starts with the 5 points of space above and the 5 below the excerpt. Three lines of 9.5
    // points give 10 + 3 × 12.35 = 47.05.
    float height = 10;
    for (const ReportLine& line : lines) height += group_line_height(line, 12.35f);
    // Room for the first line and both spaces, asked for when the row is taller than a page; the
    // remaining lines then break in the loop below.
    const float minimum = lines.empty() ? 22.35f : group_line_height(lines.front(), 12.35f) + 10;
    // A row that fits on a page is never split.
    ensure_page_room(writer, height <= writer.bottom - writer.top ? height : minimum);

    const float y = writer.y;
    // 5 points of space plus 1.02 times the 9.5 point size; the number, page and kind share this
    // baseline.
    const float baseline = y + 14.69f;
    // The number comes from the change's index in the whole document, not its place in the group,
    // so numbers within a group may skip.
    push_page_item(writer, page_item::Text{fmt::format("{}", index + 1), kContentLeft, baseline, 9.5f, kBuiltinBold,
                                           kAccentColour});
    push_page_item(writer, page_item::Text{fmt::format("p. {}", place.page + 1), 104, baseline, 9.5f, kBuiltinRegular,
                                           kAccentColour});
    const ChangeKindLabel kind = change_kind_label(change);
    push_page_item(writer, page_item::Text{std::string(kind.label), 140, baseline, 8.5f, kBuiltinRegular, kind.colour});
    push_page_item(writer, page_item::LinkArea{place.page, place.y, kContentLeft, y, 64, 22.35f});

    writer.y = y + 5;
    for (const ReportLine& line : lines) {
        const float h = group_line_height(line, 12.35f);
        // The 5 points keep the space below together with the line.
        ensure_page_room(writer, line.size > 0 ? h + 5 : 17.35f);
        draw_excerpt_line(writer, line, 216, 321.28f, writer.y, 9.5f, direction);
        writer.y += h;
    }
    writer.y += 5;
    draw_rule(writer);
}

void push_bar(ReportWriter& writer, float y, float height, Rgb colour) {
    push_page_item(writer, page_item::FilledShape{kContentLeft, y, 2, height, 0, colour});
}

}  // namespace

void render_change_groups(ReportWriter& writer, const DisplayDocument& preview, const Review& review,
                          const std::vector<ChangePosition>& positions) {
    const std::vector<GroupChanges> groups = groups_with_changes(review);
    // Leaves before `start_page`, so a report without grouped changes gets no empty section page.
    if (groups.empty()) return;
    // The indices in a group's `changes` count into this list, and `positions` is read with the
    // same index, so both must keep the same order.
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);

    start_page(writer);
    draw_heading(writer, "Changes and rationale", 16, 0);
    std::size_t total = 0;
    for (const GroupChanges& group : groups) total += group.changes.size();
    const std::string intro = fmt::format(
        "{} in {}: each group shows its changes and then why they were made. Click a number to go to the change.",
        count_text(total, "change", "changes"), count_text(groups.size(), "group", "groups"));
    draw_paragraph_text(writer, {make_run(intro, 9.5f, kBuiltinRegular, kSecondaryTextColour)}, kContentLeft,
                        kContentWidth, 9.5f);
    writer.y += 6;

    std::size_t number = 0;
    for (const GroupChanges& group : groups) {
        ++number;
        writer.y += 16;
        draw_heading(writer, fmt::format("{}. {}", number, group.group.title), 13, 1);
        float x = kContentLeft;
        if (group.group.colour) {
            push_page_item(writer, page_item::FilledShape{kContentLeft, writer.y + 1.5f, 8, 8, 2,
                                                          tag_colour_base(*group.group.colour)});
            x = 88;
        }
        // The width shrinks by as much as the colour square moves the text, so the right edge
        // stays at `kContentRight`.
        draw_paragraph_text(
            writer,
            {make_run(count_text(group.changes.size(), "change", "changes"), 9, kBuiltinRegular, kSecondaryTextColour)},
            x, kContentRight - x, 9);
        writer.y += 4;
        draw_rule(writer);
        for (std::size_t index : group.changes) {
            if (index >= changes.size()) continue;
            // An index beyond the recorded positions takes a default place instead of reading past
            // the end.
            const ChangePosition place = index < positions.size() ? positions[index] : ChangePosition{};
            draw_change_row(writer, preview, changes[index], index, place);
        }
        render_rationale(writer, group.group.rationale, group.group.colour);
    }
}

void render_rationale(ReportWriter& writer, const std::string& text, std::optional<TagColour> colour) {
    const std::string trimmed = trim_whitespace(text);
    if (trimmed.empty()) return;
    const Rgb ink = colour ? tag_colour_base(*colour) : kAccentColour;

    writer.y += 12;
    // Covers the label's 13.7 points and a first line of 13.65, so the label does not stand alone
    // at the foot of a page.
    ensure_page_room(writer, 39);
    push_page_item(writer, page_item::Text{"Rationale", 88, writer.y + 9.18f, 9, kBuiltinBold, ink});
    writer.y += 13.7f;

    std::vector<std::string> lines;
    // Splits at line feeds and drops a carriage return before one: "a\r\n\r\nb" gives "a", an
    // empty line and "b". The last line has no line feed and ends the loop.
    for (std::size_t start = 0;;) {
        const std::size_t end = trimmed.find('\n', start);
        std::string line = trimmed.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && line.ends_with('\r')) line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (trim_whitespace(lines[i]).empty()) {
            // The bar runs on through a blank line, but not at the top of a page, where it would
            // stand above the text.
            if (writer.y > writer.top + 0.5f) push_bar(writer, writer.y, 6.3f, ink);
            writer.y += 6.3f;
            continue;
        }
        if (i > 0) writer.y += 1;
        const StyledRun run = make_run(lines[i], 10.5f, kBuiltinRegular, kTextColour);
        const auto laid = collect_laid_lines(layout_lines(*writer.fonts, {run}, LineWidths{449.28f, 449.28f, 0, 0}));
        for (const ReportLine& line : laid) {
            const float h = group_line_height(line, 13.65f);
            ensure_page_room(writer, h);
            const float top = writer.y;
            draw_text_line(writer, line, 88, top, 10.5f);
            writer.y += h;
            // The bar is drawn line by line, so a rationale that crosses pages has its part of the
            // bar on each.
            push_bar(writer, top, h, ink);
        }
    }
    writer.y += 4;
}

// Searches by id and gives null when the entry names no group or an id the review does not hold.
// The pointer leads into `review.groups`, so it lasts only while that vector is unchanged.
const GroupEntry* entry_group(const Review& review, const ChangeEntry& entry) {
    if (!entry.group) return nullptr;
    for (const GroupEntry& group : review.groups)
        if (group.id == *entry.group) return &group;
    return nullptr;
}

void render_change_header(ReportWriter& writer, const Review& review, const ChangeEntry& entry, const GroupEntry* group,
                          bool number_label, std::size_t change_index) {
    // Uses the writer's current edges rather than the fixed content edges, since the redline's
    // margins and columns change with the section.
    const float x0 = writer.left + 8;
    ensure_page_room(writer, 18);
    float y = writer.y;
    float x = x0;
    bool drew = false;
    LayoutStyle small;
    small.size = 8;
    small.font = kBuiltinBold;
    if (number_label) {
        const std::string label = fmt::format("Change {}", change_index + 1);
        push_page_item(writer, page_item::Text{label, x0, y + 10, 8, kBuiltinBold, kSecondaryTextColour});
        x += text_width(*writer.fonts, small, label) + 8;
        drew = true;
    }
    if (entry.reviewed) {
        // The measuring font must match the one drawn, or the next item would be placed at the
        // wrong distance.
        small.font = kBuiltinRegular;
        push_page_item(writer, page_item::CheckMark{x, y + 3, 8, kReviewedColour});
        push_page_item(writer, page_item::Text{"Reviewed", x + 11, y + 10, 8, kBuiltinRegular, kReviewedColour});
        x += text_width(*writer.fonts, small, "Reviewed") + 19;
        drew = true;
    }
    std::vector<std::pair<std::string, std::optional<TagColour>>> chips;
    if (group) chips.emplace_back(fmt::format("Group: {}", group->title), group->colour);
    for (const std::string& tag : entry.tags) {
        auto found = review.tag_colours.find(tag);
        chips.emplace_back(tag,
                           found == review.tag_colours.end() ? std::nullopt : std::optional<TagColour>(found->second));
    }
    LayoutStyle chip_style;
    chip_style.size = 8;
    chip_style.font = kBuiltinRegular;
    for (const auto& [text, colour] : chips) {
        // The first item of a row never wraps, so a chip wider than the line is still drawn
        // instead of leaving an empty row.
        if (x > x0 && x + text_width(*writer.fonts, chip_style, text) + 12 > writer.right) {
            writer.y += 18;
            ensure_page_room(writer, 18);
            y = writer.y;
            x = x0;
        }
        x += draw_tag_chip(writer, x, y, text, colour) + 5;
        drew = true;
    }
    // Until here `writer.y` stays at the top of the current row. Two rows starting at 100 without
    // a page change put `y` at 118 and the cursor at 136; with nothing drawn, the note starts
    // where the row would have.
    if (drew) writer.y = y + 18;

    const std::string note = trim_whitespace(entry.note);
    if (!note.empty()) {
        const float v = writer.y;
        const std::size_t page = writer.pages.size();
        draw_paragraph_text(writer, {make_run(note, 9, kBuiltinItalic, kSecondaryTextColour)}, x0 + 8,
                            writer.right - x0 - 8, 9);
        // Once the note has gone on to a new page, `v` and `writer.y` belong to different pages
        // and their difference is no height, so the bar is left out.
        if (writer.pages.size() == page) {
            push_page_item(writer, page_item::FilledShape{x0, v, 1.5f, writer.y - v, 0, kRuleColour});
        }
        writer.y += 2;
    }
    writer.y += 6;
}

}  // namespace vantorel
