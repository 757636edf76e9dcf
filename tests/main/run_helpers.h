#pragma once
// What the tests of the program share: a scratch folder, the program run
// in-process with its two streams captured, the program run as a process,
// and the bundled examples.

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "front_ends/runners/console.h"
#include "front_ends/runners/dispatch.h"

namespace vantorel::test_support {

namespace fs = std::filesystem;

inline const fs::path kExamples = fs::path(VANTOREL_SOURCE_DIR) / "examples";
inline const fs::path kFixtures = fs::path(VANTOREL_FIXTURES);
inline const fs::path kOriginal = kExamples / "original.docx";
inline const fs::path kRevised = kExamples / "revised.docx";

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vantorel-main-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        if (!std::getenv("VANTOREL_KEEP_TEST_FILES")) fs::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline bool have_tool(const char* name) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The program's main in this process, both streams captured.
inline RunResult run(const std::vector<std::string>& args) {
    char* out_data = nullptr;
    std::size_t out_size = 0;
    char* err_data = nullptr;
    std::size_t err_size = 0;
    std::FILE* out = ::open_memstream(&out_data, &out_size);
    std::FILE* err = ::open_memstream(&err_data, &err_size);
    Console console{out, err};
    RunResult result;
    result.status = run_vantorel(args, console);
    std::fclose(out);
    std::fclose(err);
    result.out.assign(out_data, out_size);
    result.err.assign(err_data, err_size);
    std::free(out_data);
    std::free(err_data);
    return result;
}

struct ProcessRun {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // the exit status, or the signal
    std::string err;
};

// The program as a process, its standard output the given descriptor (or a
// file beside the error text when -1), SIGPIPE at its default so that only
// the program's own handling keeps it alive.
inline ProcessRun run_program(const std::vector<std::string>& args, const fs::path& scratch, int out_fd = -1) {
    const fs::path err_path = scratch / "program.err";
    const fs::path out_path = scratch / "program.out";
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err_fd, 2);
        const int fd = out_fd >= 0 ? out_fd : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        std::vector<char*> argv;
        std::string program = VANTOREL_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProcessRun result;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    result.err = read_bytes(err_path);
    return result;
}

// The names in a folder, sorted.
inline std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The keys of a JSON object, in their order.
inline std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// The lines of a program's output, which ends with a line feed.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text ends with a line feed";
    return lines;
}

}  // namespace vantorel::test_support
