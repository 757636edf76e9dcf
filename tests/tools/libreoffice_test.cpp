// The one way the tests ask LibreOffice: a LibreOffice that is missing
// skips, one that is there but fails is a failure that says why, and a
// start that fails once is tried again.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/libreoffice.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The path hangs on a macro the build has to define as a string. The same string serves later as
// the key under which the JSON holds the document's texts, so both uses must take it from this
// constant.
const fs::path kDocument = fs::path(VANTOREL_SOURCE_DIR) / "examples/original.docx";

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into a string before the change, because setenv or unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set, which differs from set to an empty
        // string: the first is removed again, the second restored as empty.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, possibly after another scope had set a
    // new one.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Held as a pointer, not copied, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

fs::path write_script(const fs::path& path, const std::string& body) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // That has to come before the script is run, since a file still open for writing cannot be
    // executed on Linux.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Both ways in: a session (lo_texts.py) and a conversion (lo_convert.py).
struct Ways {
    test::LibreOfficeTexts texts;
    test::LibreOfficeConversion conversion;
};

Ways ask_both_ways(const fs::path& folder) {
    // A braced list is evaluated from left to right, so the session runs before the conversion.
    return {test::libreoffice_texts({kDocument}), test::libreoffice_convert(kDocument, "pdf", folder / "converted")};
}

TEST(LibreOfficeHelper, ASofficeThatCannotStartFailsWithTheCause) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string soffice;
        std::vector<std::string> named;  // in the failure, in each way
    } cases[] = {
        {"a path that does not exist",
         "/nonexistent/soffice",
         {"cannot run /nonexistent/soffice", "No such file or directory"}},
        {"a program that ends at once, saying why",
         write_script(dir.path / "ends", "echo 'cannot open the profile: disk full' >&2\nexit 3\n").string(),
         {"ended with status 3", "cannot open the profile: disk full"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so the variable is restored before the next case sets its own
        // program.
        const ScopedEnv soffice("VANTOREL_SOFFICE", c.soffice);
        const Ways ways = ask_both_ways(dir.path);
        const std::pair<const char*, const test::LibreOfficeRun*> runs[] = {{"lo_texts.py", &ways.texts},
                                                                            {"lo_convert.py", &ways.conversion}};
        for (const auto& [script, run] : runs) {
            SCOPED_TRACE(script);
            // Without python3-uno there is no session to start.
            if (run == &ways.texts && run->missing == "python3-uno is not installed") continue;
            // A program named by the variable counts as present even when it cannot run. Were it
            // reported as missing, the tests would skip and hide the broken setup.
            EXPECT_TRUE(run->missing.empty()) << run->missing;
            // Tried twice, each try's cause shown.
            EXPECT_NE(run->failure.find("then:"), std::string::npos) << run->failure;
            for (const std::string& named : c.named)
                EXPECT_NE(run->failure.find(named), std::string::npos) << run->failure;
        }
    }
}

TEST(LibreOfficeHelper, WithoutSofficeTheTestIsSkippedWithTheReason) {
    test::TempDir dir;
    const ScopedEnv soffice("VANTOREL_SOFFICE", std::nullopt);
    // PATH names a folder with nothing in it, so a search by program name finds no soffice even on
    // a machine that has one.
    const ScopedEnv path("PATH", dir.path.string());
    const Ways ways = ask_both_ways(dir.path);
    EXPECT_EQ(ways.conversion.missing, "LibreOffice (soffice) is not installed");
    EXPECT_TRUE(ways.conversion.failure.empty()) << ways.conversion.failure;
    // lo_texts.py needs python3-uno before soffice.
    EXPECT_TRUE(ways.texts.missing == "LibreOffice (soffice) is not installed" ||
                ways.texts.missing == "python3-uno is not installed")
        << ways.texts.missing;
    EXPECT_TRUE(ways.texts.failure.empty()) << ways.texts.failure;
}

TEST(LibreOfficeHelper, AStartThatFailsOnceIsTriedAgain) {
    const test::CommandOutput found = test::run_command("command -v soffice");
    if (found.status != 0) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // The shell ends its answer with a newline, which would otherwise become part of the quoted
    // program path in the script below.
    std::string real = found.out;
    while (!real.empty() && real.back() == '\n') real.pop_back();
    test::TempDir dir;
    // The first start of each way dies as a first start on a new machine
    // sometimes does; the second is the real soffice.
    const fs::path marker = dir.path / "started";
    // With no marker file the script creates it, complains and exits with 81; with one it hands
    // over to the real program. exec keeps the arguments and lets the caller see soffice's own
    // exit status, and the quoting keeps a path with spaces in one piece.
    const fs::path flaky = write_script(dir.path / "flaky",
                                        "if [ ! -e \"$MARKER\" ]; then : > \"$MARKER\"; echo 'first start dies' >&2; "
                                        "exit 81; fi\nexec " +
                                            test::sh_quoted(real) + " \"$@\"\n");
    const ScopedEnv soffice("VANTOREL_SOFFICE", flaky.string());
    // The script inherits MARKER through the environment, so it must be set before either way
    // starts it.
    const ScopedEnv marker_env("MARKER", marker.string());

    const test::LibreOfficeTexts texts = test::libreoffice_texts({kDocument});
    VANTOREL_LIBREOFFICE_OR_SKIP(texts);
    EXPECT_EQ(texts.json.at(kDocument.string()).at("text").at(0), "Services Agreement");

    // The session has left the marker behind. If it stayed, the conversion's first start would go
    // straight to the real soffice and no second try would be tested.
    fs::remove(marker);
    const test::LibreOfficeConversion conversion = test::libreoffice_convert(kDocument, "pdf", dir.path / "out");
    ASSERT_TRUE(conversion.failure.empty()) << conversion.failure;
    EXPECT_EQ(conversion.converted, dir.path / "out" / "original.pdf");
    // The marker was removed above and the script alone creates it again, so its presence shows
    // that the first start did die and that the conversion came from a later one.
    EXPECT_TRUE(fs::exists(marker));
}

TEST(LibreOfficeHelper, ACaseOutsideTheLockedEntryFailsAndSaysWhereToNameIt) {
    // The outcome has to be a failure, not a missing program, or the tests would skip quietly. The
    // expected message holds the full name of this test, so renaming the suite or the case means
    // changing the text too.
    const ScopedEnv lock("VANTOREL_LIBREOFFICE_LOCK", "none");
    const test::LibreOfficeTexts texts = test::libreoffice_texts({kDocument});
    EXPECT_TRUE(texts.missing.empty());
    EXPECT_EQ(texts.failure,
              "this case drives LibreOffice from a CTest entry without the lock \"libreoffice\": name "
              "LibreOfficeHelper.ACaseOutsideTheLockedEntryFailsAndSaysWhereToNameIt in LIBREOFFICE of its "
              "folder's vantorel_test");
}

}  // namespace
}  // namespace vantorel
