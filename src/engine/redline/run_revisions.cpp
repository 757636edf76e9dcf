/*
 * Turns content items into marked pieces and writes a whole paragraph from them in one revision
 * state. The wrap_revision without pieces gathers them item by item and passes them to the
 * overload that builds the w:p: properties first, then inline content, then trailing markers.
 * Content that leaves goes through append_old_item_pieces, which keeps merged comment ranges in
 * place of the item's own markers. format_change_props stands apart and combines a new and an old
 * run format.
 */
#include "engine/redline/run_revisions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "document/model/tokens.h"
#include "office/rels/importer.h"

namespace vantorel {

void append_item_pieces(const ContentItem& item, RevisionState state, bool with_markers,
                        std::vector<MarkedPiece>& out) {
    std::size_t offset = 0;  // of the piece's markers in the item's
    const std::span<const XmlNode> item_markers = item.markers();
    for (const RunPiece& piece : item.pieces()) {
        MarkedPiece& marked = out.emplace_back();
        marked.source = piece.source;
        marked.run_key = piece.run_format->key;
        // The item's markers lie in one flat list, of which each piece takes the next
        // marker_count. The slice is cut to what is left: with 3 markers and two pieces counting 2
        // each, the first gets two and the second one. The offset test guards subspan, which must
        // not start past the end.
        if (with_markers && piece.marker_count != 0 && offset < item_markers.size()) {
            const auto markers =
                item_markers.subspan(offset, std::min<std::size_t>(piece.marker_count, item_markers.size() - offset));
            marked.leading_markers.assign(markers.begin(), markers.end());
        }
        offset += piece.marker_count;
        marked.run_properties = SharedElement::of(piece.run_format);
        marked.wrappers = piece.wrappers;
        marked.revised = piece.revised;
        // A rendered page break of the original no longer says where pages break.
        marked.page_break_before = piece.page_break_before && piece.revised;
        marked.state = state;
    }
}

void append_old_item_pieces(const RedlineWriter& writer, const ContentItem& item, RevisionState state,
                            std::vector<MarkedPiece>& out) {
    // `out` may already hold pieces of earlier items, so the index within this item is shifted:
    // with 4 pieces present, the item's index 1 is out[5].
    const std::size_t first = out.size();
    append_item_pieces(item, state, false, out);
    if (writer.comment_ids.empty()) return;
    for (PieceMarkers at(item); at.next();) {
        if (!at.markers().empty())
            out[first + at.index()].leading_markers = comment_range_markers(writer, at.markers());
    }
}

std::vector<MarkedPiece> mark_item_pieces(const ContentItem& item, RevisionState state, bool with_markers) {
    std::vector<MarkedPiece> pieces;
    append_item_pieces(item, state, with_markers, pieces);
    return pieces;
}

XmlElement wrap_revision(RedlineWriter& writer, const Paragraph& paragraph, RevisionState state, bool mark_paragraph,
                         std::optional<XmlElement> properties) {
    const bool deleting = is_deleting_state(state);
    std::vector<MarkedPiece> pieces;
    for (const ContentItem& item : paragraph.content()) {
        // Of the markers among deleted words only merged comment ranges survive.
        if (deleting)
            append_old_item_pieces(writer, item, state, pieces);
        else
            append_item_pieces(item, state, true, pieces);
    }
    return wrap_revision(writer, paragraph, state, mark_paragraph, std::move(properties), pieces);
}

XmlElement wrap_revision(RedlineWriter& writer, const Paragraph& paragraph, RevisionState state, bool mark_paragraph,
                         std::optional<XmlElement> properties, std::span<const MarkedPiece> pieces) {
    const bool deleting = is_deleting_state(state);

    XmlElement result = new_element("w:p");
    result.attributes = paragraph.attributes;
    if (!paragraph.revised) remove_paragraph_ids(result.attributes);

    // Properties handed in are not imported here, so a caller that copies them from the original
    // imports their relationships first, as delete_paragraph_mark does for the section it keeps.
    const bool own_properties = !properties;
    std::optional<XmlElement> working = properties ? std::move(properties) : paragraph_properties_copy(paragraph);
    // The original's own properties (a section break's header and footer
    // references among them) name relationships of the original's part.
    if (own_properties && working && !paragraph.revised) import_relationships(writer.importer, *working);
    if (mark_paragraph) {
        if (state == RevisionState::Unchanged) {
            std::fputs("no wrapper for an unchanged item\n", stderr);
            std::abort();
        }
        // Made before the content is written, so the mark's revision id comes ahead of those the
        // content takes.
        XmlElement mark = new_revision_element(writer, revision_state_element(state));
        if (!working) working = new_element("w:pPr");
        set_paragraph_mark_revision(*working, std::move(mark));
    }
    if (working && (!working->attributes.empty() || !working->children.empty())) {
        push_child(result, std::move(*working));
    }

    for (XmlNode& node : write_inline_content(writer, pieces, 0)) result.children.push_back(std::move(node));

    if (deleting) {
        if (!writer.comment_ids.empty()) {
            for (XmlNode& node : comment_range_markers(writer, paragraph.trailing_markers)) {
                result.children.push_back(std::move(node));
            }
        }
    } else {
        for (const XmlNode& node : paragraph.trailing_markers) result.children.push_back(node);
    }
    return result;
}

FormatChange format_change_props(const RunFormat& new_format, const RunFormat& old_format, bool always) {
    if (new_format.key == old_format.key && !always) {
        FormatChange same{{}, new_format.key};
        if (new_format.properties) same.run_properties = *new_format.properties;
        return same;
    }

    XmlElement properties = new_format.properties ? *new_format.properties : new_element("w:rPr");
    XmlElement old_properties = new_element("w:rPr");
    // An old format without properties leaves this w:rPr empty, which records that the run had no
    // direct formatting before.
    if (old_format.properties) old_properties.children = old_format.properties->children;
    XmlElement change = new_element("w:rPrChange");
    push_child(change, std::move(old_properties));
    remove_children_named(properties.children, "w:rPrChange");
    push_child(properties, std::move(change));

    // Runs that look alike now but looked different before must not share a key. New key "b" and
    // old key "i" give "b", the \x01 separator, then "was:i"; with `always`, equal keys still give
    // a key distinct from plain "b".
    std::string key = new_format.key;
    key += '\x01';
    key += "was:";
    key += old_format.key;
    FormatChange changed{{}, std::move(key)};
    changed.run_properties = std::move(properties);
    return changed;
}

}  // namespace vantorel
