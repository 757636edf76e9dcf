#pragma once
// The short text that names a change, the whole text of a paragraph or table
// row, and the excerpt of a paragraph in which only one of its several
// changes stays marked.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/changes.h"

namespace vantorel {

// Runs start..end of the part, or "¶" / "(paragraph formatting)" when those
// hold nothing but white space; the whole block's text for a change without
// a part; the name of a change of white space alone ("space deleted"). The
// part must lie within the paragraph's runs.
std::string change_text(const BlockChange& change);

// "space deleted", "tab inserted" and the like for a paragraph change whose
// only changed words insert or delete white space (no other changed words,
// no formatting or property change; the mark of a whole paragraph may
// change beside them, as where two paragraphs were joined): its text shows
// nothing.
std::optional<std::string> white_space_change_name(const BlockChange& change);

// What stands between the words a change deletes and the words it inserts
// wherever a change is shown to a reader (text output, the report's list),
// so that "99.8" replaced by "99.5" never reads "99.899.5". It points no
// way (no arrow): a redline may hold the inserted words before the deleted
// ones. Stored texts and JSON keep change_text.
inline constexpr std::string_view kReplacementSeparator = " / ";

// Whether the separator goes between a run marked `before` and the next
// one marked `after`: one side removed, the other added.
constexpr bool is_replacement(RevisionMark before, RevisionMark after) {
    const auto removed = [](RevisionMark mark) {
        return mark == RevisionMark::Deleted || mark == RevisionMark::MovedFrom;
    };
    const auto added = [](RevisionMark mark) {
        return mark == RevisionMark::Inserted || mark == RevisionMark::MovedTo;
    };
    return (removed(before) && added(after)) || (added(before) && removed(after));
}

// A stretch of a change's text as a reader is shown it: the words of runs
// of one mark, or the separator between replaced words (marked None).
struct ShownPiece {
    std::string text;
    RevisionMark mark = RevisionMark::None;

    bool operator==(const ShownPiece&) const = default;
};

// Appends the piece, joined to the last one when that carries the same mark;
// an empty piece is left out.
void append_shown_piece(std::vector<ShownPiece>& pieces, ShownPiece piece);

// The runs [first, end) of the paragraph (cut to its runs) as pieces of one
// mark each, empty runs left out, with kReplacementSeparator between the
// words a change deletes and those it inserts, so that a check box ticked
// reads as the box that was and the box that is ("☐ / ☒"), not as two boxes
// side by side, and "1,200" replaced by "1,350" never as "1,3501,200".
std::vector<ShownPiece> shown_run_pieces(const DisplayParagraph& paragraph, std::size_t first, std::size_t end);

// change_text with kReplacementSeparator between deleted and inserted words,
// in a paragraph's part as in each cell of a row.
std::string shown_change_text(const BlockChange& change);

// A paragraph's runs concatenated, or a row's cell texts joined by tabs.
std::string change_text_with_tab(const ChangeTarget& target);

// change_text_with_tab with kReplacementSeparator between deleted and
// inserted words, as shown_change_text has it.
std::string shown_text_with_tab(const ChangeTarget& target);

// Appends the text of the blocks: paragraphs separated by one line feed,
// nested tables continuing the same sequence.
void blocks_text(const std::vector<DisplayBlock>& blocks, std::string& text);

// A copy of the paragraph as the one part sees it: runs of the part keep
// their marks; removed text outside it is cut out (positions shift left);
// other runs read as plain revised text.
DisplayParagraph change_excerpt(const DisplayParagraph& paragraph, const ChangePart& part);

}  // namespace vantorel
