#pragma once
// The documents report: each chosen document of a project compared across
// its pair of versions (the newest and the one it answers), all in one PDF
// report.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "operations/refusal.h"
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

// The pairs of the chosen documents (every document when none is chosen),
// and the warnings of the versions passed over in choosing each pair.
struct ReportedDocuments {
    DefaultComparisons comparisons{};
    std::vector<std::string> passed_over{};
};

// Error: Refusal::NothingToCompare, "no document has two versions to
// compare", with the reasons the documents were left out.
OperationResult<ReportedDocuments> documents_to_report(const Project& project, const std::vector<std::size_t>& chosen);

// A report over one of the compared versions, or over any other version of
// the project, is refused as guard_outputs refuses it.
Status check_report_path(const Project& project, const DocumentsReportRequest& request);

Result<std::vector<ComparisonSummary>> run_documents_report(const Project& project,
                                                            const DocumentsReportRequest& request);

}  // namespace vantorel
