// The compare window's logic with fake services: the slots filled from each
// source, the slot checks, the compare run on a fixture pair, discarding.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>

#include "app_fixtures.h"
#include "fake_services.h"
#include "ui/app/assembly/window_start.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_job/launch_compare.h"
#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/window_views/toolbar.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using RefusalKind = SlotRefusal::Kind;

using testing::kFixtures;

// Checks how the compare window's state changes when slots are filled, runs start and end, and
// reviews are saved, without a real window. FakeWindow queues the jobs, timers, dialogs and
// notifications that the code asks for, and a test runs or answers them by hand, so the order of
// events is its own choice. The usual path is build_app_view or a slot call, a queued job,
// run_jobs, then a look at the view's state. The fixture supplies a fresh pair of Word documents
// for this, and DelayedSaving starts from a finished comparison and moves the fake clock.
class WindowLogic : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        original_ = root_ / "Offer v1.docx";
        revised_ = root_ / "Offer v2.docx";
        fs::copy_file(kFixtures / "offer-original.docx", original_);
        fs::copy_file(kFixtures / "offer-revised.docx", revised_);
    }

    // Gives the sentence the user would see for a refused pair, or "accepted" when the variant
    // holds a request, so that one table of strings covers both outcomes.
    std::string message(const std::optional<fs::path>& a, const std::optional<fs::path>& b) {
        const auto request = comparison_request(a, b, "", true, "2027-01-01T00:00:00Z");
        if (const SlotRefusal* refusal = std::get_if<SlotRefusal>(&request)) return slot_validation_message(*refusal);
        return "accepted";
    }

    testing::Environment env_;
    fs::path original_;
    fs::path revised_;
};

TEST_F(WindowLogic, SlotChecksRefuseInOrderWithTheirSentences) {
    const fs::path folder = root_ / "folder";
    fs::create_directories(folder);
    // A symbolic link is refused as not found even though its target is a real document, while the
    // hard link below passes as a file and is caught as the same one.
    const fs::path link = root_ / "link.docx";
    fs::create_symlink(revised_, link);
    const fs::path hard = root_ / "hard.docx";
    fs::create_hard_link(revised_, hard);
    // The capital extension checks that the kind is told without regard to case: this file must
    // count as a presentation.
    const fs::path deck = root_ / "Deck.PPTX";
    fs::copy_file(kFixtures / "deck-original.pptx", deck);
    const fs::path text = root_ / "notes.txt";
    write(text, "x");
    // Differs from "Offer v2.docx" in case alone. The file system here has to keep the two names
    // apart, and they must then count as two documents although their content is equal.
    const fs::path upper = root_ / "OFFER V2.docx";
    fs::copy_file(revised_, upper);
    const fs::path fifo = root_ / "fifo.docx";
    // Opening a pipe that has no writer blocks, so a check that opened it for reading would hang.
    // It has to be refused by its file type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::optional<fs::path> none;

    // The rows follow the order of the checks: empty slots, missing files, the same file twice,
    // then mixed kinds. Within a step the original comes first, so with both files gone just the
    // original is named. A .txt file is of no known kind, so it does not count as a mix and passes
    // here.
    const struct {
        std::optional<fs::path> original, revised;
        std::string expected;
    } cases[] = {
        {none, none, "Choose the original document."},
        {original_, none, "Choose the revised document."},
        {folder, revised_, "Original not found: " + folder.string()},
        {root_ / "gone.docx", root_ / "also gone.docx", "Original not found: " + (root_ / "gone.docx").string()},
        {original_, folder, "Revised not found: " + folder.string()},
        {original_, link, "Revised not found: " + link.string()},
        {original_, fifo, "Revised not found: " + fifo.string()},
        {revised_, revised_, "The original and the revised document are the same file."},
        {revised_, root_ / "." / "Offer v2.docx", "The original and the revised document are the same file."},
        {revised_, hard, "The original and the revised document are the same file."},
        {original_, deck, "Compare two Word documents or two PowerPoint presentations, not one of each."},
        {original_, text, "accepted"},
        {revised_, upper, "accepted"},
        {original_, revised_, "accepted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(message(c.original, c.revised), c.expected)
            << (c.original ? c.original->string() : "-") << " / " << (c.revised ? c.revised->string() : "-");

    // The arguments must arrive unchanged, including the false in fourth place, which becomes the
    // request's fifth field. The last field is false because this is a pair and not a document
    // reviewed alone.
    const auto accepted = comparison_request(original_, revised_, "Ann", false, "2027-01-01T00:00:00Z");
    EXPECT_EQ(std::get<CompareRequest>(accepted),
              (CompareRequest{original_, revised_, "Ann", "2027-01-01T00:00:00Z", false, false}));
    // These two refusals do not come from the slot checks but from check_save_target, which the
    // next test covers; just their sentences are checked here.
    EXPECT_EQ(slot_validation_message({RefusalKind::WouldOverwrite}),
              "The redline would overwrite one of the documents.");
    EXPECT_EQ(slot_validation_message({RefusalKind::OutputFolderMissing, Slot::Original, "/x/y"}),
              "Output folder does not exist: /x/y");

    // With exactly one slot filled, the document stands on both sides of the request, whichever
    // slot it was in. Two filled slots or none give no request, and neither does a presentation, a
    // link, a pipe or a missing file.
    EXPECT_EQ(lone_document(original_, none, "now"),
              (CompareRequest{original_, original_, "vantorel", "now", true, true}));
    EXPECT_EQ(lone_document(none, revised_, "now")->original, revised_);
    EXPECT_FALSE(lone_document(original_, revised_, "now"));
    EXPECT_FALSE(lone_document(none, none, "now"));
    EXPECT_FALSE(lone_document(deck, none, "now"));
    EXPECT_FALSE(lone_document(link, none, "now"));
    EXPECT_FALSE(lone_document(fifo, none, "now"));
    EXPECT_FALSE(lone_document(root_ / "gone.docx", none, "now"));
}

// The target is compared with the two documents as a file and not as a string. Were it compared by
// spelling, a save through a link or a ".." path would overwrite a document the user has just
// compared.
TEST_F(WindowLogic, SaveTargetRefusesTheComparedFilesUnderAnySpelling) {
    const CompareRequest request{original_, revised_, "a", "d", true, false};
    fs::create_directories(root_ / "sub");
    const fs::path link = root_ / "sub" / "link.docx";
    fs::create_symlink(revised_, link);
    const fs::path hard = root_ / "sub" / "hard.docx";
    fs::create_hard_link(original_, hard);
    // A second way into the same folder: "same/Offer v1.docx" is the original under a path that
    // shares no spelling with it.
    const fs::path folder_link = root_ / "same";
    fs::create_directory_symlink(root_, folder_link);
    for (const fs::path& target :
         {revised_, original_, root_ / "sub" / ".." / "Offer v2.docx", link, hard, folder_link / "Offer v1.docx"})
        EXPECT_EQ(check_save_target(request, target), (SlotRefusal{RefusalKind::WouldOverwrite})) << target;
    // An empty result means the target may be written. The file itself need not exist, just its
    // folder.
    EXPECT_EQ(check_save_target(request, root_ / "Offer v2-redline.docx"), std::nullopt);
    // A folder reached through a link is a folder that exists.
    EXPECT_EQ(check_save_target(request, folder_link / "Offer v2-redline.docx"), std::nullopt);
    // A bare file name has no folder part, which must not be taken for a missing folder.
    EXPECT_EQ(check_save_target(request, "relative-redline.docx"), std::nullopt);
    // The refusal carries the missing folder, not the full target, since the folder is what the
    // sentence names.
    EXPECT_EQ(check_save_target(request, root_ / "deleted" / "r.docx"),
              (SlotRefusal{RefusalKind::OutputFolderMissing, Slot::Original, root_ / "deleted"}));
}

TEST(SlotNames, RedlineNameKindAndProjectFiles) {
    // The suffix goes between the stem and .docx, and a name without an extension gets .docx as
    // well. For the standard library ".hidden" is all stem, so its leading dot stays. A path
    // ending in a slash has no file name, and "document" takes its place.
    EXPECT_EQ(redline_path_for("/m/Offer.docx", "-redline"), fs::path("/m/Offer-redline.docx"));
    EXPECT_EQ(redline_path_for("/m/Offer", "-redline"), fs::path("/m/Offer-redline.docx"));
    EXPECT_EQ(redline_path_for("/m/.hidden", "-x"), fs::path("/m/.hidden-x.docx"));
    EXPECT_EQ(redline_path_for("/m/", "-x"), fs::path("/m/document-x.docx"));
    EXPECT_EQ(kind_from_extension("a.DocX"), DocumentKindByName::Word);
    EXPECT_EQ(kind_from_extension("a.pptx"), DocumentKindByName::PowerPoint);
    // By the same rule ".docx" is a name without an extension, so its kind is unknown.
    EXPECT_EQ(kind_from_extension(".docx"), DocumentKindByName::Unknown);
    EXPECT_EQ(kind_from_extension("a.docxx"), DocumentKindByName::Unknown);
    // Project files are told by their extension in either case, and both lists keep the order in
    // which the paths were dropped.
    const auto [projects, others] = split_dropped_paths({"a.vantorel", "b.docx", "C.VANTOREL"});
    EXPECT_EQ(projects, (std::vector<fs::path>{"a.vantorel", "C.VANTOREL"}));
    EXPECT_EQ(others, (std::vector<fs::path>{"b.docx"}));
}

TEST_F(WindowLogic, CommandLinePairIsComparedOnABackgroundJob) {
    testing::FakeWindow window;
    // The blanks and the tab around the name must be gone from the request: "  Ann Lee \t" becomes
    // "Ann Lee" below.
    window.prefs.change_author = "  Ann Lee \t";
    window.view = build_app_view({original_, revised_}, std::nullopt, window.services());
    // No slot is waiting for a document, since both came from the command line.
    EXPECT_FALSE(window.view.next_slot);
    EXPECT_EQ(window.view.slot_inputs[1], revised_.string());
    EXPECT_EQ(window.view.folder_browser.folder, root_);
    ASSERT_TRUE(window.view.comparison.running());
    ASSERT_EQ(window.jobs.size(), 1u);
    // While the run is under way the slot's row is disabled.
    EXPECT_FALSE(slot_row_model(window.view, Slot::Original).enabled);

    window.run_jobs();
    const ComparisonState& state = window.view.comparison;
    ASSERT_EQ(state.kind, ComparisonState::Kind::Done) << state.message;
    const AppliedComparison& done = *state.done;
    EXPECT_EQ(done.request.author, "Ann Lee");
    ASSERT_TRUE(done.redline);
    ASSERT_TRUE(done.counts);
    // The sum is checked, so the test does not depend on how the fixture's changes divide into
    // insertions and deletions.
    EXPECT_GT(done.counts->insertions + done.counts->deletions, 0u);
    EXPECT_EQ(done.redline_save.kind, RedlineSave::Kind::NotSaved);
    EXPECT_FALSE(done.view_error);
    ASSERT_TRUE(window.view.preview);
    ASSERT_TRUE(window.view.shown_view);
    EXPECT_FALSE(window.view.review_state.fingerprints.empty());
    // One fingerprint for each change row: the review's entries are tied to changes through them,
    // so the two lists have to match in length.
    EXPECT_EQ(window.view.review_state.fingerprints.size(), window.view.shown_view->change_rows.size());
    ASSERT_TRUE(window.view.review_state.location);
    EXPECT_EQ(window.view.review_state.location->path.parent_path(), root_ / "reviews");
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(WindowLogic, TheJobStartedAtLaunchIsTakenOverByTheFirstRunOnly) {
    // A fixed launch time that differs from the window's own clock reading shows later whose date
    // the finished request carries.
    const std::string launched_at = "2027-01-01T00:00:00Z";
    Prefs prefs = default_prefs();
    prefs.change_author = "  Ann Lee \t";
    const std::optional<CompareRequest> request =
        launch_compare_request({original_, revised_}, std::nullopt, prefs, launched_at);
    ASSERT_TRUE(request);
    EXPECT_EQ(*request, (CompareRequest{original_, revised_, "Ann Lee", launched_at, true, false}));
    // Runs the comparison on the calling thread and returns its result, so the test decides when
    // the launch job counts as finished.
    const auto job_result = [&](const CompareRequest& run) {
        return compare_job(compare_job_input(run, prefs, [] { return std::optional<fs::path>(); }));
    };

    // The result arrives after the window's first run took the job over, or before it.
    for (const bool result_first : {false, true}) {
        SCOPED_TRACE(result_first ? "result first" : "run first");
        testing::FakeWindow window;
        window.prefs = prefs;
        window.launch = std::make_shared<LaunchCompare>(*request);
        // A second owner is kept because the window lets go of its own pointer on taking the job
        // over, while the test still has to finish the job afterwards.
        const std::shared_ptr<LaunchCompare> launch = window.launch;
        if (result_first) launch->finish(job_result(*request));
        window.view = build_app_view({original_, revised_}, std::nullopt, window.services());
        EXPECT_TRUE(window.view.comparison.running());
        // No job was queued: the run waits for the launch job instead of comparing the pair a
        // second time.
        EXPECT_TRUE(window.jobs.empty());
        EXPECT_FALSE(window.launch);
        if (!result_first) launch->finish(job_result(*request));
        // Applied at the next turn, never inside the run that took the job over.
        EXPECT_TRUE(window.view.comparison.running());
        // Moving the clock by nothing still runs what was scheduled without delay, which is how
        // the result gets applied.
        window.advance(std::chrono::milliseconds(0));
        ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
        // The run is the job's, with the date stamped on its changes.
        EXPECT_EQ(window.view.comparison.done->request, *request);
        EXPECT_TRUE(window.view.comparison.done->redline);
        EXPECT_TRUE(window.view.shown_view);

        // A later run starts its own job.
        discard_comparison(window.view, window.services());
        start_compare_run(window.view, window.services());
        EXPECT_EQ(window.jobs.size(), 1u);
    }

    // A job for another run is not taken over, and its result goes nowhere.
    testing::FakeWindow window;
    // The launch request is for one document alone while the window opens on a pair. The two
    // requests differ, so the window queues its own job and the late result of the other must not
    // end it.
    const std::optional<CompareRequest> alone = launch_compare_request({}, original_, prefs, launched_at);
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->review_alone);
    EXPECT_EQ(alone->revised, original_);
    window.launch = std::make_shared<LaunchCompare>(*alone);
    const std::shared_ptr<LaunchCompare> launch = window.launch;
    window.view = build_app_view({original_, revised_}, std::nullopt, window.services());
    ASSERT_EQ(window.jobs.size(), 1u);
    launch->finish(job_result(*alone));
    window.advance(std::chrono::milliseconds(0));
    EXPECT_TRUE(window.view.comparison.running());
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_FALSE(window.view.comparison.done->request.review_alone);

    // Launches that start no run start no job.
    EXPECT_FALSE(launch_compare_request({original_}, std::nullopt, prefs, launched_at));
    EXPECT_FALSE(launch_compare_request({original_, root_ / "missing.docx"}, std::nullopt, prefs, launched_at));
    EXPECT_FALSE(launch_compare_request({}, std::nullopt, prefs, launched_at));
}

// The launch job ends on a thread of its own, before the toolkit has started
// (a document that cannot be opened fails at once) or after it: either way
// its result reaches the UI thread once, through the post the window gives,
// and never runs there before that post does.
TEST_F(WindowLogic, TheLaunchJobsResultReachesTheUiThreadOnceWhicheverComesFirst) {
    for (const bool job_first : {true, false}) {
        SCOPED_TRACE(job_first ? "job first" : "toolkit first");
        auto launch =
            std::make_shared<LaunchCompare>(CompareRequest{original_, revised_, "Ann", "2027-01-01T00:00:00Z"});
        // In the round where the toolkit comes first, the post is called on the job's thread, so
        // the list it fills is guarded.
        std::mutex mutex;
        std::vector<std::function<void()>> posted;
        const LaunchCompare::Post post = [&](std::function<void()> task) {
            std::lock_guard lock(mutex);
            posted.push_back(std::move(task));
        };
        std::optional<CompareResult> result;
        launch->on_finished([&](CompareResult finished) { result = std::move(finished); });
        // Joining at once means the delivery is over when this returns, so the checks that follow
        // do not depend on timing. An error text serves as the result, as no real comparison is
        // needed here.
        const auto run_job = [&] {
            std::thread job([launch] { LaunchCompare::deliver(launch, std::string("cannot open")); });
            job.join();
        };
        // Job first: the result has no post to go through yet and is held until reach_ui supplies
        // one. Toolkit first: the post is known but has nothing to carry until the job ends. Both
        // rounds must leave a single posted task.
        if (job_first) {
            run_job();
            EXPECT_TRUE(posted.empty());
            LaunchCompare::reach_ui(launch, post);
        } else {
            LaunchCompare::reach_ui(launch, post);
            EXPECT_TRUE(posted.empty());
            run_job();
        }
        ASSERT_EQ(posted.size(), 1u);
        // Posting must not run the listener. The result appears when the test, standing in for the
        // UI thread, runs the task itself.
        EXPECT_FALSE(result);
        posted.front()();
        ASSERT_TRUE(result);
        EXPECT_EQ(std::get<std::string>(*result), "cannot open");
    }
}

// The launch job hands the redline's first paragraphs over before its
// result: they reach the UI thread through the window's post, wait there for
// the run that takes the job over, and go nowhere once the result is there
// (its window is applied then) or when the toolkit had not started.
TEST_F(WindowLogic, TheLaunchJobsFirstParagraphsReachTheWindowOnlyBeforeItsResult) {
    // The moment at which the paragraphs are delivered. Before the toolkit they are dropped, since
    // they are of use just while the window waits; before the run they are held for the listener;
    // after the result they come too late.
    enum class Order : std::uint8_t { BeforeTheToolkit, BeforeTheRun, AfterTheRun, AfterTheResult };
    const struct {
        Order order;
        bool reached;
    } cases[] = {{Order::BeforeTheToolkit, false},
                 {Order::BeforeTheRun, true},
                 {Order::AfterTheRun, true},
                 {Order::AfterTheResult, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        auto launch =
            std::make_shared<LaunchCompare>(CompareRequest{original_, revised_, "Ann", "2027-01-01T00:00:00Z"});
        std::vector<std::function<void()>> posted;
        // Needs no lock: the thread that posts is joined before the list is read.
        const LaunchCompare::Post post = [&](std::function<void()> task) { posted.push_back(std::move(task)); };
        // An empty document is enough, because the test compares the pointer and not the content.
        const auto first = std::make_shared<const DisplayDocument>();
        const auto deliver = [&] {
            std::thread job([launch, first] { LaunchCompare::deliver_first_paragraphs(launch, first); });
            job.join();
        };
        // The list is emptied before its tasks run, so a task that posts another does not change
        // the list being walked, and a second call does not run the same task twice.
        const auto run_posted = [&] {
            for (const std::function<void()>& task : std::exchange(posted, {})) task();
        };
        std::vector<LaunchCompare::FirstParagraphs> reached;
        const auto take_over = [&] {
            launch->on_first_paragraphs([&](LaunchCompare::FirstParagraphs given) { reached.push_back(given); });
        };
        if (c.order == Order::BeforeTheToolkit) {
            deliver();
            LaunchCompare::reach_ui(launch, post);
            take_over();
        } else {
            LaunchCompare::reach_ui(launch, post);
            if (c.order != Order::BeforeTheRun) take_over();
            deliver();
            // The result comes between the posting of the paragraphs and the running of that post,
            // so the task finds the job finished when its turn comes and has to drop them.
            if (c.order == Order::AfterTheResult) launch->finish(std::string("cannot open"));
            run_posted();
            if (c.order == Order::BeforeTheRun) take_over();
        }
        // Runs whatever reach_ui or the late takeover posted, so that a case expecting nothing is
        // not passed merely because a task was still waiting.
        run_posted();
        if (c.reached) {
            ASSERT_EQ(reached.size(), 1u);
            EXPECT_EQ(reached.front(), first);
        } else {
            EXPECT_TRUE(reached.empty());
        }
        // Nothing reaches the window after its result.
        launch->finish(std::string("cannot open"));
        take_over();
        EXPECT_EQ(reached.size(), c.reached ? 1u : 0u);
    }
}

// What the job hands over is the body's first paragraphs in reading order
// (a table's row by row), as many as begin within the budget, with the
// families and sections that choose their fonts; nothing of the other stories.
TEST_F(WindowLogic, TheFirstParagraphsAreTheBodysWithinTheBudget) {
    const auto paragraph = [](std::string text) {
        DisplayParagraph made;
        made.runs.push_back(DisplayRun{std::move(text)});
        return made;
    };
    // One row with two cells of 8 characters each. Between the two plain paragraphs this gives
    // starting points at 0, 5, 13 and 21 characters.
    DisplayTable table;
    DisplayRow row;
    for (const char* cell : {"cell one", "cell two"}) {
        DisplayCell made;
        made.blocks.emplace_back(paragraph(cell));
        row.cells.push_back(std::move(made));
    }
    table.rows.push_back(std::move(row));
    DisplayDocument document;
    // Set to values other than the defaults or to more than one entry, so a copy that left them
    // out would be noticed.
    document.fonts = {"Calibri", "Cambria"};
    document.sections.resize(2);
    document.sections[1].page_width = 16838;
    document.default_tab_stop = 708;
    // The header is put in front of the body, so code that simply took the first story would fail.
    document.stories.push_back(Story{"Header", StoryKind::Header, {DisplayBlock(paragraph("header"))}});
    document.stories.push_back(
        Story{"Document",
              StoryKind::Body,
              {DisplayBlock(paragraph("first")), DisplayBlock(std::move(table)), DisplayBlock(paragraph("last"))}});

    // A paragraph is taken whole if the text before it is shorter than the budget. "first" has 5
    // characters, so with 5 the next paragraph no longer begins within the budget, and with 6 it
    // does and is given in full. "cell two" begins at 13 and thus needs 14. With 0 the body story
    // is still there but holds no blocks.
    const struct {
        std::size_t budget;
        std::vector<std::string> texts;
    } cases[] = {
        {0, {}},
        {1, {"first"}},
        {5, {"first"}},
        {6, {"first", "cell one"}},
        {13, {"first", "cell one"}},
        {14, {"first", "cell one", "cell two"}},
        {1000, {"first", "cell one", "cell two", "last"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        const DisplayDocument first = first_body_paragraphs(document, c.budget);
        EXPECT_EQ(first.fonts, document.fonts);
        EXPECT_EQ(first.sections, document.sections);
        EXPECT_EQ(first.default_tab_stop, 708);
        ASSERT_EQ(first.stories.size(), 1u);
        EXPECT_EQ(first.stories.front().kind, StoryKind::Body);
        std::vector<std::string> texts;
        for (const DisplayBlock& block : first.stories.front().blocks) {
            // The result holds plain paragraphs: the table is dissolved into the paragraphs of its
            // cells.
            const DisplayParagraph* given = std::get_if<DisplayParagraph>(&block.value);
            ASSERT_TRUE(given);
            texts.push_back(given->runs.front().text);
        }
        EXPECT_EQ(texts, c.texts);
    }
    // Without a body there is no story at all, unlike a budget of 0, which leaves an empty one.
    EXPECT_TRUE(first_body_paragraphs(DisplayDocument{}, 1000).stories.empty());

    // The job hands them over from the redline it read back, before its result.
    std::optional<DisplayDocument> given;
    CompareJobInput input = compare_job_input(CompareRequest{original_, revised_, "Ann", "2027-01-01T00:00:00Z"},
                                              default_prefs(), [] { return std::optional<fs::path>(); });
    // The callback writes to a local variable, which is possible because compare_job runs on this
    // thread and returns before the variable is read.
    input.first_paragraphs = [&](std::shared_ptr<const DisplayDocument> first) { given = *first; };
    const CompareResult result = compare_job(std::move(input));
    const auto* outcome = std::get_if<CompareOutcome>(&result);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(given);
    // The view is a variant, so both the alternative and the pointer in it are checked before it
    // is read.
    const auto* view = std::get_if<std::shared_ptr<const DisplayDocument>>(&outcome->view);
    ASSERT_TRUE(view && *view);
    // The job lays out its first pages after: the paragraphs' texts are compared.
    const auto texts_of = [](const DisplayDocument& document) {
        std::vector<std::string> texts;
        std::vector<const DisplayParagraph*> paragraphs;
        for (const Story& story : document.stories) paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* paragraph : paragraphs)
            for (const DisplayRun& run : paragraph->runs) texts.push_back(run.text);
        return texts;
    };
    const std::vector<std::string> texts = texts_of(*given);
    EXPECT_FALSE(texts.empty());
    EXPECT_EQ(texts, texts_of(first_body_paragraphs(**view, kFirstParagraphsText)));
}

TEST_F(WindowLogic, RunsThatFailOrSuitNoLongerAreHandled) {
    // A .docx that is no package fails with the package error.
    const fs::path broken = root_ / "broken.docx";
    write(broken, "not a zip");
    testing::FakeWindow window;
    window.view = build_app_view({original_, broken}, std::nullopt, window.services());
    window.run_jobs();
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Failed);
    // Just the beginning is compared: the words after the colon describe the package error and are
    // not fixed by this test.
    EXPECT_TRUE(window.view.comparison.message.starts_with("cannot open " + broken.string() + ": "))
        << window.view.comparison.message;

    // A presentation pair: counts and fingerprints, no redline.
    const fs::path deck1 = root_ / "d1.pptx", deck2 = root_ / "d2.pptx";
    fs::copy_file(kFixtures / "deck-original.pptx", deck1);
    // Both presentations have the same bytes but are two files, so the check for the same file
    // lets them through. The run then yields counts even for a pair that does not differ.
    write(deck2, read(kFixtures / "deck-original.pptx"));
    testing::FakeWindow decks;
    decks.view = build_app_view({deck1, deck2}, std::nullopt, decks.services());
    decks.run_jobs();
    ASSERT_EQ(decks.view.comparison.kind, ComparisonState::Kind::Done) << decks.view.comparison.message;
    // The kind is the comparison's, taken from its outcome.
    EXPECT_EQ(decks.view.comparison.done->kind, DocumentKind::PowerPoint);
    EXPECT_FALSE(decks.view.comparison.done->redline);
    EXPECT_TRUE(decks.view.comparison.done->counts);
    // The page setup and the comment store stay empty for presentations, so code that uses them
    // has to allow for that.
    EXPECT_FALSE(decks.view.page_setup);
    EXPECT_FALSE(decks.view.text_review.store);
    EXPECT_TRUE(decks.view.preview);

    // A document reviewed alone.
    testing::FakeWindow alone;
    alone.view = build_app_view({}, original_, alone.services());
    ASSERT_TRUE(alone.view.comparison.running());
    alone.run_jobs();
    ASSERT_EQ(alone.view.comparison.kind, ComparisonState::Kind::Done) << alone.view.comparison.message;
    EXPECT_TRUE(alone.view.comparison.done->request.review_alone);
    EXPECT_EQ(alone.view.comparison.done->kind, DocumentKind::Word);
    // With a single document there is nothing to count, so the counts are absent rather than zero.
    EXPECT_FALSE(alone.view.comparison.done->counts);
    EXPECT_TRUE(alone.view.preview);
}

TEST_F(WindowLogic, DropsFillTheSlotsAndAStaleResultIsDropped) {
    const fs::path third = root_ / "Offer v3.docx";
    fs::copy_file(revised_, third);
    testing::FakeWindow window;
    window.view = build_app_view({}, std::nullopt, window.services());
    EXPECT_EQ(window.view.focus, Focus::OriginalInput);
    const Services services = window.services();
    add_dropped_documents(window.view, services, {original_});
    // With the original filled, the next document is expected in the revised slot, which is where
    // the second drop goes.
    EXPECT_EQ(window.view.next_slot, Slot::Revised);
    EXPECT_FALSE(window.view.comparison.running());
    ASSERT_EQ(window.jobs.size(), 1u);  // the lookup of the document's project, which finds none
    window.run_jobs();
    add_dropped_documents(window.view, services, {revised_});
    EXPECT_TRUE(window.view.comparison.running());
    EXPECT_EQ(window.jobs.size(), 2u);  // the comparison, then the lookup
    EXPECT_EQ(window.view.focus, Focus::View);
    // Running: the third replaces the revised slot without discarding or starting anything.
    add_dropped_documents(window.view, services, {third});
    EXPECT_EQ(window.jobs.size(), 3u);  // its lookup alone more
    EXPECT_EQ(window.shown.size(), 3u);
    EXPECT_EQ(window.shown[2], (kit::Notification{kit::NotificationKind::Info, "Added as the revised document"}));

    // The first result no longer suits the slots: dropped, and the pair in them compared.
    window.run_job();
    EXPECT_TRUE(window.view.comparison.running());
    ASSERT_EQ(window.jobs.size(), 3u);  // the two lookups, then the new comparison
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_EQ(window.view.comparison.done->request.revised, third);

    // A project file dropped on the window leaves the slots alone.
    add_dropped_documents(window.view, services, {root_ / "Deal.VANTOREL"});
    EXPECT_EQ(window.view.revised_path, third);
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
}

TEST_F(WindowLogic, BrowseTypingAndSecondLaunchFillTheSlots) {
    testing::FakeWindow window;
    window.view = build_app_view({}, std::nullopt, window.services());
    const Services services = window.services();

    // Browse: a cancelled dialog changes nothing, a chosen file fills that slot.
    browse_for_slot(window.view, services, Slot::Revised);
    ASSERT_EQ(window.dialogs.size(), 1u);
    // The queued dialogs are callbacks that take the user's answer. No path stands for a cancelled
    // dialog.
    window.dialogs[0](window.view, services, std::nullopt);
    EXPECT_FALSE(window.view.revised_path);
    browse_for_slot(window.view, services, Slot::Revised);
    window.dialogs[1](window.view, services, revised_);
    EXPECT_EQ(window.view.revised_path, revised_);
    EXPECT_EQ(window.view.slot_inputs[1], revised_.string());
    // The revised slot was filled first, so the empty original slot is the next one.
    EXPECT_EQ(window.view.next_slot, Slot::Original);

    // Typing: blanks around the path are dropped; the pair is then compared.
    on_slot_input_event(window.view, services, Slot::Original,
                        {SlotInputEvent::Kind::Changed, "  " + original_.string() + " "});
    EXPECT_EQ(window.view.original_path, original_);
    EXPECT_EQ(window.view.next_slot, Slot::Original);  // the input stays while the user types
    EXPECT_EQ(window.jobs.size(), 1u);
    window.run_jobs();
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    // A write of the program's own under the guard is not typing.
    window.view.slot_input_guard = true;
    on_slot_input_event(window.view, services, Slot::Original, {SlotInputEvent::Kind::Changed, ""});
    window.view.slot_input_guard = false;
    EXPECT_EQ(window.view.original_path, original_);
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    // Only blanks empty the slot and discard the comparison; Enter then warns.
    on_slot_input_event(window.view, services, Slot::Revised, {SlotInputEvent::Kind::Changed, "   "});
    EXPECT_FALSE(window.view.revised_path);
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::None);
    on_slot_input_event(window.view, services, Slot::Revised, {SlotInputEvent::Kind::Enter, {}});
    EXPECT_EQ(window.shown.back(), (kit::Notification{kit::NotificationKind::Warning, "Choose the revised document."}));

    // A second launch with two documents: the first goes to the empty revised slot, the next replaces it.
    testing::FakeWindow second;
    // The original is already in its slot, so the document sent by the second launch completes the
    // pair and starts the comparison.
    second.view = build_app_view({original_}, std::nullopt, second.services());
    apply_instance_request(second.view, second.services(), InstanceRequest::add({revised_}));
    ASSERT_EQ(second.jobs.size(), 2u);  // the comparison and the lookup of the document's project
    second.run_jobs();
    EXPECT_EQ(second.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_EQ(second.shown,
              (std::vector<kit::Notification>{{kit::NotificationKind::Info, "Added as the revised document"}}));

    // A click on a filled slot's name edits its path in place.
    pick_slot(second.view, second.services(), Slot::Original);
    EXPECT_EQ(second.view.next_slot, Slot::Original);
    EXPECT_EQ(second.view.focus, Focus::OriginalInput);
    EXPECT_EQ(second.view.slot_inputs[0], original_.string());
    EXPECT_TRUE(slot_row_model(second.view, Slot::Original).editing);

    // set_slot_paths with the same pair does nothing.
    const int redraws = second.redraws;
    set_slot_paths(second.view, second.services(), original_, root_ / "." / "Offer v2.docx");
    EXPECT_EQ(second.redraws, redraws);
    EXPECT_EQ(second.view.comparison.kind, ComparisonState::Kind::Done);
}

TEST_F(WindowLogic, DiscardingSavesTheReviewAtOnce) {
    testing::FakeWindow window;
    window.view = build_app_view({original_, revised_}, std::nullopt, window.services());
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    ASSERT_TRUE(window.view.review_state.location);
    const fs::path file = window.view.review_state.location->path;
    // The tag is put straight into the review without review_edited, so no delayed save is
    // waiting. The file seen after the drop can come just from the discarding itself.
    ASSERT_TRUE(add_change_tag(window.view.review_state.review, 0, "Pricing", true));
    EXPECT_FALSE(fs::exists(file));

    // Dropping nothing on the slot empties it, which discards the comparison: the review is
    // written first and then cleared.
    drop_on_slot(window.view, window.services(), Slot::Revised, std::nullopt);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::None);
    EXPECT_TRUE(window.view.review_state.review.entries.empty());
    EXPECT_FALSE(window.view.preview);
    EXPECT_TRUE(window.warnings.empty());

    // Comparing the pair again brings the review back.
    drop_on_slot(window.view, window.services(), Slot::Revised, revised_);
    window.run_jobs();
    EXPECT_EQ(window.view.review_state.review.entries.size(), 1u);
}

// Stands in for the desktop's registration. The test sets entry, outcome and removal, and the
// counters show which of the two calls a toggle made.
class FakeIntegration final : public DesktopIntegration {
public:
    std::optional<RegisteredCommand> entry;
    Result<RegistrationOutcome> outcome = RegistrationOutcome{};
    Status removal;
    int registered = 0, removed = 0;

    Result<RegistrationOutcome> register_integration() override {
        ++registered;
        // The entry appears unless the outcome is an error. The case where just the top entry
        // failed is still a value, so the entry is set there too. The true marks the entry as this
        // copy's own, which makes the next toggle remove it.
        if (outcome) entry = RegisteredCommand{"/opt/vantorel-ui", true};
        return outcome;
    }
    Status unregister_integration() override {
        ++removed;
        // The entry goes just when the removal succeeds, so what the window reads back afterwards
        // matches the reported status.
        if (removal) entry.reset();
        return removal;
    }
    std::optional<RegisteredCommand> registered_menu_command() override { return entry; }
    void release_shell_extension() override {}
};

TEST(WindowCommands, SettingsPageAndTheExplorerEntry) {
    testing::FakeWindow window;
    FakeIntegration integration;
    Services services = window.services();
    services.integration = &integration;
    window.view = build_app_view({}, std::nullopt, services);
    EXPECT_FALSE(window.view.explorer_entry);

    // Opening reads the entry afresh; opening again changes nothing.
    integration.entry = RegisteredCommand{"/elsewhere/vantorel-ui", false};
    open_settings(window.view, services);
    EXPECT_TRUE(window.view.settings_open);
    EXPECT_EQ(window.view.focus, Focus::View);
    // The entry is taken away while the page is open. The view still has the one it read, so the
    // second opening neither read nor redrew.
    integration.entry.reset();
    const int redraws = window.redraws;
    open_settings(window.view, services);
    EXPECT_EQ(window.redraws, redraws);
    ASSERT_TRUE(window.view.explorer_entry);

    // Another copy's entry: this copy registers instead of removing it.
    toggle_explorer_entry(window.view, services);
    EXPECT_EQ(integration.registered, 1);
    EXPECT_EQ(integration.removed, 0);
    EXPECT_EQ(window.shown.back().kind, kit::NotificationKind::Success);
    EXPECT_EQ(window.view.explorer_entry, integration.entry);
    // This copy's entry is removed.
    toggle_explorer_entry(window.view, services);
    EXPECT_EQ(window.shown.back(),
              (kit::Notification{kit::NotificationKind::Success, "Removed from the Explorer menu"}));
    EXPECT_FALSE(window.view.explorer_entry);
    // Failures become errors in alternate form.
    integration.outcome = std::unexpected(Error("access denied").context("cannot register"));
    toggle_explorer_entry(window.view, services);
    EXPECT_EQ(window.shown.back(), (kit::Notification{kit::NotificationKind::Error, "cannot register: access denied"}));
    // A partial success: the call returns a value and not an error, and the user gets a warning
    // instead of the success message.
    integration.outcome = RegistrationOutcome{RegistrationOutcome::Kind::TopEntryFailed, "no package"};
    toggle_explorer_entry(window.view, services);
    EXPECT_EQ(window.shown.back().kind, kit::NotificationKind::Warning);

    close_settings(window.view, services);
    EXPECT_FALSE(window.view.settings_open);

    // From /m/deals the first step leads to /m and the second to /. The third has nowhere to go
    // and must leave the folder at the root.
    window.view.folder_browser.folder = fs::path("/m/deals");
    browser_up(window.view, services);
    EXPECT_EQ(window.view.folder_browser.folder, fs::path("/m"));
    browser_up(window.view, services);
    browser_up(window.view, services);
    EXPECT_EQ(window.view.folder_browser.folder, fs::path("/"));
}

TEST_F(WindowLogic, TheFolderPaneListsFoldersAndDocumentsInItsOrder) {
    // Content does not matter, as the pane goes by names. Three of these must not be listed: the
    // one starting with ~$, the hidden one and the .txt file.
    for (const char* name : {"Offer v10.docx", "deck.PPTX", "~$Offer v2.docx", ".hidden.docx", "notes.txt"})
        write(root_ / name, "x");
    fs::create_directories(root_ / "b folder");
    fs::create_directories(root_ / "A folder");
    fs::create_directories(root_ / ".git");
    testing::FakeWindow window;
    window.view = build_app_view({original_}, std::nullopt, window.services());
    const FolderBrowser& pane = window.view.folder_browser;
    ASSERT_EQ(pane.folder, root_);
    // Subfolders are sorted without regard to case, so "A folder" comes before "b folder", and
    // .git is left out.
    EXPECT_EQ(testing::listed_subfolders(pane), (std::vector<fs::path>{root_ / "A folder", root_ / "b folder"}));
    // Numbers in names are compared by value: v2 comes before v10, which a comparison character by
    // character would turn round.
    EXPECT_EQ(testing::listed_documents(pane),
              (std::vector<fs::path>{root_ / "deck.PPTX", original_, revised_, root_ / "Offer v10.docx"}));

    write(root_ / "added.docx", "x");
    // The new direction and the file added above both take effect with the refresh. Descending
    // order puts v10 first and "added" last.
    window.view.folder_browser.sort.descending = true;
    refresh_browser(window.view, window.services());
    EXPECT_EQ(pane.listing.documents.front().path, root_ / "Offer v10.docx");
    EXPECT_EQ(pane.listing.documents.back().path, root_ / "added.docx");
    browser_up(window.view, window.services());
    EXPECT_EQ(pane.folder, root_.parent_path());
}

// Each test begins with a finished comparison whose review file does not exist yet, so the file's
// appearance marks the first save.
class DelayedSaving : public WindowLogic {
protected:
    void SetUp() override {
        WindowLogic::SetUp();
        window_.view = build_app_view({original_, revised_}, std::nullopt, window_.services());
        window_.run_jobs();
        ASSERT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done);
        file_ = window_.view.review_state.location->path;
    }

    // Changes the review and then reports the edit, as the window does. Without review_edited no
    // save would be scheduled.
    void tag(std::size_t change, bool on) {
        add_change_tag(window_.view.review_state.review, change, "Pricing", on);
        review_edited(window_.view, window_.services());
    }

    testing::FakeWindow window_;
    fs::path file_;
};

TEST_F(DelayedSaving, ABurstOfEditsIsWrittenOnce400msAfterTheLast) {
    using std::chrono::milliseconds;
    tag(0, true);
    window_.advance(milliseconds(100));
    tag(1, true);
    window_.advance(milliseconds(100));
    tag(1, false);
    // The edits fall at 0, 100 and 200 ms, so the save is due at 600 ms. The clock stands at 599
    // here, and the single millisecond below brings it to 600. A delay counted from the first edit
    // would have written at 400.
    window_.advance(milliseconds(399));
    EXPECT_FALSE(fs::exists(file_));  // 600 ms after the first edit, 399 after the last
    window_.advance(milliseconds(1));
    EXPECT_TRUE(fs::exists(file_));
    // The timers of the two earlier edits must be gone as well and must not lead to further
    // writes.
    EXPECT_EQ(window_.pending_timers(), 0u);

    // The last annotation removed: the delayed save removes the file.
    tag(0, false);
    window_.advance(kSaveDelay);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(window_.warnings.empty());
}

TEST_F(DelayedSaving, ACompareRunSavesAtOnceAndThePendingSaveDoesNothing) {
    tag(0, true);
    window_.advance(std::chrono::milliseconds(200));
    start_compare_run(window_.view, window_.services());
    ASSERT_TRUE(window_.view.comparison.running());
    EXPECT_TRUE(fs::exists(file_));
    // The test deletes the file that was just saved, so a write by the pending timer would be
    // seen. That timer was due at 400 ms, and the clock now goes from 200 to 500.
    fs::remove(file_);
    window_.advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(DelayedSaving, EditsWaitingWhenAResultArrivesAreSavedFirst) {
    start_compare_run(window_.view, window_.services());
    ASSERT_TRUE(window_.view.comparison.running());
    // The review on screen is edited while the run is under way; its result
    // arrives before the delayed save.
    tag(0, true);
    // Applying the result replaces the review on screen. The waiting edit has to be written before
    // that, because the new review is loaded from the same file.
    window_.run_jobs();
    ASSERT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done);
    EXPECT_TRUE(fs::exists(file_));
    // Same pair, same file: the edit is back in the new comparison's review.
    EXPECT_EQ(window_.view.review_state.review.entries.size(), 1u);
    window_.advance(kSaveDelay);
    EXPECT_TRUE(window_.warnings.empty());
}

TEST_F(DelayedSaving, AFailingSavePrintsOneWarningPerStep) {
    // A plain file stands where the save needs a folder, so the folder cannot be made and the save
    // fails, whatever rights the user running the test has.
    write(root_ / "blocker", "a file where a folder should be");
    window_.view.review_state.location->path = root_ / "blocker" / "review.json";
    tag(0, true);
    window_.advance(kSaveDelay);
    ASSERT_EQ(window_.warnings.size(), 1u);
    EXPECT_TRUE(window_.warnings[0].starts_with("warning: could not save the review: ")) << window_.warnings[0];
    // A failed save costs a warning and nothing more: the comparison stays on screen with the edit
    // in it.
    EXPECT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done);
}

TEST_F(WindowLogic, TheFolderPanesFolderIsChosenInTheFolderDialog) {
    testing::FakeWindow window;
    choose_pane_folder(window.view, window.services());
    ASSERT_EQ(window.dialog_prompts, (std::vector<std::string>{"Select folder"}));
    // The same dialog callback is answered twice, first as cancelled and then with a folder. The
    // cancelled answer must leave the pane without a folder.
    window.dialogs.back()(window.view, window.services(), std::nullopt);
    EXPECT_FALSE(window.view.folder_browser.folder);
    window.dialogs.back()(window.view, window.services(), root_);
    EXPECT_EQ(window.view.folder_browser.folder, root_);
    // Choosing the folder also reads it: the listing is there without a separate refresh.
    EXPECT_EQ(testing::listed_documents(window.view.folder_browser), (std::vector<fs::path>{original_, revised_}));
}

}  // namespace
}  // namespace vantorel
