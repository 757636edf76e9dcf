/*
 * Checks what a report takes from its inputs: names and a date for its heading, counts of changes,
 * and whether a document is a presentation. Paths and timestamps are plain strings that need not
 * name real files or be complete dates. The counts are built up through record_change and then
 * read back by count_changes.
 */
#include "outputs/report/inputs.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(NewReportComparison, TakesFileNamesAndDate) {
    struct Case {
        std::string original, revised, timestamp;
        std::string want_original, want_revised, want_date;
    };
    const Case cases[] = {
        {"/home/ann/deals/Lease-old.docx", "/home/ann/deals/Lease-new.docx", "2024-05-06T07:08:09Z", "Lease-old.docx",
         "Lease-new.docx", "2024-05-06"},
        {"Lease-old.docx", "sub/Lease-new.docx", "2024-05", "Lease-old.docx", "Lease-new.docx", "2024-05"},
        // A trailing separator or "." still names the last folder.
        {"deals/old/", "deals/new/.", "", "old", "new", ""},
        // No last component: the whole path.
        {"deals/..", "/", "2024-05-06", "deals/..", "/", "2024-05-06"},
        // Ten characters, not ten bytes.
        {"a.docx", "b.docx", "äöüäöüäöüäöü", "a.docx", "b.docx", "äöüäöüäöüä"},
        // Invalid bytes are shown as U+FFFD.
        {"bad\xff.docx", "b.docx", "2024", "bad\xEF\xBF\xBD.docx", "b.docx", "2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        const ReportComparison r = new_report_comparison(c.original, c.revised, c.timestamp);
        EXPECT_EQ(r.original, c.want_original);
        EXPECT_EQ(r.revised, c.want_revised);
        // The date is the first ten characters of the timestamp, or all of it when shorter:
        // "2024-05" stays whole.
        EXPECT_EQ(r.date, c.want_date);
        EXPECT_FALSE(r.untracked || r.original_caption || r.earlier_captions || r.since || r.title ||
                     r.revised_caption || r.review);
        EXPECT_TRUE(r.comments.empty());
    }
}

TEST(ChangeCounts, PutsMovesThird) {
    // The counts are those of the listed changes.
    RedlineSummary summary;
    // Every kind has a different count, so two swapped fields would show. Formatting is recorded
    // before moves, yet its 3 must come after their 6 in the result.
    const std::pair<ChangeKind, int> listed[] = {
        {ChangeKind::Insertion, 1}, {ChangeKind::Deletion, 2}, {ChangeKind::Formatting, 3}, {ChangeKind::Move, 6}};
    for (const auto& [kind, n] : listed)
        for (int k = 0; k < n; ++k) record_change(summary, RedlineChange{"text", 0, kind});
    // Untracked blocks and stories are set directly, as they are not among the recorded changes.
    summary.untracked_blocks = 4;
    summary.untracked_stories = 5;
    EXPECT_EQ(count_changes(summary), (ChangeCounts{1, 2, 6, 3, 4, 5}));
}

TEST(IsPresentation, AnySlideStory) {
    DisplayDocument document;
    EXPECT_FALSE(is_presentation(document));
    document.stories.push_back(Story{"Document", StoryKind::Body, {}});
    document.stories.push_back(Story{"Header", StoryKind::Header, {}});
    EXPECT_FALSE(is_presentation(document));
    // The slide comes last, so looking at the first story alone would not be enough.
    document.stories.push_back(Story{"Slide 2", StoryKind::Slide, {}});
    EXPECT_TRUE(is_presentation(document));
}

}  // namespace
}  // namespace vantorel
