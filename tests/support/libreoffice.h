#pragma once
// Every test that asks LibreOffice goes through here, to the scripts on
// tests/tools/lo_session.py: a missing LibreOffice or python3-uno skips the
// test with the reason, a LibreOffice that is there but fails fails it with
// the cause and what the script printed on its standard error.
//
//     const test::LibreOfficeTexts lo = test::libreoffice_texts({file});
//     VANTOREL_LIBREOFFICE_OR_SKIP(lo);
//     EXPECT_EQ(lo.json.at(file.string()).at("accept"), ...);
//
// Under CTest the LibreOffice cases run in entries of their own that hold
// the lock "libreoffice" (LIBREOFFICE in the folder's vantorel_test), so
// that no two soffice start at once; a case that drives LibreOffice from an
// entry without the lock fails and says where to name it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel::test {

// The exit status of a script on lo_session.py that found LibreOffice or
// python3-uno missing.
inline constexpr int kLibreOfficeMissing = 77;

struct LibreOfficeRun {
    std::string missing;  // soffice or python3-uno is not installed: the test skips with this
    std::string failure;  // LibreOffice is there but failed: the cause
    std::string out;      // the script's standard output
};

// What lo_texts.py prints: {FILE: {...}} (see the script).
struct LibreOfficeTexts : LibreOfficeRun {
    nlohmann::json json;
};

struct LibreOfficeConversion : LibreOfficeRun {
    std::filesystem::path converted;
};

// Skips the test when LibreOffice is missing; ends it as failed with the
// cause when LibreOffice failed. For the body of a test.
#define VANTOREL_LIBREOFFICE_OR_SKIP(run)                                                       \
    if (!(run).missing.empty()) GTEST_SKIP() << "LibreOffice was not asked: " << (run).missing; \
    ASSERT_TRUE((run).failure.empty()) << (run).failure

// One argument for /bin/sh, quoted.
inline std::string sh_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `script` (a path, or a name in tests/tools/) with the system's python
// (the one python3-uno belongs to) on the arguments. A script that exits with
// kLibreOfficeMissing may still have printed what it found without LibreOffice.
inline LibreOfficeRun run_libreoffice_script(const std::filesystem::path& script,
                                             const std::vector<std::string>& args) {
    LibreOfficeRun run;
    const char* lock = std::getenv("VANTOREL_LIBREOFFICE_LOCK");
    if (lock != nullptr && std::string(lock) != "held") {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        run.failure =
            std::string("this case drives LibreOffice from a CTest entry without the lock \"libreoffice\": ") +
            "name " + (info ? std::string(info->test_suite_name()) + "." + info->name() : "it") +
            " in LIBREOFFICE of its folder's vantorel_test";
        return run;
    }
    constexpr const char* python = "/usr/bin/python3";
    if (::access(python, X_OK) != 0) {
        run.missing = std::string(python) + " is not installed";
        return run;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-lo-stderr-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        run.failure = "cannot make a file for the standard error of " + script.string();
        return run;
    }
    ::close(fd);
    const std::filesystem::path errors = pattern;
    const std::filesystem::path path =
        script.is_absolute() ? script : std::filesystem::path(VANTOREL_SOURCE_DIR) / "tests/tools" / script;
    std::string command = std::string(python) + " " + sh_quoted(path.string());
    for (const std::string& arg : args) command += " " + sh_quoted(arg);
    command += " 2>" + sh_quoted(errors.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    int status = -1;
    if (pipe != nullptr) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
        status = ::pclose(pipe);
    }
    std::string err;
    {
        std::ifstream in(errors, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        err = text.str();
    }
    std::error_code ignored;
    std::filesystem::remove(errors, ignored);
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    if (pipe == nullptr) {
        run.failure = "cannot run " + command;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kLibreOfficeMissing) {
        run.missing = err.empty() ? "soffice or python3-uno is not installed" : err;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status)     ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                : WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                                      : "did not end normally";
        run.failure = script.filename().string() + " " + how + ": " +
                      (err.empty() ? "it printed nothing on its standard error" : err);
    }
    return run;
}

// lo_texts.py on the files (keys of the JSON: the paths as given); a file
// LibreOffice could not read is a failure naming it. With `save_resolved`,
// also saves each file after Accept All and after Reject All there.
inline LibreOfficeTexts libreoffice_texts(const std::vector<std::filesystem::path>& files,
                                          const std::filesystem::path& save_resolved = {}) {
    std::vector<std::string> args;
    if (!save_resolved.empty()) args = {"--save-resolved", save_resolved.string()};
    for (const auto& file : files) args.push_back(file.string());
    LibreOfficeTexts texts;
    static_cast<LibreOfficeRun&>(texts) = run_libreoffice_script("lo_texts.py", args);
    if (!texts.missing.empty() || !texts.failure.empty()) return texts;
    texts.json = nlohmann::json::parse(texts.out, nullptr, false);
    if (!texts.json.is_object()) {
        texts.failure = "lo_texts.py printed no JSON object: " + texts.out;
        return texts;
    }
    for (const auto& [file, entry] : texts.json.items()) {
        const std::string error = entry.value("lo_error", std::string("no lo_error"));
        if (!error.empty()) texts.failure += (texts.failure.empty() ? "" : "; ") + file + ": " + error;
    }
    return texts;
}

// LibreOffice's conversion of the file into `folder` as `format` ("pdf",
// "txt:Text (encoded):UTF8", "csv", "docx"), through lo_convert.py.
inline LibreOfficeConversion libreoffice_convert(const std::filesystem::path& file, const std::string& format,
                                                 const std::filesystem::path& folder) {
    LibreOfficeConversion conversion;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    static_cast<LibreOfficeRun&>(conversion) =
        run_libreoffice_script("lo_convert.py", {format, folder.string(), file.string()});
    if (!conversion.missing.empty() || !conversion.failure.empty()) return conversion;
    std::string printed = conversion.out;
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    conversion.converted = printed;
    if (printed.empty() || !std::filesystem::exists(conversion.converted))
        conversion.failure = "lo_convert.py printed no converted file: " + conversion.out;
    return conversion;
}

}  // namespace vantorel::test
