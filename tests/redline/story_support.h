/*
 * Turns short strings of body XML into the block lists a story comparison takes, and turns written
 * nodes back into strings that a test can compare. story_pair reads both sides into one heap
 * object, which has to live as long as the writer works on its blocks. On the way out, to_xml
 * gives the exact XML, while render shows the text with its changes bracketed and leaves out
 * properties.
 */
#pragma once
// Helpers of the story and word-diff tests: block lists read from body XML,
// a writer with fixed stamps, and a compact reading of written paragraphs
// ("{+new+}" for inserted, "[-old-]" for deleted, "<<moved>>" for moved text).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/rels/importer.h"
#include "support/xml/xml.h"

namespace vantorel::testing {

// Test strings use the w: prefix without declaring it; the w:body put around them in read_body
// carries this declaration.
inline constexpr const char* word_namespace =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Both sides of one comparison read from body XML (the children of w:body).
struct StoryPair {
    // Both sides are read with this one key table and the one counter below, not with a set each.
    RelationshipKeys keys;
    std::uint64_t wrapper_counter = 1;
    BlockList original;
    BlockList revised;
};

inline BlockList read_body(StoryPair& pair, std::string_view body, bool revised) {
    const std::string text = "<w:body " + std::string(word_namespace) + ">" + std::string(body) + "</w:body>";
    auto root = parse_xml(text);
    // A function that returns a value cannot use the ASSERT macros, so the failure is reported
    // here and the next line leaves with an empty list.
    EXPECT_TRUE(root.has_value()) << text;
    if (!root) return {};
    const ParseContext context{pair.keys, pair.wrapper_counter, revised};
    return blocks_from_xml(context, root->children);
}

// Heap-held so that the block lists never move while a writer keys them.
inline std::unique_ptr<StoryPair> story_pair(std::string_view original, std::string_view revised) {
    auto pair = std::make_unique<StoryPair>();
    pair->original = read_body(*pair, original, false);
    pair->revised = read_body(*pair, revised, true);
    return pair;
}

// The one-letter author and date are written into the revision attributes as they are, which keeps
// the expected XML in the tests short.
inline CompareOptions test_options(bool track_formatting = true) {
    return CompareOptions{.author = "A", .date = "D", .track_formatting = track_formatting};
}

inline std::string to_xml(const XmlNode& node) {
    std::string out;
    if (const XmlElement* element = node.as_element())
        write_xml(*element, out);
    else
        escape_text(node.text(), out);
    return out;
}

inline std::string to_xml(const std::vector<XmlNode>& nodes) {
    std::string out;
    for (const XmlNode& node : nodes) out += to_xml(node);
    return out;
}

// Text of runs, with changed stretches bracketed; w:rPrChange runs get "*".
inline void render_into(const XmlElement& element, std::string& out) {
    struct Frame {
        const XmlElement* element;
        std::size_t next;
    };
    // An explicit stack instead of recursion, so deeply nested tables do not use up the call
    // stack. A frame with next at 0 has not been opened yet.
    std::vector<Frame> stack{{&element, 0}};
    auto close_of = [](std::string_view name) -> std::string_view {
        if (name == "w:ins") return "+}";
        if (name == "w:del") return "-]";
        if (name == "w:moveFrom" || name == "w:moveTo") return ">>";
        return "";
    };
    auto open = [&](const XmlElement& e) {
        if (e.name == "w:ins")
            out += "{+";
        else if (e.name == "w:del")
            out += "[-";
        else if (e.name == "w:moveFrom")
            out += "<<from:";
        else if (e.name == "w:moveTo")
            out += "<<to:";
        else if (e.name == "w:t" || e.name == "w:delText")
            text_content(e, out);
        else if (e.name == "w:tab")
            out += "\\t";
        else if (e.name == "w:bookmarkStart")
            out += "|";
        else if (e.name == "w:footnoteReference")
            out += "^";
        else if (e.name == "w:r") {
            const XmlElement* props = child(e, "w:rPr");
            if (props && has_child(*props, "w:rPrChange")) out += "*";
        }
    };
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const XmlElement& e = *frame.element;
        if (frame.next == 0) {
            // Property elements are passed over whole. They can hold w:ins, w:del or w:moveFrom as
            // marks on a paragraph or row, which would otherwise print brackets with no text in
            // them.
            if (e.name == "w:pPr" || e.name == "w:rPr" || e.name == "w:trPr" || e.name == "w:tcPr") {
                stack.pop_back();
                continue;
            }
            if (&e != &element) open(e);
        }
        // The text was already added when the element was opened, so its children are skipped.
        if (e.name == "w:t" || e.name == "w:delText") frame.next = e.children.size();
        if (frame.next < e.children.size()) {
            // The index moves on before the push, because push_back may reallocate the stack and
            // leave the frame reference dangling; the loop then fetches the top frame again.
            const XmlNode& node = e.children[frame.next++];
            if (const XmlElement* inner = node.as_element()) stack.push_back({inner, 0});
            continue;
        }
        if (&e != &element) out += close_of(e.name);
        if (e.name == "w:p" && &e != &element) out += "\n";
        stack.pop_back();
    }
}

inline std::string render(const XmlNode& node) {
    std::string out;
    if (const XmlElement* element = node.as_element()) {
        // render_into neither opens nor closes the element it is given, so the node goes into a
        // holder to have its own brackets and line end printed.
        XmlElement holder("holder");
        holder.children.push_back(*element);
        render_into(holder, out);
    }
    return out;
}

inline std::string render(const std::vector<XmlNode>& nodes) {
    XmlElement holder("holder");
    holder.children = nodes;
    std::string out;
    render_into(holder, out);
    return out;
}

// Counts elements with any of the given names at or below the nodes.
inline std::size_t count_named(const std::vector<XmlNode>& nodes, std::initializer_list<std::string_view> names) {
    std::size_t count = 0;
    XmlElement holder("holder");
    holder.children = nodes;
    // Each name is searched for separately and the counts are added, so a name given twice would
    // count twice.
    for (std::string_view name : names) {
        std::vector<const XmlElement*> found;
        descendants_named(holder, name, found);
        count += found.size();
    }
    return count;
}

}  // namespace vantorel::testing
