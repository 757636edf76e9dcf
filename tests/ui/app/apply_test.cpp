// Applying a finished comparison with fake services: the stored review and
// the text comments restored and reported, stores that cannot be read kept
// from every later save, and the delayed saving of the text comments.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app_fixtures.h"
#include "fake_services.h"
#include "office/package/package.h"
#include "outputs/comment_export/export.h"
#include "records/comment_store/store.h"
#include "support/base/file.h"
#include "support/docx.h"
#include "ui/app/assembly/window_start.h"
#include "ui/window/compare_window/apply.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/slots.h"
#include "ui_fixture.h"
#include "use_cases/comments_case/copied_comments.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using testing::kFixtures;

// Anchors the comment to the first place where the words occur, as the range from at to at +
// words.size(). If no paragraph contains them, the anchor keeps its default value, so callers pass
// words that the fixture documents contain.
TextComment comment_on(const CommentParagraphs& paragraphs, std::uint32_t id, std::string_view words, std::string text,
                       bool resolved = false) {
    TextComment comment;
    comment.id = id;
    // The uid follows from the id, so comments put in one store need different ids.
    comment.uid = "uid-" + std::to_string(id);
    for (std::size_t i = 0; i < paragraphs.paragraphs.size(); ++i)
        if (const std::size_t at = paragraphs.paragraphs[i].text.find(words); at != std::string::npos) {
            comment.anchor = make_anchor(paragraphs, i, at, at + words.size());
            break;
        }
    comment.text = std::move(text);
    comment.author = "Ann";
    comment.created = "2027-01-01T00:00:00Z";
    if (resolved) comment.resolved = Resolved{"Ann", "2027-01-02T00:00:00Z"};
    return comment;
}

// Gives each test its own copies of the two offer documents and its own reviews folder, all under
// root_, which comes from FolderTest. Tests may damage, replace or delete the stored files without
// touching the fixtures.
class Applying : public testing::FolderTest {
protected:
    void SetUp() override {
        // Must run first, because the paths below are built on root_.
        FolderTest::SetUp();
        reviews_ = root_ / "reviews";
        // Set before any window is built, so that stored reviews and comments land in the test's
        // folder, where comment_file_of looks for them.
        env_.set({{"VANTOREL_REVIEWS_DIR", reviews_.string()}});
        original_ = root_ / "Offer v1.docx";
        revised_ = root_ / "Offer v2.docx";
        fs::copy_file(kFixtures / "offer-original.docx", original_);
        fs::copy_file(kFixtures / "offer-revised.docx", revised_);
    }

    // Goes the whole way from launch to result: documents that exist queue a compare job, and
    // run_jobs carries it out and applies it. A failed ASSERT here ends only this helper, not the
    // test that called it.
    void compare(testing::FakeWindow& window) {
        window.view = build_app_view({original_, revised_}, std::nullopt, window.services());
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    }

    // Empties the revised slot (a discard, which saves at once) and fills it again.
    void compare_again(testing::FakeWindow& window) {
        drop_on_slot(window.view, window.services(), Slot::Revised, std::nullopt);
        // Drops what the discard and earlier steps announced, so that window.shown afterwards
        // holds only the messages of the new run.
        window.shown.clear();
        drop_on_slot(window.view, window.services(), Slot::Revised, revised_);
        window.run_jobs();
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    }

    // The path depends on what read_file gives for the document, so the document must exist and be
    // readable, as the result is dereferenced directly.
    fs::path comment_file_of(const fs::path& document) { return comment_file_path(reviews_, *read_file(document)); }

    testing::Environment env_;
    fs::path reviews_;
    fs::path original_;
    fs::path revised_;
};

TEST_F(Applying, TheStoredReviewAndTheTextCommentsComeBack) {
    testing::FakeWindow window;
    compare(window);
    WindowState& view = window.view;
    ASSERT_TRUE(view.text_review.store);
    ASSERT_TRUE(view.text_review.paragraphs);
    ASSERT_TRUE(view.text_review.location);
    EXPECT_EQ(view.text_review.location->file, comment_file_of(revised_));
    // The indexes 0 and 1 are annotated below, so two changes are needed.
    ASSERT_GE(view.review_state.change_count, 2u);

    // The pattern used throughout: change the record in place, then call review_edited or
    // comments_edited. That call plans the save, which happens once the fake clock has advanced by
    // kSaveDelay; a change without the call would not be announced to the window.
    add_change_tag(view.review_state.review, 0, "Pricing", true);
    set_change_note(view.review_state.review, 1, "ask why");
    review_edited(view, window.services());
    view.text_review.store->comments.push_back(
        comment_on(*view.text_review.paragraphs, 1, "stay the same", "Keep this"));
    comments_edited(view, window.services());
    // The placements are worked out within comments_edited, before any time has passed, so only
    // the save is delayed.
    ASSERT_EQ(view.text_review.placements.size(), 1u);
    EXPECT_EQ(view.text_review.placements[0].kind, CommentPlacement::Kind::InText);
    window.advance(kSaveDelay);
    EXPECT_TRUE(fs::exists(view.review_state.location->path));
    EXPECT_TRUE(fs::exists(comment_file_of(revised_)));

    compare_again(window);
    // Two annotated changes: index 0 by its tag and index 1 by its note. The restored text comment
    // gets no message of its own when a pair is compared.
    EXPECT_EQ(window.shown,
              (std::vector<kit::Notification>{
                  {kit::NotificationKind::Info, "Your review of these documents is back: 2 annotated changes"}}));
    EXPECT_EQ(view.review_state.review.entries.at(1).note, "ask why");
    ASSERT_TRUE(view.text_review.store);
    ASSERT_EQ(view.text_review.store->comments.size(), 1u);
    EXPECT_EQ(view.text_review.store->comments[0].text, "Keep this");
    ASSERT_EQ(view.text_review.placements.size(), 1u);
    const CommentPlacement& placement = view.text_review.placements[0];
    ASSERT_TRUE(placement.row);
    // The commented row ("Closing words ...", unchanged) stays shown with only the changes.
    EXPECT_EQ(std::get<ViewRow::Paragraph>(view.shown_view->rows[*placement.row].value).paragraph.runs[0].mark,
              RevisionMark::None);
    set_only_changes(view, window.services(), true);
    bool forced = false;
    // as_row gives null for a gap. A row's index counts in shown_view->rows, not in the shortened
    // list, so it can be compared directly with the placement's row.
    for (const ShownRow& shown : *view.shown_rows)
        if (const ShownRow::Row* r = shown.as_row(); r && r->index == *placement.row) forced = true;
    EXPECT_TRUE(forced);
    EXPECT_TRUE(window.warnings.empty());
    EXPECT_EQ(view.focus, Focus::View);
}

TEST_F(Applying, ReviewAndCarryMessagesUseTheirCountWords) {
    const struct {
        std::size_t annotated, unmatched;
        const char* text;
    } reviews[] = {
        {1, 1,
         "Your review of these documents is back: 1 annotated change; 1 no longer matched a change and was dropped"},
        {2, 0, "Your review of these documents is back: 2 annotated changes"},
        {0, 3,
         "Your review of these documents is back: 0 annotated changes; 3 no longer matched a change and were dropped"},
    };
    // The noun follows the first number, with 0 taking the plural, and "was" or "were" follows the
    // second. With nothing unmatched, the part after the semicolon is left out.
    for (const auto& c : reviews) EXPECT_EQ(review_restored_message(c.annotated, c.unmatched), c.text);

    const struct {
        CarryReport report;
        const char* text;
    } carries[] = {
        {{1, 0, 0, 0}, "1 open comment carried from a.docx"},
        {{3, 0, 1, 2}, "3 open comments carried from a.docx: 1 on changed text, 2 on deleted text"},
        {{3, 1, 1, 1},
         "3 open comments carried from a.docx: 1 on changed text, 1 on text that did not change, 1 on deleted text"},
    };
    // The first number is the total, and the others split it by the kind of text the comments now
    // stand on. Parts that are zero are left out: {3, 0, 1, 2} names only changed and deleted
    // text, and {1, 0, 0, 0} loses the colon as well.
    for (const auto& c : carries) EXPECT_EQ(comments_carried_message({"a.docx", c.report}), c.text);

    // Where they went when that is not beside the earlier version's comments.
    const struct {
        std::size_t carried;
        std::optional<CommentsKeptApart> apart;
        std::optional<std::string> text;
    } kept[] = {
        {2, std::nullopt, std::nullopt},
        {1, CommentsKeptApart{"/data/reviews", "/matter/.vantorel/reviews", true},
         "The 1 comment carried from a.docx is kept in /data/reviews, the application's data folder, apart from "
         "/matter/.vantorel/reviews"},
        {3, CommentsKeptApart{"/other/.vantorel/reviews", "/matter/.vantorel/reviews", false},
         "The 3 comments carried from a.docx are kept in /other/.vantorel/reviews apart from "
         "/matter/.vantorel/reviews"},
    };
    // With no apart value there is no message at all. Its last member decides whether the first
    // folder is described as the application's data folder: true in the second case, false in the
    // third. Noun and verb follow the count.
    for (const auto& c : kept)
        EXPECT_EQ(comments_kept_apart_message({"a.docx", {c.carried, c.carried, 0, 0}, c.apart}), c.text);
}

TEST_F(Applying, AStaleStoredEntryIsReportedAsDropped) {
    testing::FakeWindow window;
    compare(window);
    // The location and fingerprints are copied out first, because the discard below resets the
    // comparison in the view they belong to.
    const ReviewLocation location = *window.view.review_state.location;
    std::vector<std::string> fingerprints = window.view.review_state.fingerprints;
    drop_on_slot(window.view, window.services(), Slot::Revised, std::nullopt);
    // Stored only after the discard, which saves the view's own review at once and could otherwise
    // write over this one.
    Review review = fresh_review();
    add_change_tag(review, 0, "Term", true);
    add_change_tag(review, 40, "Term", true);
    // An entry is matched by the fingerprint at its own index, so entry 40 needs a list of 41. The
    // added places hold a text that fits no change, while index 0 keeps its real fingerprint: one
    // entry comes back and one is dropped.
    fingerprints.resize(41, "a change that is gone");
    ASSERT_TRUE(save_review(location, review, fingerprints));

    drop_on_slot(window.view, window.services(), Slot::Revised, revised_);
    window.run_jobs();
    ASSERT_FALSE(window.shown.empty());
    // Only the last notification is compared, since filling and emptying slots may have added
    // others before it.
    EXPECT_EQ(window.shown.back(), (kit::Notification{kit::NotificationKind::Info,
                                                      "Your review of these documents is back: 1 annotated "
                                                      "change; 1 no longer matched a change and was dropped"}));
}

TEST_F(Applying, ADocumentReviewedAloneReportsItsOpenComments) {
    // Three comments, one resolved, stored for the document beforehand.
    testing::FakeWindow first;
    // An empty list and a second argument open the document alone, so there are no changes and
    // only its text comments can be stored.
    first.view = build_app_view({}, revised_, first.services());
    first.run_jobs();
    ASSERT_EQ(first.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_TRUE(first.shown.empty());  // an empty store says nothing
    TextReview& text = first.view.text_review;
    ASSERT_TRUE(text.store && text.paragraphs);
    text.store->comments = {comment_on(*text.paragraphs, 1, "quick", "one"),
                            comment_on(*text.paragraphs, 2, "Closing", "two", true),
                            comment_on(*text.paragraphs, 3, "inserted", "three")};
    comments_edited(first.view, first.services());
    // The edits must reach the file before the second window is built: it shares no state with the
    // first and can find the comments only on disk.
    first.advance(kSaveDelay);

    testing::FakeWindow window;
    window.view = build_app_view({}, revised_, window.services());
    window.run_jobs();
    EXPECT_EQ(window.shown, (std::vector<kit::Notification>{{kit::NotificationKind::Info,
                                                             "Your comments on this document are back: 2 open of 3"}}));
    // Resolved comments are shown too, which is why all three have a placement although only two
    // are open.
    EXPECT_TRUE(window.view.text_review.show_resolved);
    EXPECT_EQ(window.view.text_review.placements.size(), 3u);

    // NextChange walks the comments: there are no changes.
    go_to_change(window.view, window.services());
    // Selecting a comment also loads its text into the input, so the two must be checked together.
    EXPECT_EQ(window.view.text_review.selected_comment, 1u);
    EXPECT_EQ(window.view.text_review.comment_input, "one");
    go_to_change(window.view, window.services());
    EXPECT_EQ(window.view.text_review.selected_comment, 2u);
    EXPECT_FALSE(window.view.current_change);
    // PreviousChange and the comment steps walk them back.
    go_to_previous_change(window.view, window.services());
    EXPECT_EQ(window.view.text_review.selected_comment, 1u);
    // True steps forwards, from comment 1 to comment 2. This walk includes the resolved comment
    // "two".
    step_comments(window.view, window.services(), true);
    EXPECT_EQ(window.view.text_review.selected_comment, 2u);
    EXPECT_EQ(window.view.text_review.comment_input, "two");

    // Only the changes: a document reviewed alone still shows every row.
    set_only_changes(window.view, window.services(), true);
    for (const ShownRow& row : *window.view.shown_rows) EXPECT_FALSE(row.as_gap());
    EXPECT_EQ(window.view.shown_rows->size(), window.view.shown_view->rows.size());
}

TEST_F(Applying, StoresThatCannotBeReadAreNeverOverwrittenOrRemoved) {
    testing::FakeWindow window;
    compare(window);
    // Both paths are taken while the comparison still stands, because the discard below clears it.
    const fs::path review_file = window.view.review_state.location->path;
    const fs::path comment_file = comment_file_of(revised_);
    drop_on_slot(window.view, window.services(), Slot::Revised, std::nullopt);
    // Both texts break off in the middle of the JSON, so neither can be parsed.
    const std::string damaged_review = "{\"version\": 1, \"changes\": [";
    const std::string damaged_comments = "{\"version\": 1, \"comments\": [{";
    // Damaged after the discard, since that saves at once and would work on these same files.
    write(review_file, damaged_review);
    write(comment_file, damaged_comments);

    window.shown.clear();
    drop_on_slot(window.view, window.services(), Slot::Revised, revised_);
    window.run_jobs();
    WindowState& view = window.view;
    ASSERT_EQ(view.comparison.kind, ComparisonState::Kind::Done);
    ASSERT_EQ(window.shown.size(), 2u);
    EXPECT_EQ(window.shown[0].kind, kit::NotificationKind::Warning);
    // Only the start is compared; what follows the path is the reader's own wording.
    EXPECT_TRUE(window.shown[0].text.starts_with("The stored review could not be read: cannot read " +
                                                 review_file.string() + ": "))
        << window.shown[0].text;
    EXPECT_EQ(window.shown[1].kind, kit::NotificationKind::Warning);
    EXPECT_TRUE(window.shown[1].text.starts_with("The comments could not be read or kept: cannot read " +
                                                 comment_file.string()))
        << window.shown[1].text;
    // The window works on a fresh review and an empty store.
    EXPECT_TRUE(view.review_state.review.entries.empty());
    ASSERT_TRUE(view.text_review.store);
    EXPECT_TRUE(view.text_review.store->comments.empty());

    // Edits, their delayed saves, and an edit that empties the records again.
    add_change_tag(view.review_state.review, 0, "Pricing", true);
    review_edited(view, window.services());
    view.text_review.store->comments.push_back(comment_on(*view.text_review.paragraphs, 1, "quick", "new"));
    comments_edited(view, window.services());
    window.advance(kSaveDelay);
    add_change_tag(view.review_state.review, 0, "Pricing", false);
    review_edited(view, window.services());
    view.text_review.store->comments.clear();
    comments_edited(view, window.services());
    window.advance(kSaveDelay);
    EXPECT_EQ(read(review_file), damaged_review);
    EXPECT_EQ(read(comment_file), damaged_comments);
    // Two rounds with two stores give four warnings, the review's before the comments' in the
    // first round. Each save that is refused says so again.
    ASSERT_EQ(window.warnings.size(), 4u);
    EXPECT_TRUE(window.warnings[0].starts_with("warning: could not save the review: cannot read "))
        << window.warnings[0];
    EXPECT_TRUE(window.warnings[1].starts_with("warning: could not save the comments: cannot read "))
        << window.warnings[1];

    // Mended by hand meanwhile: the window's records still do not replace them.
    const std::string mended = R"({"version": 1, "changes": []})";
    write(review_file, mended);
    // With the file gone nothing would be overwritten, yet the save must still not create it: the
    // refusal belongs to the records the window holds, not to the present state of the file.
    fs::remove(comment_file);
    add_change_tag(view.review_state.review, 1, "Term", true);
    review_edited(view, window.services());
    view.text_review.store->comments.push_back(comment_on(*view.text_review.paragraphs, 2, "quick", "later"));
    comments_edited(view, window.services());
    window.advance(kSaveDelay);
    EXPECT_EQ(read(review_file), mended);
    EXPECT_FALSE(fs::exists(comment_file));

    // Nor does starting another run, which saves the review at once.
    write(comment_file, damaged_comments);
    start_compare_run(view, window.services());
    EXPECT_EQ(read(review_file), mended);
    // Applying this run reads the stores again. The comment file was damaged once more just
    // before, so the new empty store is kept from saving as well.
    window.run_jobs();
    // Nor discarding the comparison: the comment file is still damaged.
    view.text_review.store->comments.push_back(comment_on(*view.text_review.paragraphs, 3, "quick", "again"));
    drop_on_slot(view, window.services(), Slot::Original, std::nullopt);
    EXPECT_EQ(read(comment_file), damaged_comments);
}

TEST_F(Applying, CommentEditsAreSavedOnce400msAfterTheLast) {
    testing::FakeWindow window;
    compare(window);
    WindowState& view = window.view;
    const fs::path file = comment_file_of(revised_);
    // The edits come at 0, 100 and 200 ms, and the loop ends at 300 ms. Adding 299 makes 399 ms
    // since the last edit, and 1 more makes 400. Had the first edit's timer still counted, it
    // would have saved at 400 ms on the clock, well before the second check at 599.
    for (std::uint32_t id = 1; id <= 3; ++id) {
        view.text_review.store->comments.push_back(comment_on(*view.text_review.paragraphs, id, "quick", "c"));
        comments_edited(view, window.services());
        window.advance(milliseconds(100));
    }
    EXPECT_FALSE(fs::exists(file));
    window.advance(milliseconds(299));
    EXPECT_FALSE(fs::exists(file));
    window.advance(milliseconds(1));
    ASSERT_TRUE(fs::exists(file));
    // The timers of the first two edits have run out too, without a save of their own.
    EXPECT_EQ(window.pending_timers(), 0u);

    // Every comment removed: the file goes. A later discard writes nothing new.
    view.text_review.store->comments.clear();
    comments_edited(view, window.services());
    window.advance(kSaveDelay);
    EXPECT_FALSE(fs::exists(file));

    // An edit that a compare result overtakes is saved before the result replaces it.
    start_compare_run(view, window.services());
    // The edit comes while the compare job waits in the queue, and the clock does not advance
    // before the result is applied. The comment can therefore return only if it was written to
    // disk ahead of that.
    view.text_review.store->comments.push_back(comment_on(*view.text_review.paragraphs, 9, "quick", "late"));
    comments_edited(view, window.services());
    window.run_jobs();
    ASSERT_EQ(view.comparison.kind, ComparisonState::Kind::Done);
    ASSERT_TRUE(view.text_review.store);
    ASSERT_EQ(view.text_review.store->comments.size(), 1u);
    EXPECT_EQ(view.text_review.store->comments[0].text, "late");

    // A discard saves at once: the pending save finds its counter changed.
    view.text_review.store->comments.clear();
    comments_edited(view, window.services());
    // The cleared store is saved within the discard, without waiting, and saving an empty store
    // removes the file.
    drop_on_slot(view, window.services(), Slot::Revised, std::nullopt);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(view.text_review.store);
    EXPECT_TRUE(view.shown_rows->empty());
    EXPECT_EQ(view.row_list.item_count, 0u);
    EXPECT_FALSE(view.shown_view);
    // Lets the timer of the edit before the discard run out: with no store left, it must neither
    // write nor warn.
    window.advance(kSaveDelay);
    EXPECT_TRUE(window.warnings.empty());

    // A store with no comment file (no comments folder) saves nothing and says nothing.
    view.text_review.store = new_comment_file();
    view.text_review.store->comments.push_back(TextComment{});
    comments_edited(view, window.services());
    window.advance(kSaveDelay);
    EXPECT_TRUE(window.warnings.empty());
}

TEST_F(Applying, FailuresStaleResultsAndFocus) {
    testing::FakeWindow window;
    compare(window);
    // A finished run takes the focus for the view only when nothing holds it: Other stays, while
    // Nothing becomes View.
    window.view.focus = Focus::Other;  // the user types in another input
    start_compare_run(window.view, window.services());
    window.run_jobs();
    EXPECT_EQ(window.view.focus, Focus::Other);
    window.view.focus = Focus::Nothing;
    start_compare_run(window.view, window.services());
    window.run_jobs();
    EXPECT_EQ(window.view.focus, Focus::View);

    // A failed run: Failed with the message, nothing shown, no rows; no notification.
    window.shown.clear();
    // Copied, because applying a failure replaces the finished comparison that the request belongs
    // to.
    const CompareRequest request = window.view.comparison.done->request;
    // apply_comparison is called directly here, without a job, so the running state that a started
    // run would have set is set by hand.
    window.view.comparison.kind = ComparisonState::Kind::Running;
    EXPECT_EQ(apply_comparison(window.view, window.services(), request, std::string("cannot open x: broken")),
              ApplyOutcome::Failed);
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Failed);
    EXPECT_EQ(window.view.comparison.message, "cannot open x: broken");
    EXPECT_TRUE(window.view.shown_rows->empty());
    EXPECT_FALSE(window.view.full_view);
    EXPECT_TRUE(window.shown.empty());

    // A redline that cannot be read back: Done with the error, no rows, no comments.
    CompareOutcome unreadable;
    // The view holds an error text in place of rows. The comparison itself succeeded, so the
    // result is still Applied and its counts are kept.
    unreadable.view = std::string("cannot read word/document.xml");
    unreadable.counts = ChangeCounts{1, 2, 0, 0, 0, 0};
    EXPECT_EQ(apply_comparison(window.view, window.services(), request, std::move(unreadable)), ApplyOutcome::Applied);
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_EQ(window.view.comparison.done->view_error, "cannot read word/document.xml");
    EXPECT_EQ(window.view.comparison.done->counts, (ChangeCounts{1, 2, 0, 0, 0, 0}));
    EXPECT_FALSE(window.view.preview);
    EXPECT_FALSE(window.view.text_review.store);

    // A single-document result while both slots are filled: dropped, the
    // next run left to the caller, which compares the pair in the slots afresh.
    CompareRequest alone{revised_, revised_, "vantorel", "d", true, true};
    EXPECT_EQ(apply_comparison(window.view, window.services(), alone, CompareOutcome{}), ApplyOutcome::Dropped);
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::None);
    // Drops the same result, but also starts the run that apply_comparison leaves to its caller:
    // the state is running at once, and Done after the jobs.
    finish_compare(window.view, window.services(), alone, CompareOutcome{});
    EXPECT_TRUE(window.view.comparison.running());
    window.run_jobs();
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
}

// A document of six pages, one clause on each, whose pages Word does not give.
Package clause_pages(std::string_view fifth) {
    std::string body;
    for (int page = 1; page <= 6; ++page) {
        // Only the fifth clause comes from the caller, so two documents built here differ in that
        // one paragraph.
        body += test::p(page == 5 ? std::string(fifth) : "Clause " + std::to_string(page) + " stands alone.");
        // A break follows every page but the last; one more would open a seventh, empty page.
        if (page < 6) body += R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)";
    }
    return test::docx(body);
}

// The compare job lays out only the pages a first screen shows; the rest
// come once the comparison is shown, leaving the change, the rows and the
// place in them as they were, and never onto another comparison.
TEST_F(Applying, ALongDocumentsLaterPagesAreLaidOutOnceItIsShown) {
    const fs::path original = root_ / "Clauses v1.docx";
    const fs::path revised = root_ / "Clauses v2.docx";
    ASSERT_TRUE(save_package(clause_pages("Clause 5 stands alone."), original));
    ASSERT_TRUE(save_package(clause_pages("Clause 5 stands alone, amended."), revised));
    testing::FakeWindow window;
    window.view = build_app_view({original, revised}, std::nullopt, window.services());
    // Runs a single job, the comparison, so that the state between the two layouts can be seen.
    // run_jobs would also carry out the later layout.
    window.run_job();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    ASSERT_TRUE(window.view.preview);
    EXPECT_TRUE(window.view.preview->own_pages_partial);
    // Four of the six pages are laid out at first, so the changed clause on page 5 is among those
    // still to come.
    EXPECT_EQ(window.view.page_setup->page_count, 4u);
    ASSERT_EQ(window.jobs.size(), 1u);
    // Values unlike those of a window left alone, so that a reset by the later job would show.
    window.view.current_change = 0;
    window.view.row_list.top_item = 3;
    const auto rows = window.view.shown_rows;
    const int redraws = window.redraws;
    window.run_job();
    ASSERT_TRUE(window.view.preview);
    EXPECT_FALSE(window.view.preview->own_pages_partial);
    EXPECT_EQ(window.view.page_setup->page_count, 6u);
    EXPECT_EQ(window.view.current_change, std::optional<std::size_t>(0));
    EXPECT_EQ(window.view.row_list.top_item, 3u);
    EXPECT_EQ(window.view.shown_rows, rows);
    // The row list is unchanged, but the new page numbers still have to be drawn.
    EXPECT_GT(window.redraws, redraws);
    // The paragraph of the change stands on its own page in the rows drawn.
    std::vector<const DisplayParagraph*> body;
    paragraph_blocks(window.view.preview->stories.front().blocks, body);
    // The last paragraph is clause 6, which lies beyond the four pages laid out at first.
    EXPECT_EQ(body.back()->page, 6u);

    // Run again: the pages laid out for the comparison replaced come to nothing.
    start_compare_run(window.view, window.services());
    window.run_job();
    ASSERT_EQ(window.jobs.size(), 1u);
    // Taken out of the queue by hand and kept, so that it can finish after the next comparison is
    // already shown.
    const auto first_late = std::move(window.jobs.front());
    window.jobs.clear();
    start_compare_run(window.view, window.services());
    window.run_job();
    const auto shown = window.view.preview;
    ASSERT_TRUE(shown && shown->own_pages_partial);
    // The job works in two steps: the first call does the layout and returns a function, and the
    // second call applies that to the window. Applied over a newer comparison, it must leave the
    // preview as it is, still with partial pages.
    first_late()(window.view, window.services());
    EXPECT_EQ(window.view.preview, shown);
    // The second run's own layout is still queued and must take effect, so discarding the late one
    // has not blocked it.
    window.run_jobs();
    EXPECT_FALSE(window.view.preview->own_pages_partial);
}

TEST(EchoedWordComments, AreDroppedByAuthorAndText) {
    TextComment text;
    text.author = "Ann";
    text.text = "Check the price";
    text.tags = {"Pricing"};
    // The expected text is built by word_comment_text from the comment with its tag, so the test
    // does not depend on how the tag is written.
    const std::string echo = word_comment_text(text);
    std::vector<PlacedComment> placed(4);
    placed[0].author = "Ann";
    // Blanks and line ends around the text do not matter for a match. The second entry has the
    // same text but another author, and so it stays.
    placed[0].text = "  " + echo + "\n";
    placed[1].author = "Bob";
    placed[1].text = echo;
    placed[2].author = "Ann";
    placed[2].text = "Something else";
    placed[3].author = "Ann";
    placed[3].text = "reply";
    // reply_to is an index into the same list. Dropping entry 0 moves "Something else" from 2 to
    // 1, so the reply has to be renumbered to 1 to keep its parent.
    placed[3].reply_to = 2;
    placed = drop_copied_word_comments(std::move(placed), {text});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].author, "Bob");
    EXPECT_EQ(placed[1].text, "Something else");
    EXPECT_EQ(placed[2].reply_to, 1u);
}

}  // namespace
}  // namespace vantorel
