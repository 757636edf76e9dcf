// Every road by which a pair of a project's versions reaches the window finds
// the review where the project keeps it: a decline and a tag made in an
// earlier session are there, and one more of each made now is kept beside
// them after the pair is compared again. And what a later launch asks of a
// running window: a document to review on its own is reviewed alone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_services.h"
#include "matter_folder.h"
#include "one_issue.h"
#include "records/project/documents.h"
#include "records/project/storage.h"
#include "records/review/editing.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/project_pane/page_actions.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/features/review/review_actions.h"
#include "ui/kit/ipc/request.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_job/launch_compare.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/project_issues/project_issues.h"
#include "ui/window/window_views/comparison_status.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Road {
    const char* name;
    std::function<void(testing::FakeWindow&, const fs::path& project, const fs::path& v1, const fs::path& v2)> open;
};

class LaunchRoads : public testing::MatterFolderTest {
protected:
    void SetUp() override {
        MatterFolderTest::SetUp();
        make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
        v1_ = offer_ / "Offer v1.docx";
        v2_ = offer_ / "Offer v2.docx";
    }

    // Runs every job and timer until nothing waits any more.
    static void settle(testing::FakeWindow& window) {
        for (int round = 0; round < 20 && (!window.jobs.empty() || window.pending_timers() > 0); ++round) {
            window.run_jobs();
            window.advance(kSaveDelay);
        }
    }

    static bool done(const testing::FakeWindow& window) {
        return window.view.comparison.kind == ComparisonState::Kind::Done && window.view.comparison.done &&
               !window.view.review_state.fingerprints.empty();
    }

    // The change declined and tagged as a user does it, saved as the window saves it.
    static void decline(testing::FakeWindow& window, std::size_t change) {
        window.view.current_change = change;
        decide_and_go_on(window.view, window.services(), ChangeDecision::Decline);
    }
    static void tag(testing::FakeWindow& window, std::size_t change, const std::string& name) {
        add_change_tag(window.view.review_state.review, change, name, true);
        review_edited(window.view, window.services());
    }

    static std::optional<ChangeDecision> decision(const testing::FakeWindow& window, std::size_t change) {
        const auto& entries = window.view.review_state.review.entries;
        const auto found = entries.find(change);
        return found == entries.end() ? std::nullopt : found->second.decision;
    }
    static bool tagged(const testing::FakeWindow& window, std::size_t change, const std::string& name) {
        const auto& entries = window.view.review_state.review.entries;
        const auto found = entries.find(change);
        return found != entries.end() &&
               std::find(found->second.tags.begin(), found->second.tags.end(), name) != found->second.tags.end();
    }

    // One road into the pair, the earlier review checked, one more decline
    // and tag made, and the pair compared again.
    void take_road(const Road& road, const fs::path& project_reviews) {
        testing::FakeWindow window;
        road.open(window, project_file(), v1_, v2_);
        settle(window);
        ASSERT_TRUE(done(window)) << window.view.comparison.message;
        // Found by the first run, not by a second one once the project is open.
        EXPECT_EQ(window.view.comparisons_applied, 1u);
        ASSERT_TRUE(window.view.review_state.location);
        EXPECT_EQ(window.view.review_state.location->path.parent_path(), project_reviews);
        EXPECT_EQ(decision(window, 0), ChangeDecision::Decline);
        EXPECT_TRUE(tagged(window, 0, "Pricing"));
        // The project is open, so that the turn and the issues go to it too.
        ASSERT_TRUE(window.view.project_pane.project);
        EXPECT_EQ(window.view.project_pane.project->path, project_file());

        decline(window, 1);
        tag(window, 1, "Liability");
        start_compare_run(window.view, window.services());
        settle(window);
        ASSERT_TRUE(done(window));
        EXPECT_EQ(decision(window, 0), ChangeDecision::Decline);
        EXPECT_TRUE(tagged(window, 0, "Pricing"));
        EXPECT_EQ(decision(window, 1), ChangeDecision::Decline);
        EXPECT_TRUE(tagged(window, 1, "Liability"));
    }

    fs::path v1_;
    fs::path v2_;
};

// The window as the program opens it for its launch documents: the job that
// the program starts before the window, handed over to the window's first run.
void launch_cold(testing::FakeWindow& window, const std::vector<fs::path>& documents) {
    const std::optional<CompareRequest> request =
        launch_compare_request(documents, std::nullopt, window.prefs, "2026-01-01T00:00:00Z");
    ASSERT_TRUE(request);
    window.launch = std::make_shared<LaunchCompare>(*request);
    window.launch->finish(compare_job(compare_job_input(*request, window.prefs, window.services().data_reviews)));
    window.view = build_app_view(documents, std::nullopt, window.services());
}

// Every road into a comparison of the pair, with the project file beside.
std::vector<Road> roads() {
    return {
        {"arguments, cold",
         [](testing::FakeWindow& w, const fs::path&, const fs::path& v1, const fs::path& v2) {
             launch_cold(w, {v1, v2});
         }},
        {"arguments with the project file, cold",
         [](testing::FakeWindow& w, const fs::path& project, const fs::path& v1, const fs::path& v2) {
             launch_cold(w, {project, v1, v2});
         }},
        {"arguments to a running window",
         [](testing::FakeWindow& w, const fs::path&, const fs::path& v1, const fs::path& v2) {
             w.view = build_app_view({}, std::nullopt, w.services());
             apply_instance_request(w.view, w.services(), InstanceRequest::add({v1, v2}));
         }},
        {"file-manager entry, one document a launch",
         [](testing::FakeWindow& w, const fs::path&, const fs::path& v1, const fs::path& v2) {
             w.view = build_app_view({}, std::nullopt, w.services());
             apply_instance_request(w.view, w.services(), InstanceRequest::add({v1}));
             apply_instance_request(w.view, w.services(), InstanceRequest::add({v2}));
         }},
        {"dropped on the window",
         [](testing::FakeWindow& w, const fs::path&, const fs::path& v1, const fs::path& v2) {
             add_dropped_documents(w.view, w.services(), {v1, v2});
         }},
        {"dropped on the slots",
         [](testing::FakeWindow& w, const fs::path&, const fs::path& v1, const fs::path& v2) {
             drop_on_slot(w.view, w.services(), Slot::Original, v1);
             drop_on_slot(w.view, w.services(), Slot::Revised, v2);
         }},
        {"typed into the slots",
         [](testing::FakeWindow& w, const fs::path&, const fs::path& v1, const fs::path& v2) {
             on_slot_input_event(w.view, w.services(), Slot::Original, {SlotInputEvent::Kind::Changed, v1.string()});
             on_slot_input_event(w.view, w.services(), Slot::Revised, {SlotInputEvent::Kind::Changed, v2.string()});
         }},
        {"project pane",
         [](testing::FakeWindow& w, const fs::path& project, const fs::path& v1, const fs::path& v2) {
             open_project_in_pane(w.view, w.services(), project);
             click_project_version(w.view, w.services(), v1, 0, 0, 2, false, false);
             click_project_version(w.view, w.services(), v2, 0, 1, 2, false, false);
         }},
    };
}

TEST_F(LaunchRoads, EachRoadFindsTheProjectsReviewAndKeepsWhatIsDecidedAfter) {
    // The earlier session: the pair compared from the project pane, a
    // decline and a tag, and the window closed.
    {
        testing::FakeWindow earlier;
        open_project_in_pane(earlier.view, earlier.services(), project_file());
        set_slot_paths(earlier.view, earlier.services(), v1_, v2_);
        settle(earlier);
        ASSERT_TRUE(done(earlier)) << earlier.view.comparison.message;
        ASSERT_GE(earlier.view.review_state.fingerprints.size(), 2u);
        decline(earlier, 0);
        tag(earlier, 0, "Pricing");
        save_pending_review(earlier.view, earlier.services());
    }
    const fs::path project_reviews = reviews_dir(*load_project(project_file()));
    const fs::path application_reviews = root_ / "reviews";

    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        // The store as the earlier session left it, whichever road ran before.
        const fs::path kept = root_ / "kept-reviews";
        fs::remove_all(kept);
        fs::copy(project_reviews, kept);
        fs::remove_all(application_reviews);
        take_road(road, project_reviews);
        // Nothing went to the application's store.
        EXPECT_FALSE(fs::exists(application_reviews) && !fs::is_empty(application_reviews));
        fs::remove_all(project_reviews);
        fs::copy(kept, project_reviews);
    }
}

// A document folder that others may add files to: what is there may be a
// link to a private file of this user's, put there as a version. Its
// versions are compared on no road, as on the command line, and the pane
// says at each look that it did not look in the folder.
TEST_F(LaunchRoads, VersionsInAFolderOthersMayAddFilesToAreComparedOnNoRoad) {
    fs::permissions(offer_, fs::perms::all);
    const std::string refusal =
        "the document folder " + offer_.string() + " of Offer is not believed: anyone may add files to it";
    const std::string not_looked = "Did not look for new files in " + offer_.string() +
                                   ", the folder of Offer, which is not believed: anyone may "
                                   "add files to it";
    const fs::path application_reviews = root_ / "reviews";
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        testing::FakeWindow window;
        road.open(window, project_file(), v1_, v2_);
        settle(window);
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Failed);
        EXPECT_EQ(window.view.comparison.message, refusal);
        const ComparisonStatusModel status = comparison_status(window.view);
        EXPECT_EQ(status.title, "The folder of Offer v2.docx is not trusted");
        EXPECT_EQ(status.hint,
                  "Anyone may add files to it: a file there may have been put in a version's place by someone else. "
                  "Copy the versions into a folder that only you can add files to, and compare them there.");
        EXPECT_FALSE(fs::exists(application_reviews) && !fs::is_empty(application_reviews));
        if (window.view.project_pane.project) {
            EXPECT_EQ(texts(window, kit::NotificationKind::Warning), std::vector<std::string>{not_looked});
        }
    }
    // A file saved there since is not taken up, and the pane says why.
    fs::copy_file(v2_, offer_ / "Offer v3.docx");
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    reload_project(window.view, window.services());
    EXPECT_EQ(window.view.project_pane.project->documents[0].versions.size(), 2u);
    EXPECT_EQ(texts(window, kit::NotificationKind::Warning), (std::vector<std::string>{not_looked, not_looked}));
    fs::permissions(offer_, fs::perms::owner_all);
}

// A review applied before its files were versions (the project opened and
// picked them up afterwards) moves into the project once it is open.
TEST_F(LaunchRoads, AReviewKeptOutsideTheProjectMovesIntoItWhenTheProjectOpens) {
    // Files saved into the document's folder after the project was last read.
    const fs::path v3 = offer_ / "Offer v3.docx";
    const fs::path v4 = offer_ / "Offer v4.docx";
    fs::copy_file(v1_, v3);
    fs::copy_file(v2_, v4);
    testing::FakeWindow window;
    drop_on_slot(window.view, window.services(), Slot::Original, v3);
    drop_on_slot(window.view, window.services(), Slot::Revised, v4);
    window.run_jobs();
    ASSERT_TRUE(done(window));
    ASSERT_TRUE(window.view.review_state.location);
    EXPECT_NE(window.view.review_state.location->path.parent_path(), matter_ / ".vantorel" / "reviews");
    decline(window, 0);

    open_project_in_pane(window.view, window.services(), project_file());
    settle(window);
    ASSERT_TRUE(done(window));
    EXPECT_EQ(window.view.review_state.location->path.parent_path(), matter_ / ".vantorel" / "reviews");
    EXPECT_EQ(decision(window, 0), ChangeDecision::Decline);
}

// The pane follows the pair: another project's pair opens that project, a
// pair of none leaves the open project but closes its issue in the editor.
TEST_F(LaunchRoads, ThePaneFollowsThePairsProject) {
    ASSERT_TRUE(testing::save_one_open_issue(project_file()));
    const fs::path other_matter = root_ / "Other";
    fs::create_directories(other_matter / "Lease");
    fs::copy_file(v1_, other_matter / "Lease" / "Lease v1.docx");
    fs::copy_file(v2_, other_matter / "Lease" / "Lease v2.docx");
    Result<Project> other = create_project_file(other_matter, "Other");
    ASSERT_TRUE(other) << other.error().to_string();
    const fs::path loose_a = root_ / "a.docx";
    const fs::path loose_b = root_ / "b.docx";
    fs::copy_file(v1_, loose_a);
    fs::copy_file(v2_, loose_b);

    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    open_issue(window.view, window.services(), 1);
    set_slot_paths(window.view, window.services(), loose_a, loose_b);
    settle(window);
    ASSERT_TRUE(done(window));
    EXPECT_EQ(window.view.project_pane.project->path, project_file());
    EXPECT_FALSE(window.view.project_pane.issues_pane.open_issue_id);

    set_slot_paths(window.view, window.services(), other_matter / "Lease" / "Lease v1.docx",
                   other_matter / "Lease" / "Lease v2.docx");
    settle(window);
    ASSERT_TRUE(done(window));
    EXPECT_EQ(window.view.project_pane.project->path, other->path);
    EXPECT_EQ(window.view.review_state.location->path.parent_path(), other_matter / ".vantorel" / "reviews");
}

TEST_F(LaunchRoads, ADocumentHandedOverForReviewIsReviewedOnItsOwn) {
    testing::FakeWindow window;
    const fs::path loose = root_ / "Draft.docx";
    fs::copy_file(v1_, loose);
    window.view = build_app_view({v1_, v2_}, std::nullopt, window.services());
    settle(window);
    ASSERT_TRUE(done(window));

    apply_instance_request(window.view, window.services(), InstanceRequest::review(loose));
    settle(window);
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_TRUE(window.view.comparison.done->request.review_alone);
    EXPECT_EQ(window.view.original_path, loose);
    EXPECT_FALSE(window.view.revised_path);

    // While a comparison runs it is said, not dropped unseen; a review
    // request without a path only brings the window forward.
    set_slot_paths(window.view, window.services(), v1_, v2_);
    ASSERT_TRUE(window.view.comparison.running());
    window.shown.clear();
    apply_instance_request(window.view, window.services(), InstanceRequest::review(loose));
    apply_instance_request(window.view, window.services(), InstanceRequest{InstanceRequest::Kind::Review, {}});
    EXPECT_EQ(texts(window, kit::NotificationKind::Warning),
              (std::vector<std::string>{
                  "Draft.docx was not opened for review: a comparison is running; try again when it is done"}));
    EXPECT_EQ(window.view.revised_path, v2_);
}

}  // namespace
}  // namespace vantorel
