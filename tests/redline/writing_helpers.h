#pragma once
// Shared set-up of the writer tests: stories read from the fixture document
// or from snippets of story XML, a writer with fixed author and date, and the
// texts a reader sees after accepting or rejecting a written fragment.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "office/rels/importer.h"
#include "office/revisions/revisions.h"
#include "structure_check.h"
#include "support/xml/xml.h"

namespace vantorel::testing {

inline constexpr std::string_view word_namespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// Reads block lists; keeps what the parse context refers to alive, and the
// models that the fixture's blocks point into.
struct StoryReader {
    RelationshipKeys keys;
    std::uint64_t wrapper_counter = 1;
    std::deque<DocumentModel> models;

    // The children of a w:body written as `body_children`.
    BlockList snippet(std::string_view body_children, bool revised) {
        std::string text = "<w:body" + std::string(word_namespaces) + ">" + std::string(body_children) + "</w:body>";
        Result<XmlElement> body = parse_xml(text);
        EXPECT_TRUE(body.has_value()) << text;
        if (!body) return {};
        ParseContext context{keys, wrapper_counter, revised};
        return blocks_from_xml(context, body->children);
    }

    // The body blocks of the fixture document writing.docx.
    std::vector<Block> fixture(bool revised) {
        Result<Package> package = open_package(std::string(VANTOREL_FIXTURES) + "/writing/writing.docx");
        EXPECT_TRUE(package.has_value());
        if (!package) return {};
        Result<XmlElement> root = read_xml_part(*package, "word/document.xml");
        EXPECT_TRUE(root.has_value());
        if (!root) return {};
        ParseContext context{keys, wrapper_counter, revised};
        Result<DocumentModel> model = parse_document_body(*root, context);
        EXPECT_TRUE(model.has_value());
        if (!model) return {};
        return models.emplace_back(std::move(*model)).blocks;
    }
};

// A writer with author "Tester", a fixed date and a default importer.
struct WriterHarness {
    CompareOptions options{"Tester", "2025-01-02T03:04:05Z", true};
    PartImporter importer;
    RedlineWriter writer;

    explicit WriterHarness(std::uint64_t first_id = 1) : writer(new_redline_writer(options, importer, first_id)) {}
};

// The author and date attributes of the harness's revisions.
inline constexpr const char* stamp = R"( w:author="Tester" w:date="2025-01-02T03:04:05Z")";

// The start of a revision element the harness writes, up to its attributes' end.
inline std::string rev(const char* name, int id) {
    return std::string("<") + name + " w:id=\"" + std::to_string(id) + "\"" + stamp;
}

inline std::string xml_text(const XmlNode& node) {
    if (const std::string* text = node.as_text()) return *text;
    std::string out;
    write_xml(node.element(), out);
    return out;
}

inline std::string xml_text(const std::vector<XmlNode>& nodes) {
    std::string out;
    for (const XmlNode& node : nodes) out += xml_text(node);
    return out;
}

// The paragraph texts of the nodes (as the children of one body) after
// every tracked change is resolved by the decider.
inline std::vector<std::string> resolved_texts(const std::vector<XmlNode>& nodes, const RevisionDecider& decider) {
    XmlElement body("w:body");
    body.children = nodes;
    resolve_revisions(body, decider);
    std::vector<std::string> texts;
    paragraph_texts(body, texts);
    return texts;
}

// The paragraph texts of blocks as a reader sees them.
inline std::vector<std::string> block_texts(const std::vector<Block>& blocks) {
    std::vector<std::string> texts;
    for (const Block& block : blocks) {
        // Paragraph texts of the model: rebuild from pieces in document order.
        if (const Paragraph* paragraph = block.as_paragraph()) {
            std::string text;
            for (const ContentItem& item : paragraph->content()) {
                for (const RunPiece& piece : item.pieces()) {
                    if (piece.source.kind == PieceSourceKind::Text)
                        text += piece.source.text;
                    else if (piece.source.element->name == "w:tab")
                        text += '\t';
                    else if (piece.source.element->name == "w:br" || piece.source.element->name == "w:cr")
                        text += '\n';
                }
            }
            texts.push_back(text);
        }
    }
    return texts;
}

inline void expect_well_formed(const std::vector<XmlNode>& nodes) {
    const std::vector<std::string> violations = check_redline_structure(nodes);
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations) << "\n" << xml_text(nodes);
}

}  // namespace vantorel::testing
