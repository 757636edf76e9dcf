// The change number is one contract across the system: for every committed
// fixture document (and the redline of every committed fixture pair) the
// change walk over the XML visits exactly the changes of the change list, in
// order and with the same numbers, the comment walk visits the preview's
// paragraphs in order, and the comparison view lists the same changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "document/display/reader.h"
#include "document/display/tables.h"
#include "document/view/change_text.h"
#include "document/view/view.h"
#include "document/view/walks.h"
#include "engine/compare/build.h"
#include "engine/redline/options.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

std::string stem_before(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
               ? name.substr(0, name.size() - suffix.size())
               : std::string();
}

std::vector<fs::path> fixture_documents() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VANTOREL_SOURCE_DIR) / "tests")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
        if (entry.path().parent_path().filename() != "fixtures" &&
            entry.path().string().find("/fixtures/") == std::string::npos)
            continue;
        found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string paragraph_text(const DisplayParagraph& paragraph) {
    std::string text;
    for (const DisplayRun& run : paragraph.runs) text += run.text;
    return text;
}

// Checks one Word package; returns the number of changes it holds.
std::size_t check_numbering(const Package& package, const std::string& label) {
    SCOPED_TRACE(label);
    auto preview = read_preview(package);
    if (!preview) return 0;  // not a readable Word document: nothing to number
    const std::vector<BlockChange> changes = changed_blocks(preview->stories);

    // Every block the walk visits starts where the change list says, holds
    // as many changes, and is the same paragraph or row.
    std::size_t expected_next = 0;
    auto walk = story_blocks_with_notes(package, [&](const ChangeVisit& visit, XmlElement& block) {
        EXPECT_EQ(visit.first_change, visit.with_previous ? expected_next - 1 : expected_next);
        if (visit.carried) {
            // A paragraph mark carried with the change after it (or before
            // it): no change of the list, whose next change is that one's.
            EXPECT_EQ(block.name, "w:p");
            EXPECT_FALSE(visit.changes);
            const StoryContext context = new_story_context();
            if (visit.first_change < changes.size()) {
                EXPECT_NE(changes[visit.first_change].target.paragraph(), nullptr);
            }
            EXPECT_NE(read_paragraph_block(context, block).mark, RevisionMark::None);
            return false;
        }
        if (visit.first_change >= changes.size()) {
            ADD_FAILURE() << "change " << visit.first_change << " is past the list of " << changes.size();
            return false;
        }
        const BlockChange& change = changes[visit.first_change];
        std::size_t count = 1;
        if (visit.changes) {
            count = visit.changes->parts.size();
            EXPECT_TRUE(change.part && change.part->index == 0 && change.part->count == count);
        } else {
            EXPECT_FALSE(change.part);
        }
        for (std::size_t k = 1; k < count && visit.first_change + k < changes.size(); ++k)
            EXPECT_EQ(changes[visit.first_change + k].target, change.target);
        StoryContext context = new_story_context();
        if (block.name == "w:p") {
            EXPECT_TRUE(change.target.paragraph());
            // Read without the note id the walk knows, a note's own number mark
            // (digits, or letters such as an endnote's ii) is missing from the front.
            const std::string text = paragraph_text(read_paragraph_block(context, block));
            const std::string expected = change_text_with_tab(change.target);
            const bool same =
                expected.ends_with(text) &&
                std::all_of(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(text.size()), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                });
            EXPECT_TRUE(same) << "walk: \"" << text << "\", list: \"" << expected << "\"";
            if (visit.changes) {
                std::size_t revisions = 0;
                walk_revision_elements(block, [&](const XmlElement&) { ++revisions; });
                EXPECT_EQ(visit.changes->element_parts.size(), revisions);
                for (std::size_t part : visit.changes->element_parts) EXPECT_LT(part, count);
            }
        } else {
            EXPECT_EQ(block.name, "w:tr");
            EXPECT_TRUE(change.target.row());
            if (change.target.row()) {
                const DisplayRow row = read_table_row(context, block);
                EXPECT_EQ(change_text_with_tab(ChangeTarget{&row}), change_text_with_tab(change.target));
            }
        }
        expected_next = visit.first_change + count;
        return false;
    });
    EXPECT_TRUE(walk) << walk.error().to_string();
    if (!walk) return changes.size();
    EXPECT_EQ(walk->change_count, changes.size());
    EXPECT_EQ(expected_next, changes.size());

    // The comment walk meets the preview's paragraphs in order.
    std::vector<std::string> preview_texts;
    for (const Story& story : preview->stories) {
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* p : paragraphs) preview_texts.push_back(paragraph_text(*p));
    }
    std::vector<std::string> walk_texts;
    auto comment_walk =
        comment_story_blocks(package, [&](std::size_t index, XmlElement& p, const StoryContext& context) {
            EXPECT_EQ(index, walk_texts.size());
            walk_texts.push_back(paragraph_text(read_paragraph_block(context, p)));
            return false;
        });
    EXPECT_TRUE(comment_walk);
    EXPECT_EQ(walk_texts, preview_texts);

    // The view numbers the changes as the list does.
    ComparisonView view = build_view_model(*preview, {});
    EXPECT_EQ(view.change_rows.size(), changes.size());
    for (std::size_t k = 0; k < changes.size() && k < view.change_parts.size(); ++k)
        EXPECT_EQ(view.change_parts[k], changes[k].part) << "change " << k;
    return changes.size();
}

TEST(ChangeNumbering, EveryFixtureDocumentAndEveryFixtureRedline) {
    const std::vector<fs::path> documents = fixture_documents();
    ASSERT_FALSE(documents.empty());
    std::size_t redlines = 0, total_changes = 0, multi_part = 0;
    for (const fs::path& path : documents) {
        auto package = open_package(path);
        if (!package) continue;  // deliberately broken fixtures
        total_changes += check_numbering(*package, path.string());

        const std::string stem = stem_before(path.string(), ".original.docx");
        if (stem.empty()) continue;
        auto revised = open_package(stem + ".revised.docx");
        if (!revised) continue;
        auto redline = build_redline(*package, *revised, CompareOptions{"T", "2024-01-01T00:00:00Z", true}, true);
        if (!redline) continue;  // pairs of presentations or refused inputs
        ++redlines;
        total_changes += check_numbering(redline->package, stem + " (redline)");
        if (auto preview = read_preview(redline->package)) {
            for (const BlockChange& change : changed_blocks(preview->stories)) multi_part += change.part ? 1 : 0;
        }
    }
    // The property must not hold vacuously.
    EXPECT_GE(redlines, 20u);
    EXPECT_GT(total_changes, 100u);
    EXPECT_GT(multi_part, 0u);
    std::cout << documents.size() << " documents, " << redlines << " redlines, " << total_changes << " changes, "
              << multi_part << " parts of split paragraphs\n";
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

std::vector<std::string> change_texts(const fs::path& path) {
    auto package = open_package(path);
    EXPECT_TRUE(package) << package.error().to_string();
    if (!package) return {};
    auto preview = read_preview(*package);
    EXPECT_TRUE(preview) << preview.error().to_string();
    if (!preview) return {};
    std::vector<std::string> texts;
    for (const BlockChange& change : changed_blocks(preview->stories)) texts.push_back(change_text(change));
    return texts;
}

TEST(ChangeNumbering, ChangesInEveryKindOfPlace) {
    const std::vector<std::string> expected = {
        "tentwenty",
        "net",  // the body's split paragraph
        "Old item\t5",
        "Books\t10",             // a deleted row inside a content control, an inserted digit
        "inner added\n\tquiet",  // a nested table's change counts for the outer row
        "A new clause.",
        "Centred now.",  // an inserted paragraph, a property change
        "lateearly",
        "never",  // the footnote's split paragraph
        "two",
        "lease",  // the header's split paragraph
    };
    EXPECT_EQ(change_texts(fs::path(VANTOREL_FIXTURES) / "tracked_stories.docx"), expected);
    // LibreOffice keeps every change when it saves the document again.
    std::vector<std::string> resaved = change_texts(fs::path(VANTOREL_FIXTURES) / "tracked_stories.lo.docx");
    EXPECT_EQ(resaved.size(), expected.size()) << ::testing::PrintToString(resaved);
}

}  // namespace
}  // namespace vantorel
