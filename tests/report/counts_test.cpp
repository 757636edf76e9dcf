// The cover's counts and the list of changes describe one comparison: on
// every fixture pair the counts are those of the listed changes by kind, a
// kind is counted exactly when the list of changes shows text of that kind,
// and the cover, the list, the window's counter and the JSON results agree in
// every unit they share (changes of the list, stretches of changed text).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document/display/reader.h"
#include "document/view/changes.h"
#include "document/view/view.h"
#include "engine/compare/build.h"
#include "engine/pptx/slide_comparison.h"
#include "office/package/package.h"
#include "outputs/report/change_list.h"
#include "outputs/report/cover.h"
#include "outputs/report/inputs.h"
#include "support/base/text_rules.h"

#include "writer_helpers.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

struct FixturePair {
    fs::path original;
    fs::path revised;
};

// Every "<name>.original.<ext>" or "<name>-original.<ext>" with its revised twin.
std::vector<FixturePair> fixture_pairs() {
    std::vector<FixturePair> pairs;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VANTOREL_SOURCE_DIR) / "tests")) {
        const std::string file = entry.path().filename().string();
        for (const char* side : {".original.", "-original."}) {
            const std::size_t at = file.find(side);
            if (at == std::string::npos) continue;
            std::string revised = file;
            revised.replace(at + 1, 8, "revised");
            const fs::path path = entry.path().parent_path() / revised;
            const std::string extension = entry.path().extension().string();
            if ((extension == ".docx" || extension == ".pptx") && fs::exists(path))
                pairs.push_back({entry.path(), path});
        }
    }
    // Pairs named otherwise: a document and its copy saved by another program,
    // a document and its marked copy, versions of one agreement.
    const fs::path tests = fs::path(VANTOREL_SOURCE_DIR) / "tests";
    pairs.push_back({tests / "view/fixtures/tracked_stories.docx", tests / "view/fixtures/tracked_stories.lo.docx"});
    pairs.push_back(
        {tests / "preview/fixtures/preview_marks_source.docx", tests / "preview/fixtures/preview_marks.docx"});
    pairs.push_back(
        {tests / "report/fixtures/entry/agreement-v1.docx", tests / "report/fixtures/entry/agreement-v2.docx"});
    pairs.push_back(
        {tests / "report/fixtures/entry/agreement-v2.docx", tests / "report/fixtures/entry/agreement-v3.docx"});
    pairs.push_back({tests / "comments/fixtures/threads.docx", tests / "comments/fixtures/replies.docx"});
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.original < b.original; });
    return pairs;
}

// Which kinds of text the listed changes show.
struct ShownKinds {
    bool inserted = false;
    bool deleted = false;
    bool moved = false;
    bool formatting = false;
    bool operator==(const ShownKinds&) const = default;
};

ShownKinds shown_kinds(const DisplayDocument& document, bool word) {
    ShownKinds shown;
    for (const BlockChange& change : changed_blocks(document.stories)) {
        std::vector<const DisplayParagraph*> paragraphs;
        if (const DisplayParagraph* paragraph = change.target.paragraph()) {
            paragraphs.push_back(change.excerpt ? change.excerpt.get() : paragraph);
        } else {
            for (const DisplayCell& cell : change.target.row()->cells) paragraph_blocks(cell.blocks, paragraphs);
        }
        for (const DisplayParagraph* paragraph : paragraphs) {
            for (std::size_t r = 0; r < paragraph->runs.size(); ++r) {
                const DisplayRun& run = paragraph->runs[r];
                // A field of a Word document written whole, new and old side
                // by side, that reads the same on both sides is listed as a
                // change of its formatting.
                if (word && r + 1 < paragraph->runs.size() && run.mark == RevisionMark::Inserted &&
                    paragraph->runs[r + 1].mark == RevisionMark::Deleted && is_blank_text(run.text) == false &&
                    collapse_whitespace(run.text) == collapse_whitespace(paragraph->runs[r + 1].text)) {
                    shown.formatting = true;
                    ++r;
                    continue;
                }
                // The white space taken out where a paragraph is split (put
                // in where two are joined) is listed with the mark's change.
                const bool at_mark = (paragraph->mark == RevisionMark::Inserted && run.mark == RevisionMark::Deleted) ||
                                     (paragraph->mark == RevisionMark::Deleted && run.mark == RevisionMark::Inserted);
                const RevisionMark mark = at_mark && is_blank_text(run.text) ? paragraph->mark : run.mark;
                shown.inserted = shown.inserted || mark == RevisionMark::Inserted;
                shown.deleted = shown.deleted || mark == RevisionMark::Deleted;
                shown.moved = shown.moved || run.mark == RevisionMark::MovedTo;
                shown.formatting = shown.formatting || run.formatting_changed;
            }
            // The properties of a paragraph whose text is wholly inserted or
            // deleted (the paragraph that carries the mark of an added or
            // removed last paragraph) come and go with that text.
            const RevisionMark first = paragraph->runs.empty() ? RevisionMark::None : paragraph->runs[0].mark;
            const bool whole_text =
                (first == RevisionMark::Inserted || first == RevisionMark::Deleted) &&
                std::ranges::all_of(paragraph->runs, [&](const DisplayRun& run) { return run.mark == first; });
            shown.formatting = shown.formatting || (paragraph->properties_changed && !whole_text);
        }
    }
    return shown;
}

TEST(ChangeCounts, AgreeWithTheListOfChangesOnEveryFixture) {
    const std::vector<FixturePair> pairs = fixture_pairs();
    ASSERT_GE(pairs.size(), 40u);
    const CompareOptions options{"T", "2024-01-01T00:00:00Z", true};
    for (const FixturePair& pair : pairs) {
        SCOPED_TRACE(pair.original.filename().string());
        Result<Package> original = open_package(pair.original);
        Result<Package> revised = open_package(pair.revised);
        ASSERT_TRUE(original && revised);
        RedlineSummary summary;
        DisplayDocument listed;
        if (pair.original.extension() == ".pptx") {
            Result<PresentationComparison> compared = compare_presentations(*original, *revised, options);
            ASSERT_TRUE(compared) << compared.error().to_string();
            summary = compared->summary;
            listed = std::move(compared->document);
        } else {
            Result<Redline> redline = build_redline(*original, *revised, options, true);
            ASSERT_TRUE(redline) << redline.error().to_string();
            summary = redline->summary;
            Result<DisplayDocument> preview = read_preview(redline->package);
            ASSERT_TRUE(preview) << preview.error().to_string();
            listed = std::move(*preview);
        }
        const ChangeCounts counts = count_changes(summary);
        ChangeCounts tallied{0, 0, 0, 0, counts.untracked_blocks, counts.untracked_stories};
        for (const RedlineChange& change : summary.changes) {
            switch (change.kind) {
            case ChangeKind::Insertion: ++tallied.insertions; break;
            case ChangeKind::Deletion: ++tallied.deletions; break;
            case ChangeKind::Move: ++tallied.moves; break;
            case ChangeKind::Formatting: ++tallied.formatting_changes; break;
            }
        }
        EXPECT_EQ(counts, tallied);
        EXPECT_EQ(
            shown_kinds(listed, pair.original.extension() != ".pptx"),
            (ShownKinds{counts.insertions > 0, counts.deletions > 0, counts.moves > 0, counts.formatting_changes > 0}));

        // Changes: the list's rows, numbered once, as the window counts them.
        const std::size_t changes = changed_blocks(listed.stories).size();
        const std::size_t rows = changed_block_count(listed.stories);
        EXPECT_LE(rows, changes);
        EXPECT_EQ(build_view_model(listed, {}, true).change_rows.size(), changes);
        // Stretches: the tiles' counts and the JSON results' list of changes.
        const std::size_t stretches = summary.changes.size();
        const bool presentation = pair.original.extension() == ".pptx";
        ReportWriter writer = make_report_writer(test::builtin_fonts());
        const ReportComparison comparison = new_report_comparison(pair.original, pair.revised, "2024-01-01");
        render_report_cover(writer, counts, changes, rows, 0, {}, nullptr, comparison, false, presentation);
        render_change_list(writer, listed, comparison, nullptr, {});
        const std::string text = test::flat_text(writer);
        const auto plural = [](std::size_t n, const char* one, const char* many) {
            return fmt::format("{} {}", n, n == 1 ? one : many);
        };
        std::vector<std::string> shown = {
            fmt::format("Summary of changes {} Insertions {} Deletions {} Moves {} Formatting", counts.insertions,
                        counts.deletions, counts.moves, counts.formatting_changes)};
        if (changes > 0) {
            shown.push_back(fmt::format("Changes {} in {}", plural(changes, "change", "changes"),
                                        plural(rows, "changed paragraph or row", "changed paragraphs or rows")));
            shown.push_back(fmt::format("{} in document order.", plural(changes, "change", "changes")));
        }
        if (!presentation)
            shown.push_back(fmt::format("The {} of the list of changes hold these {}",
                                        plural(changes, "change", "changes"),
                                        plural(stretches, "stretch", "stretches")));
        for (const std::string& want : shown) EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
}

}  // namespace
}  // namespace vantorel
