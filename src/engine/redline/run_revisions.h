#pragma once
// Between the document model and the run writer: content items become
// marked pieces in one revision state, whole paragraphs are written in one
// state (optionally with their paragraph mark marked), and formatting
// differences of equal text become w:rPrChange records.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/state.h"
#include "engine/redline/written_runs.h"
#include "support/xml/xml.h"

namespace vantorel {

// One marked piece per run piece of the item, in order. With
// `with_markers` each piece carries the markers that stood before it (the
// first piece the item's leading markers); without, none.
std::vector<MarkedPiece> mark_item_pieces(const ContentItem& item, RevisionState state, bool with_markers);
// mark_item_pieces, appending to `out`.
void append_item_pieces(const ContentItem& item, RevisionState state, bool with_markers, std::vector<MarkedPiece>& out);
// The pieces of an item of the original written as it leaves (deleted,
// moved from): of its markers each piece keeps only the merged comment
// ranges that stood before it.
void append_old_item_pieces(const RedlineWriter& writer, const ContentItem& item, RevisionState state,
                            std::vector<MarkedPiece>& out);

// One w:p holding the paragraph's content in `state`. With `mark_paragraph`
// (never for Unchanged) the paragraph mark carries the revision too.
// `properties`, when given, is used as the w:pPr in place of the paragraph's own.
XmlElement wrap_revision(RedlineWriter& writer, const Paragraph& paragraph, RevisionState state, bool mark_paragraph,
                         std::optional<XmlElement> properties = std::nullopt);
// wrap_revision with the paragraph's content given as marked pieces (a
// moved paragraph whose words also changed).
XmlElement wrap_revision(RedlineWriter& writer, const Paragraph& paragraph, RevisionState state, bool mark_paragraph,
                         std::optional<XmlElement> properties, std::span<const MarkedPiece> pieces);

// Run properties and run key of a piece whose revised format is `new_format`
// and original format `old_format`.
struct FormatChange {
    SharedElement run_properties;
    std::string run_key;
};

// When the keys differ (or `always`), the properties end with a
// w:rPrChange (its id is given when the run is written) holding the old
// properties, and the key records both formats.
FormatChange format_change_props(const RunFormat& new_format, const RunFormat& old_format, bool always = false);

}  // namespace vantorel
