// The redline keeps a document's structure: accepted or rejected, it has the
// paragraphs, tables, rows and cells of the document it stands for, counted.
// Forms are the hard case (rows in repeating sections and other content
// controls, cells that end with a content control, tables whose rows all go
// with the tracked changes the inputs carry), and every .docx of the
// repository compared with itself must read back as itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compare/pairs.h"
#include "document/display/reader.h"
#include "engine/compare/build.h"
#include "office/package/package.h"
#include "office/revisions/revisions.h"

namespace vantorel {
namespace {

struct Shape {
    std::size_t paragraphs = 0;
    std::size_t tables = 0;
    std::size_t rows = 0;
    std::size_t cells = 0;
    std::size_t wrappers = 0;  // content controls and custom XML

    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape) {
    return out << shape.paragraphs << " paragraphs, " << shape.tables << " tables, " << shape.rows << " rows, "
               << shape.cells << " cells, " << shape.wrappers << " content controls";
}

struct BodyReading {
    Shape shape;
    std::vector<std::string> texts;
    std::vector<std::string> faults;  // tables without rows, rows without cells, cells without blocks
};

bool is_wrapper_name(const std::string& name) { return name == "w:sdt" || name == "w:customXml"; }

// Whether the element holds an `item` directly or inside content controls
// and custom XML.
bool holds_wrapped(const XmlElement& element, std::string_view item) {
    std::vector<const XmlElement*> stack{&element};
    while (!stack.empty()) {
        const XmlElement* at = stack.back();
        stack.pop_back();
        for (const XmlNode& node : at->children) {
            const XmlElement* inner = node.as_element();
            if (inner == nullptr) continue;
            if (inner->name == item) return true;
            if (inner->name == "w:sdtContent" || is_wrapper_name(inner->name)) stack.push_back(inner);
        }
    }
    return false;
}

BodyReading read_body(const XmlElement& body) {
    BodyReading reading;
    paragraph_texts(body, reading.texts);
    std::vector<const XmlElement*> stack{&body};
    while (!stack.empty()) {
        const XmlElement& element = *stack.back();
        stack.pop_back();
        const std::string& name = element.name;
        if (name == "w:p") ++reading.shape.paragraphs;
        if (is_wrapper_name(name)) ++reading.shape.wrappers;
        if (name == "w:tbl") {
            ++reading.shape.tables;
            if (!holds_wrapped(element, "w:tr")) reading.faults.push_back("a table without rows");
        } else if (name == "w:tr") {
            ++reading.shape.rows;
            if (!holds_wrapped(element, "w:tc")) reading.faults.push_back("a row without cells");
        } else if (name == "w:tc") {
            ++reading.shape.cells;
            if (!holds_wrapped(element, "w:p") && !holds_wrapped(element, "w:tbl"))
                reading.faults.push_back("a cell without a block");
        }
        for (const XmlNode& node : element.children)
            if (const XmlElement* inner = node.as_element()) stack.push_back(inner);
    }
    return reading;
}

// The body of the package's document after resolving it.
Result<BodyReading> resolved_body(const Package& package, const RevisionDecider& decider) {
    // The main part may have another name ("word/document22.xml").
    const std::optional<MainPart> main = main_part(package);
    Result<XmlElement> root = read_xml_part(package, main ? main->name : std::string(word_main_part));
    if (!root) return fail(std::move(root.error()));
    resolve_revisions(*root, decider);
    const XmlElement* body = child(*root, "w:body");
    if (body == nullptr) return fail("no w:body");
    return read_body(*body);
}

// Rows and cells of the body's tables as the preview shows each side of a
// redline: those on the original side, those on the revised side.
struct PreviewShape {
    std::size_t original_rows = 0;
    std::size_t original_cells = 0;
    std::size_t revised_rows = 0;
    std::size_t revised_cells = 0;
};

void count_preview(const std::vector<DisplayBlock>& blocks, PreviewShape& shape) {
    for (const DisplayBlock& block : blocks) {
        const DisplayTable* table = std::get_if<DisplayTable>(&block.value);
        if (table == nullptr) continue;
        for (const DisplayRow& row : table->rows) {
            const bool original_row = on_original_side(row.mark);
            const bool revised_row = on_revised_side(row.mark);
            shape.original_rows += original_row ? 1 : 0;
            shape.revised_rows += revised_row ? 1 : 0;
            for (const DisplayCell& cell : row.cells) {
                shape.original_cells += original_row && on_original_side(cell.mark) ? 1 : 0;
                shape.revised_cells += revised_row && on_revised_side(cell.mark) ? 1 : 0;
                count_preview(cell.blocks, shape);
            }
        }
    }
}

CompareOptions structure_options() { return {"Vantorel Test", "2024-06-01T12:00:00Z", true}; }

// Builds the redline of the pair and reads it back from its bytes.
Result<Package> redline_package(const Package& original, const Package& revised) {
    Result<Redline> redline = build_redline(original, revised, structure_options(), true);
    if (!redline) return fail(std::move(redline.error()));
    Result<std::string> bytes = package_bytes(redline->package);
    if (!bytes) return fail(std::move(bytes.error()));
    return read_package(*bytes);
}

// The redline of each form pair, of each side compared with itself and of
// the edited copy, read both ways: the counts of the document it stands for.
TEST(FormRedlines, AcceptAndRejectKeepEveryParagraphRowAndCell) {
    struct Case {
        const char* pair;
        Shape original;  // with the document's own tracked changes accepted
        Shape revised;
    };
    const Case cases[] = {
        // A repeating section of three rows (the second deleted in the
        // revised copy, the first edited) and a row in a drop-down.
        {"pd_repeating_section", {23, 2, 10, 20, 5}, {21, 2, 9, 18, 4}},
        // Value cells that end with a content control, a cell in a content
        // control of its own, a row in custom XML.
        {"pd_form_controls", {10, 1, 4, 8, 4}, {10, 1, 4, 8, 4}},
        // A table whose only row was inserted and deleted goes with the
        // document's own changes; another keeps one of its two rows.
        {"pd_row_inserted_deleted", {5, 1, 1, 2, 0}, {5, 1, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        Result<Package> original = open_package(test::kPairs / (std::string(c.pair) + ".original.docx"));
        Result<Package> revised = open_package(test::kPairs / (std::string(c.pair) + ".revised.docx"));
        ASSERT_TRUE(original && revised);
        Result<BodyReading> original_body = resolved_body(*original, accept_all);
        Result<BodyReading> revised_body = resolved_body(*revised, accept_all);
        ASSERT_TRUE(original_body && revised_body);
        EXPECT_EQ(original_body->shape, c.original);
        EXPECT_EQ(revised_body->shape, c.revised);
        EXPECT_EQ(original_body->faults, std::vector<std::string>{});

        const std::pair<const char*, std::pair<const Package*, const Package*>> comparisons[] = {
            {"original with itself", {&*original, &*original}},
            {"revised with itself", {&*revised, &*revised}},
            {"original with revised", {&*original, &*revised}},
        };
        for (const auto& [label, inputs] : comparisons) {
            SCOPED_TRACE(label);
            Result<Package> redline = redline_package(*inputs.first, *inputs.second);
            ASSERT_TRUE(redline) << redline.error().to_string();
            const BodyReading& old_side = inputs.first == &*original ? *original_body : *revised_body;
            const BodyReading& new_side = inputs.second == &*original ? *original_body : *revised_body;
            Result<BodyReading> accepted = resolved_body(*redline, accept_all);
            Result<BodyReading> rejected = resolved_body(*redline, reject_all);
            ASSERT_TRUE(accepted && rejected);
            EXPECT_EQ(accepted->shape, new_side.shape);
            EXPECT_EQ(accepted->texts, new_side.texts);
            EXPECT_EQ(accepted->faults, std::vector<std::string>{});
            EXPECT_EQ(rejected->shape.paragraphs, old_side.shape.paragraphs);
            EXPECT_EQ(rejected->shape.rows, old_side.shape.rows);
            EXPECT_EQ(rejected->shape.cells, old_side.shape.cells);
            EXPECT_EQ(rejected->texts, old_side.texts);
            EXPECT_EQ(rejected->faults, std::vector<std::string>{});

            // The preview of the redline shows the rows and cells of both.
            Result<DisplayDocument> preview = read_preview(*redline);
            ASSERT_TRUE(preview) << preview.error().to_string();
            PreviewShape shown;
            count_preview(preview->stories.at(0).blocks, shown);
            EXPECT_EQ(shown.revised_rows, new_side.shape.rows);
            EXPECT_EQ(shown.revised_cells, new_side.shape.cells);
            EXPECT_EQ(shown.original_rows, old_side.shape.rows);
            EXPECT_EQ(shown.original_cells, old_side.shape.cells);
        }
    }
}

// Fixtures of files that only pretend to be documents (an encrypted one is
// no ZIP archive) are other tests' business.
bool is_zip_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    return in.gcount() == 2 && magic[0] == 'P' && magic[1] == 'K';
}

// Every .docx under tests/, compared with itself: accepting the redline
// gives the document's own paragraphs, tables, rows and cells, and their
// texts, as Word reads the document (a cell left marked deleted stays).
TEST(SelfComparison, EveryDocxFixtureReadsBackAsItself) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(VANTOREL_SOURCE_DIR) / "tests")) {
        if (entry.is_regular_file() && entry.path().extension() == ".docx" && is_zip_file(entry.path()))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        Result<Package> document = open_package(file);
        ASSERT_TRUE(document) << document.error().to_string();
        Result<BodyReading> own = resolved_body(*document, accept_all_cells_kept);
        ASSERT_TRUE(own) << own.error().to_string();
        Result<Package> redline = redline_package(*document, *document);
        ASSERT_TRUE(redline) << redline.error().to_string();
        for (const RevisionDecider* decider : {&accept_all, &reject_all}) {
            Result<BodyReading> read = resolved_body(*redline, *decider);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->shape.paragraphs, own->shape.paragraphs);
            EXPECT_EQ(read->shape.tables, own->shape.tables);
            EXPECT_EQ(read->shape.rows, own->shape.rows);
            EXPECT_EQ(read->shape.cells, own->shape.cells);
            EXPECT_EQ(read->texts, own->texts);
        }
    }
    std::cout << "compared " << files.size() << " .docx files with themselves\n";
    // Guards the walk itself: the repository holds well over a hundred.
    EXPECT_GE(files.size(), 100u);
}

}  // namespace
}  // namespace vantorel
