/*
 * Checks where a data item such as the settings file or the reviews folder is found, and when it
 * is moved out of an older folder into the primary one. The fixture points APPDATA and
 * LOCALAPPDATA into a test folder; a test then lays out files, asks data_item_path for an item and
 * looks at what is left on disk. The lookup itself may move the item, so the files must be in
 * place before the call. One test calls copy_recursively directly, for links, repeated copies and
 * refusals.
 */
#include "ui/kit/prefs/data_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::Environment;
using testing::FolderTest;

class DataFolderTest : public FolderTest {
protected:
    // The base must run first because both paths are built from root_. The third variable is unset
    // so that a value from outside cannot reach the tests.
    void SetUp() override {
        FolderTest::SetUp();
        roaming_ = root_ / "Roaming";
        local_ = root_ / "Local";
        env_.set({{"APPDATA", roaming_.string()},
                  {"LOCALAPPDATA", local_.string()},
                  {"VANTOREL_REVIEWS_DIR", std::nullopt}});
    }

    // Paths only; SetUp creates neither folder, so a test can leave one out or put a file in its
    // place.
    fs::path roaming_, local_;
    Environment env_;
};

TEST_F(DataFolderTest, APrimaryItemIsUsedAndTheLegacyFoldersAreNotLookedAt) {
    write(roaming_ / "Vantorel" / "settings.json", "new");
    write(local_ / "Vantorel" / "settings.json", "old");
    EXPECT_EQ(data_item_path("settings.json"), roaming_ / "Vantorel" / "settings.json");
    // The old file is neither moved nor merged once the primary item exists.
    EXPECT_EQ(read(local_ / "Vantorel" / "settings.json"), "old");
}

TEST_F(DataFolderTest, TheFirstLegacyFolderHoldingTheItemGivesItUp) {
    write(local_ / "Vantorel" / "reviews" / "a.json", "a");
    write(local_ / "Brindlework" / "reviews" / "b.json", "b");
    EXPECT_EQ(data_item_path("reviews"), roaming_ / "Vantorel" / "reviews");
    EXPECT_EQ(read(roaming_ / "Vantorel" / "reviews" / "a.json"), "a");
    EXPECT_FALSE(fs::exists(local_ / "Vantorel" / "reviews"));
    // Only the first older folder gives up its item. The second still has its own, and b.json is
    // not merged into the moved folder.
    EXPECT_EQ(read(local_ / "Brindlework" / "reviews" / "b.json"), "b");
}

TEST_F(DataFolderTest, WithoutAppDataTheLocalFolderIsPrimary) {
    // Only the named variable changes; LOCALAPPDATA from SetUp still holds.
    env_.set({{"APPDATA", std::nullopt}});
    write(local_ / "Brindlework" / "reviews" / "r.json", "r");
    EXPECT_EQ(data_item_path("reviews"), local_ / "Vantorel" / "reviews");
    EXPECT_EQ(read(local_ / "Vantorel" / "reviews" / "r.json"), "r");
    EXPECT_EQ(data_item_path("settings.json"), local_ / "Vantorel" / "settings.json");
    // An item found nowhere still gets a path, but asking for it creates no file.
    EXPECT_FALSE(fs::exists(local_ / "Vantorel" / "settings.json"));
}

TEST_F(DataFolderTest, WhenThePrimaryFolderCannotBeMadeTheLegacyItemStaysInUse) {
    // A plain file at this path makes it impossible to create a folder below it, so the move
    // cannot begin.
    write(roaming_, "a file where the folder should be");
    write(local_ / "Vantorel" / "settings.json", "old");
    EXPECT_EQ(data_item_path("settings.json"), local_ / "Vantorel" / "settings.json");
    EXPECT_EQ(read(local_ / "Vantorel" / "settings.json"), "old");
}

TEST_F(DataFolderTest, AnItemThatIsALinkMovesAsTheLinkItself) {
    // A reviews folder that links to its own parent: moving it must not walk
    // into the link.
    fs::create_directories(local_ / "Brindlework");
    fs::create_directory_symlink(local_ / "Brindlework", local_ / "Brindlework" / "reviews");
    EXPECT_EQ(data_item_path("reviews"), roaming_ / "Vantorel" / "reviews");
    EXPECT_TRUE(fs::is_symlink(roaming_ / "Vantorel" / "reviews"));
    // symlink_status looks at the link itself; a check that follows links would also report a
    // dangling one as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(local_ / "Brindlework" / "reviews")));
}

TEST_F(DataFolderTest, AcrossVolumesTheItemIsCopiedAndTheOriginalRemoved) {
    // /dev/shm is a volume of its own on Linux; a rename from there fails.
    struct stat shm {
    }, here{};
    // Skips when either path cannot be read or both lie on one device, where a plain rename would
    // do and the copy would not be tested.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(root_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second volume (/dev/shm) to move across";
    // The process id keeps test runs going on at the same time apart.
    const fs::path other = fs::path("/dev/shm") / ("vui-local-" + std::to_string(::getpid()));
    fs::remove_all(other);
    env_.set({{"LOCALAPPDATA", other.string()}});
    write(other / "Vantorel" / "reviews" / "sub" / "x.json", "x");
    fs::create_symlink("sub", other / "Vantorel" / "reviews" / "link");
    EXPECT_EQ(data_item_path("reviews"), roaming_ / "Vantorel" / "reviews");
    EXPECT_EQ(read(roaming_ / "Vantorel" / "reviews" / "sub" / "x.json"), "x");
    // The link keeps its relative target, so inside the moved folder it leads to the moved "sub".
    EXPECT_EQ(fs::read_symlink(roaming_ / "Vantorel" / "reviews" / "link"), fs::path("sub"));
    EXPECT_FALSE(fs::exists(other / "Vantorel" / "reviews"));
    // This folder lies outside root_, so the test removes it itself.
    fs::remove_all(other);
}

TEST_F(DataFolderTest, CopyingNeverFollowsLinksAndRefusesSpecialFiles) {
    const fs::path tree = root_ / "tree";
    write(tree / "a.txt", "a");
    write(tree / "inner" / "b.txt", "b");
    fs::create_directory_symlink(tree, tree / "inner" / "loop");  // a cycle when followed
    fs::create_symlink("/nowhere", tree / "dangling");
    ASSERT_TRUE(copy_recursively(tree, root_ / "copy"));
    EXPECT_EQ(read(root_ / "copy" / "inner" / "b.txt"), "b");
    // The copied link still names the original tree, not the copy.
    EXPECT_EQ(fs::read_symlink(root_ / "copy" / "inner" / "loop"), tree);
    EXPECT_EQ(fs::read_symlink(root_ / "copy" / "dangling"), fs::path("/nowhere"));

    // Copying again replaces the files and the links.
    write(tree / "a.txt", "a2");
    ASSERT_TRUE(copy_recursively(tree, root_ / "copy"));
    EXPECT_EQ(read(root_ / "copy" / "a.txt"), "a2");

    // Made only after both copies of the whole tree, which would otherwise meet it.
    ASSERT_EQ(::mkfifo((tree / "fifo").c_str(), 0600), 0);
    Status refused = copy_recursively(tree / "fifo", root_ / "fifo-copy");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), std::make_error_code(std::errc::not_supported).message());
    Status missing = copy_recursively(root_ / "missing", root_ / "missing-copy");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), std::make_error_code(std::errc::no_such_file_or_directory).message());
}

TEST(DataFolderAbsent, NoDataFolderGivesNoPath) {
    // APPDATA alone is not enough: with the other three variables unset there is no path at all.
    Environment env(
        {{"APPDATA", "/r"}, {"LOCALAPPDATA", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}});
    EXPECT_EQ(data_item_path("settings.json"), std::nullopt);
}

}  // namespace
}  // namespace vantorel
