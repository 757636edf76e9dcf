/*
 * Runs comparisons and reports them on the console, either one original against one revised file
 * or one revised file against a list of earlier versions. Each runner turns the output settings
 * into comparison and report options, has the comparison done and its files written, and then
 * prints a summary as text or as one JSON object. A failure is printed here and becomes status 1,
 * so callers get a number and no error; a finished run gives 0. The JSON objects are ordered, so
 * the order of the assignments is the order of the printed keys.
 */
#include "main/compare_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "base/file.h"
#include "entry/entry.h"
#include "package/package.h"
#include "redline/caveats.h"
#include "untracked/marks.h"
#include "untracked/untracked.h"

namespace vantorel {
namespace {

const char* format_word(DocumentKind kind) { return kind == DocumentKind::Word ? "word" : "powerpoint"; }

// An absent path becomes a JSON null, so the key it is assigned to is present either way.
nlohmann::ordered_json path_or_null(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    return display_path(*path);
}

// Adds to the object it is given, so keys set before the call stay ahead of the counts. The first
// four values are worked out from the changes, the two untracked ones are copied from the summary.
void put_counts(nlohmann::ordered_json& json, const RedlineSummary& summary) {
    const ChangeCounts counts = count_changes(summary);
    json["insertions"] = counts.insertions;
    json["deletions"] = counts.deletions;
    json["formatting_changes"] = counts.formatting_changes;
    json["moves"] = counts.moves;
    json["untracked_blocks"] = summary.untracked_blocks;
    json["untracked_stories"] = summary.untracked_stories;
}

}  // namespace

// The nouns stay plural for every count: a single insertion reads "1 insertions".
std::string counts_text(const RedlineSummary& summary) {
    const ChangeCounts counts = count_changes(summary);
    return fmt::format("{} insertions, {} deletions, {} moves, {} formatting changes", counts.insertions,
                       counts.deletions, counts.moves, counts.formatting_changes);
}

// The comments setting is stored as a refusal and is inverted here: with pdf_no_comments unset,
// word_comments is true.
ReportOptions comparison_report_options(const CompareOutput& output) {
    return ReportOptions{.changes_only = output.pdf_changes_only, .word_comments = !output.pdf_no_comments};
}

// With both paths the result is the output path, " and ", then the PDF path; with one it is that
// path alone, and with neither it is empty.
std::string written_paths(const std::optional<std::filesystem::path>& output,
                          const std::optional<std::filesystem::path>& pdf) {
    std::string text;
    if (output) text = display_path(*output);
    if (pdf) text += (text.empty() ? "" : " and ") + display_path(*pdf);
    return text;
}

// Anything but a JSON object is ignored. A key the object already has is overwritten in its old
// place, and a new key goes to the end.
void merge_extra_fields(nlohmann::ordered_json& object, const std::optional<nlohmann::ordered_json>& extra_fields) {
    if (!extra_fields || !extra_fields->is_object()) return;
    for (const auto& [key, value] : extra_fields->items()) object[key] = value;
}

std::uint32_t run_compare(const std::filesystem::path& original, const std::filesystem::path& revised,
                          CompareOutput output, const std::optional<nlohmann::ordered_json>& extra_fields,
                          bool mark_untracked, Console& console) {
    // Settings that are refused end the run before either document is compared.
    auto options = comparison_options(output.author, output.date, output.ignore_formatting);
    if (!options) {
        print_error(console, options.error());
        return 1;
    }
    const ReportOptions report_options = comparison_report_options(output);

    DocumentKind kind = DocumentKind::Word;
    RedlineSummary summary;
    // Stays empty on the route without marking. The printing below tests it to decide whether
    // untracked results are mentioned, so an empty value means "not looked for", not "none found".
    std::optional<UntrackedFindings> untracked;
    // Both routes take the same paths and options and fill the same kind and summary, so the
    // printing code does not need to know which one ran. The marking route also hands over its
    // findings.
    if (mark_untracked) {
        auto compared = compare_files(original, revised, output.output, output.pdf, *options, report_options);
        if (!compared) {
            print_error(console, compared.error());
            return 1;
        }
        kind = compared->kind;
        summary = std::move(compared->summary);
        untracked = std::move(compared->untracked);
    } else {
        auto compared = compare_and_write(original, revised, output.output, output.pdf, *options, report_options);
        if (!compared) {
            print_error(console, compared.error());
            return 1;
        }
        kind = compared->kind;
        summary = std::move(compared->summary);
    }

    if (output.json) {
        nlohmann::ordered_json json;
        json["output"] = path_or_null(output.output);
        put_counts(json, summary);
        // Left empty when there are no findings, which changes_json can tell apart from a list in
        // which no change is flagged.
        std::optional<std::vector<bool>> flags;
        if (untracked) flags = untracked->marks.changes;
        json["changes"] = changes_json(summary.changes, flags);
        if (untracked) {
            json["untracked_changes"] = count_flags(untracked->marks.changes);
            json["untracked_rows"] = count_flags(untracked->marks.rows);
            json["sides_uncertain"] = untracked->sides_uncertain;
        }
        // Left out when no PDF was asked for, unlike "output", which is then null.
        if (output.pdf) json["pdf"] = display_path(*output.pdf);
        json["format"] = format_word(kind);
        // Merged last, so an extra field wins over a key of the same name set above.
        merge_extra_fields(json, extra_fields);
        print_json(console, json);
        return 0;
    }

    write_out(console, fmt::format("Wrote {} ({})\n", written_paths(output.output, output.pdf), counts_text(summary)));
    if (untracked) {
        const std::size_t changes = count_flags(untracked->marks.changes);
        const std::size_t rows = count_flags(untracked->marks.rows);
        // Nothing is said when no change was flagged. With 3 flagged changes in 1 flagged row the
        // line starts "Made without tracking: 3 of the changes, in 1 paragraph or row".
        if (changes > 0)
            write_out(console, fmt::format("Made without tracking: {} of the changes, in {}{}\n", changes,
                                           rows == 1 ? std::string("1 paragraph or row")
                                                     : fmt::format("{} paragraphs or rows", rows),
                                           output.pdf ? " (marked Untracked in the report)" : ""));
    }
    // These notes belong to the text form. The JSON form has returned by now and carries the same
    // two numbers as "untracked_blocks" and "untracked_stories".
    for (const std::string& note : redline_notes(summary.untracked_blocks, summary.untracked_stories))
        print_warning(console, note);
    return 0;
}

// The keys of the comparison's own summary come first and those naming the earlier version follow.
// Without a version number "original_version" is left out, not set to null.
nlohmann::ordered_json earlier_comparison_row(const ComparisonSummary& comparison, const EarlierVersion& earlier,
                                              std::optional<std::uint64_t> version_number) {
    nlohmann::ordered_json row = comparison_summary_json(comparison, std::numeric_limits<std::size_t>::max());
    row["original"] = display_path(earlier.path);
    row["original_title"] = earlier_version_label(earlier);
    if (version_number) row["original_version"] = *version_number;
    return row;
}

// Copies chosen keys one by one to fix their order in the row. at() throws on a missing key, so
// comparison_summary_json has to supply each key read here; the untracked ones are read only when
// the comparison has findings.
nlohmann::ordered_json project_report_row(std::size_t position, std::string_view name,
                                          const std::optional<std::string>& original_caption,
                                          const std::optional<std::string>& revised_caption,
                                          const ComparisonSummary& comparison) {
    const nlohmann::ordered_json summary = comparison_summary_json(comparison, 0);
    nlohmann::ordered_json row;
    const bool marked = comparison.untracked.has_value();
    for (const char* key : {"insertions", "deletions", "formatting_changes", "moves", "changed_rows"})
        row[key] = summary.at(key);
    if (marked) row["untracked_changes"] = summary.at("untracked_changes");
    row["total_changes"] = summary.at("total_changes");
    if (marked) {
        row["untracked_rows"] = summary.at("untracked_rows");
        row["sides_uncertain"] = summary.at("sides_uncertain");
    }
    row["document"] = std::string(name);
    // The position counts from 0 and the printed number from 1, so position 0 becomes number 1.
    row["number"] = position + 1;
    // Both arms are spelled as JSON values because the conditional needs one common type; a
    // missing caption becomes null.
    row["original"] = original_caption ? nlohmann::ordered_json(*original_caption) : nlohmann::ordered_json(nullptr);
    row["revised"] = revised_caption ? nlohmann::ordered_json(*revised_caption) : nlohmann::ordered_json(nullptr);
    return row;
}

std::uint32_t run_compare_with_earlier(const std::filesystem::path& revised, const std::vector<EarlierVersion>& earlier,
                                       CompareOutput output, const std::optional<nlohmann::ordered_json>& extra_fields,
                                       const std::optional<std::filesystem::path>& reviews,
                                       const std::optional<std::vector<std::uint64_t>>& version_numbers,
                                       Console& console) {
    auto options = comparison_options(output.author, output.date, output.ignore_formatting);
    if (!options) {
        print_error(console, options.error());
        return 1;
    }
    const ReportOptions report_options = comparison_report_options(output);
    // Checked before the comparison runs, so a missing --pdf leaves no file behind. The code below
    // dereferences output.pdf and relies on this.
    if (!output.pdf) {
        write_err(console, "error: comparing with several earlier versions writes a PDF report: give --pdf\n");
        return 1;
    }
    auto compared =
        compare_with_earlier_versions(revised, earlier, output.output, *output.pdf, *options, report_options, reviews);
    if (!compared) {
        print_error(console, compared.error());
        return 1;
    }
    const std::vector<ComparisonSummary>& comparisons = compared->summaries;
    // Results and earlier versions are paired by index; the shorter list sets the limit, so
    // neither is read past its end.
    const std::size_t rows = std::min(comparisons.size(), earlier.size());

    if (output.json) {
        nlohmann::ordered_json json;
        json["output"] = path_or_null(output.output);
        // The top-level counts and changes describe the first comparison alone, and "comparisons"
        // holds a row for each pair. With no comparison at all, an empty summary and an empty
        // change list stand in.
        const ComparisonSummary* first = comparisons.empty() ? nullptr : &comparisons.front();
        put_counts(json, first ? first->summary : RedlineSummary{});
        std::optional<std::vector<bool>> flags;
        if (first && first->untracked) flags = first->untracked->marks.changes;
        json["changes"] = changes_json(first ? first->summary.changes : std::vector<RedlineChange>{}, flags);
        json["pdf"] = display_path(*output.pdf);
        json["format"] = compared->presentations ? "powerpoint" : "word";
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < rows; ++i) {
            std::optional<std::uint64_t> number;
            // A version list shorter than the rows is allowed: the rows past its end get no
            // number.
            if (version_numbers && i < version_numbers->size()) number = (*version_numbers)[i];
            list.push_back(earlier_comparison_row(comparisons[i], earlier[i], number));
        }
        json["comparisons"] = std::move(list);
        if (first && first->untracked) {
            json["untracked_changes"] = count_flags(first->untracked->marks.changes);
            json["untracked_rows"] = count_flags(first->untracked->marks.rows);
        }
        merge_extra_fields(json, extra_fields);
        print_json(console, json);
        return 0;
    }

    write_out(console, fmt::format("Wrote {} ({} comparisons in the report)\n",
                                   written_paths(output.output, output.pdf), comparisons.size()));
    for (std::size_t i = 0; i < rows; ++i) {
        const ComparisonSummary& comparison = comparisons[i];
        std::string line =
            fmt::format("  with {}: {}", earlier_version_label(earlier[i]), counts_text(comparison.summary));
        // The first comparison gets no such note. The check for names also guards the back() call
        // below, which is undefined on an empty list.
        if (i > 0 && comparison.rounds && !comparison.rounds->names.empty()) {
            std::size_t after = 0;
            // Counts the changes that carry a mark. With 3 marks set, 5 changed rows and a last
            // name of "v2", the line gains "; 3 of 5 changes made after v2".
            for (const auto& mark : comparison.rounds->by_change) after += mark ? 1 : 0;
            line += fmt::format("; {} of {} changes made after {}", after, comparison.changed_rows,
                                comparison.rounds->names.back());
        }
        if (comparison.untracked) {
            const std::size_t untracked = count_flags(comparison.untracked->marks.changes);
            if (untracked > 0) line += fmt::format("; {} made without tracking", untracked);
        }
        write_out(console, line + "\n");
    }
    return 0;
}

}  // namespace vantorel
