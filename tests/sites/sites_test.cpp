// Change sites: where a change sits (its clause and excerpt), finding
// changes by their words, and the comparison of two project versions.

#include "sites/sites.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "project/documents.h"
#include "project/edits.h"
#include "project/versions.h"
#include "support/docx.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using M = RevisionMark;

// An absent label leaves list_label empty, which differs from a label with empty text; an absent
// style likewise leaves style_id unset.
PreviewParagraph paragraph(std::vector<PreviewRun> runs, std::optional<std::string> label = std::nullopt,
                           std::optional<std::string> style = std::nullopt) {
    PreviewParagraph p;
    p.runs = std::move(runs);
    if (label) {
        p.list_label.emplace();
        p.list_label->text = *label;
    }
    p.style_id = std::move(style);
    return p;
}

PreviewParagraph plain(std::string text, std::optional<std::string> label = std::nullopt,
                       std::optional<std::string> style = std::nullopt) {
    return paragraph({{std::move(text), false, M::None}}, std::move(label), std::move(style));
}

// Reading order gives the change numbers the tests use: 0 is monthly, 1 the table row, 2 two, 3
// not, and 4 the header's Draft and Final together, since a deletion directly followed by an
// insertion counts as one change there. Adding a marked run here shifts the numbers after it.
PreviewDocument lease_preview() {
    PreviewDocument preview;
    Story body{"Document", StoryKind::Body, {}};
    body.blocks.emplace_back(plain("Payment", std::string("5."), std::string("Heading1")));
    body.blocks.emplace_back(
        paragraph({{"Rent is due ", false, M::None}, {"monthly", false, M::Inserted}}, std::string("(b)")));
    PreviewTable table;
    PreviewRow row;
    for (const char* text : {"Fee", "Amount"}) {
        PreviewCell cell;
        cell.blocks.emplace_back(paragraph({{text, false, M::Inserted}}));
        row.cells.push_back(std::move(cell));
    }
    // The runs in both cells are marked too, yet the tests expect the row and its cells to count
    // as one change, number 1.
    row.mark = M::Inserted;
    table.rows.push_back(std::move(row));
    body.blocks.emplace_back(std::move(table));
    // Unchanged text parts two from not, so they count as two changes. With not left out, " years
    // and " and " renewable" meet with two spaces, which the expected texts show as one.
    body.blocks.emplace_back(paragraph({{"Term is ", false, M::None},
                                        {"two", false, M::Inserted},
                                        {" years and ", false, M::None},
                                        {"not", false, M::Deleted},
                                        {" renewable", false, M::None}}));
    preview.stories.push_back(std::move(body));
    Story header{"Header (default pages, section 1)", StoryKind::Header, {}};
    header.blocks.emplace_back(paragraph({{"Draft  ", false, M::Deleted}, {"Final", false, M::Inserted}}));
    preview.stories.push_back(std::move(header));
    return preview;
}

// Excerpts give the revised reading, so deleted words are absent. The table and the Term paragraph
// have no label and take the clause of the last labelled paragraph, (b), itself placed under
// heading 5 with the label's final point dropped. The header has no label to take, so its story
// name stands in.
TEST(LocateChange, ClauseAndExcerptOfEachChange) {
    const PreviewDocument preview = lease_preview();
    EXPECT_EQ(locate_change(preview, 0), (ChangeSite{"(b) (5 Payment)", "Rent is due monthly"}));
    EXPECT_EQ(locate_change(preview, 1), (ChangeSite{"(b) (5 Payment)", "Fee Amount"}));
    EXPECT_EQ(locate_change(preview, 2), (ChangeSite{"(b) (5 Payment)", "Term is two years and renewable"}));
    EXPECT_EQ(locate_change(preview, 3), locate_change(preview, 2));
    EXPECT_EQ(locate_change(preview, 4), (ChangeSite{"Header (default pages, section 1)", "Final"}));
    EXPECT_EQ(locate_change(preview, 5), std::nullopt);
}

// Spaces at the ends are trimmed, so "Draft  " reads as Draft. An empty string has two meanings:
// change 1 has no original text, while change 5 does not exist.
TEST(ChangeSideText, EachSideOfAChangeAsItReads) {
    const PreviewDocument preview = lease_preview();
    struct Case {
        std::size_t change;
        const char* original;
        const char* revised;
    };
    const Case cases[] = {
        {0, "Rent is due", "Rent is due monthly"},
        // A row inserted whole: no original text; its cells one to a line.
        {1, "", "Fee\nAmount"},
        // One of two changes of a paragraph: the other reads as the revised text.
        {2, "Term is years and renewable", "Term is two years and renewable"},
        {4, "Draft", "Final"},
        {5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(change_side_text(preview, c.change, TextSide::Original), c.original) << c.change;
        EXPECT_EQ(change_side_text(preview, c.change, TextSide::Revised), c.revised) << c.change;
    }
}

TEST(FindChange, WordsInAnyCaseAndSpacing) {
    const PreviewDocument preview = lease_preview();
    EXPECT_EQ(find_change(preview, "  MONTHLY "), std::vector<std::size_t>{0});
    // The words stand in separate cells of the inserted row; the tab matches the break between
    // them.
    EXPECT_EQ(find_change(preview, "fee\tamount"), std::vector<std::size_t>{1});
    // Deleted text is searched although no excerpt shows it. Change 2 shares the paragraph but
    // must not be returned for this word.
    EXPECT_EQ(find_change(preview, "NOT"), std::vector<std::size_t>{3});
    // Only the unchanged rest holds the words: the whole paragraph is searched.
    EXPECT_EQ(find_change(preview, "years  and"), (std::vector<std::size_t>{2, 3}));
    // A blank query finds nothing, not every change.
    EXPECT_EQ(find_change(preview, " "), std::vector<std::size_t>{});
    EXPECT_EQ(find_change(preview, "draft"), std::vector<std::size_t>{4});
}

using vantorel::test::TempDir;

TEST(OpenComparison, TwoVersionsOfAProjectDocument) {
    TempDir dir;
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due monthly.")), dir.path / "v1.docx"));
    ASSERT_TRUE(save_package(test::docx(test::p("Rent is due quarterly.")), dir.path / "v2.docx"));
    auto project = create_project_file(dir.path / "matter", "Matter");
    ASSERT_TRUE(project);
    ASSERT_TRUE(commit_new_version(*project, "Lease", (dir.path / "v1.docx").string(), true, false, {}));
    ASSERT_TRUE(commit_new_version(*project, "Lease", (dir.path / "v2.docx").string(), false, false, {}));
    auto comparison = open_comparison(*project, 0, 0, 1);
    ASSERT_TRUE(comparison) << comparison.error().to_string();
    EXPECT_EQ(comparison->original, "v1.docx");
    EXPECT_EQ(comparison->revised, "v2.docx");
    EXPECT_EQ(comparison->fingerprints.size(), 1u);
    EXPECT_FALSE(comparison->review);
    EXPECT_EQ(comparison->from, 0u);
    EXPECT_EQ(comparison->to, 1u);
    EXPECT_EQ(find_change(comparison->preview, "quarterly"), std::vector<std::size_t>{0});

    // A presentation in the place of a Word version.
    const fs::path deck = fs::path(VANTOREL_SOURCE_DIR) / "tests/pptx/fixtures/bullets-revised.pptx";
    // Version 1 already has a file, so without overwrite_existing the copy would throw. The
    // project is not told of the swap; the mismatch has to come to light when the comparison opens
    // the files.
    fs::copy_file(deck, version_path(*project, 0, 1), fs::copy_options::overwrite_existing);
    auto mixed = open_comparison(*project, 0, 0, 1);
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error().message(),
              "cannot compare a Word document with a PowerPoint presentation: both documents must be Word documents "
              "or both PowerPoint presentations");

    fs::remove(version_path(*project, 0, 1));
    auto missing = open_comparison(*project, 0, 0, 1);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("could not open ")) << missing.error().to_string();
}

}  // namespace
}  // namespace vantorel
