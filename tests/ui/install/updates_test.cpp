// The update state's moves on a fake installer framework, the restart into
// a waiting update, and the preferences page's action items built from the
// state they are given.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <deque>

#include "support/base/file.h"
#include "ui/kit/install/action_items.h"
#include "ui/kit/install/updates.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// A framework whose manager answers from the fields; each operation makes a
// new manager, as the framework does.
class FakeFramework final : public InstallerFramework {
public:
    std::optional<LifecycleStart> lifecycle_event(const std::vector<std::string>&) const override {
        return std::nullopt;
    }
    // An uninstalled copy gets a null manager, which the code under test has to handle before it
    // asks for anything else. The cast drops const because the manager writes its traces back into
    // these fields; the tests declare their frameworks non-const, which those writes need.
    std::unique_ptr<UpdateManager> build_update_manager() const override {
        if (!installed) return nullptr;
        return std::make_unique<Manager>(const_cast<FakeFramework&>(*this));
    }

    bool installed = true;
    // The version of a downloaded update that is not yet applied. A test sets it directly to start
    // with one, and a successful download fills it in.
    std::optional<std::string> waiting;
    // The default is a check that succeeded and found nothing newer. That differs from a failed
    // check, which holds an error instead of an empty optional.
    Result<std::optional<AvailableUpdate>> check_answer = std::optional<AvailableUpdate>();
    Status download_answer;
    Status restart_answer;
    // The version comes first, then the arguments for the new start, so one comparison covers both
    // parts of the call.
    std::vector<std::string> restarted_with;
    // Counted here and not in the manager, since each operation may build a manager of its own and
    // a count kept there would be lost with it.
    int checks = 0;

private:
    // Holds no state beyond the reference, so a later manager sees what an earlier one left
    // behind, such as the version a download made ready. The framework must outlive it.
    class Manager final : public UpdateManager {
    public:
        explicit Manager(FakeFramework& framework) : framework_(framework) {}
        std::optional<std::string> waiting_update() override { return framework_.waiting; }
        Result<std::optional<AvailableUpdate>> check() override {
            ++framework_.checks;
            return framework_.check_answer;
        }
        // Only a successful download leaves an update waiting. After a refused one the framework
        // still answers as it did before.
        Status download(const AvailableUpdate& update) override {
            if (framework_.download_answer) framework_.waiting = update.version;
            return framework_.download_answer;
        }
        // Unlike a real restart this returns even on success, so the test can go on and look at
        // the recorded call. The call is recorded before the answer is given, so a refused restart
        // leaves its arguments too.
        Status apply_and_restart(const std::string& version, const std::vector<std::string>& args) override {
            framework_.restarted_with = args;
            framework_.restarted_with.insert(framework_.restarted_with.begin(), version);
            return framework_.restart_answer;
        }

    private:
        FakeFramework& framework_;
    };
};

// The window's side, with the background jobs held until the test runs them.
struct FakeWindow {
    Updates updates;
    // Set to false, it makes the state function return null, which is how the update code learns
    // that the window has gone.
    bool open = true;
    int changes = 0;
    // Each pair is the background job and the function to call once that job has ended, in the
    // order they were queued.
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;
    // A fixed time that stands still, so a test can state the exact time a check is stamped with.
    // Every new window starts with the same value.
    Clock::time_point now = Clock::time_point(std::chrono::hours(500000));

    // The functions capture this window and read its members when called, not when built. A test
    // can therefore close the window after a check has started and the running check notices it.
    // The window must outlive the tasks and whatever jobs hold on to them.
    UpdateTasks tasks() {
        UpdateTasks tasks;
        tasks.state = [this] { return open ? &updates : nullptr; };
        // Nothing runs here: the job waits in the queue, which lets a test look at the state while
        // a check or download is still under way.
        tasks.run_in_background = [this](std::function<void()> job, std::function<void()> done) {
            jobs.emplace_back(std::move(job), std::move(done));
        };
        tasks.changed = [this] { ++changes; };
        tasks.now = [this] { return now; };
        return tasks;
    }
    // Runs until the queue is empty, including jobs queued by the completions themselves: the end
    // of a check that finds an update queues the download, and the same call runs that as well.
    // Each pair is taken off first, so the queue holds just the work that has not begun.
    void run_jobs() {
        while (!jobs.empty()) {
            auto [job, done] = std::move(jobs.front());
            jobs.pop_front();
            job();
            done();
        }
    }
};

// The three possible starts. The last expectation keeps the waiting version set, which shows that
// a copy that is not installed counts as such even when an update would be waiting.
TEST(UpdateState, AWindowOpensWithWhatTheFrameworkHas) {
    FakeFramework framework;
    EXPECT_EQ(initial_updates(framework).status, UpdateStatus::Idle);
    framework.waiting = "0.22.0";
    EXPECT_EQ(initial_updates(framework), (Updates{UpdateStatus::Ready, "0.22.0", {}, {}}));
    framework.installed = false;
    EXPECT_EQ(initial_updates(framework).status, UpdateStatus::NotInstalled);
}

// Each row drives one check from Idle to its end, by way of Downloading when there is an update.
// The states between are compared as well as the last one, because the window draws them.
TEST(UpdateState, ACheckEndsUpToDateReadyOrFailed) {
    struct Row {
        std::string what;
        Result<std::optional<AvailableUpdate>> check;
        Status download;
        Updates downloading;  // the state while the download runs, when there is one
        Updates end;
    };
    // Equal to the clock of every window made below, so the row that ends up to date can name its
    // check time in full.
    const Clock::time_point at = FakeWindow().now;
    // An omitted download answer is a success, and an omitted downloading state means that no
    // download is expected. A failed end carries the joined error text and no version, even when
    // the version was known while downloading: "0.22.0" is dropped once the digest does not match.
    const std::vector<Row> rows = {
        {"nothing newer", std::optional<AvailableUpdate>(), {}, {}, {UpdateStatus::UpToDate, {}, {}, at}},
        {"an update",
         AvailableUpdate{"0.22.0", "record"},
         {},
         {UpdateStatus::Downloading, "0.22.0", {}, {}},
         {UpdateStatus::Ready, "0.22.0", {}, {}}},
        {"the check fails",
         fail(Error("no route").context("cannot download x")),
         {},
         {},
         {UpdateStatus::Failed, {}, "cannot download x: no route", {}}},
        {"the download fails",
         AvailableUpdate{"0.22.0", "record"},
         fail("the update's SHA-256 does not match"),
         {UpdateStatus::Downloading, "0.22.0", {}, {}},
         {UpdateStatus::Failed, {}, "the update's SHA-256 does not match", {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeFramework framework;
        framework.check_answer = row.check;
        framework.download_answer = row.download;
        FakeWindow window;
        // A default Updates is in the NotInstalled state, from which no check starts, so the
        // window first has to take the framework's Idle.
        window.updates = initial_updates(framework);
        check_for_updates(window.tasks(), framework);
        EXPECT_EQ(window.updates.status, UpdateStatus::Checking);
        // While it runs, no second check starts.
        check_for_updates(window.tasks(), framework);
        ASSERT_EQ(window.jobs.size(), 1u);
        // The first job is run by hand, not by run_jobs, which would go straight on through the
        // download and hide the state between the two.
        auto [job, done] = std::move(window.jobs.front());
        window.jobs.pop_front();
        job();
        done();
        // In rows without a download this field keeps its default status, NotInstalled, so the
        // comparison tells the two kinds of row apart.
        if (row.downloading.status == UpdateStatus::Downloading) {
            EXPECT_EQ(window.updates, row.downloading);
            // A check asked for during the download must add nothing: the one job in the queue is
            // the download itself.
            check_for_updates(window.tasks(), framework);
            EXPECT_EQ(window.jobs.size(), 1u);
        }
        window.run_jobs();
        EXPECT_EQ(window.updates, row.end);
        // The repeated requests above must not have reached the manager, so it has been asked
        // exactly once.
        EXPECT_EQ(framework.checks, 1);
        // One change is reported for each state entered: Checking, Downloading and the end make 3,
        // while Checking and the end alone make 2.
        EXPECT_EQ(window.changes, row.downloading.status == UpdateStatus::Downloading ? 3 : 2);
    }
}

TEST(UpdateState, NotInstalledAndReadyNeverCheckAndAClosedWindowDropsTheResult) {
    // The first start is the default, NotInstalled. The framework here counts as installed, so it
    // is the window's state alone that stops both the requested check and the one made on opening
    // the preferences.
    for (const Updates& start : {Updates{}, Updates{UpdateStatus::Ready, "0.22.0", {}, {}}}) {
        FakeFramework framework;
        FakeWindow window;
        window.updates = start;
        check_for_updates(window.tasks(), framework);
        refresh_updates_if_stale(window.tasks(), framework);
        EXPECT_TRUE(window.jobs.empty());
        EXPECT_EQ(window.updates, start);
    }
    // The check begins with the window open, which reports the one change to Checking. The window
    // closes before the job runs, so the completion finds no state to write to and must report
    // nothing more.
    FakeFramework framework;
    FakeWindow window;
    window.updates = initial_updates(framework);
    check_for_updates(window.tasks(), framework);
    window.open = false;
    window.run_jobs();
    EXPECT_EQ(window.changes, 1);
}

// An answer one minute old is kept and one exactly 3600 seconds old is stale. A check time five
// hours ahead of the clock gives a negative age and counts as fresh. A failed check is not
// repeated just because the page opens; its button offers that.
TEST(UpdateState, OpeningThePreferencesChecksAgainOnlyWhenTheLastAnswerIsStale) {
    struct Row {
        std::string what;
        Updates state;
        bool checks;
    };
    const Clock::time_point now = FakeWindow().now;
    const std::vector<Row> rows = {
        {"idle", {UpdateStatus::Idle, {}, {}, {}}, true},
        {"checked a minute ago", {UpdateStatus::UpToDate, {}, {}, now - std::chrono::minutes(1)}, false},
        {"checked an hour ago", {UpdateStatus::UpToDate, {}, {}, now - std::chrono::seconds(3600)}, true},
        {"a clock that went back", {UpdateStatus::UpToDate, {}, {}, now + std::chrono::hours(5)}, false},
        {"a failed check", {UpdateStatus::Failed, {}, "x", {}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeFramework framework;
        FakeWindow window;
        window.updates = row.state;
        refresh_updates_if_stale(window.tasks(), framework);
        EXPECT_EQ(window.jobs.size(), row.checks ? 1u : 0u);
    }
}

// Goes from the argument list, through the restart request, to the texts shown when a restart is
// refused and to the pending update applied at start.
TEST(UpdateState, TheRestartPassesTheDocumentsAsAddArgumentsAndTellsItsFailures) {
    // Each document is a single argument with its prefix attached, so a space in the path does not
    // split it and a missing document simply adds none.
    EXPECT_EQ(restart_arguments(fs::path("/t/-a.docx"), fs::path("/t/b c.docx")),
              (std::vector<std::string>{"--add=/t/-a.docx", "--add=/t/b c.docx"}));
    EXPECT_EQ(restart_arguments(std::nullopt, fs::path("/t/b.docx")), std::vector<std::string>{"--add=/t/b.docx"});
    EXPECT_TRUE(restart_arguments(std::nullopt, std::nullopt).empty());

    // The caller passes no version: the request takes it from what the framework says is waiting,
    // and it turns up in front of the arguments.
    FakeFramework framework;
    framework.waiting = "0.22.0";
    ASSERT_TRUE(request_restart_to_update(framework, {"--add=/t/a.docx"}));
    EXPECT_EQ(framework.restarted_with, (std::vector<std::string>{"0.22.0", "--add=/t/a.docx"}));

    struct Row {
        std::string what;
        bool installed;
        std::optional<std::string> waiting;
        Status restart;
        std::string notification;
    };
    // Every text is "Could not update: " followed by the reason. The first row has a waiting
    // version as well, so the missing manager must be what is reported; the last joins the context
    // and the cause of the framework's own error.
    const std::vector<Row> rows = {
        {"not installed", false, "0.22.0", {}, "Could not update: this copy was not installed by Setup"},
        {"the update is gone",
         true,
         std::nullopt,
         {},
         "Could not update: the downloaded update is gone; check for updates again"},
        {"the framework refuses", true, "0.22.0", fail(Error("busy").context("cannot apply")),
         "Could not update: cannot apply: busy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeFramework refusing;
        refusing.installed = row.installed;
        refusing.waiting = row.waiting;
        refusing.restart_answer = row.restart;
        EXPECT_EQ(restart_with_documents(refusing, fs::path("/t/a.docx"), std::nullopt), row.notification);
        // At start a failure is dropped and the start goes on.
        EXPECT_FALSE(apply_pending_update(refusing, {"a.docx"}));
    }
    // The earlier framework still has its version waiting, as applying does not clear it in this
    // fake. The start's own arguments are handed on unchanged, without the --add= form, so the
    // restarted program sees the command line it was first given.
    EXPECT_TRUE(apply_pending_update(framework, {"a.docx", "--review"}));
    EXPECT_EQ(framework.restarted_with, (std::vector<std::string>{"0.22.0", "a.docx", "--review"}));
}

// The choice rests on two things: whether there is an entry, and whether its flag says that it
// runs this copy. No entry offers Add, an own entry Remove, and an entry of another copy Register
// this copy. The place changes the wording for the first two.
TEST(ActionItems, TheExplorerItemSaysWhoseEntryIsThereAndOffersTheRightButton) {
    struct Row {
        std::optional<RegisteredCommand> entry;
        MenuPlace place;
        std::string description;
        std::string label;
        ItemButtonStyle style;
    };
    const std::vector<Row> rows = {
        {std::nullopt, MenuPlace::Explorer,
         "Add \"Compare with Vantorel\" to the right-click menu of .docx and .pptx files, to compare two documents "
         "straight from Explorer, and open project files (.vantorel) in Vantorel on a double click.",
         "Add", ItemButtonStyle::Primary},
        {RegisteredCommand{"/opt/v/vantorel-ui", true}, MenuPlace::Explorer,
         "\"Compare with Vantorel\" is on the right-click menu of .docx and .pptx files. Right-click the original, "
         "then the revised document. Project files (.vantorel) open in Vantorel on a double click.",
         "Remove", ItemButtonStyle::Default},
        // A Linux desktop: an "Open with" choice, no default taken.
        {std::nullopt, MenuPlace::OpenWith,
         "Add \"Compare with Vantorel\" to the \"Open with\" menu of .docx and .pptx files, to compare two "
         "documents straight from the file manager, and open project files (.vantorel) in Vantorel on a double "
         "click. The programs that open .docx and .pptx files by default stay as they are.",
         "Add", ItemButtonStyle::Primary},
        {RegisteredCommand{"/opt/v/vantorel-ui", true}, MenuPlace::OpenWith,
         "\"Compare with Vantorel\" is in the \"Open with\" menu of .docx and .pptx files. Open the original, then "
         "the revised document with it. Project files (.vantorel) open in Vantorel on a double click.",
         "Remove", ItemButtonStyle::Default},
        {RegisteredCommand{"/old/vantorel-ui", false}, MenuPlace::Explorer,
         "The menu entry runs another copy of the app, /old/vantorel-ui. Register this one instead.",
         "Register this copy", ItemButtonStyle::Primary},
        {RegisteredCommand{{}, false}, MenuPlace::OpenWith,
         "The menu entry runs another copy of the app, . Register this one instead.", "Register this copy",
         ItemButtonStyle::Primary},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        const ActionItem item = explorer_entry_item(row.entry, row.place);
        EXPECT_EQ(item.title, "Compare with Vantorel");
        EXPECT_EQ(item.description, row.description);
        // The id and the click are the same in every row. Only the label and the style follow the
        // state, so the click handler has to find out for itself which way to toggle.
        EXPECT_EQ(item.button, (ItemButton{"explorer-entry", row.label, std::nullopt, row.style, false,
                                           ItemClick::ToggleExplorerEntry}));
    }
    EXPECT_EQ(menu_section_title(MenuPlace::Explorer), "Explorer");
    EXPECT_EQ(menu_section_title(MenuPlace::OpenWith), "File manager");
}

// Local time is Europe/Berlin for the check-time texts.
class LocalTime : public ::testing::Test {
protected:
    // The old value is copied into a string before TZ is overwritten, since the pointer from
    // getenv may not survive the change. The C library takes up the new zone at tzset.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    // A variable that was unset is unset again, not left empty, so that later tests in the same
    // process see the zone they would have had.
    void TearDown() override {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Builds a moment from UTC fields. The C structure counts years from 1900 and months from 0,
    // so March 2026 is stored as 126 and 2. timegm ignores TZ, whereas mktime would read the
    // fields as Berlin time.
    static Clock::time_point utc(int year, int month, int day, int hour, int minute) {
        std::tm at{};
        at.tm_year = year - 1900;
        at.tm_mon = month - 1;
        at.tm_mday = day;
        at.tm_hour = hour;
        at.tm_min = minute;
        return Clock::from_time_t(::timegm(&at));
    }
    std::optional<std::string> saved_;
};

// Check times are given in UTC and expected in local time: 07:05 becomes "08:05", as Berlin is one
// hour ahead in early March.
TEST_F(LocalTime, TheUpdateItemShowsEachStateWithItsTextAndButton) {
    const Clock::time_point now = utc(2026, 3, 4, 8, 0);  // 09:00 in Berlin
    struct Row {
        Updates state;
        std::optional<std::string> title;
        std::string description;
        std::optional<ItemButton> button;
    };
    // The button of the updates item, whose id is the same in every state. While work is under way
    // it is disabled and has no click action at all.
    const auto button = [](std::string label, bool disabled, std::optional<ItemClick> click,
                           ItemButtonStyle style = ItemButtonStyle::Default) {
        return ItemButton{"updates", std::move(label), std::nullopt, style, disabled, click};
    };
    const std::vector<Row> rows = {
        {{},
         std::nullopt,
#ifdef _WIN32
         "This copy was not installed by Setup, so it does not update itself. Vantorel-win-Setup.exe installs a copy "
         "that does.",
#else
         "This copy was not installed, so it does not update itself. A copy in an installation folder, started from "
         "its launcher, does.",
#endif
         std::nullopt},
        {{UpdateStatus::Idle, {}, {}, {}},
         "Updates",
         "Vantorel looks for a newer version when it starts, and downloads it to install on the next start.",
         button("Check for updates", false, ItemClick::CheckForUpdates)},
        {{UpdateStatus::Checking, {}, {}, {}},
         "Updates",
         "Looking for a newer version…",
         button("Checking…", true, std::nullopt)},
        {{UpdateStatus::UpToDate, {}, {}, utc(2026, 3, 4, 7, 5)},
         "Up to date",
         "This is the newest version. Last checked at 08:05.",
         button("Check for updates", false, ItemClick::CheckForUpdates)},
        {{UpdateStatus::Downloading, "0.22.0", {}, {}},
         "Update available",
         "Vantorel 0.22.0 is available and is being downloaded.",
         button("Downloading…", true, std::nullopt)},
        {{UpdateStatus::Ready, "0.22.0", {}, {}},
         "Update available",
         "Vantorel 0.22.0 is downloaded and is installed the next time Vantorel starts. Restart to update installs it "
         "now: the window closes for a moment and opens again on the new version, with the same documents.",
         button("Restart to update", false, ItemClick::RestartToUpdate, ItemButtonStyle::Primary)},
        {{UpdateStatus::Failed, {}, "cannot download x: no route", {}},
         "Updates",
         "Could not check for updates: cannot download x: no route",
         button("Try again", false, ItemClick::CheckForUpdates)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        const ActionItem item = updates_item(row.state, now);
        EXPECT_EQ(item.title, row.title);
        EXPECT_EQ(item.description, row.description);
        EXPECT_EQ(item.button, row.button);
        // The text is muted for a copy that is not installed, the one state that has neither a
        // title nor a button.
        EXPECT_EQ(item.muted_text, row.state.status == UpdateStatus::NotInstalled);
    }
}

// The day is compared in local time, not in UTC. 22:50 UTC on 3 March is 23:50 in Berlin, the day
// before, while 23:50 UTC is already 00:50 on the 4th and needs no date. The year counts in the
// comparison although the text leaves it out.
TEST_F(LocalTime, ACheckOfAnotherDayNamesTheDayAndMonth) {
    const Clock::time_point now = utc(2026, 3, 4, 8, 0);
    EXPECT_EQ(check_time_text(utc(2026, 3, 3, 22, 50), now), "on 3 Mar at 23:50");
    EXPECT_EQ(check_time_text(utc(2026, 3, 3, 23, 50), now), "at 00:50") << "already today in Berlin";
    EXPECT_EQ(check_time_text(utc(2025, 3, 4, 8, 0), now), "on 4 Mar at 09:00") << "the same day a year before";
}

TEST(ActionItems, TheReviewsFolderItemAndItsButton) {
    const ActionItem none = reviews_folder_item(std::nullopt);
    EXPECT_EQ(none.description,
              "Your tags, notes and groups are saved on this computer as you work, one file per pair of documents, and "
              "never next to the documents: There is no data folder on this computer, so reviews are not kept.");
    // With no folder to open the button is still there, but disabled and without an action.
    EXPECT_TRUE(none.button->disabled);
    EXPECT_EQ(none.button->click, std::nullopt);
    const ActionItem some = reviews_folder_item(fs::path("/home/u/reviews"));
    EXPECT_TRUE(some.description.ends_with("never next to the documents: /home/u/reviews"));
    EXPECT_EQ(some.button, (ItemButton{"open-reviews-folder", "Open folder", "icons/folder-open.svg",
                                       ItemButtonStyle::Default, false, ItemClick::OpenReviewsFolder}));

    // The process id keeps test processes running at the same time out of each other's folder.
    // Leftovers under the same name are removed first, since the test expects to see folders being
    // created.
    const fs::path root = fs::temp_directory_path() / ("vantorel-reviews-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::vector<fs::path> opened;
    // Stands in for the desktop's file manager and records what it would have been asked to show.
    const auto open = [&](const fs::path& folder) { opened.push_back(folder); };
    // The folder and its parent do not exist yet: opening creates both, and an empty result means
    // there is no failure to tell.
    EXPECT_EQ(open_reviews_folder(root / "a" / "reviews", open), std::nullopt);
    EXPECT_TRUE(fs::is_directory(root / "a" / "reviews"));
    // A plain file where a parent folder should be makes creating the folder fail, whatever rights
    // the test runs with.
    ASSERT_TRUE(write_file(root / "file", "x"));
    const std::optional<std::string> refused = open_reviews_folder(root / "file" / "reviews", open);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("Could not open " + (root / "file" / "reviews").string() + ": ")) << *refused;
    // Without a folder there is neither a message nor a call to the opener. The list below holds
    // just the first folder, which also shows that the refused one was not passed on.
    EXPECT_EQ(open_reviews_folder(std::nullopt, open), std::nullopt);
    EXPECT_EQ(opened, std::vector<fs::path>{root / "a" / "reviews"});
    fs::remove_all(root);
}

TEST(ActionItems, TheAboutTextNamesTheVersion) {
    // The version is written out here, so raising the program's version means changing this line
    // as well.
    EXPECT_EQ(about_text().name, "Vantorel 0.21.0");
    EXPECT_EQ(
        about_text().description,
        "Word-style redlines of two .docx files, and comparisons of two .pptx files, without Word and without the "
        "cloud.");
}

}  // namespace
}  // namespace vantorel
