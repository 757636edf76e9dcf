#pragma once
// The documents report: one PDF of the open project with, behind an
// overview, each document's latest version compared with the version it
// answers. The entries of the project menu's submenu (with the documents
// the user left out), the submenu, the start (what it copies of the window
// and the settings) and the background job; the save dialog, the refusal
// and the notice are the export flow's.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "records/project/project.h"
#include "records/project/versions.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/exports/export_flow.h"
#include "use_cases/documents_report_case/documents_report_case.h"

namespace vantorel {

struct WindowState;
struct Services;

// One document of the submenu.
struct DocumentsReportEntry {
    std::string folder;  // the document's folder as the project file stores it
    std::string label;   // "{document} ({revised} with {original})", the version numbers
    bool included = true;

    bool operator==(const DocumentsReportEntry&) const = default;
};

// One entry per document that has two versions to compare, in project
// order; a document whose folder text is in `excluded` is not included.
std::vector<DocumentsReportEntry> documents_report_entries(const Project& project,
                                                           const std::set<std::string>& excluded);

// The entries of the open project with the window's left-out documents;
// empty without a project.
std::vector<DocumentsReportEntry> documents_report_entries(const WindowState& view);

// Leaves the document with that folder text out of the report, or takes it
// back in; the choice outlives the project.
void toggle_report_folder(WindowState& view, const Services& services, const std::string& folder);

// What the job owns, copied when the export starts.
struct DocumentsReportInputs {
    Project project;
    DocumentsReportRequest request;  // its PDF the target the job is given
};

// Nothing without a project, or without a document to compare that is not
// left out; otherwise the save dialog for "{project}-comparison.pdf" beside
// the project file.
void start_documents_report(WindowState& view, const Services& services);

// Compares every pair and writes the report; a pair whose Word comments
// cannot be read goes without them, which the outcome says. Errors: those
// of the comparisons ("comparing {document}") and of the write.
ExportOutcome documents_report_job(const DocumentsReportInputs& inputs, const std::filesystem::path& target);

// The project menu's "Export PDF of documents": "Each document's latest
// version with the one it answers", a check item per entry, a separator and
// "Export PDF…" (disabled when every document is left out); nothing when
// there is no entry.
void documents_report_menu(std::vector<MenuEntryModel>& menu, const std::vector<DocumentsReportEntry>& entries);

}  // namespace vantorel
