#pragma once
// One aligned pair of blocks written as one redline node: two paragraphs
// diffed word by word (new words before the old ones they replace, formatting
// differences of equal text as w:rPrChange, paragraph property differences
// as w:pPrChange), two tables row by row and cell by cell, two containers as
// nested stories, anything else as the revised block unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "engine/redline/written_runs.h"
#include "office/rels/importer.h"
#include "support/diff/diff.h"
#include "support/xml/xml.h"

namespace vantorel {

// The node standing for the pair in the redline (always an element).
// `unrelated`: two paragraphs that share too little to be one edited, paired
// for their place; written as one deleted and one inserted, no word diff.
XmlNode redline_paragraph_blocks(RedlineWriter& writer, const Block& original, const Block& revised,
                                 bool unrelated = false);

// Two paragraphs whose items are each one text piece, equal on both sides
// and in the same formatting, with no range markers on the original side
// that the writer would carry (leading ones, comment ranges at the end)
// and, when formatting is tracked, the same properties. Such a pair is
// written as its revised paragraph unchanged: no revision id, no import,
// nothing recorded, nothing taken from the original.
bool is_plain_pair(const CompareOptions& options, const Block& original, const Block& revised);

// Writes paragraphs of the revised document unchanged, exactly as
// redline_paragraph_blocks writes them in a plain pair. What it writes
// depends on the paragraph and the options alone, and it changes nothing
// but itself, so one per thread may write side by side from one model.
class UnchangedParagraphWriter {
public:
    explicit UnchangedParagraphWriter(const CompareOptions& options);
    UnchangedParagraphWriter(const UnchangedParagraphWriter&) = delete;
    UnchangedParagraphWriter& operator=(const UnchangedParagraphWriter&) = delete;

    XmlElement write(const Paragraph& revised);

private:
    // The run writer's state, its own: unchanged text of the revised
    // document reads only the options from it.
    PartImporter importer_;
    RedlineWriter writer_;
};

// One step of a paragraph's normalised word diff.
struct ContentStep {
    enum class Kind : std::uint8_t { Same, Changed };
    Kind kind = Kind::Same;
    // Same: (original item, revised item) pairs, each side ascending by 1.
    std::vector<std::pair<std::size_t, std::size_t>> same;
    // Changed: the original and the revised items of the change (one side may be empty).
    std::vector<std::size_t> original;
    std::vector<std::size_t> revised;

    bool operator==(const ContentStep&) const = default;
};

// Items compare by text, or by object hash when they have no text; a text
// never equals a hash.
bool content_items_equal(const ContentItem& original, const ContentItem& revised);

// The word diff of two item lists, with equal stretches of white space,
// punctuation and tabs between two changes absorbed into one change (never
// the last stretch of the paragraph), and a complex field of the paragraph
// whose own begin, separate or end changed taken into the change whole, on
// both sides. A shortest edit script is looked for within the first bound
// (diff_script), then, where that bound cut the search, once more on the
// items' keys within the keyed bound (diff_keys); `shortest`, when given,
// is set to whether the script is a shortest one, false where that bound
// cut the search too (part of the paragraph then stands deleted and
// inserted whole).
struct WordDiffBounds {
    std::size_t first = kDiffCostBound;
    std::size_t keyed = kKeyedDiffCostBound;
};
std::vector<ContentStep> paragraph_word_diff(std::span<const ContentItem> original,
                                             std::span<const ContentItem> revised, bool* shortest = nullptr,
                                             WordDiffBounds bounds = {});

// How a paragraph is named where it is told about: its first words, white
// space collapsed, cut after about 60 characters with "…"; "(an empty
// paragraph)" for one without words.
std::string paragraph_opening(std::span<const ContentItem> items);

// A text box of the revised document (a drawing whose boxes' text alone
// differs from the original's) with each box's story redlined against the
// original's, word by word. Its copies (DrawingML and VML) are redlined
// alike; only the first lists its changes.
XmlElement redlined_text_box(RedlineWriter& writer, const XmlElement& original, const XmlElement& revised);

// One paragraph of one side that holds the words of two consecutive
// paragraphs of the other, the two joined or the one split: the position
// among the one's items where the words of the second begin, when at least
// half of the words of each of the two (one at the least) stand in the one
// in their order; none when it does not read as a join. The white space
// between the two, deleted by the split or inserted by the join, goes with
// the first, or with space_with_second with the second, as it must in a
// table cell: LibreOffice drops the white space that ends a cell's
// paragraph as it reads a document saved in Word 2010's compatibility mode
// or an earlier one.
std::optional<std::size_t> paragraph_join_point(std::span<const ContentItem> first, std::span<const ContentItem> second,
                                                std::span<const ContentItem> one, bool space_with_second);

// Two paragraphs of the original that the revised document joined, written
// word by word against the joined one cut at `point`: the first with its own
// properties and its mark deleted, the second as the joined paragraph.
void write_joined_paragraphs(RedlineWriter& writer, std::vector<XmlNode>& out, const Paragraph& first,
                             const Paragraph& second, const Paragraph& joined, std::size_t point);

// A paragraph of the original that the revised document split, written word
// by word, cut at `point`, against the two: the first with its mark
// inserted, then the second's leading markers and the second.
void write_split_paragraph(RedlineWriter& writer, std::vector<XmlNode>& out, const Paragraph& whole,
                           const Paragraph& first, const Paragraph& second, std::size_t point,
                           std::span<const XmlNode> second_markers);

// The content of one copy of a moved paragraph whose words also changed,
// marked against the other copy: the words both copies share are moved
// (`state`, MovedFrom or MovedTo); in the moved-to copy the new words are
// inserted, in the moved-from copy the old words deleted. Each copy shows
// its own side's words: a deletion inside the moved-to copy (a w:del within
// the w:moveTo) is one that LibreOffice keeps on Accept All. None when the
// two texts are the same but for white space: that move stays whole. The
// moved-to copy's word diff cut short by its bound is told in the summary
// (coarse_paragraphs).
std::optional<std::vector<MarkedPiece>> moved_paragraph_pieces(RedlineWriter& writer, const Paragraph& moved_from,
                                                               const Paragraph& moved_to, RevisionState state);

}  // namespace vantorel
