/*
 * Turns a table element into nested Table, Row and Cell values. Control goes from read_table to
 * read_row to read_cell, which passes the cell's content to read_blocks; rows and cells inside
 * structure wrappers reach the same functions through two templates that recurse into each other
 * and call back a lambda. Each level copies its element's name and attributes into a shell and
 * keeps its properties there. Range markers wait in a list until the next row or cell takes them,
 * and what remains at the end becomes the trailing markers, so children have to be read in
 * document order.
 */
#include "document/model/document_model.h"

#include "support/base/siphash.h"
#include "support/base/utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "document/model/reading.h"

namespace vantorel {

namespace model_detail {

// The rows of a table (cells of a row) inside a w:sdt or w:customXml, read
// with `read_item`(element, wrappers, depth) at any depth of such wrappers,
// and inside w:ins and w:moveTo there. Everything else inside is dropped:
// deleted rows (cells), range markers, proofing marks. Each wrapper counts
// as one level of nesting; past the limit a wrapper is dropped whole.
template <class ReadItem>
void read_structure_wrapper(Reading& reading, const XmlElement& element, std::string_view item_name,
                            StructureWrappers& wrappers, int depth, const ReadItem& read_item);

template <class ReadItem>
void read_wrapped_items(Reading& reading, const Inner& inner, std::string_view item_name, StructureWrappers& wrappers,
                        int depth, const ReadItem& read_item) {
    for (const XmlNode& node : inner.nodes) {
        const XmlElement* e = node.as_element();
        if (!e || inner.skipped(node)) continue;
        // Tested before the depth limit, so an item standing directly at the last permitted level
        // is still read; only a further wrapper there is passed over.
        if (e->name == item_name) {
            read_item(*e, wrappers, depth);
        } else if (depth + 1 >= kMaxNesting) {
            continue;
        } else if (e->name == "w:ins" || e->name == "w:moveTo") {
            // A revision mark uses up a level of depth but adds nothing to `wrappers`: its items
            // carry the same chain as their neighbours outside it.
            read_wrapped_items(reading, Inner{e->children, {}}, item_name, wrappers, depth + 1, read_item);
        } else if (e->name == "w:sdt" || e->name == "w:customXml") {
            read_structure_wrapper(reading, *e, item_name, wrappers, depth + 1, read_item);
        }
    }
}

template <class ReadItem>
void read_structure_wrapper(Reading& reading, const XmlElement& element, std::string_view item_name,
                            StructureWrappers& wrappers, int depth, const ReadItem& read_item) {
    // One StructureWrapper is made per element and its pointer goes into the chain of every item
    // inside, so rows or cells of the same wrapper can be told by the same pointer.
    StructureWrapper* wrapper = reading.arena.make<StructureWrapper>();
    wrapper->shell = wrapper_shell(element);
    wrapper->revised = reading.context.revised;
    wrappers.push_back(wrapper);
    read_wrapped_items(reading, inner_content(element), item_name, wrappers, depth, read_item);
    // Takes this wrapper off again, so that siblings read after it do not seem to stand inside it.
    // Items already read are unaffected, because read_row and read_cell take their chain by value.
    wrappers.pop_back();
}

Cell read_cell(Reading& reading, const XmlElement& cell, StructureWrappers wrappers, std::vector<XmlNode> leading,
               int depth) {
    Cell result;
    result.shell = XmlElement(cell.name);
    result.shell.attributes = cell.attributes;
    result.leading_markers = std::move(leading);
    result.wrappers = std::move(wrappers);
    ListState state;
    for (const XmlNode& node : cell.children) {
        const XmlElement* e = node.as_element();
        if (e && e->name == "w:tcPr") {
            result.shell.children.push_back(node);
            continue;
        }
        // Children go to read_blocks one at a time so that w:tcPr can be held back for the shell.
        // The shared `state` carries blocks and waiting markers from one call to the next; a fresh
        // state per child would lose them.
        read_blocks(reading, Inner{std::span<const XmlNode>(&node, 1), {}}, state, false, depth + 1);
    }
    result.blocks = std::move(state.blocks);
    result.trailing_markers = std::move(state.pending);
    return result;
}

Row read_row(Reading& reading, const XmlElement& row, StructureWrappers wrappers, std::vector<XmlNode> leading,
             int depth) {
    Row result;
    result.shell = XmlElement(row.name);
    result.shell.attributes = row.attributes;
    result.leading_markers = std::move(leading);
    result.wrappers = std::move(wrappers);
    std::vector<XmlNode> pending;
    for (const XmlNode& node : row.children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        if (e->name == "w:tc") {
            // A cell directly in the row has an empty wrapper chain. It takes the markers met
            // since the cell before it.
            result.cells.push_back(read_cell(reading, *e, {}, take(pending), depth));
        } else if (e->name == "w:sdt" || e->name == "w:customXml") {
            StructureWrappers around;
            read_structure_wrapper(reading, *e, "w:tc", around, depth,
                                   [&](const XmlElement& cell, const StructureWrappers& chain, int at) {
                                       // Markers are taken only when a cell is really read: those
                                       // before the wrapper go to its first cell, and if it yields
                                       // none they wait for the next cell or end up trailing.
                                       result.cells.push_back(read_cell(reading, cell, chain, take(pending), at));
                                   });
        } else if (is_range_marker(e->name)) {
            pending.push_back(node);
        } else {
            result.shell.children.push_back(node);
        }
    }
    result.trailing_markers = std::move(pending);
    // The row's signature is built from the finished cells, in cell order for the text.
    for (const Cell& cell : result.cells) {
        ContainerSignature signature = container_signature(cell.blocks);
        result.token_ids.insert(result.token_ids.end(), signature.token_ids.begin(), signature.token_ids.end());
        result.text += signature.text;
        // Added after every cell, an empty one too, so the cell boundaries count: cell texts "a"
        // and "bc" give another row text than "ab" and "c".
        result.text += kRowCellEnd;
        result.word_count += signature.word_count;
    }
    // Sorting makes the ids independent of their order in the row; repeated ids stay, so their
    // number still counts.
    std::sort(result.token_ids.begin(), result.token_ids.end());
    return result;
}

Table read_table(Reading& reading, const XmlElement& table, int depth) {
    Table result;
    result.shell = XmlElement(table.name);
    result.shell.attributes = table.attributes;
    std::vector<XmlNode> pending;
    for (const XmlNode& node : table.children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        const std::string& name = e->name;
        if (name == "w:tr") {
            result.rows.push_back(read_row(reading, *e, {}, take(pending), depth));
        } else if (name == "w:ins" || name == "w:moveTo") {
            for (const XmlNode& inner_node : e->children) {
                const XmlElement* r = inner_node.as_element();
                if (r && r->name == "w:tr") {
                    // The row is stored like one outside the revision mark, with an empty wrapper
                    // chain. Markers waiting before the mark go to its first row.
                    result.rows.push_back(read_row(reading, *r, {}, take(pending), depth));
                }
            }
        } else if (name == "w:del" || name == "w:moveFrom") {
            // deleted rows are not part of the story
        } else if (name == "w:sdt" || name == "w:customXml") {
            StructureWrappers around;
            read_structure_wrapper(reading, *e, "w:tr", around, depth,
                                   [&](const XmlElement& row, const StructureWrappers& chain, int at) {
                                       result.rows.push_back(read_row(reading, row, chain, take(pending), at));
                                   });
        } else if (is_range_marker(name)) {
            pending.push_back(node);
        } else {
            // Whatever is no row, wrapper, revision mark or range marker, such as the table's
            // properties, stays in the shell in its order.
            result.shell.children.push_back(node);
        }
    }
    result.trailing_markers = std::move(pending);
    return result;
}

}  // namespace model_detail

}  // namespace vantorel
