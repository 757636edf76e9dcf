#pragma once
// The documents report: each chosen document of a project compared across
// its pair of versions (the newest and the one it answers), all in one PDF
// report.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "operations/front_end.h"
#include "project/project.h"
#include "project/versions.h"
#include "redline/options.h"
#include "report/inputs.h"
#include "rounds/rounds.h"

namespace vantorel {

struct DocumentsReportRequest {
    DefaultComparisons comparisons{};  // the pairs compared and the documents left out
    std::filesystem::path pdf{};
    std::string title{};
    CompareOptions options{};
    ReportOptions report{};
};

// The pairs of the chosen documents (every document when none is chosen).
// Error: "no document has two versions to compare" with the reasons the
// documents were left out (always in brackets for the MCP server).
Result<DefaultComparisons> documents_to_report(const Project& project, const std::vector<std::size_t>& chosen,
                                               FrontEnd front);

// How a front end refuses a report over a compared version: in its own
// words (given the PDF path and the document's name), and whether the
// project's other versions are refused too, in the guard's words.
struct ReportOverwrite {
    std::string (*refusal)(const std::filesystem::path& pdf, std::string_view document) = nullptr;
    bool other_versions_refused = true;
};

// A report over one of the compared versions (tried pair by pair, the
// original first) is refused in the front end's words; over anything else
// guard_outputs keeps, as guard_outputs refuses it.
Status check_report_path(const Project& project, const DocumentsReportRequest& request, const ReportOverwrite& rule);

Result<std::vector<ComparisonSummary>> run_documents_report(const Project& project,
                                                            const DocumentsReportRequest& request);

// {"pdf", "title", "documents", "skipped"}, a compared document's entry as
// each front end gives it.
nlohmann::ordered_json documents_report_json(const Project& project, const DocumentsReportRequest& request,
                                             const std::vector<ComparisonSummary>& summaries, FrontEnd front);

// "Wrote {pdf} ({n} documents in the report)", a line for each document
// compared and for each left out.
std::string documents_report_text(const Project& project, const DocumentsReportRequest& request,
                                  const std::vector<ComparisonSummary>& summaries);

// One compared document of a project report on the command line: the counts
// without the list of changes, then "document", "number" (position + 1),
// "original", "revised".
nlohmann::ordered_json project_report_row(std::size_t position, std::string_view name,
                                          const std::optional<std::string>& original_caption,
                                          const std::optional<std::string>& revised_caption,
                                          const ComparisonSummary& comparison);

}  // namespace vantorel
