#include "records/project/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "project_fixture.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFolderTest;

class AtomicWriteTest : public ProjectFolderTest {};

TEST_F(AtomicWriteTest, CreatesMissingFoldersReplacesWholeFilesAndLeavesNoTemporaryFile) {
    const fs::path target = root_ / "a" / "b" / "issues.json";
    ASSERT_TRUE(write_file_atomically(target, "a longer first content"));
    EXPECT_EQ(read(target), "a longer first content");
    ASSERT_TRUE(write_bytes_atomically(target, "short"));
    EXPECT_EQ(read(target), "short");
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"issues.json"});

    // Each write has a temporary file of its own: a file at the old fixed
    // name is no writer's and is left alone.
    write(root_ / "a" / "b" / "issues.json.tmp", "stale");
    ASSERT_TRUE(write_file_atomically(target, "third"));
    EXPECT_EQ(read(target), "third");
    EXPECT_EQ(names_in(target.parent_path()), (std::vector<std::string>{"issues.json", "issues.json.tmp"}));
}

TEST_F(AtomicWriteTest, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
    const fs::path target = root_ / "deal.vantorel";
    const fs::path victim = root_ / "elsewhere.txt";
    write(victim, "keep me");
    fs::create_symlink(victim, root_ / "deal.vantorel.tmp");
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(read(victim), "keep me");
    EXPECT_EQ(read(target), "new");
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST_F(AtomicWriteTest, ABareFileNameIsWrittenInTheWorkingFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const Status written = write_file_atomically("bare.json", "{}");
    fs::current_path(before);
    ASSERT_TRUE(written) << written.error().to_string();
    EXPECT_EQ(read(root_ / "bare.json"), "{}");
}

TEST_F(AtomicWriteTest, FailuresNameTheFolderOrTheTarget) {
    write(root_ / "file", "x");
    const Status no_folder = write_file_atomically(root_ / "file" / "sub" / "x.json", "{}");
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().message(), "cannot create " + display_path(root_ / "file" / "sub"));
    EXPECT_EQ(no_folder.error().messages.size(), 2u);

    // A folder in the target's place cannot be renamed over.
    fs::create_directories(root_ / "taken" / "inside");
    const Status renamed = write_file_atomically(root_ / "taken", "{}");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().message(), "cannot write " + display_path(root_ / "taken"));
    EXPECT_TRUE(fs::is_directory(root_ / "taken" / "inside"));
    EXPECT_FALSE(fs::exists(root_ / "taken.tmp"));
}

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    explicit Environment(std::map<std::string, std::optional<std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DataFolders, FromTheWindowsVariablesElseTheXdgFolders) {
    using Dirs = std::optional<DataDirs>;
    struct Case {
        std::optional<std::string> appdata, localappdata, xdg, home;
        Dirs dirs;
    };
    const std::nullopt_t unset = std::nullopt;
    const Case cases[] = {
        {"/r", "/l", "/x", "/h", DataDirs{"/r/Vantorel", {"/l/Vantorel", "/l/Brindlework"}}},
        {unset, "/l", "/x", "/h", DataDirs{"/l/Vantorel", {"/l/Brindlework"}}},
        // APPDATA alone gives no data folder: the XDG one serves.
        {"/r", unset, "/x", "/h", DataDirs{"/x/Vantorel", {}}},
        {"/r", unset, unset, "/h", DataDirs{"/h/.local/share/Vantorel", {}}},
        {"/r", unset, unset, unset, std::nullopt},
        {unset, unset, "/x", "/h", DataDirs{"/x/Vantorel", {}}},
        {unset, unset, unset, "/h", DataDirs{"/h/.local/share/Vantorel", {}}},
        {unset, unset, "", "/h", DataDirs{"/h/.local/share/Vantorel", {}}},
        {unset, unset, "relative", "/h", DataDirs{"/h/.local/share/Vantorel", {}}},
        {unset, unset, unset, unset, std::nullopt},
    };
    for (const Case& c : cases) {
        Environment env({{"APPDATA", c.appdata},
                         {"LOCALAPPDATA", c.localappdata},
                         {"XDG_DATA_HOME", c.xdg},
                         {"HOME", c.home},
                         {"VANTOREL_REVIEWS_DIR", std::nullopt}});
        EXPECT_EQ(app_data_dirs(), c.dirs) << c.appdata.value_or("-") << " " << c.localappdata.value_or("-");
        const std::optional<fs::path> reviews =
            c.dirs ? std::optional<fs::path>(c.dirs->primary / "reviews") : std::nullopt;
        EXPECT_EQ(default_reviews_dir(), reviews);
    }
}

TEST(DataFolders, TheReviewsVariableWinsEvenWhenEmpty) {
    {
        Environment env({{"VANTOREL_REVIEWS_DIR", ""}, {"LOCALAPPDATA", "/l"}});
        EXPECT_EQ(default_reviews_dir(), fs::path(""));
    }
    Environment env({{"VANTOREL_REVIEWS_DIR", " /r "}, {"LOCALAPPDATA", std::nullopt}, {"APPDATA", "/a"}});
    EXPECT_EQ(default_reviews_dir(), fs::path(" /r "));
}

TEST(DataFolders, AProjectKeepsItsReviewsBesideItsFile) {
    Project project;
    project.path = "/matters/Acme/deal.vantorel";
    EXPECT_EQ(reviews_dir(project), fs::path("/matters/Acme/.vantorel/reviews"));
    project.path = "deal.vantorel";
    EXPECT_EQ(reviews_dir(project), fs::path("./.vantorel/reviews"));
}

}  // namespace
}  // namespace vantorel
