// What the window does with the documents a later launch hands over: many at
// once, and the project files it looks for beside them.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app_fixtures.h"
#include "compare_window.h"
#include "fake_services.h"
#include "matter_folder.h"
#include "records/project/project.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/app/assembly/window_start.h"
#include "ui/kit/ipc/request.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui/window/window_views/toolbar.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shortest of three runs of the request on a fresh window, its lookups
// included; a loaded machine slows a run, never speeds one up.
std::chrono::duration<double> time_of_request(const std::vector<fs::path>& paths, testing::FakeWindow& window) {
    std::chrono::duration<double> best{1e9};
    for (int run = 0; run < 3; ++run) {
        window = testing::FakeWindow();
        const auto started = std::chrono::steady_clock::now();
        apply_instance_request(window.view, window.services(), InstanceRequest::add(paths));
        window.run_jobs();
        best = std::min<std::chrono::duration<double>>(best, std::chrono::steady_clock::now() - started);
    }
    return best;
}

class HandedOverDocuments : public testing::FolderTest {};

TEST_F(HandedOverDocuments, OneRequestOfManyDocumentsTakesLinearTimeAndOneNotice) {
    std::vector<fs::path> paths;
    for (int i = 0; i < 10000; ++i) paths.push_back(root_ / "selected" / fmt::format("Document {}.docx", i));
    const std::vector<fs::path> thousand(paths.begin(), paths.begin() + 1000);

    testing::FakeWindow small, large;
    const std::chrono::duration<double> a = time_of_request(thousand, small);
    const std::chrono::duration<double> b = time_of_request(paths, large);
    // Ten times the paths: linear work takes ten times as long, quadratic a
    // hundred. The bound sits between so that a loaded machine's cache
    // misses on the larger set (16x once) do not fail it.
    EXPECT_LT(b / a, 40.0) << "1,000 paths: " << a.count() << " s, 10,000 paths: " << b.count() << " s";

    // The pair is the first and the last, told in one notice.
    EXPECT_EQ(large.view.original_path, paths.front());
    EXPECT_EQ(large.view.revised_path, paths.back());
    EXPECT_EQ(large.shown,
              (std::vector<kit::Notification>{
                  {kit::NotificationKind::Info,
                   "Added 10000 documents: the first as the original, the last as the revised document"}}));

    // A few documents still get a notice each, as ever.
    testing::FakeWindow few;
    apply_instance_request(few.view, few.services(), InstanceRequest::add({paths[0], paths[1], paths[2]}));
    EXPECT_EQ(few.shown,
              (std::vector<kit::Notification>{{kit::NotificationKind::Info, "Added as the original document"},
                                              {kit::NotificationKind::Info, "Added as the revised document"},
                                              {kit::NotificationKind::Info, "Added as the revised document"}}));
    EXPECT_EQ(few.view.original_path, paths[0]);
    EXPECT_EQ(few.view.revised_path, paths[2]);
}

// The same on the real window (offscreen): its notices, redraws and jobs.
class ManyDocumentsInTheWindow : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        testing::prepare_light_context(app_context_, default_prefs());
    }

    void TearDown() override {
        testing::close_windows();
        FolderTest::TearDown();
    }

    RootWidget& open() {
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Hand-over", kit::Bounds{0, 0, 1080, 840});
        RootWidget* view = window ? window->view : nullptr;
        EXPECT_TRUE(window);
        view->open_launch_documents({}, std::nullopt);
        return *view;
    }

    // The shortest of three runs of the request on the open window, until
    // its events are handled.
    std::chrono::duration<double> time_of_request(RootWidget& view, const std::vector<fs::path>& paths) {
        std::chrono::duration<double> best{1e9};
        for (int run = 0; run < 3; ++run) {
            const auto started = std::chrono::steady_clock::now();
            apply_instance_request(view.state(), view.services(), InstanceRequest::add(paths));
            QCoreApplication::processEvents();
            best = std::min<std::chrono::duration<double>>(best, std::chrono::steady_clock::now() - started);
        }
        return best;
    }

    kit::AppContext app_context_;
    testing::Environment env_;
};

TEST_F(ManyDocumentsInTheWindow, ARequestOfTenThousandPathsIsLinearAndLeavesAFewNotices) {
    std::vector<fs::path> paths;
    for (int i = 0; i < 10000; ++i) paths.push_back(root_ / "selected" / fmt::format("Document {}.docx", i));
    const std::vector<fs::path> thousand(paths.begin(), paths.begin() + 1000);
    RootWidget& view = open();
    const std::chrono::duration<double> a = time_of_request(view, thousand);
    const std::chrono::duration<double> b = time_of_request(view, paths);
    // Ten times the paths: linear work takes ten times as long, quadratic a
    // hundred. The bound sits between so that a loaded machine's cache
    // misses on the larger set (16x once) do not fail it.
    EXPECT_LT(b / a, 40.0) << "1,000 paths: " << a.count() << " s, 10,000 paths: " << b.count() << " s";
    kit::Root* root = static_cast<kit::Window*>(view.window())->root();
    EXPECT_LE(root->notifications().size(), 5u);
    EXPECT_EQ(root->notifications().back().text,
              "Added 10000 documents: the first as the original, the last as the revised document");
    EXPECT_EQ(view.state().original_path, paths.front());
    EXPECT_EQ(view.state().revised_path, paths.back());
}

class PlantedProjects : public testing::MatterFolderTest {
protected:
    void SetUp() override {
        MatterFolderTest::SetUp();
        project_ = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
        document_ = offer_ / "Offer v1.docx";
        // The same project under another name: what a planted file claims.
        Project planted = project_;
        planted.name = "PLANTED BY NOBODY";
        planted_text_ = write_project_json(planted);
    }

    // Writes the file as the user nobody, from a process of its own: only
    // system calls between the fork and the exit.
    void write_as_nobody(const fs::path& path, const std::string& bytes) {
        const std::string name = path.string();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) ::_exit(3);
            const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            ::close(fd);
            ::_exit(whole ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "nobody could not write " << name;
    }

    // Hands the document over to a window without a project, with its
    // lookup run; the window is left for the test to look at.
    void hand_over(testing::FakeWindow& window) {
        apply_instance_request(window.view, window.services(), InstanceRequest::add({document_}));
        window.run_jobs();
    }

    Project project_;
    fs::path document_;
    std::string planted_text_;
};

TEST_F(PlantedProjects, AProjectFileOfAnotherUserIsIgnored) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to write the planted project file as the user nobody";
    {  // The user's own project is found and opened, so what follows is not vacuous.
        testing::FakeWindow window;
        hand_over(window);
        ASSERT_TRUE(window.view.project_pane.project);
        EXPECT_EQ(window.view.project_pane.project->name, "Matter");
    }
    fs::remove(project_file());
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
    const fs::path planted = matter_ / "planted.vantorel";

    // The matter folder is world-writable with the sticky bit, like /tmp:
    // nobody plants a project that claims the document.
    fs::permissions(matter_, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    write_as_nobody(planted, planted_text_);
    // Group-writable for nobody's group instead: only the file's owner tells it apart.
    const auto group_writable = [&] {
        ASSERT_EQ(::chown(matter_.c_str(), 0, 65534), 0);
        fs::permissions(matter_, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_exec,
                        fs::perm_options::replace);
    };
    for (const bool sticky : {true, false}) {
        SCOPED_TRACE(sticky ? "world-writable folder" : "folder of nobody's group");
        if (!sticky) group_writable();
        EXPECT_FALSE(project_for_path(document_));
        testing::FakeWindow window;
        hand_over(window);
        EXPECT_FALSE(window.view.project_pane.project);
        EXPECT_EQ(texts(window, kit::NotificationKind::Info),
                  std::vector<std::string>{"Added as the original document"});
        EXPECT_EQ(slot_row_model(window.view, Slot::Original).name, "Offer v1.docx");
    }
    // The same file made the user's own, in that folder, is believed.
    ASSERT_EQ(::chown(planted.c_str(), 0, 0), 0);
    EXPECT_EQ(project_for_path(document_).value_or(Project{}).name, "PLANTED BY NOBODY");
}

TEST_F(PlantedProjects, LinksAndFilesPastTheSizeLimitAreIgnoredTheLargeWithAWarning) {
    // A link to the user's own project file is not followed.
    // Moved out of the folders above the document, where it would be found of itself.
    fs::create_directories(root_ / "elsewhere");
    const fs::path moved = root_ / "elsewhere" / "elsewhere.vantorel";
    fs::rename(project_file(), moved);
    fs::create_symlink(moved, project_file());
    EXPECT_FALSE(project_for_path(document_));
    fs::remove(project_file());

    // A project file larger than any project makes (sparse: its size alone counts).
    fs::rename(moved, project_file());
    fs::resize_file(project_file(), std::uintmax_t{17} << 20);
    std::vector<std::string> warnings;
    EXPECT_FALSE(project_for_path(document_, &warnings));
    const std::string warning =
        "warning: ignored the project file " + project_file().string() + ": larger than 16777216 bytes";
    EXPECT_EQ(warnings, std::vector<std::string>{warning});
    testing::FakeWindow window;
    hand_over(window);
    EXPECT_FALSE(window.view.project_pane.project);
    EXPECT_EQ(window.warnings, std::vector<std::string>{warning});
}

TEST_F(PlantedProjects, TheLookupRunsOffTheUiThreadAndCountsOnlyWhileItsDocumentFillsASlot) {
    testing::FakeWindow window;
    apply_instance_request(window.view, window.services(), InstanceRequest::add({document_}));
    // Nothing was read yet: the lookup waits as a job.
    EXPECT_FALSE(window.view.project_pane.project);
    ASSERT_EQ(window.jobs.size(), 1u);
    window.run_jobs();
    EXPECT_TRUE(window.view.project_pane.project);

    // A document replaced before its lookup ends opens nothing.
    testing::FakeWindow replaced;
    const fs::path loose1 = root_ / "Loose 1.docx", loose2 = root_ / "Loose 2.docx";
    apply_instance_request(replaced.view, replaced.services(), InstanceRequest::add({document_}));
    apply_instance_request(replaced.view, replaced.services(), InstanceRequest::add({loose1, loose2}));
    replaced.run_jobs();
    EXPECT_FALSE(replaced.view.project_pane.project);
    EXPECT_EQ(replaced.view.original_path, loose1);
}

// The most memory the process has held so far, in bytes.
std::size_t peak_memory() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

TEST_F(HandedOverDocuments, ADocumentPastThePackageBudgetIsRefusedFromItsSizeUnread) {
    // Sparse: past 4 GB on paper, nothing on the disk.
    const fs::path huge = root_ / "huge.docx";
    testing::FolderTest::write(huge, "PK");
    fs::resize_file(huge, (std::uintmax_t{4} << 30) + 1);
    const fs::path revised = root_ / "revised.docx";
    fs::copy_file(testing::kFixtures / "offer-revised.docx", revised);
    const std::size_t before = peak_memory();
    for (const auto& [original, alone] : {std::pair{huge, false}, std::pair{huge, true}}) {
        const CompareRequest request{original, alone ? original : revised, "A", "2027-01-01T00:00:00Z", true, alone};
        const CompareResult result =
            compare_job(compare_job_input(request, default_prefs(), [] { return std::optional<fs::path>(); }));
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_NE(std::get<std::string>(result).find("larger than a document may be (4294967296 bytes, 4 GiB)"),
                  std::string::npos)
            << std::get<std::string>(result);
    }
    EXPECT_LT(peak_memory() - before, std::size_t{256} << 20);
}

}  // namespace
}  // namespace vantorel
