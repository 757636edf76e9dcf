/*
 * Checks the bookkeeping around a redline without writing one: how a summary's list of changes and
 * its counters grow, merge and turn into JSON, and what state a fresh writer starts with. The
 * merge tests fill summaries by hand and compare them field by field. The stretch tests instead
 * feed pieces of text one after another through one summary and one ChangeStretch, where the order
 * of the calls decides which pieces become one listed change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/redline/state.h"
#include "office/rels/importer.h"

using namespace vantorel;

namespace {

RedlineChange change(const char* text, std::uint32_t id, ChangeKind kind) { return {text, id, kind}; }

}  // namespace

TEST(RedlineSummary, MergeAppendsInOrderAndAddsCounts) {
    RedlineSummary body;
    body.changes = {change("new", 1, ChangeKind::Insertion), change("old", 2, ChangeKind::Deletion)};
    body.insertions = 1;
    body.deletions = 1;
    // No listed change is a move, so the merge has to add the counters as they stand; recounting
    // the list would give 0 moves instead of 2.
    body.moves = 2;
    RedlineSummary footnote;
    footnote.changes = {change("note", 5, ChangeKind::Insertion)};
    footnote.insertions = 1;
    footnote.formatting_changes = 3;
    footnote.untracked_blocks = 4;
    footnote.untracked_stories = 1;
    body.coarse_paragraphs = {"A long one"};
    footnote.coarse_paragraphs = {"Another"};

    // The first merge goes into a default summary and must give back the body unchanged. The
    // second puts the footnote's change behind the body's two and adds field by field: insertions
    // 1 + 1 = 2, untracked blocks 0 + 4 = 4.
    RedlineSummary running;
    merge_change_summary(running, body);
    EXPECT_EQ(running, body);  // into an empty summary: the same changes and counts
    merge_change_summary(running, footnote);
    const std::vector<RedlineChange> want = {change("new", 1, ChangeKind::Insertion),
                                             change("old", 2, ChangeKind::Deletion),
                                             change("note", 5, ChangeKind::Insertion)};
    EXPECT_EQ(running.changes, want);
    EXPECT_EQ(running.insertions, 2u);
    EXPECT_EQ(running.deletions, 1u);
    EXPECT_EQ(running.formatting_changes, 3u);
    EXPECT_EQ(running.untracked_blocks, 4u);
    EXPECT_EQ(running.untracked_stories, 1u);
    EXPECT_EQ(running.moves, 2u);
    EXPECT_EQ(running.coarse_paragraphs, (std::vector<std::string>{"A long one", "Another"}));
    EXPECT_EQ(count_changes(running).coarse_paragraphs, running.coarse_paragraphs);

    RedlineSummary empty;
    merge_change_summary(running, empty);
    EXPECT_EQ(running.changes, want);
    EXPECT_EQ(running.insertions, 2u);
}

TEST(RedlineSummary, KindNames) {
    EXPECT_EQ(change_kind_name(ChangeKind::Insertion), "insertion");
    EXPECT_EQ(change_kind_name(ChangeKind::Deletion), "deletion");
    EXPECT_EQ(change_kind_name(ChangeKind::Formatting), "formatting");
    EXPECT_EQ(change_kind_name(ChangeKind::Move), "move");
    EXPECT_EQ(static_cast<int>(ChangeKind::Move), 3);
}

TEST(RedlineSummary, ChangeJson) {
    // The id 7 stays out of the JSON, and without format words there is no formatting member at
    // all rather than an empty one. Comparing the dumped string also fixes the order of the
    // members.
    EXPECT_EQ(write_change_json(RedlineChange{"", 7, ChangeKind::Formatting}).dump(),
              R"({"kind":"formatting","text":""})");
    EXPECT_EQ(write_change_json(RedlineChange{"new words", 0, ChangeKind::Insertion}).dump(),
              R"({"kind":"insertion","text":"new words"})");
    EXPECT_EQ(write_change_json(RedlineChange{"x", 0, ChangeKind::Move}).dump(), R"({"kind":"move","text":"x"})");
    EXPECT_EQ(
        write_change_json(RedlineChange{"Terms", 3, ChangeKind::Formatting, {"Bold added", "Size 11 → 12 pt"}}).dump(),
        R"({"kind":"formatting","text":"Terms","formatting":"Bold added; Size 11 → 12 pt"})");
}

// Positions count from 0, the resulting numbers from 1. Entries equal to the given position are
// dropped and the rest raised by one: for {0, 2, 2, 5} and 2 both 2s go, and 0 and 5 become 1 and
// 6. Position 7 is not in the list, so all four stay.
TEST(ChangeNumbers, OtherChangeNumbers) {
    using V = std::vector<std::uint64_t>;
    struct Case {
        V positions;
        std::uint64_t position;
        V want;
    };
    const Case cases[] = {
        {{0, 2, 2, 5}, 2, {1, 6}},
        {{0, 2, 2, 5}, 7, {1, 3, 3, 6}},  // duplicates kept
        {{3, 1}, 0, {4, 2}},              // list order, not sorted
        {{4}, 4, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(other_change_numbers(c.positions, c.position), c.want);
}

TEST(ChangeNumbers, JsonNumbers) {
    EXPECT_EQ(json_numbers({}).dump(), "[]");
    // The last value is the largest a 64-bit unsigned integer holds; passing through a signed
    // integer or a double would change it.
    const nlohmann::ordered_json numbers = json_numbers({3, 1, 18446744073709551615ULL});
    EXPECT_EQ(numbers.dump(), "[3,1,18446744073709551615]");
    ASSERT_TRUE(numbers.is_array());
    for (const auto& n : numbers) EXPECT_TRUE(n.is_number_unsigned());
}

TEST(RedlineWriter, NewWriterAndCommentIds) {
    CompareOptions options{"me", "2025-03-02T09:05:03Z", false};
    PartImporter importer;
    RedlineWriter writer = new_redline_writer(options, importer, 41);
    // Compared by address: the writer refers to the caller's importer and options and holds no
    // copies, so both must outlive it.
    EXPECT_EQ(&writer.importer, &importer);
    EXPECT_EQ(&writer.options, &options);
    EXPECT_EQ(writer.next_revision_id, 41u);
    EXPECT_EQ(writer.summary, RedlineSummary{});
    EXPECT_FALSE(writer.note_numbers);
    EXPECT_TRUE(writer.note_pairs.empty() && writer.inserted_note_refs.empty() && writer.renumbered_notes.empty());
    EXPECT_TRUE(writer.moved_from.empty() && writer.moved_to.empty() && writer.alignment_memo.empty());
    EXPECT_EQ(writer.story_depth, 0u);

    // An entry set beforehand shows that with_comment_ids replaces the map instead of merging into
    // it: 9 is gone afterwards. The writer is moved in and handed back with its next revision id
    // still 41.
    writer.comment_ids["9"] = "0";
    const RedlineWriter replaced = with_comment_ids(std::move(writer), CommentIdMap{{"1", "3"}, {"2", "4"}});
    EXPECT_EQ(replaced.comment_ids.size(), 2u);
    EXPECT_EQ(replaced.comment_ids.at("1"), "3");
    EXPECT_FALSE(replaced.comment_ids.contains("9"));
    EXPECT_EQ(replaced.next_revision_id, 41u);
}

// Pieces of one change count once: within a stretch of changed text a piece
// joins the listed change of its kind, directly when it follows it, after
// one blank when other changed words came between.
TEST(RedlineSummary, PiecesOfAStretchAreOneChange) {
    enum Step { Piece, Blank, Words };
    struct Event {
        Step step;
        ChangeKind kind = ChangeKind::Insertion;
        const char* text = "";
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<RedlineChange> listed;
    };
    const ChangeKind ins = ChangeKind::Insertion, del = ChangeKind::Deletion;
    const Case cases[] = {
        {"one deletion in pieces",
         {{Piece, del, "Flat 4, "}, {Piece, del, "12 Harbour Street"}, {Piece, del, "   "}, {Piece, del, "Leith"}},
         {change("Flat 4, 12 Harbour Street   Leith", 1, del)}},
        {"a replaced phrase between kept blanks",
         {{Piece, del, "old"}, {Piece, ins, "new"}, {Blank}, {Piece, del, "words"}, {Piece, ins, "text"}},
         {change("old words", 1, del), change("new text", 2, ins)}},
        {"unchanged words end a stretch",
         {{Piece, ins, "one"}, {Words}, {Piece, ins, "two"}},
         {change("one", 1, ins), change("two", 3, ins)}},
        {"formatting runs in a row",
         {{Piece, ChangeKind::Formatting, "bold "}, {Piece, ChangeKind::Formatting, "text"}},
         {change("bold text", 1, ChangeKind::Formatting)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RedlineSummary summary;
        ChangeStretch stretch;
        std::uint32_t id = 0;
        for (const Event& event : c.events) {
            // Blanks and unchanged words take an id too, so a listed id tells which event began
            // the change: "two" is the third event and has id 3, while joined pieces keep the id
            // of their first.
            ++id;
            switch (event.step) {
            case Piece: record_stretch_change(summary, stretch, change(event.text, id, event.kind)); break;
            case Blank: pass_blank_text(stretch); break;
            case Words: end_change_stretch(stretch); break;
            }
        }
        EXPECT_EQ(summary.changes, c.listed);
        // Recounting the finished list must agree with the counters kept while recording, so a
        // piece that joins an earlier change must not raise a counter.
        const ChangeCounts counts = count_changes(summary);
        EXPECT_EQ(counts.insertions, summary.insertions);
        EXPECT_EQ(counts.deletions, summary.deletions);
        EXPECT_EQ(counts.formatting_changes, summary.formatting_changes);
        EXPECT_EQ(counts.insertions + counts.deletions + counts.formatting_changes + counts.moves, c.listed.size());
    }
}

TEST(RedlineSummary, AFormattingStretchSaysEachWordOnce) {
    RedlineSummary summary;
    ChangeStretch stretch;
    const ChangeKind format = ChangeKind::Formatting;
    record_stretch_change(summary, stretch, RedlineChange{"bold ", 1, format, {"Bold added"}});
    // "Bold added" comes with both pieces but is kept once; the new size is appended after it.
    record_stretch_change(summary, stretch, RedlineChange{"and big", 2, format, {"Bold added", "Size 11 → 12 pt"}});
    ASSERT_EQ(summary.changes.size(), 1u);
    EXPECT_EQ(summary.changes[0].format_words, (std::vector<std::string>{"Bold added", "Size 11 → 12 pt"}));
}
