// The two rules of when paths name the same thing: the file they name, and
// how they are written.

#include "support/base/paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The links and folders are made on disk first because matching depends on what exists. Existing
// paths must match through a symlink, a hard link or a detour such as `sub/..`, while paths with
// nothing behind them are compared by place.
TEST(SameFile, NamesAFileByWhatItIs) {
    const test::TempDir dir;
    const fs::path file = dir.path / "a.docx";
    std::ofstream(file) << "a";
    fs::create_symlink(file, dir.path / "soft.docx");
    // A hard link has no target to follow, so resolving both paths leaves two different names.
    // This case passes only if the identity of the file itself is compared.
    fs::create_hard_link(file, dir.path / "hard.docx");
    // `sub` has to exist, since a path such as `sub/../a.docx` opens on disk only when the folder
    // before `..` is there.
    fs::create_directories(dir.path / "sub");
    // The bytes equal those of `a.docx`, so a comparison by content would fail the case that
    // expects two separate files.
    std::ofstream(dir.path / "other.docx") << "a";
    struct Case {
        fs::path a;
        fs::path b;
        bool same;
    };
    const Case cases[] = {
        {file, file, true},
        {file, dir.path / "sub" / ".." / "a.docx", true},
        {file, dir.path / "soft.docx", true},
        {file, dir.path / "hard.docx", true},
        {file, dir.path / "other.docx", false},
        // Neither exists: the same place decides.
        {dir.path / "new.docx", dir.path / "." / "new.docx", true},
        {dir.path / "new.docx", dir.path / "sub" / ".." / "new.docx", true},
        {dir.path / "new.docx", dir.path / "New.docx", false},
        {dir.path / "x" / "", dir.path / "x", true},
        // Past a folder that does not exist, ".." is not folded.
        {"/no/such/x", "/no/such/x/../x", false},
        {"/m/a/b/", "/m/a/b", true},
        {"/m/./a", "/m/a", true},
        {"/m/a", "/m/A", false},
        // One exists and the other does not.
        {file, dir.path / "missing.docx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(SameFile, ARelativePathIsTheAbsoluteOne) {
    const test::TempDir dir;
    // The working directory belongs to the whole process, so it is saved here and put back before
    // `dir` goes out of scope. The checks between are EXPECT, not ASSERT, because an ASSERT would
    // return early and skip the restore.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);
    EXPECT_TRUE(same_file("new.docx", dir.path / "new.docx"));
    EXPECT_TRUE(same_file("./new.docx", "new.docx"));
    fs::current_path(before);
}

// Here only the text counts and no file is made. Repeated or trailing separators, backslashes and
// inner `.` parts drop out, so `/m/./a/.` equals `/m/a`. A leading `.` stays, so `./a` differs
// from `a`, and `..` is not folded. Letter case matters except in a drive letter: `C:\x\y` equals
// `c:/x/y`.
TEST(SamePathText, ComponentsDecide) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/m/a/b", "/m/a/b", true},
        {"/m/a/b/", "/m/a/b", true},
        {"/m//a///b", "/m/a/b", true},
        {"\\m\\a/b", "/m/a/b", true},
        {"/m/./a/.", "/m/a", true},
        {"./a", "a", false},
        {"./a", "./a/", true},
        {"/m/a", "/m/A", false},
        {"C:\\x\\y", "c:/x/y", true},
        {"C:x", "C:\\x", false},
        {"/m/a/../b", "/m/b", false},
        {"m/a", "/m/a", false},
        {"", "", true},
        {"", ".", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_path_text(std::string_view(c.a), std::string_view(c.b)), c.same) << c.a << " | " << c.b;
}

// The name a report, a caption or a project shows for a path's file.
TEST(PathFileNames, TheLastComponentOrTheWholePath) {
    // A trailing slash or `.` is passed over, so `a/b/.` gives `b`. When the path ends in `..` or
    // is only a root, there is no file name to show and the whole path comes back. The byte 0xFF
    // cannot occur in UTF-8 and turns into U+FFFD.
    const std::pair<fs::path, std::string> names[] = {
        {"/m/Lease.docx", "Lease.docx"},
        {"a/b/", "b"},
        {"a/b/.", "b"},
        {"Lease.docx", "Lease.docx"},
        {"a/..", "a/.."},
        {"/", "/"},
        {"..", ".."},
        {"", ""},
        {"/m/L\xff.docx", "L\xef\xbf\xbd.docx"},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(path_file_name_text(path), name) << path;
}

TEST(PathFileNames, StemsEndAtTheLastDot) {
    // Only the last dot splits, so `a.b.docx` keeps `a.b`. A dot at the very start begins no
    // extension, which leaves `.docx` whole.
    const std::pair<std::string, std::string> stems[] = {
        {"Lease draft.docx", "Lease draft"}, {"a.b.docx", "a.b"}, {".docx", ".docx"}, {"README", "README"}};
    for (const auto& [name, stem] : stems) EXPECT_EQ(file_stem(name), stem);
}

TEST(PathFileNames, ExportExtensionsAreTheLastComponentsLowerCased) {
    // Dots in folder names must not count: `folder.x/memo` has no extension. A name that only
    // starts with a dot, or ends in one, gives the empty string too.
    const std::pair<std::string, std::string> extensions[] = {{"memo.PDF", "pdf"},
                                                              {"a/b.tar.Docx", "docx"},
                                                              {"folder.x/memo", ""},
                                                              {".docx", ""},
                                                              {"..", ""},
                                                              {"memo.", ""},
                                                              {"", ""}};
    for (const auto& [path, extension] : extensions) EXPECT_EQ(export_extension(path), extension) << path;
}

}  // namespace
}  // namespace vantorel
