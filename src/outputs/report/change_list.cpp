/*
 * Prints a report's closing table of changes: a summary sentence, then one row per changed block
 * with its number, page, kind, shortened text and notes. The rows follow the order of
 * changed_blocks, and a change's index in that list is also the key into the positions, the
 * comparison's per-change lists and the review entries, so all of these must be built from the
 * same order. Each row is first laid out as lines and measured, then drawn in one or more pieces
 * as the pages allow. The writer's y is the shared cursor: every step draws from it and moves it
 * down, and each page opened for rows repeats the header band.
 */
#include "outputs/report/change_list.h"

#include <fmt/format.h>

#include "document/line_layout/setup.h"
#include "document/pages/page_numbers.h"
#include "document/view/changes.h"
#include "office/styles/format_words.h"
#include "outputs/report/change_excerpts.h"
#include "outputs/report/cover.h"
#include "outputs/report/rationale.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// The column title, the excerpts and the notes share this left edge, and both excerpts and notes
// are wrapped to this width.
constexpr float kTextX = 220;
constexpr float kTextWidth = 313.28f;
constexpr Rgb kHeaderFill = rgb(0xF5F5F5);
constexpr Rgb kStripeFill = rgb(0xFAFAFA);

float row_line_height(const ReportLine& line) { return 1.3f * (line.size > 0 ? line.size : 9.0f); }

// The review's words for one change: group and tags, reviewed, note.
std::string review_text(const Review& review, const ChangeEntry& entry) {
    // Each separator is added only when something stands before it. A group "Fees" with the tag
    // "legal", reviewed, with the note "ask" gives "Group: Fees, legal · reviewed — ask"; the note
    // alone gives just "ask".
    std::vector<std::string> labels;
    if (const GroupEntry* group = entry_group(review, entry)) labels.push_back(fmt::format("Group: {}", group->title));
    labels.insert(labels.end(), entry.tags.begin(), entry.tags.end());
    std::string text = fmt::format("{}", fmt::join(labels, ", "));
    if (entry.reviewed) {
        if (!text.empty()) text += " · ";
        text += "reviewed";
    }
    std::string note = trim_whitespace(entry.note);
    if (!note.empty()) {
        // Line breaks inside the note become spaces so that it runs on as one text; those at the
        // ends are already trimmed.
        for (char& c : note)
            if (c == '\n') c = ' ';
        if (!text.empty()) text += " — ";
        text += note;
    }
    return text;
}

// Collects the small print under an excerpt; an empty result means the row gets no note lines. `i`
// must be the change's index in the full list, not a position on the page.
std::vector<StyledRun> note_runs(const ReportComparison& comparison, const Review* review, std::size_t i,
                                 const BlockChange& change) {
    std::vector<StyledRun> runs;
    // What a formatting change did comes first: it reads with the change's text.
    if (const std::vector<std::string> words = change_format_words(change); !words.empty())
        runs.push_back(make_run(join_change_words(words), 8, kBuiltinRegular, kFormattingTextColour));
    // The list may be absent or shorter than the changes; a change beyond its end simply gets no
    // mark.
    if (comparison.untracked && i < comparison.untracked->size() && (*comparison.untracked)[i]) {
        if (!runs.empty()) runs.push_back(make_run(" · ", 8, kBuiltinBold, kFormattingTextColour));
        runs.push_back(make_run("Untracked", 8, kBuiltinBold, kFormattingTextColour));
    }
    // Two lookups: the change's entry is an optional index, which in turn picks the caption. Both
    // are range checked, and a change without an index gets no "Since".
    if (comparison.since && comparison.earlier_captions && i < comparison.since->size()) {
        const auto& index = (*comparison.since)[i];
        if (index && *index < comparison.earlier_captions->size()) {
            if (!runs.empty()) runs.push_back(make_run(" · ", 8, kBuiltinBold, kAccentColour));
            runs.push_back(make_run(fmt::format("Since {}", (*comparison.earlier_captions)[*index]), 8, kBuiltinBold,
                                    kAccentColour));
        }
    }
    if (review) {
        if (auto found = review->entries.find(i); found != review->entries.end()) {
            std::string text = review_text(*review, found->second);
            if (!text.empty()) {
                if (!runs.empty()) runs.push_back(make_run(" · ", 8, kBuiltinItalic, kAccentColour));
                runs.push_back(make_run(std::move(text), 8, kBuiltinItalic, kAccentColour));
            }
        }
    }
    return runs;
}

}  // namespace

// Suits a single lookup; a loop should work out the flag once and pass it to the other overload.
std::optional<std::uint32_t> listed_change_page(const DisplayDocument& preview, const BlockChange& change,
                                                const ChangePosition& position) {
    return listed_change_page(preview, change, position, word_pages_known(preview));
}

std::optional<std::uint32_t> listed_change_page(const DisplayDocument& preview, const BlockChange& change,
                                                const ChangePosition& position, bool word_pages) {
    if (word_pages) {
        // A note's answer is final even when it is empty: it does not fall through to the change's
        // own page below.
        if (const std::optional<NoteKey> note = change_note(preview.stories, change))
            return note_reference_page(preview.stories, *note);
        if (change.story < preview.stories.size()) {
            const StoryKind kind = preview.stories[change.story].kind;
            if (kind == StoryKind::Header || kind == StoryKind::Footer)
                return header_footer_page(preview, change.story);
        }
        return change_page(change);
    }
    // Page 0 stands for a change without a page, so the list shows a dash instead of a number.
    if (position.document_page == 0) return std::nullopt;
    return position.document_page;
}

void draw_change_list_header(ReportWriter& writer) {
    const float top = writer.y;
    // The band goes in before the titles so that they lie on top of it. Its height of 18 is also
    // subtracted in render_change_list when it tests whether a row fits a page.
    push_page_item(writer, page_item::FilledShape{kContentLeft, top, kContentWidth, 18, 0, kHeaderFill});
    const std::pair<const char*, float> titles[] = {{"#", 80}, {"Page", 108}, {"Type", 138}, {"Change", kTextX}};
    for (const auto& [title, x] : titles) {
        push_page_item(writer, page_item::Text{title, x, top + 12, 8.5f, kBuiltinBold, kSecondaryTextColour});
    }
    writer.y += 18;
}

void render_change_list(ReportWriter& writer, const DisplayDocument& preview, const ReportComparison& comparison,
                        const Review* review, const std::vector<ChangePosition>& positions) {
    start_page(writer);
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    draw_heading(writer, "List of changes", 16, 0);
    std::string summary;
    if (!changes.empty()) {
        summary = fmt::format("{} in document order. Click a number to go to the change.",
                              count_text(changes.size(), "change", "changes"));
    } else if (is_presentation(preview)) {
        summary = "The presentations have the same text: there are no changes.";
    } else {
        summary = "The documents have the same text: there are no changes.";
    }
    draw_paragraph_text(writer, {make_run(summary, 9.5f, kBuiltinRegular, kSecondaryTextColour)}, kContentLeft,
                        kContentWidth, 9.5f);
    writer.y += 10;
    // Without changes the section ends after the summary, with no empty table under it.
    if (changes.empty()) return;
    draw_change_list_header(writer);
    // Asked once: the question walks the whole body.
    const bool word_pages = word_pages_known(preview);

    for (std::size_t i = 0; i < changes.size(); ++i) {
        const BlockChange& change = changes[i];
        std::vector<ReportLine> lines =
            fit_change_excerpt(*writer.fonts, change_runs(preview.stories, change, 9), kTextWidth, 3);
        // Marks where the excerpt ends once the notes are appended to the same vector; drawing
        // needs it to tell the two apart.
        const std::size_t excerpt_lines = lines.size();
        const BaseDirection direction = change_direction(change);
        if (std::vector<StyledRun> notes = note_runs(comparison, review, i, change); !notes.empty()) {
            const auto note_lines = lay_out_at_most(*writer.fonts, notes, kTextWidth, 2);
            lines.insert(lines.end(), note_lines.begin(), note_lines.end());
        }

        // The 8 is the padding, 4 above and 4 below. Three excerpt lines and one note line come to
        // 8 + 35.1 + 10.4 = 53.5.
        float total = 8;
        for (const ReportLine& line : lines) total += row_line_height(line);
        const float first = (lines.empty() ? 1.3f * 9 : row_line_height(lines.front())) + 8;
        // A row that fits on a fresh page under the header is kept whole and moves there if
        // needed. A taller one has to be split anyway, so it only asks for room for its first line
        // and starts in the space left.
        const float need = total <= writer.bottom - writer.top - 18 ? total : first;
        if (writer.pages.empty() || (writer.y > writer.top + 0.5f && writer.y + need > writer.bottom)) {
            start_page(writer);
            draw_change_list_header(writer);
        }

        const ChangeKindLabel kind = change_kind_label(change);
        // A change without a recorded position gets a default one, so the row is still drawn.
        const ChangePosition target = i < positions.size() ? positions[i] : ChangePosition{};
        const std::optional<std::uint32_t> page = listed_change_page(preview, change, target, word_pages);
        const std::string page_text = page ? fmt::format("{}", *page) : std::string("–");

        std::size_t next = 0;
        bool first_piece = true;
        // The body runs at least once, so a change with no lines still shows its number, page and
        // kind.
        do {
            if (!first_piece) {
                start_page(writer);
                draw_change_list_header(writer);
            }
            const float top = writer.y;
            float height = 4;
            const std::size_t from = next;
            while (next < lines.size()) {
                const float h = row_line_height(lines[next]);
                // The first line of a piece is taken even if it does not fit. Without that, a line
                // taller than the page would never be consumed and the loop would open pages
                // forever.
                if (next > from && top + height + h + 4 > writer.bottom) break;
                height += h;
                ++next;
            }
            height += 4;
            // Tints rows 2, 4, 6 and so on. The shade depends on the change, not the piece, so a
            // split row keeps it across pages; it is pushed once the height is known and before
            // the text it lies under.
            if (i % 2 == 1) {
                push_page_item(writer,
                               page_item::FilledShape{kContentLeft, top, kContentWidth, height, 0, kStripeFill});
            }
            if (first_piece) {
                const float baseline = top + 13;
                push_page_item(writer,
                               page_item::Text{fmt::format("{}", i + 1), 80, baseline, 9, kBuiltinBold, kAccentColour});
                push_page_item(writer, page_item::Text{page_text, 108, baseline, 9, kBuiltinRegular, kAccentColour});
                push_page_item(
                    writer, page_item::Text{std::string(kind.label), 138, baseline, 9, kBuiltinRegular, kind.colour});
            }
            float line_top = top + 4;
            // The notes under the excerpt are the report's own words, left to right.
            for (std::size_t k = from; k < next; ++k)
                line_top += k < excerpt_lines
                                ? draw_excerpt_line(writer, lines[k], kTextX, kTextWidth, line_top, 9, direction)
                                : draw_text_line(writer, lines[k], kTextX, line_top, 9);
            // Each piece gets its own link over its full height, so the continuation of a split
            // row leads to the change too.
            push_page_item(writer, page_item::LinkArea{target.page, target.y, kContentLeft, top, 58, height});
            writer.y = top + height;
            first_piece = false;
        } while (next < lines.size());
        // Drawn after the last piece only, so the rule separates changes and not the parts of one.
        push_page_item(writer, page_item::Line{kContentLeft, writer.y, kContentRight, writer.y, 0.6f, kRuleColour});
    }
}

}  // namespace vantorel
