/*
 * Turns slide paragraphs, table rows and whole slides into display blocks carrying a revision
 * mark, and summarises the finished stories as a list of changes. Text reaches a block through
 * add_run_text, which joins neighbouring pieces of the same state, so the length of a run decides
 * what the summary later counts as one change. Marked tables are built from rows, cells and
 * paragraphs in turn, with the same mark passed down. A slide present on one side only becomes a
 * slide story, followed by a notes story if it has notes.
 */
#include "engine/pptx/slide_blocks.h"

#include <utility>

#include <fmt/format.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// The text with its first character lower-cased by the full Unicode mapping.
std::string lower_first_character(std::string_view text) {
    if (text.empty()) return {};
    const char first = text.front();
    // ASCII capitals need no ICU call: 'N' is 78, and adding 32 gives 110, which is 'n'.
    if (first >= 'A' && first <= 'Z') {
        std::string out(text);
        out[0] = static_cast<char>(first + 32);
        return out;
    }
    std::int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, static_cast<std::int32_t>(text.size()), c);
    // U8_NEXT gives a negative value for ill-formed UTF-8, and the text is then returned
    // unchanged, as it is when a later conversion fails.
    if (c < 0) return std::string(text);
    UChar source[2];
    std::int32_t source_length = 0;
    U16_APPEND_UNSAFE(source, source_length, c);
    // One character may lower-case to several, so there is room for more than the two units of a
    // surrogate pair.
    UChar lower[8];
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t lower_length = u_strToLower(lower, 8, source, source_length, "", &status);
    if (U_FAILURE(status) || lower_length > 8) return std::string(text);
    // Eight UTF-16 units take at most 24 bytes in UTF-8, so the result fits.
    char utf8[32];
    std::int32_t utf8_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &utf8_length, lower, lower_length, &status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out(utf8, static_cast<std::size_t>(utf8_length));
    // U8_NEXT moved offset past the first character, so the rest is copied byte for byte.
    out.append(text.substr(static_cast<std::size_t>(offset)));
    return out;
}

}  // namespace

DisplayParagraph slide_paragraph_format(bool is_title, bool bulleted) {
    DisplayParagraph paragraph;
    if (is_title) paragraph.style_id = "Heading2";
    paragraph.has_numbering = bulleted;
    return paragraph;
}

// The mark is set on the row as well as on the paragraphs in its cells.
DisplayRow slide_row_preview(const SlideTableRow& row, RevisionMark mark) {
    DisplayRow preview;
    preview.cells = marked_cells(row.cells, mark);
    preview.mark = mark;
    return preview;
}

// Limits the text to a number of code points, the ellipsis included. With a limit of 5, "abcdefg"
// sets cut to 4 and gives "abcd" plus the ellipsis, while "abcde" is returned whole. A limit of 0
// counts as 1.
std::string truncate_chars(std::string_view text, std::size_t limit) {
    if (limit == 0) limit = 1;
    std::size_t characters = 0;
    std::size_t cut = text.size();  // byte offset after limit - 1 characters
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes are not counted, so cut falls at the start of a character and never
        // splits one.
        if (is_utf8_continuation(text[i])) continue;
        if (characters == limit - 1) cut = i;
        ++characters;
    }
    if (characters <= limit) return std::string(text);
    std::string out(text.substr(0, cut));
    out += "\u2026";
    return out;
}

// The hidden note stands before the title, as in "Slide 3 (hidden): Budget" for the lead "Slide 3"
// and an empty suffix. Only the title is shortened.
std::string slide_story_name(const Slide& slide, std::string_view lead, std::string_view suffix) {
    const std::string_view hidden = slide.hidden ? " (hidden)" : "";
    if (slide.title) return fmt::format("{}{}{}: {}", lead, suffix, hidden, truncate_chars(*slide.title, 80));
    return fmt::format("{}{}{}", lead, suffix, hidden);
}

// Adds nothing when there are no blocks. The label is lower-cased to read on within the name, so
// "Slide 2" gives "Notes of slide 2".
void push_notes_story(std::vector<Story>& stories, std::string_view label, std::vector<DisplayBlock> blocks) {
    if (blocks.empty()) return;
    stories.push_back({"Notes of " + lower_first_character(label), StoryKind::SlideNotes, std::move(blocks)});
}

DisplayTable slide_table_block(std::vector<DisplayRow> rows) {
    DisplayTable table;
    table.rows = std::move(rows);
    return table;
}

// The slide story is added even when no shape gives a block. Shapes that hold neither a table nor
// paragraphs are passed over.
void push_whole_slide_stories(std::vector<Story>& stories, const Slide& slide, std::string name, RevisionMark mark) {
    std::vector<DisplayBlock> blocks;
    for (const SlideShape& shape : slide.shapes) {
        if (const auto* rows = shape.content.table()) {
            blocks.emplace_back(slide_table_block(marked_rows(*rows, mark)));
        } else if (const auto* paragraphs = shape.content.paragraphs()) {
            for (const SlideParagraph& paragraph : *paragraphs)
                blocks.emplace_back(paragraph_preview_block(paragraph, mark));
        }
    }
    // Copied first because name is moved into the slide story before the notes story needs it.
    std::string label = name;
    stories.push_back({std::move(name), StoryKind::Slide, std::move(blocks)});
    push_notes_story(stories, label, marked_blocks(slide.notes, mark));
}

// The tokens share one mark, so they end up in a single run.
DisplayParagraph paragraph_preview_block(const SlideParagraph& paragraph, RevisionMark mark) {
    DisplayParagraph block = slide_paragraph_format(paragraph.is_title, paragraph.bulleted);
    block.mark = mark;
    for (const SlideToken& token : paragraph.tokens) add_run_text(block.runs, token.text, mark, false);
    return block;
}

std::vector<DisplayBlock> marked_blocks(const std::vector<SlideParagraph>& paragraphs, RevisionMark mark) {
    std::vector<DisplayBlock> blocks;
    blocks.reserve(paragraphs.size());
    for (const SlideParagraph& paragraph : paragraphs) blocks.emplace_back(paragraph_preview_block(paragraph, mark));
    return blocks;
}

std::vector<DisplayBlock> inserted_blocks(const std::vector<SlideParagraph>& paragraphs) {
    return marked_blocks(paragraphs, RevisionMark::Inserted);
}

std::vector<DisplayBlock> deleted_blocks(const std::vector<SlideParagraph>& paragraphs) {
    return marked_blocks(paragraphs, RevisionMark::Deleted);
}

std::vector<DisplayCell> marked_cells(const std::vector<SlideCell>& cells, RevisionMark mark) {
    std::vector<DisplayCell> out;
    out.reserve(cells.size());
    for (const SlideCell& cell : cells) {
        DisplayCell preview;
        preview.blocks = marked_blocks(cell, mark);
        out.push_back(std::move(preview));
    }
    return out;
}

std::vector<DisplayRow> marked_rows(const std::vector<SlideTableRow>& rows, RevisionMark mark) {
    std::vector<DisplayRow> out;
    out.reserve(rows.size());
    for (const SlideTableRow& row : rows) out.push_back(slide_row_preview(row, mark));
    return out;
}

// Changes are counted by run, not by the mark of a paragraph or row, so a deleted paragraph
// without text adds nothing.
RedlineSummary presentation_summary(const std::vector<Story>& stories) {
    RedlineSummary summary;
    for (const Story& story : stories) {
        // Collects the moved text of the whole story, so a story yields at most one move, recorded
        // after its other changes.
        std::string moved;
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* paragraph : paragraphs) {
            // A paragraph whose properties changed (its level or bullet) is a
            // formatting change, as the list of changes shows it.
            if (paragraph->properties_changed) {
                std::string text;
                // Takes in every run, deleted ones too.
                for (const DisplayRun& run : paragraph->runs) text += run.text;
                record_change(summary, {.text = std::move(text), .kind = ChangeKind::Formatting});
            }
            for (const DisplayRun& run : paragraph->runs) {
                switch (run.mark) {
                case RevisionMark::None:
                    if (run.formatting_changed)
                        record_change(summary, {.text = run.text, .kind = ChangeKind::Formatting});
                    break;
                case RevisionMark::Inserted:
                    record_change(summary, {.text = run.text, .kind = ChangeKind::Insertion});
                    break;
                case RevisionMark::Deleted:
                    record_change(summary, {.text = run.text, .kind = ChangeKind::Deletion});
                    break;
                // The text is taken from the MovedTo side, so a move is not recorded twice.
                case RevisionMark::MovedFrom: break;
                case RevisionMark::MovedTo:
                    // The space keeps words of separate runs apart, and collapse_whitespace tidies
                    // the joined text before it is cut to 200 characters.
                    if (!moved.empty()) moved += ' ';
                    moved += run.text;
                    // Only a move whose text changed carries formatting changes.
                    if (run.formatting_changed)
                        record_change(summary, {.text = run.text, .kind = ChangeKind::Formatting});
                    break;
                }
            }
        }
        if (!moved.empty()) {
            record_change(summary, {.text = truncate_chars(collapse_whitespace(moved), 200), .kind = ChangeKind::Move});
        }
    }
    return summary;
}

// Extends the last run when both its mark and its formatting flag match, and otherwise starts a
// new one. Empty text is dropped, so it never creates a run that the summary would count.
void add_run_text(std::vector<DisplayRun>& runs, std::string_view text, RevisionMark mark, bool formatting_changed) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().mark == mark && runs.back().formatting_changed == formatting_changed) {
        runs.back().text += text;
        return;
    }
    runs.push_back({std::string(text), formatting_changed, mark});
}

}  // namespace vantorel
