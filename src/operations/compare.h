#pragma once
// compare: two files into a redline and/or a PDF report, or one revised file
// against several earlier versions in one report; the same for versions of
// a project document, with their numbers; and the carrying of the
// original's open text comments to the revised document that goes with a
// comparison.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "comment_view/listings.h"
#include "operations/front_end.h"
#include "pipeline/pipeline.h"
#include "project/project.h"
#include "redline/options.h"
#include "redline/state.h"
#include "report/inputs.h"
#include "rounds/rounds.h"
#include "untracked/marks.h"

namespace vantorel {

struct ComparisonRequest {
    std::filesystem::path original{};
    std::filesystem::path revised{};
    ComparisonOutputs outputs{};
    CompareOptions options{};
    ReportOptions report{};
    bool mark_untracked = false;  // two files only
    // Two files only: each listed change gets "change", the number (from 1)
    // that the report, issue links and turns give it.
    bool number_changes = false;
    // Several earlier versions in one report, newest first (the original
    // among them); empty for a comparison of two files.
    std::vector<EarlierVersion> earlier{};
    // The earlier versions' numbers, when they are versions of a project.
    std::vector<std::uint64_t> earlier_numbers{};
    // The folder whose stored reviews a report of several comparisons shows.
    std::optional<std::filesystem::path> reviews{};
};

struct ComparisonResult {
    DocumentKind kind = DocumentKind::Word;
    RedlineSummary summary{};                      // of two files, or of the first comparison with an earlier version
    std::optional<UntrackedFindings> untracked{};  // of two files, when marked
    std::vector<ComparisonSummary> comparisons{};  // one per earlier version
    std::vector<std::optional<std::size_t>> change_numbers{};  // per listed change, when numbered
};

// The files of each comparison the request makes: the two documents, or
// each earlier version with the revised one; the redline and the report.
std::vector<OperationFiles> operation_files(const ComparisonRequest& request);

// Errors: an output that would replace an input or the other output (before
// anything is read), "comparing with several earlier versions writes a PDF
// report: give --pdf", and those of the comparisons and of writing their
// outputs.
Result<ComparisonResult> run_comparison(const ComparisonRequest& request);

// The JSON of a comparison as each front end gives it; the MCP server lists
// at most `max_changes` changes.
nlohmann::ordered_json comparison_json(const ComparisonRequest& request, const ComparisonResult& result, FrontEnd front,
                                       std::size_t max_changes);

// "Wrote {paths} ({counts})" and what was made without tracking, or the
// line of each comparison with an earlier version; the redline's notes as
// warnings.
Printout comparison_text(const ComparisonRequest& request, const ComparisonResult& result);

// "{} insertions, {} deletions, {} moves, {} formatting changes".
std::string counts_text(const RedlineSummary& summary);

// The output path, then the PDF path, each when given, joined by " and ".
std::string written_paths(const std::optional<std::filesystem::path>& output,
                          const std::optional<std::filesystem::path>& pdf);

// The comparison's summary with every change, then "original",
// "original_title" and, when given, "original_version".
nlohmann::ordered_json earlier_comparison_row(const ComparisonSummary& comparison, const EarlierVersion& earlier,
                                              std::optional<std::uint64_t> version_number);

// The versions of a project document a comparison takes: the revised one,
// the original and, for a report of several, every earlier version newest
// first (the original among them).
struct ProjectVersions {
    std::size_t document = 0;
    std::size_t original = 0;
    std::size_t revised = 0;
    std::vector<std::size_t> earlier{};
};

// The original, then each named version ("base": the version the revised
// one answers), without repeats, newest first. Errors: "{revised} has no
// base version", those of resolve_version_name, "{revised} is the version
// compared; name an earlier one".
Result<std::vector<std::size_t>> earlier_project_versions(const Project& project, std::size_t document,
                                                          std::size_t original, std::size_t revised,
                                                          const std::vector<std::string>& names);

// The request for the versions: their paths, the untracked marks when the
// revised version is a draft from the other side answering the original,
// and for several the earlier versions' entries, numbers and the project's
// reviews folder; the outputs and options are the caller's to set.
ComparisonRequest project_comparison_request(const Project& project, const ProjectVersions& versions);

// The comparison's JSON with the versions' numbers (and, for the MCP server,
// their titles).
nlohmann::ordered_json project_comparison_json(const Project& project, const ProjectVersions& versions,
                                               const ComparisonRequest& request, const ComparisonResult& result,
                                               FrontEnd front, std::size_t max_changes);

// What carrying the original's open text comments to the revised Word
// document did. None for a presentation, when there was nothing to carry and
// on any failure: a comparison never fails for its comments.
std::optional<CarryReport> carry_comments_quietly(const std::filesystem::path& original,
                                                  const std::filesystem::path& revised,
                                                  const std::filesystem::path& original_folder,
                                                  const std::filesystem::path& revised_folder);

}  // namespace vantorel
