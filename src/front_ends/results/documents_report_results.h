#pragma once
// What the command line and the MCP server show of a project's documents
// report.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "use_cases/documents_report_case/documents_report_case.h"

namespace vantorel {

// {"pdf", "title", "documents", "skipped"}: each compared document as a row
// of counts with the versions' captions (project_report_row), or, with
// paths, with both versions' paths and titles.
nlohmann::ordered_json documents_report_json(const Project& project, const DocumentsReportRequest& request,
                                             const std::vector<ComparisonSummary>& summaries, bool with_paths);

// "Wrote {pdf} ({n} documents in the report)", a line for each document
// compared and for each left out.
std::string documents_report_text(const Project& project, const DocumentsReportRequest& request,
                                  const std::vector<ComparisonSummary>& summaries);

// One compared document of a project report: the counts without the list of
// changes, then "document", "number" (position + 1), "original", "revised".
nlohmann::ordered_json project_report_row(std::size_t position, std::string_view name,
                                          const std::optional<std::string>& original_caption,
                                          const std::optional<std::string>& revised_caption,
                                          const ComparisonSummary& comparison);

}  // namespace vantorel
