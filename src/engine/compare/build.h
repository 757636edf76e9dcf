#pragma once
// Two Word packages compared into a redline: a copy of the revised package
// whose body, notes, comments, headers and footers record every difference
// from the original as tracked changes, with the summary of what was recorded.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

struct Redline {
    Package package;
    RedlineSummary summary;  // body, footnotes, endnotes, then headers and footers
    XmlElement main_root;    // the tree the package's main part was written from (read_built_preview)
    // The revised body's model, which nothing reads once the redline is
    // built: left to the caller to free when it has nothing sooner to do.
    DocumentModel revised_model;
};

// Both packages are only read.
Result<Redline> build_redline(const Package& original, const Package& revised, const CompareOptions& options,
                              bool merge_comments);

// The largest revision id Word reads back; ids above it are left out of the
// starting-id scan so that every id written stays within it.
inline constexpr std::uint64_t max_revision_id = 2147483647;

// 1 + the largest "w:id" value (up to max_revision_id) in the package's XML parts, 1 when none.
std::uint64_t starting_revision_id(const Package& package);
// 1 + the largest "wp:docPr" id in the package's XML parts, 1 when none.
std::uint64_t starting_drawing_id(const Package& package);

// The largest numeric "w:id" of the package's footnotes or endnotes; 0 when
// the part is missing, unreadable or has none.
std::uint64_t max_note_id(const Package& package, NoteKind kind);

// Gives the first note of this kind whose "w:id" equals the id the nodes as
// its children; does nothing when there is none.
void put_note(std::vector<XmlNode>& children, NoteKind kind, std::string_view id, std::vector<XmlNode> nodes);

// Removes every text node and every note of this kind without "w:type".
void drop_ordinary_notes(std::vector<XmlNode>& children, NoteKind kind);

// Note ids given anew: each id the story's references name -> the id it takes.
using NoteNumbering = std::unordered_map<std::string, std::string>;

// The ids the story's references of this kind name, given anew from the same
// ids so that they ascend in the order the references stand: LibreOffice
// gives the story's k-th reference the note of the k-th id, whatever id the
// reference names, and Word numbers notes in the order of their references.
// Empty when they already ascend so, or when one is not a number.
NoteNumbering note_numbering(const XmlElement& story, NoteKind kind);

// Gives each reference of this kind in the story the id its id is numbered anew to.
void renumber_note_references(XmlElement& story, NoteKind kind, const NoteNumbering& numbering);

// Gives the notes of this kind the ids theirs are numbered anew to; every
// child keeps its place: LibreOffice finds a note by its id's rank, and a
// reader that lists the part's notes in their order (as our own inputs'
// readers do) finds them where the input had them.
void renumber_notes(std::vector<XmlNode>& children, NoteKind kind, const NoteNumbering& numbering);

}  // namespace vantorel
