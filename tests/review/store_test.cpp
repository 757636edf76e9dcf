// The review file of a comparison: where it lies, the exact bytes written,
// reading it back onto the current changes, removal of an empty review, the
// delayed save, and an unreadable file that is never overwritten.

#include "records/review/review_storage.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "records/review/editing.h"
#include "records/review/fingerprint.h"
#include "records/review/review_file.h"
#include "review/comparison.h"
#include "support/base/file.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using test::docx;
using test::p;

// Parent folders are created on the way, so cases can write into folders that do not exist yet.
// The temporary stream closes at the end of its statement, which makes the bytes readable right
// after the call.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
    auto bytes = read_file(path);
    EXPECT_TRUE(bytes) << bytes.error().to_string();
    // The expectation above does not stop the test, so a failed read yields an empty string here
    // instead of taking the value of an error.
    return bytes ? *bytes : std::string();
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable is changed, because the pointer
    // from getenv may not survive setenv. The name is kept as a bare pointer and must outlive the
    // object, as a string literal does.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that was not set before is unset again rather than left empty, since the two are
    // different states to code that reads it.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set at construction.
    std::optional<std::string> old_;
};

// The catalogue a fresh review starts with, as it is printed in the file. The trailing comma
// belongs to it, because another key follows in each use.
const std::string builtin_tags_json =
    "  \"tags\": [\n    \"Technical\",\n    \"Pricing\",\n    \"Liability\",\n    \"Term\",\n    \"For client\"\n  "
    "],\n";

// The opening keys up to the tags. The default stamp is the one passed to write_review_file below,
// and the two must stay equal.
std::string head(const std::string& saved = "2026-01-02T03:04:05Z") {
    return "{\n  \"version\": 1,\n  \"original\": \"a.docx\",\n  \"revised\": \"b.docx\",\n  \"saved\": \"" + saved +
           "\",\n";
}

TEST(ReviewFileName, NamedByBothDocumentsContent) {
    test::TempDir dir;
    write(dir.path / "a.docx", "original");
    write(dir.path / "copy of a.docx", "original");
    write(dir.path / "b.docx", "revised");
    // Same length as "revised" and different in the last byte, so a name that depended on size or
    // on the beginning of the content would collide.
    write(dir.path / "c.docx", "revisee");
    write(dir.path / "empty.docx", "");
    const fs::path folder = dir.path / "reviews";
    const auto ab = review_file_name(folder, dir.path / "a.docx", dir.path / "b.docx");
    ASSERT_TRUE(ab);
    // The name has the form hash, dash, hash, with the original first. The document names are kept
    // beside the path and have no part in it.
    EXPECT_EQ(ab->path, folder / (content_hash("original") + "-" + content_hash("revised") + ".json"));
    EXPECT_EQ(ab->original, "a.docx");
    EXPECT_EQ(ab->revised, "b.docx");
    // A renamed copy has the same content and so leads to the same review.
    EXPECT_EQ(review_file_name(folder, dir.path / "copy of a.docx", dir.path / "b.docx")->path, ab->path);
    EXPECT_NE(review_file_name(folder, dir.path / "a.docx", dir.path / "c.docx")->path, ab->path);
    // Swapping the documents swaps the hashes, so the reverse comparison has a review of its own.
    EXPECT_NE(review_file_name(folder, dir.path / "b.docx", dir.path / "a.docx")->path, ab->path);
    // Empty documents are valid input: each half is the hash of no bytes, the starting value of
    // FNV-1a.
    EXPECT_EQ(review_file_name(folder, dir.path / "empty.docx", dir.path / "empty.docx")->path.filename(),
              "cbf29ce484222325-cbf29ce484222325.json");
    EXPECT_EQ(review_file_name(folder, dir.path / "missing.docx", dir.path / "b.docx"), std::nullopt);
    EXPECT_EQ(review_file_name(folder, dir.path / "a.docx", dir.path), std::nullopt);  // a folder is no document
}

TEST(ReviewFileName, TheReviewsFolder) {
    test::TempDir dir;
    write(dir.path / "a.docx", "original");
    write(dir.path / "b.docx", "revised");
    int asked = 0;
    // Counts its calls, so the cases below can tell whether the data folder was asked for at all.
    const DataReviewsFolder data = [&]() -> std::optional<fs::path> {
        ++asked;
        return dir.path / "data" / "reviews";
    };
    {
        // The variable takes precedence over the data folder. It names a folder that does not
        // exist, and finding the path must not depend on that.
        ScopedEnv env("VANTOREL_REVIEWS_DIR", (dir.path / "not yet" / "reviews").string());
        auto location = review_file_path(dir.path / "a.docx", dir.path / "b.docx", data);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->path.parent_path(), dir.path / "not yet" / "reviews");
        EXPECT_EQ(asked, 0);  // the data folder is not touched
        // The first save creates the folder.
        Review review = fresh_review();
        // Saving an empty review writes no file, so one change is marked as reviewed first.
        toggle_change_reviewed(review, 0);
        ASSERT_TRUE(save_review(*location, review, {"f"}));
        EXPECT_TRUE(fs::is_regular_file(location->path));
    }
    {
        // A new scope, so the first override has been undone before the variable is removed for
        // this part.
        ScopedEnv env("VANTOREL_REVIEWS_DIR", std::nullopt);
        auto location = review_file_path(dir.path / "a.docx", dir.path / "b.docx", data);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->path.parent_path(), dir.path / "data" / "reviews");
        EXPECT_EQ(asked, 1);
        // With neither the variable nor a data folder there is no place for reviews, and the
        // result is empty.
        EXPECT_EQ(review_file_path(dir.path / "a.docx", dir.path / "b.docx", [] { return std::optional<fs::path>(); }),
                  std::nullopt);
    }
}

TEST(ReviewFileName, TheProjectTakesTheApplicationsReviewOnce) {
    test::TempDir dir;
    write(dir.path / "a.docx", "original");
    write(dir.path / "b.docx", "revised");
    ScopedEnv env("VANTOREL_REVIEWS_DIR", (dir.path / "app").string());
    // The callback can be left empty because the variable decides the folder.
    const auto app = review_file_path(dir.path / "a.docx", dir.path / "b.docx", {});
    ASSERT_TRUE(app);
    const fs::path project = dir.path / "matter" / ".vantorel" / "reviews";

    // Without a project folder the application's own location is returned unchanged.
    EXPECT_EQ(comparison_review_location(dir.path / "a.docx", dir.path / "b.docx", std::nullopt, {}), app);
    // Neither has a file: the project's location, nothing copied.
    auto first = comparison_review_location(dir.path / "a.docx", dir.path / "b.docx", project, {});
    ASSERT_TRUE(first);
    // The project uses the same content-based file name in a different folder, which is what lets
    // the two copies be matched.
    EXPECT_EQ(first->path, project / app->path.filename());
    EXPECT_FALSE(fs::exists(first->path));

    write(app->path, "application review");
    // The copy is made while the location is determined, so it is in place before anything reads
    // the review. The application's file stays as it was.
    auto copied = comparison_review_location(dir.path / "a.docx", dir.path / "b.docx", project, {});
    ASSERT_TRUE(copied);
    EXPECT_EQ(read(copied->path), "application review");
    EXPECT_EQ(read(app->path), "application review");
    // Once the project has its own, it stays.
    write(copied->path, "project review");
    // Called for its effect on the files; the location it returns is the same as before.
    comparison_review_location(dir.path / "a.docx", dir.path / "b.docx", project, {});
    EXPECT_EQ(read(copied->path), "project review");
    EXPECT_EQ(comparison_review_location(dir.path / "gone.docx", dir.path / "b.docx", project, {}), std::nullopt);
}

TEST(WriteReviewFile, ExactBytes) {
    Review reviewed = fresh_review();
    toggle_change_reviewed(reviewed, 0);
    // The stamp is passed in, which makes the output repeatable. An entry omits what it does not
    // have: there are no tags, note, group or decision here, and no "groups" key either.
    EXPECT_EQ(write_review_file(reviewed, "a.docx", "b.docx", "2026-01-02T03:04:05Z", {"f0"}),
              head() + builtin_tags_json +
                  "  \"changes\": [\n    {\n      \"change\": 0,\n      \"fingerprint\": \"f0\",\n"
                  "      \"reviewed\": true\n    }\n  ]\n}");

    Review grouped = fresh_review();
    add_review_group(grouped, "Payment");
    // An empty rationale is still written, while a missing colour is left out. "changes" appears
    // even as an empty list.
    EXPECT_EQ(write_review_file(grouped, "a.docx", "b.docx", "2026-01-02T03:04:05Z", {}),
              head() + builtin_tags_json +
                  "  \"groups\": [\n    {\n      \"id\": 1,\n      \"title\": \"Payment\",\n      \"rationale\": \"\"\n"
                  "    }\n  ],\n  \"changes\": []\n}");

    // Starts from a bare Review instead of fresh_review(), so the built-in tags do not appear in
    // the expected text.
    Review full;
    full.tags = {"Term", "Öljy"};
    // Listed with Öljy first but written with Term first: the map sorts by bytes, and Ö begins
    // with 0xC3 in UTF-8, above "T". The tag lists keep the order they were given.
    full.tag_colours = {{"Öljy", TagColour::Olive}, {"Term", TagColour::Teal}};
    full.groups = {{4, "Rent \"review\"", "Why\nnot", TagColour::Pink}};
    full.entries[1].tags = {"Öljy", "Term"};
    // The spaces at both ends must reach the file; writing does not trim notes.
    full.entries[1].note = "  as typed ";
    full.entries[1].reviewed = true;
    full.entries[1].group = 4;
    full.entries[1].decision = ChangeDecision::Decline;
    full.entries[5].decision = ChangeDecision::Accept;  // beyond the fingerprints
    EXPECT_EQ(write_review_file(full, "ä.docx", "b.docx", "s", {"f0", "f1"}),
              "{\n  \"version\": 1,\n  \"original\": \"ä.docx\",\n  \"revised\": \"b.docx\",\n  \"saved\": \"s\",\n"
              "  \"tags\": [\n    \"Term\",\n    \"Öljy\"\n  ],\n"
              "  \"tag_colours\": {\n    \"Term\": \"teal\",\n    \"Öljy\": \"olive\"\n  },\n"
              "  \"groups\": [\n    {\n      \"id\": 4,\n      \"title\": \"Rent \\\"review\\\"\",\n"
              "      \"rationale\": \"Why\\nnot\",\n      \"colour\": \"pink\"\n    }\n  ],\n"
              "  \"changes\": [\n"
              "    {\n      \"change\": 1,\n      \"fingerprint\": \"f1\",\n      \"tags\": [\n        \"Öljy\",\n"
              "        \"Term\"\n      ],\n      \"note\": \"  as typed \",\n      \"reviewed\": true,\n"
              "      \"group\": 4,\n      \"decision\": \"decline\"\n    },\n"
              "    {\n      \"change\": 5,\n      \"fingerprint\": \"\",\n      \"decision\": \"accept\"\n    }\n"
              "  ]\n}");
}

class ReviewFiles : public testing::Test {
protected:
    // Builds a new location on each call and creates nothing on disk; the reviews folder appears
    // with the first save or write.
    ReviewLocation location() const { return ReviewLocation{dir_.path / "reviews" / "r.json", "a.docx", "b.docx", {}}; }

    test::TempDir dir_;
};

TEST_F(ReviewFiles, EditedSavedLoadedAndSavedAgainGivesTheSameBytes) {
    // "f2.1" and "f2.2" are two parts of one paragraph, so the round trip also has to keep
    // numbered parts on separate changes.
    const std::vector<std::string> fingerprints = {"f0", "f1", "f2.1", "f2.2", "f3"};
    Review review = fresh_review();
    // The tags are given in another case and with a double space. They compare equal after loading
    // just if they were already stored in their folded form.
    add_change_tag(review, 0, "pricing", true);
    add_change_tag(review, 0, "Kohta  7", true);
    set_tag_colour(review, "Pricing", TagColour::Orange);
    const std::uint32_t group = *add_review_group(review, "Payment terms");
    review.groups.back().rationale = "Ask for \"net 30\".\nThen agree.";
    review.groups.back().colour = TagColour::Purple;
    // A group without changes is also part of the comparison after loading, so it must survive
    // being saved.
    add_review_group(review, "Empty group");
    set_changes_group(review, {1, 3}, group);
    set_change_note(review, 3, "  Ääkköset and “quotes” ");
    toggle_change_reviewed(review, 4);
    // With these calls each of the five changes carries something: 0 tags and a decision, 1 a
    // group, 2 a decision, 3 a group, note and decision, 4 the reviewed flag.
    set_change_decisions(review, {0, 3}, ChangeDecision::Accept);
    set_change_decisions(review, {2}, ChangeDecision::Decline);

    ASSERT_TRUE(save_review(location(), review, fingerprints));
    const std::string first = read(location().path);
    const auto stored_file = parse_review_file(first);
    ASSERT_TRUE(stored_file);

    auto loaded = read_stored_review(location(), fingerprints);
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    // There are two layers: the outer result fails when a file cannot be read, and the inner
    // optional is empty when there is no file.
    ASSERT_TRUE(*loaded);
    EXPECT_EQ((*loaded)->tags, review.tags);
    EXPECT_EQ((*loaded)->tag_colours, review.tag_colours);
    EXPECT_EQ((*loaded)->groups, review.groups);
    EXPECT_EQ((*loaded)->entries, review.entries);
    // Writing the loaded review with the first file's stamp must give the first file byte for
    // byte, which catches losses that comparing fields could miss.
    EXPECT_EQ(write_review_file(**loaded, "a.docx", "b.docx", stored_file->saved, fingerprints), first);

    ASSERT_TRUE(save_review(location(), **loaded, fingerprints));
    std::string second = read(location().path);
    const auto resaved = parse_review_file(second);
    ASSERT_TRUE(resaved);
    // Only the stamp of the save may differ.
    second.replace(second.find(resaved->saved), resaved->saved.size(), stored_file->saved);
    EXPECT_EQ(second, first);
}

TEST_F(ReviewFiles, AnEmptyReviewRemovesTheFile) {
    Review review = fresh_review();
    add_change_tag(review, 2, "Term", true);
    ASSERT_TRUE(save_review(location(), review, {}));
    ASSERT_TRUE(fs::exists(location().path));
    // Removing the one tag leaves the entry with nothing to store, so the review counts as empty.
    add_change_tag(review, 2, "Term", false);
    set_tag_colour(review, "Term", TagColour::Brown);  // the catalogue alone is not kept
    ASSERT_TRUE(save_review(location(), review, {}));
    EXPECT_FALSE(fs::exists(location().path));
    EXPECT_TRUE(save_review(location(), review, {}));  // nothing to remove is no failure

    // A folder with something in it now stands where the file would be. A plain remove refuses
    // that, so the failure reaches the caller instead of being taken for a missing file.
    fs::create_directories(location().path / "inside");  // something that cannot be removed
    const Status removed = save_review(location(), review, {});
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message(), "cannot remove " + location().path.string());
}

TEST_F(ReviewFiles, ReadingFailures) {
    const std::string path = location().path.string();
    // A missing file is a success without a review, so callers can tell it from a file that could
    // not be read.
    const auto none = read_stored_review(location(), {});  // no file
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::nullopt);
    struct Case {
        std::string bytes;
        std::vector<std::string> messages;
    };
    // The messages run from the outermost to the cause: first which file, then why.
    const Case cases[] = {
        {"{\"version\": 1, \"saved\": \"\xFF\"}", {"cannot read " + path, "stream did not contain valid UTF-8"}},
        {"{\"version\": 2}", {"cannot read " + path, "the review was saved by a newer version of the app"}},
        {"[1, 2]", {"cannot read " + path, "not a review file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        write(location().path, c.bytes);
        auto stored = read_stored_review(location(), {});
        ASSERT_FALSE(stored);
        // At least as many, since the JSON reader may add details of its own after the listed
        // messages. This check also guards the indexing in the loop below.
        ASSERT_GE(stored.error().messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(stored.error().messages[i], c.messages[i]);
    }
    fs::remove(location().path);
    // Something exists at the path but is not a readable file. That has to be an error, as
    // treating it as no file would start a fresh review over it.
    fs::create_directories(location().path);
    auto folder = read_stored_review(location(), {});
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message(), "cannot read " + path);
}

TEST_F(ReviewFiles, AnUnreadableReviewFileStaysAsItIs) {
    // A file that exists but cannot be read is the reviewer's earlier work:
    // the window works on a fresh review, and no save overwrites or removes it.
    const std::vector<std::string> unreadable = {
        "{\"version\": 1, \"changes\": [{\"fingerprint\": \"f0\"}]",  // cut short
        "{\"version\": 3, \"changes\": []}",
        std::string("{\"version\": 1, \"original\": \"\xC3\x28\"}"),
    };
    for (const std::string& bytes : unreadable) {
        SCOPED_TRACE(bytes);
        write(location().path, bytes);
        ReviewState state;
        // Failed still leaves a usable state: a fresh review, and a location that is set. The
        // error is kept and comes back from each save below.
        const ReviewStart start = start_review(state, location(), {"f0", "f1"}, {}, {});
        ASSERT_EQ(start.outcome, ReviewStart::Outcome::Failed);
        EXPECT_TRUE(start.error.starts_with("cannot read " + location().path.string() + ": ")) << start.error;
        EXPECT_EQ(state.review, fresh_review());
        ASSERT_TRUE(state.location);

        // Gives the review content, so the refusal that follows cannot come from there being
        // nothing to save.
        add_change_tag(state.review, 1, "Term", true);
        // The token comes from the latest edit, so this save is due and is not skipped as
        // outdated. It must fail with the same text that the start reported.
        const Status saved = save_review_when_idle(state, review_state_edited(state));
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().to_string(), start.error);
        EXPECT_EQ(read(location().path), bytes);

        // Emptied again: the save would remove the file, and does not.
        add_change_tag(state.review, 1, "Term", false);
        // save_review is called directly here, without the delay, and has to refuse as well. An
        // empty review would otherwise delete the file.
        EXPECT_FALSE(save_review(*state.location, state.review, state.fingerprints));
        EXPECT_EQ(read(location().path), bytes);

        // Comparing again reads the file afresh: once it is mended the review comes back.
        write(location().path,
              "{\"version\": 1, \"changes\": [{\"change\": 0, \"fingerprint\": \"f0\", \"reviewed\": true}]}");
        // Starting again replaces the state's location and review, so the earlier refusal ends and
        // the save below succeeds.
        EXPECT_EQ(start_review(state, location(), {"f0", "f1"}, {}, {}).outcome, ReviewStart::Outcome::Loaded);
        EXPECT_TRUE(state.review.entries.at(0).reviewed);
        EXPECT_TRUE(save_review(*state.location, state.review, state.fingerprints));
    }
}

TEST_F(ReviewFiles, OnlyTheLastOfABurstOfEditsSaves) {
    ReviewState state;
    ASSERT_EQ(start_review(state, location(), {"f0", "f1"}, {}, {}).outcome, ReviewStart::Outcome::NothingStored);
    add_change_tag(state.review, 0, "Term", true);
    // Each edit returns a token, and a delayed save goes ahead just when its token is still the
    // latest. The review is changed first and the token taken after it.
    const std::uint64_t first = review_state_edited(state);
    toggle_change_reviewed(state.review, 1);
    const std::uint64_t second = review_state_edited(state);
    set_change_note(state.review, 1, "n");
    const std::uint64_t third = review_state_edited(state);

    // The pauses of the first two edits end after later edits: they save nothing.
    ASSERT_TRUE(save_review_when_idle(state, first));
    ASSERT_TRUE(save_review_when_idle(state, second));
    EXPECT_FALSE(fs::exists(location().path));
    // One write carries all three edits, because it stores the review as it stands now and not the
    // edit that belongs to the token.
    ASSERT_TRUE(save_review_when_idle(state, third));
    const auto stored = read_stored_review(location(), state.fingerprints);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->entries, state.review.entries);

    // Discarding the comparison saves at once; the pause still pending does nothing.
    set_change_note(state.review, 1, "last word");
    // This is the newest token and would save if nothing else happened.
    const std::uint64_t pending = review_state_edited(state);
    ASSERT_TRUE(save_review(*state.location, state.review, state.fingerprints));
    const std::string saved = read(location().path);
    // Must come after the save, since it discards the review. It also makes the pending token
    // stale; if that save still ran on a cleared review, it would remove the file just written.
    reset_review(state);
    ASSERT_TRUE(save_review_when_idle(state, pending));
    EXPECT_EQ(read(location().path), saved);
    EXPECT_NE(saved.find("last word"), std::string::npos);
}

TEST_F(ReviewFiles, TheStoredReviewFollowsItsChangesAfterAnEarlierInsertion) {
    const std::string intro = p("The parties agree as follows.");
    const std::string last = p("This agreement is governed by the laws of Finland.");
    const Package original = docx(intro + p("The rent is 100 euros a month.") + p("Notice is one month.") + last);
    const Package revised = docx(intro + p("The rent is 120 euros a month.") + p("Notice is three months.") + last);
    // The same as the revised document with one clause put in front, so the changes after it keep
    // their content and just get higher numbers.
    const Package later = docx(p("A new first clause on definitions.") + intro + p("The rent is 120 euros a month.") +
                               p("Notice is three months.") + last);
    test::save_docx(original, dir_.path / "original.docx");
    test::save_docx(revised, dir_.path / "revised.docx");

    const auto compared = test::compare_bodies(original, revised);
    const std::vector<std::string> before = change_fingerprints(compared.preview);
    // The note goes on the last change and the tag on the first, and these must be two different
    // changes. The exact count is left to the comparison.
    ASSERT_GE(before.size(), 2u);
    const auto location =
        review_file_name(dir_.path / "reviews", dir_.path / "original.docx", dir_.path / "revised.docx");
    ASSERT_TRUE(location);
    ReviewState state;
    start_review(state, location, before, {}, {});
    add_change_tag(state.review, 0, "Pricing", true);
    // The last change, whose index depends on how many changes the comparison found.
    set_change_note(state.review, before.size() - 1, "notice period");
    ASSERT_TRUE(save_review_when_idle(state, review_state_edited(state)));

    // The same stored review read against a comparison whose change list
    // gained a change in front: each entry lands on its change's new number.
    const std::vector<std::string> after = change_fingerprints(test::compare_bodies(original, later).preview);
    // The shift by one holds just if the new clause counts as a single change, so this is settled
    // before the indices are used.
    ASSERT_EQ(after.size(), before.size() + 1);
    ReviewState again;
    ASSERT_EQ(start_review(again, location, after, {}, {}).outcome, ReviewStart::Outcome::Loaded);
    EXPECT_FALSE(again.review.entries.contains(0));
    EXPECT_EQ(again.review.entries.at(1).tags, (std::vector<std::string>{"Pricing"}));
    // The note was stored at before.size() - 1 and moves up by one, like the tag from 0 to 1.
    EXPECT_EQ(again.review.entries.at(before.size()).note, "notice period");
    // Two entries went in and two came out: none was lost, and none was spread over a second
    // change.
    EXPECT_EQ(again.review.entries.size(), 2u);
}

}  // namespace
}  // namespace vantorel
