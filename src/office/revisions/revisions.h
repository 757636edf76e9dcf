#pragma once
// Accepting and rejecting the tracked changes (revisions) that a Word part
// already carries: insertions, deletions, moves, paragraph marks, table rows
// and cells, and property changes. Resolution works in place on the tree of
// one part and never fails; it walks the tree without recursion.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// Handed one tracked revision element (read only); true rejects (declines)
// the revision, false accepts it. It may be asked more than once about the
// same element, so it must answer as a pure function of the element.
using RevisionDecider = std::function<bool(const XmlElement&)>;

inline const RevisionDecider accept_all{[](const XmlElement&) { return false; }};
inline const RevisionDecider reject_all{[](const XmlElement&) { return true; }};
// Every change accepted as Word reads the document: Word tracks no change
// of a table's cells and shows a cell marked w:cellDel (one another editor
// left behind) as it shows any other, so that marker is rejected and the
// cell stays; a w:cellIns cell stays accepted.
inline const RevisionDecider accept_all_cells_kept{
    [](const XmlElement& element) { return element.name == "w:cellDel"; }};

// Resolves every revision below the element, in place, and the element's own
// property change record when the element is itself a property element
// ("w:rPr" holding "w:rPrChange"). Afterwards no revision element, move range
// marker or "w:cellMerge" remains below the element.
void resolve_revisions(XmlElement& element, const RevisionDecider& decider);

// False only when the XML text holds no element that resolve_revisions acts
// on (a revision element, a move range marker, w:cellMerge), so that its
// tree would come out unchanged. Tags are read as the parser reads their
// names; one inside a comment or CDATA only makes the answer true.
bool may_hold_revisions(std::string_view xml_text);

// True for the fifteen revision element names ("w:ins", "w:del", "w:moveTo",
// "w:moveFrom", the nine property change records, "w:cellIns", "w:cellDel").
bool revision_element_kind(std::string_view name);

// Appends the plain text of every paragraph at or below the element, in
// document order, each text as Word reads it (shown_text_content). Deleted
// text counts: resolve first for one reading.
void paragraph_texts(const XmlElement& element, std::vector<std::string>& out);

// "w:delText" becomes "w:t" and "w:delInstrText" becomes "w:instrText"; the
// attributes and text stay. Any other name is left alone.
void undelete_text_name(XmlElement& element);

}  // namespace vantorel
