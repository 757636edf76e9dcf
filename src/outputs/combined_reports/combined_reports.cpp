/*
 * Prepares the entries of a report that holds several comparisons, and sums up single comparisons
 * as JSON or text. For earlier versions, one revised document is compared with several originals,
 * newest first: round_changes reads across all the comparisons, earlier_version_entries makes the
 * entries, and earlier_versions_report builds the file. That order is required, because making an
 * entry moves the preview out of the comparison round_changes reads. project_report_entries makes
 * entries from separate pairs, without rounds. The lists passed together are matched by position.
 */
#include "outputs/combined_reports/combined_reports.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "comparison/pipeline/pipeline.h"
#include "document/view/changes.h"
#include "engine/untracked/untracked.h"
#include "outputs/report/several_reports.h"
#include "support/base/file.h"
#include "support/base/paths.h"

namespace vantorel {

namespace {

// The parts of a report entry every kind of report fills from its comparison.
void fill_entry(ReportComparison& entry, ComparisonForReport& comparison) {
    // The untracked rows are copied and the summary is only counted, but the comments, preview and
    // review are moved out. A comparison can therefore fill one entry only, while its summary can
    // still be read afterwards.
    if (comparison.untracked) entry.untracked = comparison.untracked->marks.rows;
    entry.counts = count_changes(comparison.summary);
    entry.comments = std::move(comparison.comments);
    entry.preview = std::move(comparison.preview);
    entry.review = std::move(comparison.review);
}

std::size_t count_set(const std::vector<bool>& flags) {
    return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
}

}  // namespace

// A caption that is set wins even when it is empty; only a missing one gives way to the file name,
// shown without its folder.
std::string earlier_version_label(const EarlierVersion& earlier) {
    if (earlier.caption) return *earlier.caption;
    return display_path(earlier.path.filename());
}

EarlierVersion earlier_version_entry(const Project& project, std::size_t document, std::size_t revised,
                                     std::size_t version) {
    EarlierVersion entry;
    entry.path = version_path(project, document, version);
    entry.caption = version_caption(project, document, version);
    // Asked with the older version first and the revised one second. When the answer is no,
    // `untracked` keeps the default of its type.
    if (marks_untracked(project, document, version, revised)) entry.untracked = UntrackedChanges::Marked;
    return entry;
}

std::string file_name_text(const std::filesystem::path& path) { return path_file_name_text(path); }

// Finds, for each change against an older version, the newest version it still shows against. All
// comparisons must share one revised document and run from the newest original to the oldest. With
// originals v4, v3 and v2, a change in the v2 comparison that also shows against v4 gets mark 0,
// one that shows against v3 but not v4 gets mark 1, and one that shows against neither stays
// unset, as it was already in v3. The first comparison has nothing newer and stays empty.
std::vector<std::optional<RoundMarks>> round_changes(const std::vector<ComparisonForReport>& comparisons,
                                                     const std::vector<std::string>& names) {
    std::vector<std::optional<RoundMarks>> all(comparisons.size());
    for (std::size_t j = 1; j < comparisons.size(); ++j) {
        const ComparisonForReport& older = comparisons[j];
        RoundMarks marks;
        // A mark is an index into these names. The min keeps the copy inside a list shorter than
        // j, but then a mark can lie past the end of the names, so readers have to check it first.
        marks.names.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(j, names.size())));
        // Marks are kept at two grains: one slot for each changed block of the preview, and one
        // for each change in the summary's list. The two sizes can differ, so an index into one
        // must not be used on the other.
        marks.by_change.assign(changed_blocks(older.preview.stories).size(), std::nullopt);
        marks.by_listed_change.assign(older.summary.changes.size(), std::nullopt);
        // Runs from the newest version on, and a mark once set is not replaced, so the newest
        // match wins. Counting down would need the opposite rule.
        for (std::size_t i = 0; i < j; ++i) {
            // Still changed against the newer version i: made after it.
            const UntrackedMarks shown = mark_untracked_changes(older.preview, older.summary.changes,
                                                                comparisons[i].preview, SharedSide::Revised);
            for (std::size_t k = 0; k < marks.by_change.size() && k < shown.rows.size(); ++k)
                if (shown.rows[k] && !marks.by_change[k]) marks.by_change[k] = i;
            for (std::size_t k = 0; k < marks.by_listed_change.size() && k < shown.changes.size(); ++k)
                if (shown.changes[k] && !marks.by_listed_change[k]) marks.by_listed_change[k] = i;
        }
        all[j] = std::move(marks);
    }
    return all;
}

// Stops at the shorter of the two lists, so comparisons without a matching earlier version get no
// entry. `comparisons` is not const because its contents are moved into the entries.
std::vector<ReportComparison> earlier_version_entries(const std::filesystem::path& revised,
                                                      const std::vector<EarlierVersion>& earlier,
                                                      std::vector<ComparisonForReport>& comparisons,
                                                      const std::vector<std::optional<RoundMarks>>& rounds,
                                                      const CompareOptions& options) {
    std::vector<ReportComparison> entries;
    for (std::size_t j = 0; j < comparisons.size() && j < earlier.size(); ++j) {
        ReportComparison entry = new_report_comparison(earlier[j].path, revised, options.date);
        if (earlier[j].caption) entry.original_caption = earlier[j].caption;
        // `rounds` may be empty or shorter, and the entry then goes without marks. Captions and
        // marks are taken from the same round together, since the marks are indexes into those
        // captions.
        if (j < rounds.size() && rounds[j]) {
            entry.earlier_captions = rounds[j]->names;
            entry.since = rounds[j]->by_change;
        }
        fill_entry(entry, comparisons[j]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ReportComparison> project_report_entries(const std::vector<VersionPair>& pairs,
                                                     std::vector<ComparisonForReport>& comparisons,
                                                     const CompareOptions& options) {
    std::vector<ReportComparison> entries;
    for (std::size_t j = 0; j < comparisons.size() && j < pairs.size(); ++j) {
        const VersionPair& pair = pairs[j];
        ReportComparison entry = new_report_comparison(pair.original, pair.revised, options.date);
        entry.title = pair.document;
        // An empty caption means none was given, so whatever new_report_comparison set is left in
        // place.
        if (!pair.original_caption.empty()) entry.original_caption = pair.original_caption;
        if (!pair.revised_caption.empty()) entry.revised_caption = pair.revised_caption;
        fill_entry(entry, comparisons[j]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

Result<std::vector<std::uint8_t>> earlier_versions_report(const std::vector<ReportComparison>& entries,
                                                          const ReportOptions& options) {
    return build_report(entries, std::nullopt, options);
}

// The list is cut at `max_changes` but the totals are not: with 80 changes and a maximum of 50,
// "total_changes" is 80, "changes_truncated" is true and "changes" holds 50.
nlohmann::ordered_json comparison_summary_json(const ComparisonSummary& summary, std::size_t max_changes) {
    const std::vector<RedlineChange>& listed = summary.summary.changes;
    // Left unset when no untracked check was made, which keeps "not checked" apart from "checked,
    // and none found".
    std::optional<std::vector<bool>> flags;
    if (summary.untracked) flags = summary.untracked->marks.changes;
    nlohmann::ordered_json all = changes_json(listed, flags);
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < all.size() && k < max_changes; ++k) {
        nlohmann::ordered_json item = std::move(all[k]);
        // Set to null first so that each kept item has the key, whether or not a newer version is
        // found for it. The lookup by k relies on changes_json giving one item for each listed
        // change, in the same order.
        item["since"] = nullptr;
        if (summary.rounds && k < summary.rounds->by_listed_change.size()) {
            const std::optional<std::size_t>& mark = summary.rounds->by_listed_change[k];
            if (mark && *mark < summary.rounds->names.size()) item["since"] = summary.rounds->names[*mark];
        }
        kept.push_back(std::move(item));
    }
    // Counts marks on the preview's changed blocks, not on the listed changes, and ignores the
    // cut, so it need not equal the number of items with a "since" name.
    std::size_t since_newer = 0;
    if (summary.rounds)
        for (const auto& mark : summary.rounds->by_change) since_newer += mark ? 1 : 0;

    nlohmann::ordered_json json;
    json["insertions"] = summary.summary.insertions;
    json["deletions"] = summary.summary.deletions;
    json["formatting_changes"] = summary.summary.formatting_changes;
    json["moves"] = summary.summary.moves;
    json["changed_rows"] = summary.changed_rows;
    json["changed_since_newer"] = since_newer;
    json["total_changes"] = listed.size();
    json["changes_truncated"] = listed.size() > max_changes;
    json["changes"] = std::move(kept);
    // These keys appear only when the check was made, so a reader must take their absence as "not
    // checked" and not as zero.
    if (summary.untracked) {
        json["untracked_changes"] = count_set(summary.untracked->marks.changes);
        json["untracked_rows"] = summary.untracked->marks.paragraphs;
        json["sides_uncertain"] = summary.untracked->sides_uncertain;
    }
    return json;
}

std::string counts_text(const RedlineSummary& summary) {
    const ChangeCounts counts = count_changes(summary);
    return fmt::format("{} insertions, {} deletions, {} moves, {} formatting changes", counts.insertions,
                       counts.deletions, counts.moves, counts.formatting_changes);
}

// `position` counts from zero and the row's number from one, so position 4 is shown as 5. A
// position outside the project's documents makes at() throw.
nlohmann::ordered_json skipped_document_row(const Project& project, std::size_t position, std::string_view reason) {
    nlohmann::ordered_json row;
    row["document"] = project.documents.at(position).name;
    row["number"] = position + 1;
    row["reason"] = std::string(reason);
    return row;
}

}  // namespace vantorel
