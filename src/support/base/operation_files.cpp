/*
 * Ties kinds of output file to their extensions and display names, and refuses a set of paths in
 * which writing an output would replace an input or another output. The kind is read from the
 * path's text alone, while the overwrite check leaves it to same_file whether two paths mean one
 * file.
 */
#include "support/base/operation_files.h"

#include <cstddef>

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"

namespace vantorel {

std::string_view output_extension(OutputKind kind) {
    switch (kind) {
    case OutputKind::WordDocument: return ".docx";
    case OutputKind::Pdf: return ".pdf";
    case OutputKind::Spreadsheet: return ".xlsx";
    case OutputKind::Markdown: return ".md";
    }
    // Reached only by a value that none of the cases names.
    return "";
}

std::string_view output_kind_name(OutputKind kind) {
    switch (kind) {
    case OutputKind::WordDocument: return "Word document";
    case OutputKind::Pdf: return "PDF file";
    case OutputKind::Spreadsheet: return "spreadsheet";
    case OutputKind::Markdown: return "Markdown file";
    }
    return "";
}

// The extension keeps its dot and is the last one only: "a.docx.MD" gives ".MD", which matches
// Markdown if `kinds` lists it. A file named just ".pdf" has no extension, so it gives none.
std::optional<OutputKind> output_kind_of(const std::filesystem::path& path, const std::vector<OutputKind>& kinds) {
    const std::string extension = display_path(path.extension());
    for (OutputKind kind : kinds)
        if (equal_ignoring_ascii_case(extension, output_extension(kind))) return kind;
    return std::nullopt;
}

// The first clash found is the one reported, inputs before output pairs. Two inputs may be the
// same file, since they are not compared.
Status refuse_overwrites(const OperationFiles& files) {
    for (const OperationFile& output : files.outputs)
        for (const OperationFile& input : files.inputs)
            if (same_file(output.path, input.path))
                return fail(fmt::format("{} {} is the same file as {} {}; choose another path", output.role,
                                        display_path(output.path), input.role, display_path(input.path)));
    // With j below i, no output meets itself and each pair is compared once: three outputs give
    // (1,0), (2,0), (2,1).
    for (std::size_t i = 0; i < files.outputs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(files.outputs[j].path, files.outputs[i].path))
                return fail(fmt::format("{} and {} are the same file {}; choose two paths", files.outputs[j].role,
                                        files.outputs[i].role, display_path(files.outputs[j].path)));
    return {};
}

}  // namespace vantorel
