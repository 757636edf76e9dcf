/*
 * Compares a revised document with one or more earlier ones and answers with counts, a capped list
 * of changes and the output paths. Arguments are read and output paths checked for collisions
 * before a comparison starts, so a bad option is refused before the work is done.
 * `also_against_arg` picks the mode: without extra paths the pair is compared directly, otherwise
 * the original leads a list of earlier versions. The original's kind decides whether a redline or
 * a PDF is the default. `tool_compare_documents` then adds carried comments when both files have a
 * comments folder.
 */
#include "mcp/compare_tool.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/file.h"
#include "base/text.h"
#include "base/utf8.h"
#include "comment_view/store.h"
#include "entry/entry.h"
#include "mcp/tools.h"
#include "package/package.h"
#include "project/storage.h"
#include "untracked/marks.h"
#include "untracked/untracked.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Limits only how many changes are listed in the answer, not how many are counted.
constexpr std::size_t kDefaultMaxChanges = 200;

// The revised file's name without its extension; a name whose only "." is
// its first character is kept whole.
std::filesystem::path beside_revised(const std::filesystem::path& revised, std::string_view suffix) {
    const std::string stem = lossy_utf8(revised.stem().native());
    // Only the last extension is dropped: "a/draft.v2.docx" with "-redline.docx" gives
    // "a/draft.v2-redline.docx", in the revised file's own folder.
    return revised.parent_path() / (stem + std::string(suffix));
}

// Parts compared as written, "/" and "\" alike and a doubled separator once.
bool same_parts(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Empty pieces are dropped, so "out//r.pdf" and "out\r.pdf" both split into "out" and "r.pdf".
    // Nothing is looked up on disk, and "." and ".." count as ordinary names.
    const auto parts = [](const std::filesystem::path& path) {
        std::vector<std::string> out;
        std::string current;
        for (char c : path.native()) {
            if (c == '/' || c == '\\') {
                if (!current.empty()) out.push_back(std::move(current));
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty()) out.push_back(std::move(current));
        return out;
    };
    // Splitting loses a leading separator, so it is compared apart; otherwise "/out/r.pdf" and
    // "out/r.pdf" would count as the same path.
    const bool a_rooted = !a.native().empty() && (a.native()[0] == '/' || a.native()[0] == '\\');
    const bool b_rooted = !b.native().empty() && (b.native()[0] == '/' || b.native()[0] == '\\');
    return a_rooted == b_rooted && parts(a) == parts(b);
}

// There are three outcomes: an error, an empty optional when the argument is left out, and a path
// with the home folder expanded. Callers test the result first and the optional after it.
Result<std::optional<std::filesystem::path>> optional_path_arg(const Json& arguments, std::string_view name) {
    auto text = string_arg(arguments, name);
    if (!text) return fail(std::move(text.error()));
    if (!*text) return std::optional<std::filesystem::path>();
    auto path = expand_home(**text);
    if (!path) return fail(std::move(path.error()));
    return std::optional<std::filesystem::path>(std::move(*path));
}

// The optional comments folder of one compared file: the reviews folder of
// the project holding it as a version, else the application's.
std::optional<std::filesystem::path> comments_folder(const std::filesystem::path& file) {
    // A project's folder takes precedence, and the default is asked for only when no project
    // encloses the file.
    if (std::optional<Project> project = find_enclosing_project(file)) return reviews_dir(*project);
    return default_reviews_dir();
}

// Removes the key and puts the object's last key in its place.
void swap_remove(Json& object, std::string_view key) {
    std::vector<std::pair<std::string, Json>> items;
    for (auto& [name, value] : object.items()) items.emplace_back(name, std::move(value));
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == key; });
    if (found == items.end()) return;
    // Skipped when the key is already last, where the item would be moved onto itself.
    if (found != items.end() - 1) *found = std::move(items.back());
    items.pop_back();
    // Built anew, because inserting the items one by one is what sets the key order.
    object = Json::object();
    for (auto& [name, value] : items) object[name] = std::move(value);
}

// The whole list is turned into JSON before it is cut, so each flag is matched to its change by
// the full list's positions. A maximum of 0 gives an empty array.
Json first_changes(const std::vector<RedlineChange>& changes, const std::optional<std::vector<bool>>& flags,
                   std::size_t max_changes) {
    Json all = changes_json(changes, flags);
    Json kept = Json::array();
    for (std::size_t i = 0; i < all.size() && i < max_changes; ++i) kept.push_back(std::move(all[i]));
    return kept;
}

}  // namespace

std::filesystem::path default_redline_path(const std::filesystem::path& revised) {
    return beside_revised(revised, "-redline.docx");
}

std::filesystem::path default_report_path(const std::filesystem::path& revised) {
    return beside_revised(revised, "-comparison.pdf");
}

// Summaries and versions are paired by position, so both must be in the same order; pairing stops
// at the end of the shorter list.
Json comparisons_json(const std::vector<ComparisonSummary>& summaries, const std::vector<EarlierVersion>& earlier,
                      std::size_t max_changes) {
    Json entries = Json::array();
    for (std::size_t i = 0; i < summaries.size() && i < earlier.size(); ++i) {
        Json entry = comparison_summary_json(summaries[i], max_changes);
        entry["original"] = display_path(earlier[i].path);
        entry["original_title"] = earlier_version_label(earlier[i]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Absent and null both mean the default. 0 is accepted and lists no changes, while -1, 3.0 and "3"
// are refused.
Result<std::size_t> max_changes_arg(const Json& arguments) {
    const auto found = arguments.find("max_changes");
    if (found == arguments.end() || found->is_null()) return kDefaultMaxChanges;
    if (found->is_number_unsigned()) {
        const std::uint64_t value = found->get<std::uint64_t>();
        // Capped so that a huge number stays huge where `size_t` is narrower than 64 bits, and
        // does not wrap to a small one.
        return static_cast<std::size_t>(std::min<std::uint64_t>(value, SIZE_MAX));
    }
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return static_cast<std::size_t>(found->get<std::int64_t>());
    return fail("max_changes must be a non-negative integer");
}

// Runs in three stages: the inputs are checked, the output paths and options settled, and then one
// of two comparisons made. With `earlier` set, the revised file is compared with each version in
// that list, and `mark_untracked` is not consulted, since each version carries its own mark.
Result<Json> compare_files_tool(const Json& arguments, bool mark_untracked,
                                const std::optional<EarlierVersions>& earlier) {
    auto original = path_arg(arguments, "original");
    if (!original) return fail(std::move(original.error()));
    auto revised = path_arg(arguments, "revised");
    if (!revised) return fail(std::move(revised.error()));
    if (earlier)
        for (const EarlierVersion& version : earlier->versions)
            if (!is_regular_document(version.path))
                return fail(fmt::format("the earlier version {} does not exist", display_path(version.path)));
    if (!is_regular_document(*original))
        return fail(fmt::format("the original document {} does not exist", display_path(*original)));
    if (!is_regular_document(*revised))
        return fail(fmt::format("the revised document {} does not exist", display_path(*revised)));
    // Only the original's kind is read here, and it alone steers the choice of output below.
    auto kind = document_kind_of_file(*original);
    if (!kind) return fail(std::move(kind.error()));

    auto output = optional_path_arg(arguments, "output");
    if (!output) return fail(std::move(output.error()));
    auto pdf = optional_path_arg(arguments, "pdf");
    if (!pdf) return fail(std::move(pdf.error()));
    // For Word the redline is always written, beside the revised file if no path is given. A PDF
    // is added only when asked for, or when there are earlier versions.
    if (*kind == DocumentKind::Word) {
        if (!*output) *output = default_redline_path(*revised);
    } else if (*output) {
        const bool pdf_name = equal_ignoring_ascii_case(lossy_utf8((**output).extension().native()), ".pdf");
        // For presentations, `output` is accepted as another name for `pdf` if it ends in .pdf in
        // either letter case. When both are given they must name the same path.
        if (!pdf_name || (*pdf && !same_parts(**pdf, **output)))
            return fail(
                "PowerPoint has no tracked changes, so two presentations cannot be compared into a redline file; "
                "write the comparison as a PDF report instead (`pdf`)");
        *pdf = std::move(*output);
        // Moving out of an optional leaves it holding a value, so it has to be emptied by hand;
        // otherwise the later tests would still see a redline path.
        output->reset();
    } else if (!*pdf) {
        *pdf = default_report_path(*revised);
    }
    // From here on `*pdf` is set whenever `earlier` is, which the code below relies on when it
    // reads `**pdf` without a test.
    if (earlier && !*pdf) *pdf = default_report_path(*revised);

    // Collisions are looked for only now, after the defaults are filled in, so that a default path
    // is tested like a given one.
    if (*output && *pdf && same_file(**output, **pdf))
        return fail("the PDF report and the redline cannot be the same file");
    for (const auto& [input, role] : {std::pair{&*original, "original"}, std::pair{&*revised, "revised"}}) {
        if (*output && same_file(**output, *input))
            return fail(fmt::format("the output {} would overwrite the {} document; choose another output path",
                                    display_path(**output), role));
        if (*pdf && same_file(**pdf, *input))
            return fail(fmt::format("the PDF report {} would overwrite the {} document; choose another path",
                                    display_path(**pdf), role));
    }

    auto date = string_arg(arguments, "date");
    if (!date) return fail(std::move(date.error()));
    // The date is checked before the other options are read.
    auto options = comparison_options(std::string(), *date, false);
    if (!options) return fail(std::move(options.error()));
    auto author = string_arg(arguments, "author");
    if (!author) return fail(std::move(author.error()));
    // The options were made with an empty author, which is replaced here before they are used.
    options->author = author->value_or("vantorel");
    auto ignore_formatting = bool_arg(arguments, "ignore_formatting");
    if (!ignore_formatting) return fail(std::move(ignore_formatting.error()));
    // The argument says what to ignore and the option what to track, so the value is turned round;
    // left out, formatting is tracked.
    options->track_formatting = !ignore_formatting->value_or(false);
    auto max_changes = max_changes_arg(arguments);
    if (!max_changes) return fail(std::move(max_changes.error()));
    auto changes_only = bool_arg(arguments, "pdf_changes_only");
    if (!changes_only) return fail(std::move(changes_only.error()));
    auto with_comments = bool_arg(arguments, "pdf_comments");
    if (!with_comments) return fail(std::move(with_comments.error()));
    // Left out, the report covers more than the changes and includes the Word comments.
    const ReportOptions report_options{.changes_only = changes_only->value_or(false),
                                       .word_comments = with_comments->value_or(true)};
    if (earlier)
        for (const EarlierVersion& version : earlier->versions)
            if (same_file(**pdf, version.path))
                return fail(fmt::format("the PDF report {} would overwrite the earlier version {}; choose another path",
                                        display_path(**pdf), display_path(version.path)));

    if (earlier) {
        auto compared = compare_with_earlier_versions(*revised, earlier->versions, *output, **pdf, *options,
                                                      report_options, earlier->reviews);
        if (!compared) return fail(std::move(compared.error()));
        // The first version's comparison fills the top-level fields. An empty list falls back to a
        // blank summary, because `front` must not be called on an empty vector.
        const ComparisonSummary first = compared->summaries.empty() ? ComparisonSummary{} : compared->summaries.front();
        Json result = comparison_summary_json(first, *max_changes);
        // These two keys are taken off the top level only; the entries under `comparisons` are
        // built separately and are not touched.
        swap_remove(result, "changed_rows");
        swap_remove(result, "changed_since_newer");
        result["format"] = compared->presentations ? "powerpoint" : "word";
        result["untracked_blocks"] = first.summary.untracked_blocks;
        result["untracked_stories"] = first.summary.untracked_stories;
        if (*output) result["output"] = display_path(**output);
        result["pdf"] = display_path(**pdf);
        result["comparisons"] = comparisons_json(compared->summaries, earlier->versions, *max_changes);
        return result;
    }

    // Filled by whichever call runs below, so the answer is built the same way for both.
    // `untracked` stays empty when marking was not asked for.
    DocumentKind compared_kind = DocumentKind::Word;
    RedlineSummary summary;
    std::optional<UntrackedFindings> untracked;
    if (mark_untracked) {
        auto compared = compare_files(*original, *revised, *output, *pdf, *options, report_options);
        if (!compared) return fail(std::move(compared.error()));
        compared_kind = compared->kind;
        summary = std::move(compared->summary);
        untracked = std::move(compared->untracked);
    } else {
        auto compared = compare_and_write(*original, *revised, *output, *pdf, *options, report_options);
        if (!compared) return fail(std::move(compared.error()));
        compared_kind = compared->kind;
        summary = std::move(compared->summary);
    }
    // Without findings no flags are passed on, which differs from passing a list in which every
    // flag is false.
    std::optional<std::vector<bool>> flags;
    if (untracked) flags = untracked->marks.changes;
    Json result = Json::object();
    result["format"] = compared_kind == DocumentKind::Word ? "word" : "powerpoint";
    result["insertions"] = summary.insertions;
    result["deletions"] = summary.deletions;
    result["formatting_changes"] = summary.formatting_changes;
    result["moves"] = summary.moves;
    result["untracked_blocks"] = summary.untracked_blocks;
    result["untracked_stories"] = summary.untracked_stories;
    result["total_changes"] = summary.changes.size();
    // With 250 changes and a maximum of 200, the total says 250, this is true and 200 are listed.
    // With exactly 200 changes it is false.
    result["changes_truncated"] = summary.changes.size() > *max_changes;
    result["changes"] = first_changes(summary.changes, flags, *max_changes);
    if (untracked) {
        // Counted over the full set of flags, so the number can exceed the flagged changes that
        // are listed.
        result["untracked_changes"] = count_flags(untracked->marks.changes);
        result["untracked_rows"] = count_flags(untracked->marks.rows);
        result["sides_uncertain"] = untracked->sides_uncertain;
    }
    if (*output) result["output"] = display_path(**output);
    if (*pdf) result["pdf"] = display_path(**pdf);
    return result;
}

// Reads the extra paths and chooses between a plain comparison and one against several versions.
// One bad item fails the whole call before a comparison starts.
Result<Json> also_against_arg(const Json& arguments, bool mark_untracked) {
    const auto given = arguments.find("also_against");
    std::vector<std::filesystem::path> paths;
    if (given != arguments.end() && !given->is_null()) {
        if (!given->is_array()) return fail("also_against must be an array of paths");
        for (const Json& item : *given) {
            if (!item.is_string()) return fail("also_against holds paths");
            auto path = expand_home(item.get_ref<const std::string&>());
            if (!path) return fail(std::move(path.error()));
            paths.push_back(std::move(*path));
        }
    }
    // An empty array is treated like an absent or null argument.
    if (paths.empty()) return compare_files_tool(arguments, mark_untracked, std::nullopt);
    auto original = path_arg(arguments, "original");
    if (!original) return fail(std::move(original.error()));
    EarlierVersions earlier;
    // The original goes first, so its comparison supplies the top-level fields of the answer. It
    // is also the only version that takes over `mark_untracked`; the extra ones are added with
    // false.
    earlier.versions.push_back({*original, std::nullopt, mark_untracked});
    for (std::filesystem::path& path : paths) earlier.versions.push_back({std::move(path), std::nullopt, false});
    return compare_files_tool(arguments, false, earlier);
}

Result<Json> tool_compare_documents(const Json& arguments) {
    auto result = also_against_arg(arguments, false);
    if (!result) return fail(std::move(result.error()));
    // The paths are read again because the comparison returns only its JSON answer.
    auto original = path_arg(arguments, "original");
    auto revised = path_arg(arguments, "revised");
    if (original && revised) {
        const std::optional<std::filesystem::path> original_folder = comments_folder(*original);
        const std::optional<std::filesystem::path> revised_folder = comments_folder(*revised);
        // Carried comments are an addition to a finished answer: when either folder is unavailable
        // they are left out and the comparison is still returned.
        if (original_folder && revised_folder)
            add_carried_comments(*result, *original, *revised, *original_folder, *revised_folder);
    }
    return result;
}

}  // namespace vantorel
