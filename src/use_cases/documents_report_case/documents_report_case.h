#pragma once
// The documents report: each chosen document of a project compared across
// its pair of versions (the newest and the one it answers), all in one PDF
// report.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/redline/options.h"
#include "outputs/combined_reports/combined_reports.h"
#include "outputs/report/inputs.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "support/base/result.h"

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

// Error: ErrorKind::NothingToCompare, "no document has two versions to
// compare", with the reasons the documents were left out.
Result<ReportedDocuments> documents_to_report(const Project& project, const std::vector<std::size_t>& chosen);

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

// Errors: "there is no document to compare", "could not open {revised}",
// "comparing {document}" above a comparison's error, those of the report,
// "writing {pdf}".
Result<std::vector<ComparisonSummary>> compare_project_documents(const std::string& project_name,
                                                                 const std::vector<VersionPair>& pairs,
                                                                 const std::filesystem::path& pdf,
                                                                 const CompareOptions& options,
                                                                 const ReportOptions& report_options,
                                                                 const std::optional<std::filesystem::path>& reviews);

}  // namespace vantorel
