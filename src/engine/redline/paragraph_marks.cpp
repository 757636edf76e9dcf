#include "engine/redline/paragraph_marks.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "document/model/tokens.h"
#include "engine/redline/pair.h"
#include "engine/redline/run_revisions.h"
#include "office/rels/importer.h"

namespace vantorel {

namespace {

bool has_child_named(const XmlElement& element, std::string_view first, std::string_view second) {
    return has_child(element, first) || has_child(element, second);
}

// The first w:pPr of the paragraph, inserted as its first child when missing.
XmlElement& paragraph_properties_of(XmlElement& paragraph) {
    if (XmlElement* properties = child(paragraph, "w:pPr")) return *properties;
    auto inserted = paragraph.children.insert(paragraph.children.begin(), XmlNode(new_element("w:pPr")));
    return inserted->element();
}

// A table written whole in this direction: every row's w:trPr holds the
// row mark (w:ins or w:del), so the table leaves with the change and the
// paragraph before it becomes the neighbour of what follows.
bool table_leaves_with_change(const XmlElement& table, std::string_view row_mark) {
    bool has_row = false;
    for (const XmlNode& node : table.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "w:tr") {
            const XmlElement* row_properties = child(*element, "w:trPr");
            if (!row_properties || !has_child(*row_properties, row_mark)) return false;
            has_row = true;
        } else if (element->name != "w:tblPr" && element->name != "w:tblGrid" && !is_range_marker(element->name)) {
            return false;
        }
    }
    return has_row;
}

// The moved text of one paragraph is one listed move, however many
// insertions and deletions inside it cut it into stretches: the stretches
// listed from `first` on join the first one.
}  // namespace

void join_move_changes(RedlineSummary& summary, std::size_t first) {
    std::vector<RedlineChange>& changes = summary.changes;
    std::optional<std::size_t> move;
    std::size_t kept = first;
    for (std::size_t k = first; k < changes.size(); ++k) {
        if (changes[k].kind == ChangeKind::Move) {
            if (move) {
                changes[*move].text += changes[k].text;
                --summary.moves;
                continue;
            }
            move = kept;
        }
        if (kept != k) changes[kept] = std::move(changes[k]);
        ++kept;
    }
    changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(kept), changes.end());
}

std::optional<std::size_t> find_mark_carrier(std::span<const XmlNode> output, MarkDirection direction) {
    const bool inserting = direction == MarkDirection::Inserting;
    const std::string_view same_a = inserting ? "w:ins" : "w:del";
    const std::string_view same_b = inserting ? "w:moveTo" : "w:moveFrom";
    const std::string_view other_a = inserting ? "w:del" : "w:ins";
    const std::string_view other_b = inserting ? "w:moveFrom" : "w:moveTo";

    for (std::size_t position = output.size(); position-- > 0;) {
        const XmlElement* paragraph = output[position].as_element();
        if (paragraph && paragraph->name == "w:tbl" && table_leaves_with_change(*paragraph, same_a)) continue;
        if (!paragraph || paragraph->name != "w:p") return std::nullopt;
        const XmlElement* properties = child(*paragraph, "w:pPr");
        const XmlElement* run_properties = properties ? child(*properties, "w:rPr") : nullptr;
        if (!run_properties || run_properties->children.empty()) return position;
        // A mark already carrying this direction: its paragraph was written
        // whole the same way, so look further back.
        if (has_child_named(*run_properties, same_a, same_b)) continue;
        if (has_child_named(*run_properties, other_a, other_b)) return std::nullopt;
        return position;
    }
    return std::nullopt;
}

namespace {

// The start (taking the next revision id) and the end of a move's named
// range for the state MovedFrom or MovedTo.
std::pair<XmlElement, XmlElement> move_range(RedlineWriter& writer, RevisionState state, std::string_view move_name) {
    const bool from = state == RevisionState::MovedFrom;
    XmlElement start = new_revision_element(writer, from ? "w:moveFromRangeStart" : "w:moveToRangeStart");
    start.attributes.push_back({"w:name", std::string(move_name)});
    XmlElement end = new_element(from ? "w:moveFromRangeEnd" : "w:moveToRangeEnd");
    end.attributes.push_back(start.attributes.front());
    return {std::move(start), std::move(end)};
}

}  // namespace

void write_move_range(RedlineWriter& writer, XmlElement& paragraph, RevisionState state, std::string_view move_name) {
    if (state != RevisionState::MovedFrom && state != RevisionState::MovedTo) return;
    auto [start, end] = move_range(writer, state, move_name);

    auto& children = paragraph.children;
    auto properties = std::ranges::find_if(children, [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && element->name == "w:pPr";
    });
    auto where = properties == children.end() ? children.begin() : std::next(properties);
    children.insert(where, XmlNode(std::move(start)));
    children.emplace_back(std::move(end));
}

void insert_paragraph_mark(RedlineWriter& writer, std::vector<XmlNode>& output, const Paragraph& paragraph, bool last,
                           RevisionState state, std::optional<std::string_view> move_name, const Paragraph* partner) {
    std::optional<std::vector<MarkedPiece>> pieces;
    if (partner && state == RevisionState::MovedTo) pieces = moved_paragraph_pieces(writer, *partner, paragraph, state);
    const std::size_t first_change = writer.summary.changes.size();
    const auto wrap = [&](bool mark_paragraph, std::optional<XmlElement> properties) {
        XmlElement written =
            pieces ? wrap_revision(writer, paragraph, state, mark_paragraph, std::move(properties), *pieces)
                   : wrap_revision(writer, paragraph, state, mark_paragraph, std::move(properties));
        // A moved paragraph is one move, however many wrappers (a hyperlink
        // in it) cut its moved text.
        if (state == RevisionState::MovedTo) join_move_changes(writer.summary, first_change);
        return written;
    };

    std::optional<std::size_t> carrier;
    if (last) carrier = find_mark_carrier(output, MarkDirection::Inserting);

    XmlElement written;
    if (carrier) {
        XmlElement mark = new_revision_element(writer, "w:ins");
        XmlElement& carrier_paragraph = output[*carrier].element();
        const XmlElement* carrier_properties = child(carrier_paragraph, "w:pPr");

        // The carrier's properties as the original had them.
        XmlElement old_properties;
        const XmlElement* recorded = carrier_properties ? child(*carrier_properties, "w:pPrChange") : nullptr;
        const XmlElement* recorded_properties = recorded ? child(*recorded, "w:pPr") : nullptr;
        if (recorded_properties) {
            old_properties = *recorded_properties;
        } else {
            old_properties = paragraph_props_without_changes(carrier_properties);
        }
        set_paragraph_mark_revision(paragraph_properties_of(carrier_paragraph), std::move(mark));

        XmlElement new_properties = paragraph.properties ? *paragraph.properties : new_element("w:pPr");
        if (paragraph_props_key(&old_properties) != paragraph_props_key(paragraph.properties)) {
            // The new paragraph holds the carrier's old mark, and so its old
            // properties for rejecting. A reader sees the new paragraph come
            // with its own properties and the carrier keep its own: no
            // formatting change is listed.
            XmlElement change = new_revision_element(writer, "w:pPrChange");
            push_child(change, std::move(old_properties));
            remove_children_named(new_properties.children, "w:pPrChange");
            push_child(new_properties, std::move(change));
        }
        written = wrap(false, std::move(new_properties));
    } else {
        written = wrap(true, std::nullopt);
    }
    if (move_name) write_move_range(writer, written, state, *move_name);
    output.emplace_back(std::move(written));
}

void delete_paragraph_mark(RedlineWriter& writer, std::vector<XmlNode>& output, const Paragraph& paragraph, bool last,
                           RevisionState state, std::optional<std::string_view> move_name, const Paragraph* partner) {
    std::optional<std::vector<MarkedPiece>> pieces;
    if (partner && state == RevisionState::MovedFrom)
        pieces = moved_paragraph_pieces(writer, paragraph, *partner, state);
    const auto wrap = [&](bool mark_paragraph, std::optional<XmlElement> properties) {
        if (!pieces) return wrap_revision(writer, paragraph, state, mark_paragraph, std::move(properties));
        return wrap_revision(writer, paragraph, state, mark_paragraph, std::move(properties), *pieces);
    };

    std::optional<std::size_t> carrier;
    if (last) carrier = find_mark_carrier(output, MarkDirection::Deleting);

    XmlElement written;
    if (carrier) {
        XmlElement mark = new_revision_element(writer, "w:del");
        XmlElement& carrier_paragraph = output[*carrier].element();
        XmlElement new_properties = paragraph_props_without_changes(child(carrier_paragraph, "w:pPr"));
        set_paragraph_mark_revision(paragraph_properties_of(carrier_paragraph), std::move(mark));

        // The deleted paragraph keeps its own mark formatting and section.
        if (paragraph.properties) {
            for (const XmlNode& node : paragraph.properties->children) {
                const XmlElement* element = node.as_element();
                if (element && (element->name == "w:rPr" || element->name == "w:sectPr")) {
                    XmlElement kept = *element;
                    // Its section's header and footer references are the original's.
                    if (!paragraph.revised) import_relationships(writer.importer, kept);
                    new_properties.children.emplace_back(std::move(kept));
                }
            }
        }
        const XmlElement* own = paragraph.properties;
        if (paragraph_props_key(&new_properties) != paragraph_props_key(own)) {
            // The deleted paragraph holds the carrier's new mark, and so its
            // properties: it goes with its own properties and the carrier
            // keeps its own, so no formatting change is listed.
            XmlElement change = new_revision_element(writer, "w:pPrChange");
            push_child(change, paragraph_props_without_changes(own));
            push_child(new_properties, std::move(change));
        }
        written = wrap(false, std::move(new_properties));
    } else {
        written = wrap(true, std::nullopt);
    }
    if (move_name) write_move_range(writer, written, state, *move_name);
    output.emplace_back(std::move(written));
}

void write_last_paragraphs(RedlineWriter& writer, std::vector<XmlNode>& output, const LastParagraph& original,
                           const LastParagraph& revised) {
    XmlElement paragraph("w:p");
    paragraph.attributes = revised.paragraph.attributes;
    std::optional<XmlElement> properties = paragraph_properties_copy(revised.paragraph);
    if (writer.options.track_formatting &&
        paragraph_props_key(original.paragraph.properties) != paragraph_props_key(revised.paragraph.properties)) {
        XmlElement change = new_revision_element(writer, "w:pPrChange");
        push_child(change, paragraph_props_without_changes(original.paragraph.properties));
        if (!properties) properties.emplace("w:pPr");
        remove_children_named(properties->children, "w:pPrChange");
        push_child(*properties, std::move(change));
    }
    if (properties) push_child(paragraph, std::move(*properties));

    // The revised words, then the original's: new before old.
    const RevisionState new_state = revised.move_name ? RevisionState::MovedTo : RevisionState::Inserted;
    std::optional<std::vector<MarkedPiece>> new_pieces;
    if (revised.move_name && revised.partner)
        new_pieces = moved_paragraph_pieces(writer, *revised.partner, revised.paragraph, new_state);
    if (!new_pieces) {
        new_pieces.emplace();
        for (const ContentItem& item : revised.paragraph.content())
            append_item_pieces(item, new_state, true, *new_pieces);
    }
    const RevisionState old_state = original.move_name ? RevisionState::MovedFrom : RevisionState::Deleted;
    std::optional<std::vector<MarkedPiece>> old_pieces;
    if (original.move_name && original.partner)
        old_pieces = moved_paragraph_pieces(writer, original.paragraph, *original.partner, old_state);
    if (!old_pieces) {
        old_pieces.emplace();
        for (const ContentItem& item : original.paragraph.content())
            append_old_item_pieces(writer, item, old_state, *old_pieces);
    }
    const std::size_t first_change = writer.summary.changes.size();
    std::vector<XmlNode> new_nodes = write_inline_content(writer, *new_pieces, 0);
    if (revised.move_name) join_move_changes(writer.summary, first_change);
    std::vector<XmlNode> old_nodes = write_inline_content(writer, *old_pieces, 0);

    // Each copy of a move in its range; the ranges take their ids last.
    const auto add = [&](std::vector<XmlNode>& nodes, RevisionState state, std::optional<std::string_view> name) {
        std::optional<std::pair<XmlElement, XmlElement>> range;
        if (name) range = move_range(writer, state, *name);
        if (range) paragraph.children.emplace_back(std::move(range->first));
        for (XmlNode& node : nodes) paragraph.children.push_back(std::move(node));
        if (range) paragraph.children.emplace_back(std::move(range->second));
    };
    add(new_nodes, new_state, revised.move_name);
    add(old_nodes, old_state, original.move_name);

    if (!writer.comment_ids.empty()) {
        for (XmlNode& node : comment_range_markers(writer, original.paragraph.trailing_markers))
            paragraph.children.push_back(std::move(node));
    }
    for (const XmlNode& node : revised.paragraph.trailing_markers) paragraph.children.push_back(node);
    output.emplace_back(std::move(paragraph));
}

}  // namespace vantorel
