#pragma once
// untracked: a returned draft checked against the version sent for changes
// made without tracking, the redline and report of those changes written
// when asked; the same for two versions of a project document.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "operations/front_end.h"
#include "pipeline/pipeline.h"
#include "project/project.h"
#include "redline/options.h"
#include "untracked/untracked.h"

namespace vantorel {

struct UntrackedCheckRequest {
    std::filesystem::path sent{};
    std::filesystem::path received{};
    ComparisonOutputs outputs{};
    CompareOptions options{};  // stamped now
};

// The draft sent, the received one; the redline and the report. Refused
// first in these words: "{output} would overwrite a version; choose another
// path", "the PDF report and the redline cannot be the same file".
OperationFiles operation_files(const UntrackedCheckRequest& request);

// Errors: an output that would replace an input or the other output (before
// anything is read), those of the check and of writing its outputs.
Result<UntrackedReport> run_untracked_check(const UntrackedCheckRequest& request);

// The command line's JSON: the findings, then "output" and "pdf" when written.
nlohmann::ordered_json untracked_check_json(const UntrackedCheckRequest& request, const UntrackedReport& report);

// The command line's account: the tracked changes by each side, the changes
// made without tracking (or that there are none) and what was written.
std::string untracked_check_text(const UntrackedCheckRequest& request, const UntrackedReport& report);

// The versions of a project document the check reads.
struct CheckedVersions {
    std::size_t document = 0;
    std::size_t sent = 0;
    std::size_t received = 0;
};

// The version sent, by name, else the last one from our party before the
// received one. Errors: those of resolve_version_name, the project naming no
// party of ours (worded for each front end), "no version from {party} comes
// before {received}", "choose two different versions".
Result<CheckedVersions> checked_versions(const Project& project, std::size_t document, std::size_t received,
                                         const std::optional<std::string>& sent, FrontEnd front);

// The request for the versions; the outputs are the caller's to set.
UntrackedCheckRequest project_check_request(const Project& project, const CheckedVersions& versions,
                                            bool track_formatting, std::string author = "vantorel");

// The MCP server's JSON: the document and both versions, the findings with
// at most `max_changes` changes, then "output" and "pdf" when written.
nlohmann::ordered_json project_check_json(const Project& project, const CheckedVersions& versions,
                                          const UntrackedCheckRequest& request, const UntrackedReport& report,
                                          std::size_t max_changes);

// White space runs made one blank and both ends trimmed; a text of more than
// `limit` characters keeps its first `limit` and gets "…".
std::string clip_text(std::string_view text, std::size_t limit);

}  // namespace vantorel
