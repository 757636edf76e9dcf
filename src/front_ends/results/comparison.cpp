/*
 * Shapes a finished comparison into JSON or printed text. comparison_json picks the JSON form:
 * server_json when a limit on changes is set, program_json when not; project_comparison_json adds
 * the document's name and version numbers to either. Each JSON form then splits on
 * request.earlier. When it is empty, the figures come from the result itself; otherwise the first
 * entry of result.comparisons fills the top level and the entries also get rows of their own.
 * Entries and earlier versions are matched by index, so both lists must be in the same order.
 */
#include "front_ends/results/comparison.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/redline/caveats.h"
#include "engine/untracked/untracked.h"
#include "records/project/versions.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

const char* format_word(DocumentKind kind) { return kind == DocumentKind::Word ? "word" : "powerpoint"; }

// The last two keys are added only when there is something to tell: a reader must take a missing
// source_protected as false and a missing coarse_paragraphs as an empty list.
void put_counts(Json& json, const RedlineSummary& summary) {
    const ChangeCounts counts = count_changes(summary);
    json["insertions"] = counts.insertions;
    json["deletions"] = counts.deletions;
    json["formatting_changes"] = counts.formatting_changes;
    json["moves"] = counts.moves;
    json["untracked_blocks"] = summary.untracked_blocks;
    json["untracked_stories"] = summary.untracked_stories;
    if (summary.source_protected) json["source_protected"] = true;
    if (!summary.coarse_paragraphs.empty()) json["coarse_paragraphs"] = summary.coarse_paragraphs;
}

void put_untracked(Json& json, const UntrackedFindings& untracked) {
    json["untracked_changes"] = count_flags(untracked.marks.changes);
    json["untracked_rows"] = untracked.marks.paragraphs;
    json["sides_uncertain"] = untracked.sides_uncertain;
}

// Keeps two cases apart for changes_json: no value when the result holds no untracked findings,
// and a list of flags, perhaps all false, when it does.
std::optional<std::vector<bool>> change_flags(const std::optional<UntrackedFindings>& untracked) {
    if (!untracked) return std::nullopt;
    return untracked->marks.changes;
}

// Removes the key and puts the object's last key in its place.
void swap_remove(Json& object, std::string_view key) {
    // Removing b from a, b, c, d leaves a, d, c. An ordered_json shows its keys in insertion
    // order, so filling a new object from the rearranged list is what gives them their new places.
    std::vector<std::pair<std::string, Json>> items;
    for (auto& [name, value] : object.items()) items.emplace_back(name, std::move(value));
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == key; });
    if (found == items.end()) return;
    if (found != items.end() - 1) *found = std::move(items.back());
    items.pop_back();
    object = Json::object();
    for (auto& [name, value] : items) object[name] = std::move(value);
}

// The list of numbers may be shorter than the list of earlier versions; a position past its end
// has no number, and its row then goes without original_version.
std::optional<std::uint64_t> earlier_number(const CompareDocumentsRequest& request, std::size_t i) {
    if (i < request.earlier_numbers.size()) return request.earlier_numbers[i];
    return std::nullopt;
}

// Gives each listed stretch the number of the change of the list of changes
// it belongs to (as the report, the window and `--change` count them), null
// for one the list does not show.
void number_changes(Json& changes, const CompareDocumentsRequest& request, const Comparison& result) {
    // Here the entries get no "change" key at all, which differs from a null one.
    if (request.numbering != ChangeNumbering::Numbered || result.kind != DocumentKind::Word) return;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // change_numbers runs parallel to the listed changes and counts from 0, so a stored 4 is
        // shown as 5. A position past its end is treated as not numbered.
        const bool numbered = i < result.change_numbers.size() && result.change_numbers[i];
        changes[i]["change"] = numbered ? Json(*result.change_numbers[i] + 1) : Json(nullptr);
    }
}

Json program_json(const CompareDocumentsRequest& request, const Comparison& result) {
    Json json;
    // This key is present even without a redline path, while server_json leaves it out in that
    // case.
    json["output"] = path_or_null(request.outputs.redline);
    if (request.earlier.empty()) {
        put_counts(json, result.summary);
        json["changes"] = changes_json(result.summary.changes, change_flags(result.untracked));
        number_changes(json["changes"], request, result);
        if (result.untracked) put_untracked(json, *result.untracked);
        if (request.outputs.pdf) json["pdf"] = display_path(*request.outputs.pdf);
        json["format"] = format_word(result.kind);
        return json;
    }
    // The comparison with the first earlier version fills the top level and appears again as the
    // first row of "comparisons". If there are no comparisons, a default summary and an empty list
    // of changes keep the main keys in place.
    const ComparisonSummary* first = result.comparisons.empty() ? nullptr : &result.comparisons.front();
    put_counts(json, first ? first->summary : RedlineSummary{});
    std::optional<std::vector<bool>> flags;
    if (first) flags = change_flags(first->untracked);
    json["changes"] = changes_json(first ? first->summary.changes : std::vector<RedlineChange>{}, flags);
    // A request with earlier versions must name a PDF path: it is read without a check here and in
    // server_json.
    json["pdf"] = display_path(*request.outputs.pdf);
    json["format"] = format_word(result.kind);
    Json list = Json::array();
    for (std::size_t i = 0; i < result.comparisons.size() && i < request.earlier.size(); ++i)
        list.push_back(earlier_comparison_row(result.comparisons[i], request.earlier[i], earlier_number(request, i)));
    json["comparisons"] = std::move(list);
    // Not done through put_untracked: the two counts come after the rows here, and sides_uncertain
    // is not among the top-level keys.
    if (first && first->untracked) {
        json["untracked_changes"] = count_flags(first->untracked->marks.changes);
        json["untracked_rows"] = first->untracked->marks.paragraphs;
    }
    return json;
}

Json server_json(const CompareDocumentsRequest& request, const Comparison& result, std::size_t max_changes) {
    if (!request.earlier.empty()) {
        const ComparisonSummary first = result.comparisons.empty() ? ComparisonSummary{} : result.comparisons.front();
        Json json = comparison_summary_json(first, max_changes);
        // The order of these steps shapes the key order clients see. Each removal moves the key
        // that is last at that moment into the gap, so exchanging the two could place keys
        // differently, and running them after the additions below would pull one of the added keys
        // forward.
        swap_remove(json, "changed_rows");
        swap_remove(json, "changed_since_newer");
        json["format"] = format_word(result.kind);
        json["untracked_blocks"] = first.summary.untracked_blocks;
        json["untracked_stories"] = first.summary.untracked_stories;
        if (request.outputs.redline) json["output"] = display_path(*request.outputs.redline);
        json["pdf"] = display_path(*request.outputs.pdf);
        Json entries = Json::array();
        for (std::size_t i = 0; i < result.comparisons.size() && i < request.earlier.size(); ++i) {
            // The limit is passed anew for each row, not shared out among them.
            Json entry = comparison_summary_json(result.comparisons[i], max_changes);
            entry["original"] = display_path(request.earlier[i].path);
            entry["original_title"] = earlier_version_label(request.earlier[i]);
            if (const auto number = earlier_number(request, i)) entry["original_version"] = *number;
            entries.push_back(std::move(entry));
        }
        json["comparisons"] = std::move(entries);
        return json;
    }
    const RedlineSummary& summary = result.summary;
    Json json = Json::object();
    json["format"] = format_word(result.kind);
    put_counts(json, summary);
    json["total_changes"] = summary.changes.size();
    // With 12 changes and a limit of 10, total_changes is 12, this is true and 10 entries are
    // listed; with exactly 10 changes it is false. The counts above cover the whole summary either
    // way.
    json["changes_truncated"] = summary.changes.size() > max_changes;
    Json all = changes_json(summary.changes, change_flags(result.untracked));
    number_changes(all, request, result);
    Json kept = Json::array();
    for (std::size_t i = 0; i < all.size() && i < max_changes; ++i) kept.push_back(std::move(all[i]));
    json["changes"] = std::move(kept);
    if (result.untracked) put_untracked(json, *result.untracked);
    if (request.outputs.redline) json["output"] = display_path(*request.outputs.redline);
    if (request.outputs.pdf) json["pdf"] = display_path(*request.outputs.pdf);
    return json;
}

}  // namespace

std::string written_paths(const std::optional<std::filesystem::path>& output,
                          const std::optional<std::filesystem::path>& pdf) {
    std::string text;
    if (output) text = display_path(*output);
    if (pdf) text += (text.empty() ? "" : " and ") + display_path(*pdf);
    return text;
}

Json comparison_json(const CompareDocumentsRequest& request, const Comparison& result,
                     const ComparisonJsonOptions& options) {
    // The presence of a limit decides, not its size: a limit of 0 still selects the server's form,
    // which for a comparison without earlier versions has an empty list of changes.
    return options.max_changes ? server_json(request, result, *options.max_changes) : program_json(request, result);
}

Printout comparison_text(const CompareDocumentsRequest& request, const Comparison& result) {
    Printout printed;
    const ComparisonOutputs& outputs = request.outputs;
    if (request.earlier.empty()) {
        printed.out =
            fmt::format("Wrote {} ({})\n", written_paths(outputs.redline, outputs.pdf), counts_text(result.summary));
        if (result.untracked) {
            const std::size_t changes = count_flags(result.untracked->marks.changes);
            const std::size_t rows = result.untracked->marks.paragraphs;
            if (changes > 0)
                printed.out += fmt::format(
                    "Made without tracking: {} of the changes, in {}{}\n", changes,
                    rows == 1 ? std::string("1 paragraph or row") : fmt::format("{} paragraphs or rows", rows),
                    outputs.pdf ? " (marked Untracked in the report)" : "");
        }
        // The notes are passed on as warnings, apart from the text in printed.out, and only for a
        // comparison without earlier versions.
        for (const std::string& note : redline_notes(result.summary.untracked_blocks, result.summary.untracked_stories,
                                                     result.summary.source_protected, result.summary.coarse_paragraphs))
            printed.warn(note);
        return printed;
    }
    const std::vector<ComparisonSummary>& comparisons = result.comparisons;
    printed.out = fmt::format("Wrote {} ({} comparisons in the report)\n", written_paths(outputs.redline, outputs.pdf),
                              comparisons.size());
    for (std::size_t i = 0; i < comparisons.size() && i < request.earlier.size(); ++i) {
        const ComparisonSummary& comparison = comparisons[i];
        std::string line =
            fmt::format("  with {}: {}", earlier_version_label(request.earlier[i]), counts_text(comparison.summary));
        // The first comparison gets no such remark. For the others, the entries of by_change that
        // are set are counted against changed_rows, as in "3 of 8 changes made after" the last
        // name. The names must not be empty, because back() needs an element.
        if (i > 0 && comparison.rounds && !comparison.rounds->names.empty()) {
            std::size_t after = 0;
            for (const auto& mark : comparison.rounds->by_change) after += mark ? 1 : 0;
            line += fmt::format("; {} of {} changes made after {}", after, comparison.changed_rows,
                                comparison.rounds->names.back());
        }
        if (comparison.untracked) {
            const std::size_t untracked = count_flags(comparison.untracked->marks.changes);
            if (untracked > 0) line += fmt::format("; {} made without tracking", untracked);
        }
        printed.out += line + "\n";
    }
    return printed;
}

Json earlier_comparison_row(const ComparisonSummary& comparison, const EarlierVersion& earlier,
                            std::optional<std::uint64_t> version_number) {
    // The largest size_t serves as the limit so that no change is cut off; server_json builds its
    // rows with the same added keys but under its own limit.
    Json row = comparison_summary_json(comparison, std::numeric_limits<std::size_t>::max());
    row["original"] = display_path(earlier.path);
    row["original_title"] = earlier_version_label(earlier);
    if (version_number) row["original_version"] = *version_number;
    return row;
}

Json project_comparison_json(const Project& project, const ProjectVersions& versions,
                             const CompareDocumentsRequest& request, const Comparison& result,
                             const ComparisonJsonOptions& options) {
    const std::size_t d = versions.document;
    // Positions count from 0 and are shown from 1, so an original at position 2 reads as version
    // 3. With earlier versions, the first one is named as the original, to match the comparison
    // that fills the top level; versions.earlier must then hold at least one.
    const std::size_t shown = request.earlier.empty() ? versions.original : versions.earlier.front();
    Json json = comparison_json(request, result, options);
    json["document"] = project.documents.at(d).name;
    json["original_version"] = shown + 1;
    if (options.with_titles) json["original_title"] = version_display_name(project, d, shown);
    json["revised_version"] = versions.revised + 1;
    if (options.with_titles) json["revised_title"] = version_display_name(project, d, versions.revised);
    return json;
}

}  // namespace vantorel
