#pragma once
// The files an operation reads and writes, known before it runs, and the
// refusal of an output that would replace one of them. Every operation that
// writes (a comparison, a check, an export of the window) states its files
// this way, so the comparison's pipeline and the output guard above it share
// one record and one first check.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

// What an output is written as. An output is written only to a name of
// its kind's extension, and replaces only a file that already is of that
// kind, so that no path an assistant or a slip of the hand gives can make a
// writer replace a script, a configuration file or a text.
enum class OutputKind {
    WordDocument,  // .docx
    Pdf,           // .pdf
    Spreadsheet,   // .xlsx
    Markdown,      // .md
};

// ".docx", ".pdf", ".xlsx", ".md".
std::string_view output_extension(OutputKind kind);

// "Word document", "PDF file", "spreadsheet", "Markdown file".
std::string_view output_kind_name(OutputKind kind);

// A file an operation reads or writes, with what it is to the user ("the
// original document", "the PDF report"). An output names the kinds it may
// be written as, told apart by the extension; none: any name (inputs).
struct OperationFile {
    std::filesystem::path path{};
    std::string role{};
    std::vector<OutputKind> kinds{};
};

// The kind among `kinds` whose extension the path's name ends with (in
// any case), if any.
std::optional<OutputKind> output_kind_of(const std::filesystem::path& path, const std::vector<OutputKind>& kinds);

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
