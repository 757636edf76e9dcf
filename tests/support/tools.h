#pragma once
// Running the tools users open our outputs with (python-docx, openpyxl,
// qpdf, poppler): whether a tool is there, and what a command prints. A test
// that needs a missing tool skips with a message. LibreOffice is asked
// through support/libreoffice.h.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantorel::test {

struct CommandOutput {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;  // standard output
};

inline CommandOutput run_command(const std::string& command) {
    CommandOutput result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline bool have_command(const std::string& name) {
    return std::system(("command -v '" + name + "' >/dev/null 2>&1").c_str()) == 0;
}

// Whether the system's python can import the module.
inline bool have_python_module(const std::string& module) {
    return std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
}

inline std::string shell_quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace vantorel::test
