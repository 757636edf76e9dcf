#pragma once
// The key-changes memo as a portrait A4 Word document with its own
// paragraph styles, and the export that writes the memo as .docx or PDF
// by the output path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/key_changes/excerpt.h"
#include "outputs/key_changes/memo.h"
#include "support/base/result.h"

namespace vantorel {

Result<std::string> memo_docx(const KeyChangesMemo& memo);

// Chooses the form by the extension, builds the bytes and writes them
// atomically. Errors, in this order: memo_format's, the writer's, the write's.
Status write_key_changes_memo(const KeyChangesMemo& memo, const std::filesystem::path& path);

// The memo of the comparison built (build_key_changes_memo) and written to
// the path; the memo. A path naming a version of the project is refused,
// as the memo would replace it: "the key-changes memo would overwrite a
// version of {document}; choose another file". Then the errors of
// write_key_changes_memo.
Result<KeyChangesMemo> export_key_changes_memo(const Project& project, const VersionComparison& comparison,
                                               const IssueList& issues, std::optional<std::string_view> status,
                                               const std::filesystem::path& path);

// The paragraph builders (XML text). `properties` is the inside of a w:rPr.
std::string memo_runs(std::string_view text, std::string_view properties);
std::string memo_paragraph(std::string_view style, std::string_view text, std::string_view properties = {});
std::string labelled_paragraph(std::string_view style, std::string_view label, std::string_view text);
std::string excerpt_paragraph(std::string_view style, const std::string* label, const std::vector<ExcerptPiece>& pieces,
                              bool formatting_only);
// The styles part of the memo.
std::string memo_styles_part();

}  // namespace vantorel
