/*
 * Checks a returned draft for changes made without tracking and prints the outcome as text or
 * JSON. One call does the check and also receives the optional redline and PDF paths, so printing
 * starts only once it has succeeded. What is printed comes from the single report it returns,
 * joined in JSON by the caller's extra fields. The text form is gathered in one string and written
 * at once.
 */
#include "main/untracked_runner.h"

#include <fmt/format.h>

#include <utility>

#include "base/file.h"
#include "base/text.h"
#include "base/time.h"
#include "base/utf8.h"
#include "entry/entry.h"
#include "main/compare_runner.h"
#include "redline/options.h"
#include "redline/state.h"
#include "report/inputs.h"
#include "untracked/untracked.h"

namespace vantorel {
namespace {

// A value outside the four cases falls through to an empty label.
std::string_view kind_label(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Insertion: return "+ inserted";
    case ChangeKind::Deletion: return "- deleted";
    case ChangeKind::Formatting: return "~ formatted";
    case ChangeKind::Move: return "> moved";
    }
    return "";
}

std::string join(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) joined += separator;
        joined += texts[i];
    }
    return joined;
}

constexpr std::string_view kUncertainNote =
    "Our tracked changes could not all be told apart from the other side's by author and time (some have no time "
    "or a generic author, or came back with another one), so they were matched by their text. Read the findings "
    "with care: one of our open changes may be reported as made without tracking, or one of theirs taken for ours.";

}  // namespace

// The limit is applied after white space is collapsed, so blanks that would vanish anyway do not
// use it up. With a limit of 5, "ab   cdef" collapses to "ab cdef" and gives "ab cd…". The cut is
// made at a byte count that ends on a whole character, and the ellipsis comes on top of the limit.
std::string clip_text(std::string_view text, std::size_t limit) {
    std::string collapsed = collapse_whitespace(text);
    const std::size_t kept = utf8_prefix_bytes(collapsed, limit);
    if (kept == collapsed.size()) return collapsed;
    collapsed.resize(kept);
    collapsed += "\u2026";
    return collapsed;
}

Result<std::uint32_t> run_untracked(const std::filesystem::path& sent, const std::filesystem::path& received,
                                    UntrackedOutput output, const std::optional<nlohmann::ordered_json>& extra_fields,
                                    Console& console) {
    const CompareOptions options{output.author, now_utc_text(), !output.ignore_formatting};
    const ReportOptions report_options{.changes_only = false, .word_comments = true};
    auto report = check_untracked_files(sent, received, output.output, output.pdf, options, report_options);
    if (!report) return fail(std::move(report.error()));
    const std::vector<RedlineChange>& changes = report->summary.changes;

    if (output.json) {
        nlohmann::ordered_json json = untracked_report_json(*report);
        if (output.output) json["output"] = display_path(*output.output);
        if (output.pdf) json["pdf"] = display_path(*output.pdf);
        // Merged last, once the report's own fields and the paths are in place.
        merge_extra_fields(json, extra_fields);
        print_json(console, json);
        return 0;
    }

    // The names are added only when there are some, as in "3 (by A, B)"; the count is printed even
    // when it is 0.
    std::string text = fmt::format("Tracked changes by the other side: {}{}\n", report->tracked_changes,
                                   report->tracked_by.empty() ? "" : " (by " + join(report->tracked_by, ", ") + ")");
    if (report->our_open_changes > 0)
        text += fmt::format("Our tracked changes still open: {}\n", report->our_open_changes);
    if (report->sides_uncertain) text += fmt::format("Note: {}\n", kUncertainNote);
    if (changes.empty()) {
        text += "No changes made without tracking\n";
    } else {
        text += fmt::format("Changes made without tracking: {}\n", changes.size());
        // Clipping also turns line breaks inside a change into blanks, which keeps each change on
        // one line.
        for (const RedlineChange& change : changes)
            text += fmt::format("  {}: {}\n", kind_label(change.kind), clip_text(change.text, 100));
    }
    if (output.output) text += fmt::format("Wrote {}\n", display_path(*output.output));
    if (output.pdf) text += fmt::format("Wrote {}\n", display_path(*output.pdf));
    write_out(console, text);
    return 0;
}

}  // namespace vantorel
