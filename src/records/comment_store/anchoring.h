#pragma once
// Comment anchoring: a text comment is tied to words of a document by the
// words themselves, up to 40 characters of context on each side, the
// paragraph's position and its clause label. The paragraphs anchors are made
// and searched in are the preview's paragraphs, story after story, as one
// side of the document reads them: the original side with every tracked
// change rejected, the revised side with every change accepted. Anchoring is
// by text, so a comment keeps its place when paragraphs come and go before
// it or its words move to another paragraph.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "records/text_comments/comment_file.h"

namespace vantorel {

enum class CommentSide : std::uint8_t { Original, Revised };

// A run of a side's text within the paragraph's full text (all its runs,
// whatever their mark). Offsets and length in bytes.
struct RunSpan {
    std::size_t text_start = 0;
    std::size_t full_start = 0;
    std::size_t length = 0;

    bool operator==(const RunSpan&) const = default;
};

struct CommentParagraph {
    // The position among the paragraphs present on the side; none when the
    // paragraph has nothing on it.
    std::optional<std::size_t> side_index;
    std::string text;           // the side's runs, in order
    std::vector<RunSpan> runs;  // one per non-empty run of the side
    std::string clause;         // at most 60 characters and "…"
    std::size_t full_length = 0;

    bool operator==(const CommentParagraph&) const = default;
};

// The paragraphs of every story of a document, in story order, as one side
// reads them.
struct CommentParagraphs {
    CommentSide side = CommentSide::Revised;
    std::vector<CommentParagraph> paragraphs;

    bool operator==(const CommentParagraphs&) const = default;
};

// Where an anchor was found: a paragraph (an index into the list), a byte
// range of its side text, and whether the words were there at all.
struct AnchorMatch {
    std::size_t paragraph = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool found = false;

    bool operator==(const AnchorMatch&) const = default;
};

// The characters of context kept on each side of the quoted words.
inline constexpr std::size_t anchor_context_characters = 40;

// The preview's paragraphs in the order every comment paragraph list and the
// Word comments writer count them: story after story, tables cell by cell.
std::vector<const DisplayParagraph*> preview_paragraphs(const DisplayDocument& preview);

CommentParagraphs comment_paragraphs(const DisplayDocument& preview, CommentSide side);

// The anchor of the byte range [start, end) of paragraph `index`, widened to
// whole characters; an empty anchor when the index is past the list.
TextAnchor make_anchor(const CommentParagraphs& paragraphs, std::size_t index, std::size_t start, std::size_t end);

// The best place of the anchor among the paragraphs present on the side: the
// occurrence of its quote (or, for an empty quote, of its prefix and suffix
// together) whose surroundings agree with the context on the most
// characters, then the one nearest the stored paragraph number. Not found:
// the present paragraph nearest that number, with the range 0 to 0.
AnchorMatch locate_anchor(const CommentParagraphs& paragraphs, const TextAnchor& anchor);

// How many characters before `start` agree with the end of the prefix, and
// after `end` with the start of the suffix.
std::pair<std::size_t, std::size_t> context_agreement(std::string_view text, std::size_t start, std::size_t end,
                                                      const TextAnchor& anchor);

// A byte range of the paragraph's side text as a range of its full text: the
// start through the span that holds it, the end as the byte before it plus
// one (never below the start). Without spans: 0 to 1 for a non-empty range.
std::pair<std::size_t, std::size_t> full_text_range(const CommentParagraph& paragraph, std::size_t start,
                                                    std::size_t end);

// An offset of the full text as an offset of the side text: inside a span
// by its distance into it, before a span at that span's start, past the
// last span at the end of the text; 0 without spans.
std::size_t side_text_offset(const CommentParagraph& paragraph, std::size_t full_offset);

// The number of Unicode scalar values of a UTF-8 text.
std::size_t character_count(std::string_view text);

}  // namespace vantorel
