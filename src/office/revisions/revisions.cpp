#include "office/revisions/revisions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

constexpr std::array<std::string_view, 9> kPropertyChangeNames = {
    "w:rPrChange",    "w:pPrChange",     "w:trPrChange",    "w:tcPrChange",      "w:tblPrChange",
    "w:sectPrChange", "w:tblPrExChange", "w:tblGridChange", "w:numberingChange",
};

bool is_property_change(std::string_view name) {
    for (std::string_view candidate : kPropertyChangeNames)
        if (name == candidate) return true;
    return false;
}

bool is_insertion_wrapper(std::string_view name) { return name == "w:ins" || name == "w:moveTo"; }
bool is_deletion_wrapper(std::string_view name) { return name == "w:del" || name == "w:moveFrom"; }
bool is_wrapper(std::string_view name) { return is_insertion_wrapper(name) || is_deletion_wrapper(name); }
bool is_insertion_like(std::string_view name) { return is_insertion_wrapper(name) || name == "w:cellIns"; }
bool is_deletion_like(std::string_view name) { return is_deletion_wrapper(name) || name == "w:cellDel"; }
bool is_decided(std::string_view name) { return is_insertion_like(name) || is_deletion_like(name); }

bool is_move_range_marker(std::string_view name) {
    return name == "w:moveFromRangeStart" || name == "w:moveFromRangeEnd" || name == "w:moveToRangeStart" ||
           name == "w:moveToRangeEnd";
}

// Positions (bookmarks, comment and permission ranges and the like): no
// content of a paragraph, and kept when an empty paragraph goes away.
bool is_anchor_marker(std::string_view name) {
    return name.ends_with("RangeStart") || name.ends_with("RangeEnd") || name == "w:bookmarkStart" ||
           name == "w:bookmarkEnd" || name == "w:permStart" || name == "w:permEnd";
}

// A decided revision goes with its content when an insertion is rejected or
// a deletion accepted.
bool discards(const XmlElement& element, const RevisionDecider& decider) {
    if (is_insertion_like(element.name)) return decider(element);
    if (is_deletion_like(element.name)) return !decider(element);
    return false;
}

bool is_element_named(const XmlNode& node, std::string_view name) {
    const XmlElement* element = node.as_element();
    return element != nullptr && element->name == name;
}

// The paragraph mark's run properties: the first "w:rPr" of the first "w:pPr".
XmlElement* mark_properties(XmlElement& paragraph) {
    XmlElement* properties = child(paragraph, "w:pPr");
    return properties == nullptr ? nullptr : child(*properties, "w:rPr");
}

bool mark_goes(XmlElement& paragraph, const RevisionDecider& decider) {
    XmlElement* mark = mark_properties(paragraph);
    if (mark == nullptr) return false;
    for (const XmlNode& node : mark->children) {
        const XmlElement* element = node.as_element();
        if (element != nullptr && is_decided(element->name) && discards(*element, decider)) return true;
    }
    return false;
}

// The paragraph keeps its mark: drop the markers that would have removed it.
void remove_discarded_markers(XmlElement& paragraph, const RevisionDecider& decider) {
    XmlElement* mark = mark_properties(paragraph);
    if (mark == nullptr) return;
    std::erase_if(mark->children, [&](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element != nullptr && is_decided(element->name) && discards(*element, decider);
    });
}

// A run of nothing but properties and empty texts: nothing a reader sees
// (a tool that gives empty paragraphs a run writes them).
bool shows_nothing(const XmlElement& run) {
    return std::all_of(run.children.begin(), run.children.end(), [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        if (element == nullptr) return true;
        if (element->name == "w:rPr") return true;
        return element->name == "w:t" &&
               std::all_of(element->children.begin(), element->children.end(),
                           [](const XmlNode& text) { return text.is_text() && text.text().empty(); });
    });
}

bool has_content(const XmlElement& paragraph, const RevisionDecider& decider) {
    for (const XmlNode& node : paragraph.children) {
        const XmlElement* element = node.as_element();
        if (element == nullptr) continue;
        const std::string& name = element->name;
        if (name == "w:pPr" || name == "w:proofErr" || is_anchor_marker(name)) continue;
        if (name == "w:r" && shows_nothing(*element)) continue;
        if (is_wrapper(name) && discards(*element, decider)) continue;
        return true;
    }
    return false;
}

std::size_t first_child_index(const XmlElement& element, std::string_view name) {
    for (std::size_t i = 0; i < element.children.size(); ++i)
        if (is_element_named(element.children[i], name)) return i;
    return element.children.size();
}

// A row or cell whose first properties element holds a revision that goes.
bool removed_by_its_properties(const XmlElement& candidate, std::string_view properties_name,
                               const RevisionDecider& decider) {
    const XmlElement* properties = child(candidate, properties_name);
    if (properties == nullptr) return false;
    for (const XmlNode& node : properties->children) {
        const XmlElement* marker = node.as_element();
        if (marker != nullptr && is_decided(marker->name) && discards(*marker, decider)) return true;
    }
    return false;
}

// Content controls and custom XML around rows of a table or cells of a row
// nest by recursion in the checks below; deeper than this a wrapper counts
// as content, so that hostile documents cannot exhaust the stack.
constexpr int kMaxWrapperNesting = 64;

bool is_structure_wrapper(std::string_view name) { return name == "w:sdt" || name == "w:customXml"; }

// What a w:sdt or w:customXml holds: the children of a content control's
// w:sdtContent (none without one), a custom XML element's own children.
template <class Element>  // XmlElement or const XmlElement
auto wrapped_content(Element& wrapper) -> decltype(&wrapper.children) {
    if (wrapper.name == "w:customXml") return &wrapper.children;
    auto* content = child(wrapper, "w:sdtContent");
    return content == nullptr ? nullptr : &content->children;
}

bool is_wrapper_property_name(std::string_view name) {
    return name == "w:sdtPr" || name == "w:sdtEndPr" || name == "w:customXmlPr";
}

// Whether all the rows among the nodes of a table (or of a row wrapper in
// it) go by their properties; `has_row` tells whether there was any.
bool rows_all_go(const std::vector<XmlNode>& nodes, const RevisionDecider& decider, bool& has_row, int depth) {
    for (const XmlNode& inner : nodes) {
        const XmlElement* element = inner.as_element();
        if (element == nullptr) continue;
        const std::string& name = element->name;
        if (name == "w:tr") {
            if (!removed_by_its_properties(*element, "w:trPr", decider)) return false;
            has_row = true;
        } else if (is_structure_wrapper(name)) {
            if (depth >= kMaxWrapperNesting) return false;
            const std::vector<XmlNode>* content = wrapped_content(*element);
            if (content != nullptr && !rows_all_go(*content, decider, has_row, depth + 1)) return false;
        } else if (name != "w:tblPr" && name != "w:tblGrid" && !is_anchor_marker(name) &&
                   !is_wrapper_property_name(name)) {
            return false;
        }
    }
    return true;
}

bool is_blank_text_node(const XmlNode& node) { return node.is_text() && is_blank_text(node.text()); }

// A table that resolution empties of all its rows (an inserted table
// rejected, a deleted one accepted): nothing of it remains between the
// paragraphs around it.
bool table_goes_whole(const XmlNode& node, const RevisionDecider& decider) {
    const XmlElement* table = node.as_element();
    if (table == nullptr || table->name != "w:tbl") return false;
    bool has_row = false;
    return rows_all_go(table->children, decider, has_row, 0) && has_row;
}

// Whether a paragraph at `i` whose mark goes joins a following paragraph:
// the next node is one, or only tables that go whole stand before one.
// White space between the elements (a part written indented) is no
// content: Word joins across it.
bool joins_next_paragraph(const std::vector<XmlNode>& nodes, std::size_t i, const RevisionDecider& decider) {
    std::size_t next = i + 1;
    while (next < nodes.size() && (is_blank_text_node(nodes[next]) || table_goes_whole(nodes[next], decider))) ++next;
    return next < nodes.size() && is_element_named(nodes[next], "w:p");
}

// Puts the content of the paragraphs joined into this one directly after
// its first "w:pPr", or at the front when it has none.
void insert_joined(XmlElement& paragraph, std::vector<XmlNode>& carried) {
    std::size_t at = first_child_index(paragraph, "w:pPr");
    at = at == paragraph.children.size() ? 0 : at + 1;
    paragraph.children.insert(paragraph.children.begin() + static_cast<std::ptrdiff_t>(at),
                              std::make_move_iterator(carried.begin()), std::make_move_iterator(carried.end()));
    carried.clear();
}

// Paragraphs whose marks go away join the paragraph that follows them
// (directly, or across tables that go whole). The
// content of a run of joined paragraphs is carried forward in one list and
// placed once, so long runs stay linear.
void resolve_paragraph_marks(XmlElement& element, const RevisionDecider& decider) {
    // Most lists have no paragraph mark to remove: they stay as they are.
    const bool any_goes = std::any_of(element.children.begin(), element.children.end(), [&](XmlNode& node) {
        return is_element_named(node, "w:p") && mark_goes(node.element(), decider);
    });
    if (!any_goes) return;
    std::vector<XmlNode> old = std::move(element.children);
    element.children.clear();
    element.children.reserve(old.size());

    std::size_t last_paragraph = old.size();
    for (std::size_t i = old.size(); i-- > 0;) {
        if (is_element_named(old[i], "w:p")) {
            last_paragraph = i;
            break;
        }
    }

    std::vector<XmlNode> carried;
    bool carrying = false;
    for (std::size_t i = 0; i < old.size(); ++i) {
        XmlNode& node = old[i];
        if (!is_element_named(node, "w:p")) {
            element.children.push_back(std::move(node));
            continue;
        }
        XmlElement& paragraph = node.element();
        const bool goes = mark_goes(paragraph, decider);
        if (goes && joins_next_paragraph(old, i, decider)) {
            // Joined into the next paragraph: everything but its "w:pPr" moves on.
            // A mark that goes implies a "w:pPr", so the carried content
            // stands directly after it.
            const std::size_t properties = first_child_index(paragraph, "w:pPr");
            std::vector<XmlNode> before;
            for (std::size_t k = 0; k < properties; ++k) before.push_back(std::move(paragraph.children[k]));
            if (!before.empty()) {
                before.insert(before.end(), std::make_move_iterator(carried.begin()),
                              std::make_move_iterator(carried.end()));
                carried = std::move(before);
            }
            for (std::size_t k = properties; k < paragraph.children.size(); ++k) {
                if (is_element_named(paragraph.children[k], "w:pPr")) continue;
                carried.push_back(std::move(paragraph.children[k]));
            }
            carrying = true;
            continue;
        }
        if (carrying) {
            insert_joined(paragraph, carried);
            carrying = false;
        }
        if (!goes) {
            element.children.push_back(std::move(node));
            continue;
        }
        // The mark would go but no paragraph follows directly.
        if (last_paragraph <= i || has_content(paragraph, decider)) {
            remove_discarded_markers(paragraph, decider);
            element.children.push_back(std::move(node));
            continue;
        }
        // An empty paragraph vanishes; only its anchors stay in its place.
        for (XmlNode& inner : paragraph.children) {
            const XmlElement* marker = inner.as_element();
            if (marker != nullptr && is_anchor_marker(marker->name)) element.children.push_back(std::move(inner));
        }
    }
}

// Inserted rows and cells go when rejected, deleted ones when accepted.
void resolve_rows_and_cells(XmlElement& element, const RevisionDecider& decider) {
    std::erase_if(element.children, [&](const XmlNode& node) {
        const XmlElement* candidate = node.as_element();
        if (candidate == nullptr) return false;
        if (candidate->name == "w:tr") return removed_by_its_properties(*candidate, "w:trPr", decider);
        if (candidate->name == "w:tc") return removed_by_its_properties(*candidate, "w:tcPr", decider);
        return false;
    });
}

// A rejected change record gives its property element the earlier properties.
void resolve_own_property_change(XmlElement& element, const RevisionDecider& decider) {
    // The record's name is the property element's name followed by "Change".
    std::string_view record_name;
    for (std::string_view candidate : kPropertyChangeNames) {
        if (candidate.size() == element.name.size() + 6 && candidate.starts_with(element.name)) {
            record_name = candidate;
            break;
        }
    }
    if (record_name.empty()) return;
    XmlElement* record = child(element, record_name);
    if (record == nullptr) return;
    const XmlElement copy = *record;
    if (!decider(copy)) return;  // accepted: the record is dropped with the children

    XmlElement* earlier = child(*record, element.name);
    std::vector<XmlNode> replaced;
    if (earlier != nullptr) replaced = std::move(earlier->children);
    // The mark's run properties and the section are not part of a paragraph
    // property change: they follow the earlier properties.
    if (element.name == "w:pPr") {
        for (XmlNode& node : element.children)
            if (is_element_named(node, "w:rPr") || is_element_named(node, "w:sectPr"))
                replaced.push_back(std::move(node));
    }
    element.children = std::move(replaced);
}

void prepare(XmlElement& element, const RevisionDecider& decider) {
    resolve_paragraph_marks(element, decider);
    resolve_rows_and_cells(element, decider);
    resolve_own_property_change(element, decider);
}

// A child that resolution removes or replaces in its parent's list.
bool changes_child_list(const XmlNode& node) {
    const XmlElement* element = node.as_element();
    if (element == nullptr) return false;
    const std::string& name = element->name;
    return is_decided(name) || is_property_change(name) || name == "w:cellMerge" || is_move_range_marker(name);
}

// ---- Tables, rows and cells that resolution emptied ----
// Word removes a table with its last row and a row with its last cell, and
// never writes a cell without a block; readers differ on such leftovers.
// Only what resolution emptied is settled: a document's own odd structure
// is left as it is.

// The `item` elements (rows of a table, cells of a row) among the
// element's descendants, reached without entering one: inside content
// controls, custom XML and revision wrappers too.
std::size_t count_items(const XmlElement& element, std::string_view item) {
    std::size_t count = 0;
    walk(element, [&](const XmlElement& inner, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty() || inner.name != item) return WalkStep::Into;
        ++count;
        return WalkStep::Skip;
    });
    return count;
}

bool holds_cell(const XmlElement& row) {
    return std::any_of(row.children.begin(), row.children.end(), [](const XmlNode& node) {
        return is_element_named(node, "w:tc") || is_element_named(node, "w:sdt") ||
               is_element_named(node, "w:customXml");
    });
}

// The rows of a table that hold a cell, wherever they stand in it.
std::size_t count_rows(const XmlElement& table) {
    std::size_t rows = 0;
    walk(table, [&](const XmlElement& inner, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty() || inner.name != "w:tr") return WalkStep::Into;
        rows += holds_cell(inner) ? 1 : 0;
        return WalkStep::Skip;
    });
    return rows;
}

// Among the nodes of a table (item "w:tr") or of a row (item "w:tc"):
// removes the content controls and custom XML that hold no row (cell) any
// more, and for rows those that hold no cell. Whether a row (cell) remains.
// The rows' own cell wrappers were settled when the rows were done.
bool prune_wrapped(std::vector<XmlNode>& nodes, std::string_view item, int depth) {
    bool remains = false;
    std::erase_if(nodes, [&](XmlNode& node) {
        XmlElement* element = node.as_element();
        if (element == nullptr) return false;
        bool keep = true;
        if (element->name == item) {
            keep = item != "w:tr" || holds_cell(*element);
        } else if (is_structure_wrapper(element->name)) {
            std::vector<XmlNode>* content = wrapped_content(*element);
            keep = depth >= kMaxWrapperNesting || (content != nullptr && prune_wrapped(*content, item, depth + 1));
        } else {
            return false;
        }
        remains = remains || keep;
        return !keep;
    });
    return remains;
}

bool holds_block(const XmlElement& cell) {
    return std::any_of(cell.children.begin(), cell.children.end(), [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element != nullptr && element->name != "w:tcPr" && !is_anchor_marker(element->name);
    });
}

// The anchors (bookmarks, comment ranges and the like) anywhere in the
// element, in document order, moved out of it.
void take_anchor_markers(XmlElement& element, std::vector<XmlNode>& out) {
    walk(element, [&](XmlElement& inner, std::span<XmlElement* const> ancestors) {
        if (ancestors.empty() || !is_anchor_marker(inner.name)) return WalkStep::Into;
        out.emplace_back(std::move(inner));
        return WalkStep::Skip;
    });
}

// Removes the child tables at `emptied` (ascending positions). Their
// anchors move to the paragraph after them (at its start), else to the
// one before them (at its end), else they stay where the tables stood.
void remove_emptied_tables(XmlElement& parent, const std::vector<std::size_t>& emptied) {
    std::vector<XmlNode> old = std::move(parent.children);
    parent.children.clear();
    parent.children.reserve(old.size());
    std::vector<XmlNode> anchors;
    const auto previous_paragraph = [&]() -> XmlElement* {
        for (std::size_t k = parent.children.size(); k-- > 0;) {
            if (!parent.children[k].is_element()) continue;
            return is_element_named(parent.children[k], "w:p") ? &parent.children[k].element() : nullptr;
        }
        return nullptr;
    };
    const auto place_anchors = [&](XmlElement* next) {
        if (anchors.empty()) return;
        if (next != nullptr && next->name == "w:p") {
            insert_joined(*next, anchors);
        } else if (XmlElement* previous = previous_paragraph()) {
            previous->children.insert(previous->children.end(), std::make_move_iterator(anchors.begin()),
                                      std::make_move_iterator(anchors.end()));
        } else {
            parent.children.insert(parent.children.end(), std::make_move_iterator(anchors.begin()),
                                   std::make_move_iterator(anchors.end()));
        }
        anchors.clear();
    };
    std::size_t next_emptied = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (next_emptied < emptied.size() && emptied[next_emptied] == i) {
            ++next_emptied;
            take_anchor_markers(old[i].element(), anchors);
            continue;
        }
        if (XmlElement* element = old[i].as_element()) place_anchors(element);
        parent.children.push_back(std::move(old[i]));
    }
    place_anchors(nullptr);
}

// One element whose children are being rebuilt. A kept wrapper is owned by
// its frame and replaced by its children in the parent when it is done. When
// no child is removed or replaced (the usual case), the children stay where
// they are and are only visited (`in_place`).
struct Frame {
    XmlElement* element;
    std::vector<XmlNode> pending;
    std::size_t next = 0;
    std::unique_ptr<XmlElement> wrapper;
    bool in_place = false;
    // Rows of a table, cells of a row, or whether a cell held a block,
    // before resolution.
    std::size_t items_before = 0;
    // Positions among the children of tables that resolution emptied.
    std::vector<std::size_t> emptied_tables;
};

std::size_t structure_items(const XmlElement& element) {
    if (element.name == "w:tbl") return count_rows(element);
    if (element.name == "w:tr") return count_items(element, "w:tc");
    if (element.name == "w:tc") return holds_block(element) ? 1 : 0;
    return 0;
}

// Once an element's children are final: settles what resolution emptied
// among them, and tells the parent when the element is a table that lost
// its last row.
void settle_structure(std::vector<Frame>& stack) {
    Frame& frame = stack.back();
    XmlElement& element = *frame.element;
    if (!frame.emptied_tables.empty()) remove_emptied_tables(element, frame.emptied_tables);
    if (frame.items_before == 0) return;
    if (element.name == "w:tbl") {
        const std::size_t rows = count_rows(element);
        if (rows == frame.items_before) return;
        prune_wrapped(element.children, "w:tr", 0);
        if (rows > 0 || stack.size() < 2) return;
        Frame& parent = stack[stack.size() - 2];
        // The table is the child its parent took last.
        const std::size_t position = parent.in_place ? parent.next - 1 : parent.element->children.size() - 1;
        parent.emptied_tables.push_back(position);
    } else if (element.name == "w:tr") {
        if (count_items(element, "w:tc") < frame.items_before) prune_wrapped(element.children, "w:tc", 0);
    } else if (element.name == "w:tc") {
        if (!holds_block(element)) element.children.emplace_back(XmlElement("w:p"));
    }
}

Frame start_frame(XmlElement& element, const RevisionDecider& decider, std::unique_ptr<XmlElement> wrapper = {}) {
    const std::size_t items_before = structure_items(element);
    prepare(element, decider);
    if (std::none_of(element.children.begin(), element.children.end(), changes_child_list))
        return Frame{&element, {}, 0, std::move(wrapper), true, items_before, {}};
    Frame frame{&element, std::move(element.children), 0, std::move(wrapper), false, items_before, {}};
    element.children.clear();
    element.children.reserve(frame.pending.size());
    return frame;
}

}  // namespace

bool revision_element_kind(std::string_view name) {
    return is_wrapper(name) || name == "w:cellIns" || name == "w:cellDel" || is_property_change(name);
}

bool may_hold_revisions(std::string_view xml_text) {
    // The bytes that end a tag's name for the parser.
    constexpr std::array<bool, 256> name_stop = [] {
        std::array<bool, 256> stops{};
        for (const char c : std::string_view(" \t\n\r/>=<\"'&")) stops[static_cast<unsigned char>(c)] = true;
        return stops;
    }();
    for (std::size_t at = xml_text.find('<'); at != std::string_view::npos; at = xml_text.find('<', at)) {
        ++at;
        std::size_t end = at;
        while (end < xml_text.size() && !name_stop[static_cast<unsigned char>(xml_text[end])]) ++end;
        const std::string_view name = xml_text.substr(at, end - at);
        // No name looked for is shorter than w:ins, and most names in a
        // document are (w:r, w:t, w:p, w:sz): about 1% fewer instructions
        // (bench/NOTES.md, "Short names passed over").
        if (name.size() < 5) continue;
        if (revision_element_kind(name) || name == "w:cellMerge" || is_move_range_marker(name)) return true;
    }
    return false;
}

void undelete_text_name(XmlElement& element) {
    if (element.name == "w:delText")
        element.name = "w:t";
    else if (element.name == "w:delInstrText")
        element.name = "w:instrText";
}

void resolve_revisions(XmlElement& root, const RevisionDecider& decider) {
    // Explicit stack in place of recursion: the tree may be arbitrarily deep.
    // A child element is finished before its parent takes the next child, so
    // pointers into a suspended parent's children stay valid.
    std::vector<Frame> stack;
    stack.push_back(start_frame(root, decider));
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.in_place) {
            // No child goes or is replaced: only the element children are resolved.
            std::vector<XmlNode>& children = frame.element->children;
            while (frame.next < children.size() && !children[frame.next].is_element()) ++frame.next;
            if (frame.next < children.size()) {
                XmlElement& kept = children[frame.next++].element();
                stack.push_back(start_frame(kept, decider));
                continue;
            }
        }
        if (frame.next == frame.pending.size() || frame.in_place) {
            settle_structure(stack);
            std::unique_ptr<XmlElement> wrapper = std::move(frame.wrapper);
            stack.pop_back();
            if (wrapper) {
                std::vector<XmlNode>& into = stack.back().element->children;
                into.insert(into.end(), std::make_move_iterator(wrapper->children.begin()),
                            std::make_move_iterator(wrapper->children.end()));
            }
            continue;
        }
        XmlNode& node = frame.pending[frame.next++];
        XmlElement* element = node.as_element();
        if (element == nullptr) {
            frame.element->children.push_back(std::move(node));
            continue;
        }
        const std::string& name = element->name;
        if (is_decided(name)) {
            if (discards(*element, decider)) continue;
            if (name == "w:cellIns" || name == "w:cellDel") continue;  // the cell was settled with its row
            auto wrapper = std::make_unique<XmlElement>(std::move(*element));
            if (is_deletion_wrapper(wrapper->name)) walk_elements(*wrapper, undelete_text_name);
            XmlElement& target = *wrapper;
            stack.push_back(start_frame(target, decider, std::move(wrapper)));
            continue;
        }
        if (is_property_change(name) || name == "w:cellMerge" || is_move_range_marker(name)) continue;
        XmlElement& kept = frame.element->children.emplace_back(std::move(node)).element();
        stack.push_back(start_frame(kept, decider));
    }
}

void paragraph_texts(const XmlElement& root, std::vector<std::string>& out) {
    auto paragraph_text = [&](const XmlElement& paragraph) {
        std::string text;
        // Text outside "w:t" is not shown: only elements count.
        walk(paragraph, [&](const XmlElement& element, std::span<const XmlElement* const> ancestors) {
            if (ancestors.empty()) return WalkStep::Into;
            const std::string& name = element.name;
            if (name == "w:t" || name == "w:delText")
                shown_text_content(element, text);
            else if (name == "w:tab")
                text += '\t';
            else if (name == "w:br" || name == "w:cr")
                text += '\n';
            else if (name != "w:pPr" && name != "w:rPr")
                return WalkStep::Into;
            return WalkStep::Skip;
        });
        out.push_back(std::move(text));
    };
    if (root.name == "w:p") {
        paragraph_text(root);
        return;
    }
    walk(root, [&](const XmlElement& element, std::span<const XmlElement* const> ancestors) {
        if (ancestors.empty() || element.name != "w:p") return WalkStep::Into;
        paragraph_text(element);
        return WalkStep::Skip;
    });
}

}  // namespace vantorel
