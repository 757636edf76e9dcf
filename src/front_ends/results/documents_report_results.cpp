/*
 * Describes a report covering several documents, as JSON or as text. Both forms walk the compared
 * pairs and their summaries side by side by index, stopping at the end of the shorter list, and
 * then name the documents left out with the reason. In the JSON, with_paths chooses the entry for
 * a pair: server_entry gives file paths and captions, project_report_row gives captions alone.
 * Both copy their figures from comparison_summary_json.
 */
#include "front_ends/results/documents_report_results.h"

#include <algorithm>

#include <fmt/format.h>

#include "records/project/documents.h"
#include "support/base/file.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

Json caption_json(const std::string& caption) { return caption.empty() ? Json(nullptr) : Json(caption); }

Json server_entry(const DocumentPair& compared, const ComparisonSummary& comparison) {
    const VersionPair& pair = compared.pair;
    // Only figures are taken from this summary, so it is asked for with a limit of 0 changes. They
    // are read with at(), which throws on a missing key; the untracked ones are therefore read
    // only when the comparison has untracked findings.
    const Json counts = comparison_summary_json(comparison, 0);
    Json entry = Json::object();
    entry["document"] = pair.document;
    entry["number"] = compared.document + 1;
    entry["original"] = display_path(pair.original);
    entry["original_title"] = caption_json(pair.original_caption);
    entry["revised"] = display_path(pair.revised);
    entry["revised_title"] = caption_json(pair.revised_caption);
    for (const char* key : {"changed_rows", "insertions", "deletions", "formatting_changes", "moves"})
        entry[key] = counts.at(key);
    if (comparison.untracked)
        for (const char* key : {"untracked_changes", "untracked_rows", "sides_uncertain"}) entry[key] = counts.at(key);
    return entry;
}

}  // namespace

Json documents_report_json(const Project& project, const DocumentsReportRequest& request,
                           const std::vector<ComparisonSummary>& summaries, bool with_paths) {
    const std::vector<DocumentPair>& pairs = request.comparisons.pairs;
    Json json = Json::object();
    json["pdf"] = display_path(request.pdf);
    json["title"] = request.title;
    Json documents = Json::array();
    for (std::size_t i = 0; i < summaries.size() && i < pairs.size(); ++i) {
        const VersionPair& pair = pairs[i].pair;
        // The two kinds of entry treat an empty caption differently: server_entry shows null,
        // while project_report_row receives it as a set value and shows an empty string.
        if (with_paths)
            documents.push_back(server_entry(pairs[i], summaries[i]));
        else
            documents.push_back(project_report_row(pairs[i].document, pair.document, pair.original_caption,
                                                   pair.revised_caption, summaries[i]));
    }
    json["documents"] = std::move(documents);
    Json skipped = Json::array();
    for (const LeftOut& left : request.comparisons.left_out)
        skipped.push_back(skipped_document_row(project, left.document, left.reason));
    json["skipped"] = std::move(skipped);
    return json;
}

std::string documents_report_text(const Project& project, const DocumentsReportRequest& request,
                                  const std::vector<ComparisonSummary>& summaries) {
    const std::vector<DocumentPair>& pairs = request.comparisons.pairs;
    const std::size_t compared = std::min(summaries.size(), pairs.size());
    std::string text = fmt::format("Wrote {} ({} in the report)\n", display_path(request.pdf),
                                   compared == 1 ? std::string("1 document") : fmt::format("{} documents", compared));
    for (std::size_t i = 0; i < compared; ++i) {
        const VersionPair& pair = pairs[i].pair;
        const ComparisonSummary& comparison = summaries[i];
        const RedlineSummary& summary = comparison.summary;
        const std::string versions = fmt::format("{} with {}", pair.revised_caption, pair.original_caption);
        // A pair whose four counts add up to 0 gets this short line in place of a row of figures.
        if (summary.insertions + summary.deletions + summary.moves + summary.formatting_changes == 0) {
            text += fmt::format("  {} ({}): no changes\n", pair.document, versions);
            continue;
        }
        text += fmt::format("  {} ({}): {}", pair.document, versions, counts_text(summary));
        if (comparison.untracked)
            if (const std::size_t untracked = count_flags(comparison.untracked->marks.changes); untracked > 0)
                text += fmt::format("; {} made without tracking", untracked);
        text += "\n";
    }
    // left.document is a position in project.documents, and at() throws if it lies outside the
    // list.
    for (const LeftOut& left : request.comparisons.left_out)
        text += fmt::format("  left out {}: {}\n", project.documents.at(left.document).name, left.reason);
    return text;
}

// Here "original" and "revised" hold captions, null when not given, whereas server_entry puts file
// paths under the same keys. The position counts from 0, so the first document is shown as number
// 1.
Json project_report_row(std::size_t position, std::string_view name, const std::optional<std::string>& original_caption,
                        const std::optional<std::string>& revised_caption, const ComparisonSummary& comparison) {
    const Json summary = comparison_summary_json(comparison, 0);
    Json row;
    const bool marked = comparison.untracked.has_value();
    for (const char* key : {"insertions", "deletions", "formatting_changes", "moves", "changed_rows"})
        row[key] = summary.at(key);
    // The untracked keys are added in two steps because keys keep the order of insertion:
    // untracked_changes belongs before total_changes, the other two after it. Joining the steps
    // would change the order in the output.
    if (marked) row["untracked_changes"] = summary.at("untracked_changes");
    row["total_changes"] = summary.at("total_changes");
    if (marked) {
        row["untracked_rows"] = summary.at("untracked_rows");
        row["sides_uncertain"] = summary.at("sides_uncertain");
    }
    row["document"] = std::string(name);
    row["number"] = position + 1;
    row["original"] = original_caption ? Json(*original_caption) : Json(nullptr);
    row["revised"] = revised_caption ? Json(*revised_caption) : Json(nullptr);
    return row;
}

}  // namespace vantorel
