#include "support/base/file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace vantorel {
namespace {

TEST(FileContext, PassesSuccessAndNamesThePathOnFailure) {
    const std::filesystem::path path = "docs/a b.docx";
    EXPECT_EQ(path_read_context(std::string("bytes\0kept", 10), path), std::string("bytes\0kept", 10));
    EXPECT_EQ(path_read_context(fail("No such file or directory"), path).error().messages,
              (std::vector<std::string>{"cannot read docs/a b.docx", "No such file or directory"}));

    EXPECT_TRUE(write_context(Status{}, path));
    EXPECT_EQ(write_context(fail("Permission denied"), path).error().messages,
              (std::vector<std::string>{"cannot write docs/a b.docx", "Permission denied"}));

    EXPECT_EQ(writing_context(std::nullopt, path), std::nullopt);
    Error cause = Error("No space left on device").context("cannot write x.pdf");
    EXPECT_EQ(writing_context(cause, "out/x.pdf")->messages,
              (std::vector<std::string>{"writing out/x.pdf", "cannot write x.pdf", "No space left on device"}));
}

TEST(FileContext, PathsThatAreNotUtf8AreShownLossily) {
    EXPECT_EQ(display_path("caf\xC3\xA9/r\xE9sum\xE9.docx"), "caf\xC3\xA9/r\xEF\xBF\xBDsum\xEF\xBF\xBD.docx");
    EXPECT_EQ(path_read_context(fail("Is a directory"), "\xFF").error().message(), "cannot read \xEF\xBF\xBD");
    // Overlong forms and surrogates are not UTF-8 either.
    std::string five_replacements;
    for (int i = 0; i < 5; ++i) five_replacements += "\xEF\xBF\xBD";
    EXPECT_EQ(display_path("\xC0\xAF\xED\xA0\x80"), five_replacements);
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("vantorel-file-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_;
};

TEST_F(FileTest, ReadsAndWritesWholeFilesAndRefusesWhatIsNoRegularFile) {
    const std::filesystem::path path = folder_ / "a.bin";
    const std::string bytes("zero\0and more", 13);
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_EQ(read_file(path), bytes);
    ASSERT_TRUE(write_file(path, "short"));  // truncates
    EXPECT_EQ(read_file(path), "short");

    EXPECT_EQ(read_file(folder_ / "missing").error().message(), "No such file or directory");
    EXPECT_EQ(read_file(folder_).error().message(), "Is a directory");
    // A FIFO without a writer would block a plain open and read forever.
    const std::filesystem::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_file(fifo).error().message(), "not a regular file");
    EXPECT_EQ(read_file("/dev/zero").error().message(), "not a regular file");
    EXPECT_FALSE(write_file(folder_ / "no-folder" / "x", "x"));
}

TEST_F(FileTest, ReplacingWritesThroughTheTemporaryNameAndNeverFollowsALinkPlantedThere) {
    const std::filesystem::path path = folder_ / "project.json";
    const std::filesystem::path temporary = folder_ / "project.json.tmp";
    const std::filesystem::path victim = folder_ / "victim";
    ASSERT_TRUE(write_file(path, "old"));
    ASSERT_TRUE(write_file(victim, "keep"));
    std::filesystem::create_symlink(victim, temporary);

    ASSERT_TRUE(replace_file(path, "new", temporary));
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(contents(victim), "keep");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));

    // A leftover from an interrupted write is replaced, not appended to.
    ASSERT_TRUE(write_file(temporary, "leftover bytes"));
    ASSERT_TRUE(replace_file(path, "newer", temporary));
    EXPECT_EQ(contents(path), "newer");

    // Without a temporary name of the caller's, nothing is left beside the file.
    ASSERT_TRUE(replace_file(path, "newest"));
    EXPECT_EQ(contents(path), "newest");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 2);
}

TEST_F(FileTest, AReplacedFileKeepsItsPermissions) {
    const std::filesystem::path path = folder_ / "private.json";
    ASSERT_TRUE(write_file(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(replace_file(path, "new"));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(contents(path), "new");
}

TEST_F(FileTest, AFailedReplacementLeavesTheFileAsItWasAndNoTemporaryFile) {
    const std::filesystem::path path = folder_ / "target";
    ASSERT_TRUE(write_file(path, "old"));
    // Renaming over a non-empty folder fails after the bytes were written.
    const std::filesystem::path folder_target = folder_ / "sub";
    std::filesystem::create_directories(folder_target / "inner");
    EXPECT_FALSE(replace_file(folder_target, "new", folder_ / "sub.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "sub.tmp"));
    EXPECT_FALSE(replace_file(folder_ / "missing-folder" / "x", "new"));
    EXPECT_EQ(contents(path), "old");
}

TEST_F(FileTest, OnlyAPathWithNothingAtItIsAbsent) {
    EXPECT_TRUE(is_absent_path(folder_ / "missing"));
    EXPECT_TRUE(is_absent_path(folder_ / "missing" / "below"));
    ASSERT_TRUE(write_file(folder_ / "file", "x"));
    EXPECT_FALSE(is_absent_path(folder_ / "file"));
    EXPECT_FALSE(is_absent_path(folder_));
    // A dangling link is something someone put there.
    std::filesystem::create_symlink(folder_ / "missing", folder_ / "link");
    EXPECT_FALSE(is_absent_path(folder_ / "link"));
}

TEST_F(FileTest, AnExistingFileIsARegularOneReachedThroughALinkOnlyWhereLinksAreFollowed) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(write_file(folder_ / "file", "x"));
    fs::create_directory(folder_ / "folder");
    fs::create_symlink(folder_ / "file", folder_ / "link");
    fs::create_symlink(folder_ / "missing", folder_ / "dangling");
    fs::create_directory_symlink(folder_ / "folder", folder_ / "folder link");
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path path;
        bool followed, refused;
    } cases[] = {
        {folder_ / "file", true, true},
        {folder_ / "link", true, false},
        {folder_ / "dangling", false, false},
        {folder_ / "folder", false, false},
        {folder_ / "folder link", false, false},
        {folder_ / "fifo", false, false},
        {folder_ / "missing", false, false},
        {folder_ / "file" / "below", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_existing_file(c.path), c.followed) << c.path;
        EXPECT_EQ(is_existing_file(c.path, FileLinks::Refused), c.refused) << c.path;
    }
}

TEST_F(FileTest, ACopyIsWrittenOnlyWhereNothingIsAndOnlyFromAFile) {
    namespace fs = std::filesystem;
    const fs::path source = folder_ / "source.json";
    ASSERT_TRUE(write_file(source, "review"));
    ASSERT_TRUE(write_file(folder_ / "taken", "theirs"));
    fs::create_directories(folder_ / "folder");
    fs::create_symlink(source, folder_ / "link-to-source");
    fs::create_symlink(folder_ / "missing", folder_ / "dangling");
    struct Case {
        const char* what;
        fs::path destination;
        fs::path source;
        bool copied;
    };
    const Case cases[] = {
        {"a new file, its folders made", folder_ / "project" / "reviews" / "a.json", source, true},
        {"a file there already", folder_ / "taken", source, false},
        {"a dangling link there", folder_ / "dangling", source, false},
        {"a folder there", folder_ / "folder", source, false},
        {"no source", folder_ / "b.json", folder_ / "missing", false},
        {"a folder as source", folder_ / "c.json", folder_ / "folder", false},
        {"a link as source", folder_ / "d.json", folder_ / "link-to-source", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(copy_file_if_missing(c.destination, c.source), c.copied);
    }
    EXPECT_EQ(contents(folder_ / "project" / "reviews" / "a.json"), "review");
    EXPECT_FALSE(fs::exists(folder_ / "project" / "reviews" / "a.json.tmp"));
    EXPECT_EQ(contents(folder_ / "taken"), "theirs");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder_ / "dangling")));
    for (const char* name : {"b.json", "c.json", "d.json"}) EXPECT_TRUE(is_absent_path(folder_ / name)) << name;
    // A source that is no regular file is not read.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(copy_file_if_missing(folder_ / "e.json", folder_ / "fifo"));
    EXPECT_TRUE(is_absent_path(folder_ / "e.json"));
}

// A counter in a file, raised by read-change-write under the file's lock
// from threads and from forked processes at once: no raise is lost, and
// no temporary file or half-written content is left.
TEST_F(FileTest, EditsUnderTheLockNeverLoseEachOther) {
    const std::filesystem::path counter = folder_ / "counter.json";
    ASSERT_TRUE(write_file_atomically(counter, "0"));
    const auto raise = [&] {
        auto lock = lock_file(counter);
        if (!lock) return false;
        const int value = std::stoi(read_file(counter).value());
        return write_bytes_atomically(counter, std::to_string(value + 1)).has_value();
    };
    constexpr int kThreads = 8;
    constexpr int kRaises = 25;
    std::vector<std::thread> threads;
    std::vector<int> succeeded(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRaises; ++i) succeeded[t] += raise() ? 1 : 0;
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(succeeded[t], kRaises);
    EXPECT_EQ(read_file(counter).value(), std::to_string(kThreads * kRaises));

    std::vector<pid_t> children;
    for (int p = 0; p < 4; ++p) {
        const pid_t child = ::fork();
        if (child == 0) {
            bool all = true;
            for (int i = 0; i < kRaises; ++i) all = raise() && all;
            ::_exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(read_file(counter).value(), std::to_string((kThreads + 4) * kRaises));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"counter.json"}));
}

TEST_F(FileTest, TheLockIsTheSystemsAndGoesWithItsHolder) {
    const std::filesystem::path path = folder_ / "sub" / "issues.json";
    const auto try_lock_in_child = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open(lock_path(path).c_str(), O_RDWR);
            ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = -1;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        auto held = lock_file(path);
        ASSERT_TRUE(held) << held.error().to_string();
        EXPECT_TRUE(std::filesystem::is_regular_file(lock_path(path)));
        EXPECT_FALSE(try_lock_in_child());
    }
    // Dropped with its file: nothing is left beside the file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lock_path(path))));
    // A holder killed with its lock leaves the file, unlocked.
    const pid_t killed = ::fork();
    if (killed == 0) {
        auto held = lock_file(path);
        ::_exit(held ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    EXPECT_TRUE(std::filesystem::exists(lock_path(path)));
    EXPECT_TRUE(try_lock_in_child());
    EXPECT_TRUE(lock_file(path));

    // A lock file that cannot be opened (a folder there) is a failure named for the file.
    std::filesystem::create_directories(lock_path(folder_ / "blocked.json"));
    const auto refused = lock_file(folder_ / "blocked.json");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "cannot lock " + display_path(folder_ / "blocked.json"));
}

// A lock another process holds is waited for a bounded time and then
// refused in words; one let go of within the wait is taken.
TEST_F(FileTest, ALockHeldByAnotherProcessIsWaitedForABoundedTime) {
    const std::filesystem::path path = folder_ / "issues.json";
    const auto hold_in_child = [&](int milliseconds) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open(lock_path(path).c_str(), O_RDWR | O_CREAT, 0600);
            const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            (void)!::write(ready[1], held ? "y" : "n", 1);
            ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
            ::_exit(0);
        }
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
        return child;
    };
    const auto reap = [](pid_t child) {
        int status = -1;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
    };
    pid_t child = hold_in_child(2000);
    const auto refused = lock_file(path, std::chrono::milliseconds(150));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "cannot lock " + display_path(path) +
                                               ": another process has held it for 0.15 seconds; try again once it "
                                               "is done");
    ::kill(child, SIGKILL);
    reap(child);
    child = hold_in_child(100);
    EXPECT_TRUE(lock_file(path, std::chrono::milliseconds(3000)));
    reap(child);
}

// Another user's lock file in a folder others may write is not the file's
// lock: its owner could hold it for ever or remove it under its holder.
TEST_F(FileTest, ALockFileOfAnotherUserWhereOthersMayWriteIsNotTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the lock file away";
    const std::filesystem::path shared = folder_ / "shared", path = shared / "issues.json";
    std::filesystem::create_directories(shared);
    std::ofstream(lock_path(path)) << "";
    ASSERT_EQ(::chown(lock_path(path).c_str(), 65534, 65534), 0);
    // In a folder only its owner may write, the lock file is its owner's to keep.
    EXPECT_TRUE(lock_file(path));
    std::ofstream(lock_path(path)) << "";
    ASSERT_EQ(::chown(lock_path(path).c_str(), 65534, 65534), 0);
    // Without the sticky bit, which on some systems keeps an open of another's file from creating.
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    const auto refused = lock_file(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "cannot lock " + display_path(path) + ": its lock file " +
                                               display_path(lock_path(path)) +
                                               " belongs to another user, in a folder others may write");
}

TEST_F(FileTest, ANewFileTakesOnlyAFreeNameAndIsWholeWhenSeen) {
    const std::filesystem::path path = folder_ / "Draft - working copy.docx";
    EXPECT_EQ(create_new_file(path, "first"), true);
    EXPECT_EQ(create_new_file(path, "second"), false);
    EXPECT_EQ(contents(path), "first");
    // A dangling link at the name is someone's file too.
    std::filesystem::create_symlink(folder_ / "nowhere", folder_ / "link.docx");
    EXPECT_EQ(create_new_file(folder_ / "link.docx", "x"), false);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "nowhere"));
    EXPECT_FALSE(create_new_file(folder_ / "missing" / "x.docx", "x"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 2);
}

// A pending file is hidden under a temporary name until it is published,
// which never replaces a file; dropped unpublished, it is removed; left by a
// process that ended without either, it is a killed write's leftover.
TEST_F(FileTest, APendingFileTakesItsNameOnlyWhenPublished) {
    const std::filesystem::path target = folder_ / "Lease.docx";
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    };
    {
        auto pending = write_pending_file(target, "copy");
        ASSERT_TRUE(pending) << pending.error().to_string();
        EXPECT_EQ(pending->temporary().parent_path(), folder_);
        EXPECT_EQ(names(), std::vector<std::string>{pending->temporary().filename()});
        EXPECT_EQ(contents(pending->temporary()), "copy");
        // Its writer runs: it is no leftover.
        EXPECT_EQ(stale_pending_files_of(target), std::vector<std::filesystem::path>{});
        remove_stale_pending_files(folder_);
        EXPECT_EQ(names(), std::vector<std::string>{pending->temporary().filename()});
        std::ofstream(target) << "someone's file";
        EXPECT_EQ(pending->publish(), false);
        EXPECT_EQ(contents(target), "someone's file");
        std::filesystem::remove(target);
        EXPECT_EQ(pending->publish(), true);
        EXPECT_EQ(names(), std::vector<std::string>{"Lease.docx"});
    }
    EXPECT_EQ(contents(target), "copy");
    {
        auto dropped = write_pending_file(folder_ / "Other.docx", "x");
        ASSERT_TRUE(dropped);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"Lease.docx"});

    // A process that ends while its file is pending leaves it; it is then
    // stale. What a record may still name, only the one who reads the
    // records removes: not the next write.
    const pid_t child = ::fork();
    if (child == 0) {
        auto pending = write_pending_file(folder_ / "Killed.docx", "x");
        ::_exit(pending ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::filesystem::path> left = stale_pending_files_of(folder_ / "Killed.docx");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].filename().native().ends_with(".pending.tmp")) << left[0];
    EXPECT_EQ(stale_pending_files_of(folder_ / "Killed"), std::vector<std::filesystem::path>{});
    ASSERT_TRUE(write_file_atomically(folder_ / "notes.txt", "n"));
    EXPECT_EQ(names(), (std::vector<std::string>{left[0].filename(), "Lease.docx", "notes.txt"}));
    remove_stale_pending_files(folder_);
    EXPECT_EQ(names(), (std::vector<std::string>{"Lease.docx", "notes.txt"}));
}

TEST_F(FileTest, TheTemporariesOfKilledWritesAloneAreCleanedUp) {
    // A process that is gone, and one that runs until the test ends.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const pid_t running = ::fork();
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto stamp = [](pid_t pid, std::string_view rest) { return fmt::format("vantorel-{}{}", pid, rest); };
    std::vector<int> held;
    const passwd* nobody = ::getpwnam("nobody");
    const bool can_give_away = ::geteuid() == 0 && nobody;
    const auto make = [&](const std::string& name, bool old, bool locked, bool others = false) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path) << "part of a write";
        if (others) {
            EXPECT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (old) {
            const timespec times[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
        if (locked) {
            held.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            EXPECT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
    };
    struct Case {
        std::string name;
        bool old;
        bool locked;
        bool removed;
        bool others = false;  // another user's file; made only where it can be given away
    };
    std::vector<Case> cases = {
        {".issues.json." + stamp(gone, "-0.tmp"), true, false, true},
        {".project.vantorel." + stamp(gone, "-12.tmp"), true, false, true},
        {".Draft - working copy.docx." + stamp(gone, "-3.new.tmp"), true, false, true},
        // Just left by a killed write: its writer's lock went with it.
        {".issues.json." + stamp(gone, "-1.tmp"), false, false, true},
        // Another writer's, still running; one whose writer holds its lock,
        // as a writer on another machine does, whose process this machine
        // does not know; this process's own.
        {".issues.json." + stamp(running, "-0.tmp"), true, false, false},
        {".issues.json." + stamp(gone, "-2.tmp"), true, true, false},
        {".issues.json." + stamp(::getpid(), "-0.tmp"), true, false, false},
        // A pending file, which a record may name (remove_stale_pending_files).
        {".Lease.docx." + stamp(gone, "-4.pending.tmp"), true, false, false},
        // Names of no write of ours.
        {"issues.json.tmp", true, false, false},
        {"issues.json." + stamp(gone, "-0.tmp"), true, false, false},
        {".issues.json." + stamp(gone, ".tmp"), true, false, false},
        {".issues.json.x" + stamp(gone, "-0.tmp"), true, false, false},
        {".." + stamp(gone, "-0.tmp"), true, false, false},
        {".issues.json." + stamp(gone, "-0.tmp.docx"), true, false, false},
        // A user's own names of that shape, without the program's stamp.
        {".notes.txt." + std::to_string(gone) + "-0.tmp", true, false, false},
        {".notes.txt." + std::to_string(gone) + "-0.new.tmp", true, false, false},
        {".notes.txt.other-" + std::to_string(gone) + "-0.tmp", true, false, false},
    };
    // Another user's file of the stamp, its writer gone: theirs to remove.
    if (can_give_away)
        cases.push_back({".shared.json." + stamp(gone, "-0.tmp"), true, false, false, true});
    else
        std::cout << "[ SKIPPED  ] another user's temporary needs root and the user nobody\n";
    for (const Case& c : cases) make(c.name, c.old, c.locked, c.others);
    // A link of the name is not the file a write made.
    const std::string link = ".r.docx." + stamp(gone, "-0.tmp");
    std::filesystem::create_symlink(folder_ / "issues.json.tmp", folder_ / link);

    ASSERT_TRUE(write_file_atomically(folder_ / "issues.json", "[]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!std::filesystem::exists(folder_ / c.name), c.removed);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / link));
    EXPECT_EQ(contents(folder_ / "issues.json"), "[]");

    // A new file's write clears them too.
    make(".memo.pdf." + stamp(gone, "-5.tmp"), true, false);
    EXPECT_EQ(create_new_file(folder_ / "Draft - working copy.docx", "x"), true);
    EXPECT_FALSE(std::filesystem::exists(folder_ / (".memo.pdf." + stamp(gone, "-5.tmp"))));

    for (int fd : held) ::close(fd);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

}  // namespace
}  // namespace vantorel
