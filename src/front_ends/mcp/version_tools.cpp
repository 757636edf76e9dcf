// compare_versions, check_untracked_changes and export_documents_report:
// comparisons of the versions a project names.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "front_ends/mcp/compare_tool.h"
#include "front_ends/mcp/tools.h"
#include "front_ends/results/documents_report_results.h"
#include "front_ends/results/untracked_results.h"
#include "records/project/documents.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "support/base/defaults.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/documents_report_case/documents_report_case.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// The texts of "also_from". Errors: "also_from must be an array of version
// names", "also_from holds version names".
Result<std::vector<std::string>> also_from_arg(const Json& arguments) {
    // Absent, null and an empty array all give an empty list, which tool_compare_versions takes as
    // a plain comparison of two versions. The texts are not resolved to versions here, so an
    // unknown name still passes.
    std::vector<std::string> texts;
    if (const Json* list = given_arg(arguments, "also_from")) {
        if (!list->is_array()) return fail("also_from must be an array of version names");
        for (const Json& item : *list) {
            if (!item.is_string()) return fail("also_from holds version names");
            texts.push_back(item.get<std::string>());
        }
    }
    return texts;
}

}  // namespace

// Resolves the project, the document and the two versions in turn, then rewrites the arguments
// into those of a file comparison and lets run_comparison_tool or compare_files_tool do the work.
// The project's own facts are added to their JSON afterwards.
Result<Json> tool_compare_versions(const Json& arguments, ToolNotes& notes) {
    auto project = resolve_project_arg(arguments, notes);
    if (!project) return fail(std::move(project.error()));
    auto document = document_arg(*project, arguments);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;
    VANTOREL_ASSIGN_OR_RETURN(auto compared, compared_versions_arg(*project, d, arguments, notes));
    // These are indices from 0. The last member, the earlier versions, stays empty unless
    // `also_from` fills it below.
    ProjectVersions versions{d, compared.original, compared.revised, {}};

    // The comparison reads the versions' paths as a file comparison reads its arguments.
    Json derived = arguments;
    // What remains, such as `output`, `pdf`, `author` or `max_changes`, reaches the comparison as
    // the caller gave it. `original` and `revised` are then set from the versions, replacing any
    // the caller passed.
    for (const char* key : {"project", "document", "from", "to", "also_from"}) derived.erase(key);
    derived["original"] = display_path(version_path(*project, d, versions.original));
    derived["revised"] = display_path(version_path(*project, d, versions.revised));
    const CompareDocumentsRequest request = project_comparison_request(*project, versions);

    // Read before any comparison is run, so that a malformed list costs no work.
    VANTOREL_ASSIGN_OR_RETURN(auto also_from, also_from_arg(arguments));
    const std::filesystem::path reviews = reviews_dir(*project);
    // The carry names the `from` and `to` versions themselves, and stays so when `also_from` puts
    // another version's path in `original` below.
    const CommentCarry carry{version_path(*project, d, versions.original), version_path(*project, d, versions.revised),
                             reviews, reviews};
    Result<ToolComparison> result;
    if (also_from.empty()) {
        result = run_comparison_tool(derived, request.untracked, &*project, carry);
    } else {
        auto earlier = earlier_project_versions(*project, d, versions.original, versions.revised, also_from);
        if (!earlier) return fail(std::move(earlier.error()));
        versions.earlier = std::move(*earlier);
        // With several earlier versions, the first of them becomes the original. The request is
        // built again because only now does `versions` hold the list; its `earlier`,
        // `earlier_numbers` and `reviews` go along as one EarlierVersions.
        derived["original"] = display_path(version_path(*project, d, versions.earlier.front()));
        const CompareDocumentsRequest several = project_comparison_request(*project, versions);
        result = compare_files_tool(derived, UntrackedChanges::Unmarked,
                                    EarlierVersions{several.earlier, several.earlier_numbers, several.reviews},
                                    &*project, carry);
    }
    if (!result) return fail(std::move(result.error()));
    Json& json = result->json;

    // The version reported as the original is the one compared as `original`: the first earlier
    // one when there are some, else `from`. Callers count from 1, so index 2 is told as version 3.
    const std::size_t shown = versions.earlier.empty() ? versions.original : versions.earlier.front();
    json["document"] = project->documents.at(d).name;
    json["original_version"] = shown + 1;
    json["original_title"] = version_display_name(*project, d, shown);
    json["revised_version"] = versions.revised + 1;
    json["revised_title"] = version_display_name(*project, d, versions.revised);
    add_carried_comments(*result);
    // `json` refers into `result`, so what was written there above is already in it; without the
    // move the whole tree would be copied.
    return std::move(json);
}

// The arguments are all read before prepare_project_check, so a bad one fails before the check is
// prepared. The check then runs on the request that step made, and `max_changes` only reaches the
// JSON built from its report.
Result<Json> tool_check_untracked_changes(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    auto document = document_arg(project, arguments);
    if (!document) return fail(std::move(document.error()));
    ProjectCheckRequest request{.document = *document};
    VANTOREL_ASSIGN_OR_RETURN(auto version, string_arg(arguments, "version"));
    request.received = version.value_or("latest");
    auto against = string_arg(arguments, "against");
    if (!against) return fail(std::move(against.error()));
    request.against = std::move(*against);
    // Slot and key go by index: `output` fills the redline path, `pdf` the PDF path. The pointers
    // lead into `request`, which must stay in place until the loop ends.
    std::optional<std::filesystem::path>* outputs[2] = {&request.outputs.redline, &request.outputs.pdf};
    const char* const keys[2] = {"output", "pdf"};
    for (int i = 0; i < 2; ++i) {
        VANTOREL_ASSIGN_OR_RETURN(auto text, string_arg(arguments, keys[i]));
        // Only an absent or null text is passed over. An empty one goes on to expand_home, whose
        // error ends the call, unlike the report tool's `pdf`, where a blank text means the
        // default path.
        if (!text) continue;
        VANTOREL_ASSIGN_OR_RETURN(auto path, expand_home(*text));
        *outputs[i] = std::move(path);
    }
    VANTOREL_ASSIGN_OR_RETURN(auto ignore_formatting, bool_arg(arguments, "ignore_formatting"));
    // The argument is the reverse of the setting: absent or false gives track_formatting true, and
    // true gives false.
    request.track_formatting = !ignore_formatting.value_or(false);
    VANTOREL_ASSIGN_OR_RETURN(auto max_changes, max_changes_arg(arguments));

    auto check = prepare_project_check(project, request);
    if (!check) return fail(tool_error(std::move(check.error())));
    // Noted before the check runs, so that the warnings are told even when it fails.
    for (const std::string& warning : check->passed_over) notes.push_back("warning: " + warning);
    VANTOREL_ASSIGN_OR_RETURN(auto report, run_untracked_check(check->request));
    return project_check_json(project, *check, report, max_changes);
}

std::filesystem::path default_documents_report_path(const Project& project) {
    // The name is free text from the project file: made safe the way the
    // project file's own name is, so that "/" or ".." cannot lead the report
    // out of the matter folder.
    const std::string name = safe_file_name(trim_whitespace(project.name), "Project");
    return project_folder(project) / report_file_name(name);
}

Result<Json> tool_export_documents_report(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    std::vector<std::size_t> chosen;
    if (const Json* list = given_arg(arguments, "documents")) {
        if (!list->is_array()) return fail("documents must be an array of document names");
        for (const Json& item : *list) {
            if (!item.is_string()) return fail("documents holds document names");
            auto document = resolve_document(project, item.get_ref<const std::string&>());
            if (!document) return fail(std::move(document.error()));
            // The same document named twice, say once by number and once by folder, is reported
            // once, at the place of its first mention.
            if (std::find(chosen.begin(), chosen.end(), *document) == chosen.end()) chosen.push_back(*document);
        }
    }
    // An empty `chosen`, from no list or an empty one, leaves the choice of documents to
    // documents_to_report.
    auto reported = documents_to_report(project, chosen);
    if (!reported) return fail(tool_error(std::move(reported.error())));
    for (const std::string& warning : reported->passed_over) notes.push_back("warning: " + warning);

    VANTOREL_ASSIGN_OR_RETURN(auto title, filled_string_arg(arguments, "title"));
    DocumentsReportRequest request{std::move(reported->comparisons), {}, title.value_or(project.name), {}, {}};
    auto pdf = filled_string_arg(arguments, "pdf");
    if (!pdf) return fail(std::move(pdf.error()));
    if (*pdf) {
        VANTOREL_ASSIGN_OR_RETURN(auto expanded, expand_home(**pdf));
        request.pdf = std::move(expanded);
    } else {
        request.pdf = default_documents_report_path(project);
    }
    // A report over an older version that is not compared is the caller's choice here.
    const ReportOverwrite overwrite{[](const std::filesystem::path& pdf, std::string_view document) {
                                        return fmt::format(
                                            "the PDF report {} would overwrite a version of {}; "
                                            "choose another path",
                                            display_path(pdf), document);
                                    },
                                    false};
    // Checked once the PDF's place is settled and before run_documents_report, so that a refused
    // path stops the call before the report is made.
    VANTOREL_TRY(check_report_path(project, request, overwrite));

    VANTOREL_ASSIGN_OR_RETURN(auto author, string_arg(arguments, "author"));
    VANTOREL_ASSIGN_OR_RETURN(auto ignore_formatting, bool_arg(arguments, "ignore_formatting"));
    auto changes_only = bool_arg(arguments, "pdf_changes_only");
    if (!changes_only) return fail(std::move(changes_only.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto with_comments, bool_arg(arguments, "pdf_comments"));
    request.options = compare_options_now(author, !ignore_formatting.value_or(false));
    request.report =
        ReportOptions{.changes_only = changes_only->value_or(false), .word_comments = with_comments.value_or(true)};
    VANTOREL_ASSIGN_OR_RETURN(auto summaries, run_documents_report(project, request));
    return documents_report_json(project, request, summaries, true);
}

}  // namespace vantorel
