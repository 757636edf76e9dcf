#pragma once
// The Word comments a .docx carries (word/comments.xml, with threads and done
// state from word/commentsExtended.xml), and their placing on the redline of
// a comparison: each comment of either document is found by its commented
// words on the redline's paragraphs, and a comment both documents carry
// unchanged is shown once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/base/text_rules.h"
#include "support/xml/xml.h"

namespace vantorel {

// Relationship types of the two comment parts, from word/document.xml.
inline constexpr std::string_view comments_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::string_view comments_extended_relationship_type =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline constexpr std::string_view default_comments_part = "word/comments.xml";
inline constexpr std::string_view default_comments_extended_part = "word/commentsExtended.xml";

// One comment as read from a Word package.
struct WordComment {
    std::string id;                     // "w:id" exactly as written (leading zeros kept)
    std::string author;                 // "w:author"; empty when absent
    std::string initials;               // "w:initials"; empty when absent
    std::string text;                   // its paragraphs joined by "\n", trimmed; may be empty
    std::optional<std::string> date;    // "w:date" as written
    std::optional<std::string> parent;  // id of the comment this one answers
    bool done = false;

    bool operator==(const WordComment&) const = default;
};

// The comments of word/comments.xml in their order. A package without a
// comments part gives an empty list. Errors: those of reading the
// relationships of the main part or the comments part, unchanged, and
// "a comment without an id". An unreadable commentsExtended part is ignored.
Result<std::vector<WordComment>> read_word_comments(const Package& package);

// The part the main part points to by the first internal relationship of
// this type (else the default name), when the package holds it; none
// otherwise.
std::optional<std::string> document_part_path(const Package& package, const PackageInfo& info,
                                              std::string_view relationship_type, std::string_view default_part_name);

// Appends the whole text content of every "a:t" element among the nodes
// (not searched below them).
void append_drawing_text(std::span<const XmlNode> nodes, std::string& text);

// ---- Comments on a comparison ----

enum class CommentVersion : std::uint8_t { Original = 0, Revised = 1, Both = 2 };

// "Original", "Revised", "Both versions".
std::string_view comment_version_label(CommentVersion version);

// Where a comment stands on the redline: the story's position in the
// redline preview's stories, and the paragraph within that story counted
// from 0 in paragraph_blocks order (table cells included).
struct PlacedAnchor {
    std::size_t story = 0;
    std::size_t paragraph = 0;

    bool operator==(const PlacedAnchor&) const = default;
};

// One Word comment of either document as the redline shows it.
struct PlacedComment {
    std::optional<std::size_t> reply_to;  // index into the same list
    std::optional<PlacedAnchor> anchor;   // none: not found in the redline
    std::string author;
    std::string initials;
    std::string text;
    std::string quote;  // the commented words of its own document, white space collapsed
    std::optional<std::string> date;
    bool done = false;
    CommentVersion version = CommentVersion::Revised;

    bool operator==(const PlacedComment&) const = default;
};

// Which marks belong to one side of a comparison.
using SideFilter = bool (*)(RevisionMark);
// None, deleted, moved from.
bool in_original_text(RevisionMark mark);
// None, inserted, moved to.
bool in_revised_text(RevisionMark mark);

// A paragraph as one side reads it: a paragraph whose mark is not on the
// side runs on into the next one.
struct SideParagraph {
    std::string text;
    std::size_t first_paragraph = 0;  // in the story's paragraph_blocks order
    bool has_text = false;

    bool operator==(const SideParagraph&) const = default;
};

// The text of one story as one side sees it.
struct SideText {
    std::vector<SideParagraph> paragraphs;
    // One per paragraph of the story in paragraph_blocks order: the side
    // paragraph it belongs to, or none when it is off the side.
    std::vector<std::optional<std::size_t>> entries;
    bool building = false;  // the last side paragraph is not finished yet

    bool operator==(const SideText&) const = default;
};

// One document of a comparison: its preview and its comments. Both must
// outlive the record.
struct CommentedDocument {
    const DisplayDocument& preview;
    std::span<const WordComment> comments;
};

// Where one comment of a document lands on the redline.
struct LocatedComment {
    std::optional<PlacedAnchor> anchor;
    std::string quote;

    bool operator==(const LocatedComment&) const = default;
};

// Reads both documents' comments and, when there are any, both previews,
// and places them. Errors: those of read_word_comments and read_preview,
// unchanged.
Result<std::vector<PlacedComment>> compared_word_comments(const DisplayDocument& redline, const Package& original,
                                                          const Package& revised);

// The revised document's comments in order, then the original's that were
// not merged with an equal revised one (same author, date and text).
std::vector<PlacedComment> place_word_comments(const DisplayDocument& redline, const CommentedDocument& original,
                                               const CommentedDocument& revised);

// For each of the document's comments, in order, its anchor on the redline
// and its quote; the filter is the document's side of the redline.
std::vector<LocatedComment> locate_word_comments(std::span<const Story> redline_stories,
                                                 const CommentedDocument& document, SideFilter filter);

// Adds the paragraphs of the blocks (depth first, tables included) to the
// side text; `belongs` tells whether the list is on the side at all. Does not
// finish the last side paragraph (finish_side_text does).
void side_paragraphs(const std::vector<DisplayBlock>& blocks, bool belongs, SideFilter filter, SideText& side);

// Ends the side paragraph being built, if any.
void finish_side_text(SideText& side);

// One finished SideText per story, in order.
std::vector<SideText> story_side_texts(std::span<const Story> stories, SideFilter filter);

// The document read with its own tracked changes accepted.
std::vector<SideText> document_side_texts(const DisplayDocument& document);

// The redline side paragraph that document side paragraph k matches, or none.
std::optional<std::size_t> match_side_paragraph(const SideText& document, std::size_t k, const SideText& redline);

// The text without bracketed numbers such as "[12]", white space collapsed.
std::string paragraph_match_key(std::string_view text);

}  // namespace vantorel
