#pragma once
// Paragraphs written whole (inserted, deleted or moved) with their paragraph
// marks, the hand-over of a story's last paragraph mark to the paragraph
// before it, and the named ranges around moved paragraphs.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/state.h"
#include "engine/redline/written_runs.h"
#include "support/xml/xml.h"

namespace vantorel {

// Inserting: w:ins and w:moveTo; deleting: w:del and w:moveFrom.
enum class MarkDirection : std::uint8_t { Inserting = 0, Deleting = 1 };

// The position of the w:p in `output` that takes over the mark revision of
// a story's last paragraph, walking back over marks already carrying this
// direction and over tables whose rows are all marked in this direction
// (they leave with the change); none when the walk meets anything else but
// a w:p, or a mark of the other direction.
std::optional<std::size_t> find_mark_carrier(std::span<const XmlNode> output, MarkDirection direction);

// Joins the move entries listed from `first` on into the first of them: the
// pieces of one moved paragraph, split by the words it gained, are one move.
void join_move_changes(RedlineSummary& summary, std::size_t first);

// Encloses the paragraph's content in w:moveFromRangeStart/End (MovedFrom)
// or w:moveToRangeStart/End (MovedTo) named `move_name`; other states add nothing.
void write_move_range(RedlineWriter& writer, XmlElement& paragraph, RevisionState state, std::string_view move_name);

// Writes a paragraph of the revised document (state Inserted or MovedTo) and
// appends it to `output`; `last` when no paragraph of its story follows it.
// A moved paragraph given the other copy of its move (`partner`) shows the
// words it gained as insertions inside the move (moved_paragraph_pieces);
// its moved text is still listed as one move.
void insert_paragraph_mark(RedlineWriter& writer, std::vector<XmlNode>& output, const Paragraph& paragraph, bool last,
                           RevisionState state, std::optional<std::string_view> move_name,
                           const Paragraph* partner = nullptr);

// The same for a paragraph of the original (state Deleted or MovedFrom); a
// moved one shows the words it lost as deletions inside the move.
void delete_paragraph_mark(RedlineWriter& writer, std::vector<XmlNode>& output, const Paragraph& paragraph, bool last,
                           RevisionState state, std::optional<std::string_view> move_name,
                           const Paragraph* partner = nullptr);

// One side of a story's last paragraph pair written into one paragraph: the
// paragraph, the name of its move when it moved, and the other copy of
// that move.
struct LastParagraph {
    const Paragraph& paragraph;
    std::optional<std::string_view> move_name;
    const Paragraph* partner = nullptr;
};

// Writes the two last paragraphs of a story, one of each document and at
// least one of them a copy of a move, as one paragraph that keeps the
// story's final mark: the revised paragraph's words (moved to, or
// inserted), then the original's (moved from, or deleted), each copy of a
// move in its named range, with the revised properties and, when
// formatting is tracked and they differ, the original's in a w:pPrChange
// that is not listed (the words keep the properties they had on either
// side). Appends it to `output`.
void write_last_paragraphs(RedlineWriter& writer, std::vector<XmlNode>& output, const LastParagraph& original,
                           const LastParagraph& revised);

}  // namespace vantorel
