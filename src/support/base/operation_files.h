#pragma once
// The files an operation reads and writes, known before it runs, and the
// refusal of an output that would replace one of them. Every operation that
// writes (a comparison, a check, an export of the window) states its files
// this way, so the comparison's pipeline and the output guard above it share
// one record and one first check.

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace vantorel {

// A file an operation reads or writes, with what it is to the user ("the
// original document", "the PDF report").
struct OperationFile {
    std::filesystem::path path{};
    std::string role{};
};

// An output refused in words of the operation's own when it is the same
// file as `file` (an input, or another output): the words its users are
// told, where the guard's would name the files otherwise.
struct WordedRefusal {
    std::filesystem::path output{};
    std::filesystem::path file{};
    std::string text{};
};

// What an operation reads and what it writes, known before it runs.
struct OperationFiles {
    std::vector<OperationFile> inputs{};
    std::vector<OperationFile> outputs{};
    std::vector<WordedRefusal> worded{};  // tried first, in order
    // False: of the versions of the project the operation works on, only
    // those among the inputs are held against the outputs.
    bool own_versions_guarded = true;
};

// Writing an output over an input, or one output over another, would
// destroy a document the user still needs: refused before anything is read
// or written, each output in turn against every input, then against the
// outputs before it. Errors: "{output} {path} is the same file as {input}
// {path}; choose another path", "{output} and {output} are the same file
// {path}; choose two paths".
Status refuse_overwrites(const OperationFiles& files);

}  // namespace vantorel
