/*
 * Reads the arguments of a document comparison, refuses bad ones, runs it and shapes the outcome
 * as JSON. tool_compare_documents works out whether comments can be carried, then calls
 * run_comparison_tool, which turns also_against into a list of earlier versions and passes control
 * to compare_files_tool, where the request is filled and run. The result travels back as a
 * ToolComparison, and add_carried_comments completes its JSON last. Arguments are read in a fixed
 * order, so the first bad one decides the error.
 */
#include "front_ends/mcp/compare_tool.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "front_ends/mcp/tools.h"
#include "front_ends/results/comparison.h"
#include "office/package/package.h"
#include "records/comment_store/listings.h"
#include "records/project/trust.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Limits what comparison_json is asked to show; the number is not part of the comparison request
// itself.
constexpr std::size_t kDefaultMaxChanges = 200;

// An argument that was not given is a success holding no path; only an unreadable argument or a
// path that cannot be expanded is a failure.
Result<std::optional<std::filesystem::path>> optional_path_arg(const Json& arguments, std::string_view name) {
    VANTOREL_ASSIGN_OR_RETURN(auto text, string_arg(arguments, name));
    if (!text) return std::optional<std::filesystem::path>();
    auto path = expand_home(*text);
    if (!path) return fail(std::move(path.error()));
    return std::optional<std::filesystem::path>(std::move(*path));
}

}  // namespace

Result<std::size_t> max_changes_arg(const Json& arguments) {
    const auto found = arguments.find("max_changes");
    // A JSON null counts as absent. Zero does not: it is a valid limit and is returned as 0.
    if (found == arguments.end() || found->is_null()) return kDefaultMaxChanges;
    if (found->is_number_unsigned()) {
        const std::uint64_t value = found->get<std::uint64_t>();
        // Matters where size_t is narrower than 64 bits: with 32 bits, 4294967297 would wrap to 1,
        // while the clamp gives 4294967295.
        return static_cast<std::size_t>(std::min<std::uint64_t>(value, SIZE_MAX));
    }
    // Reached by signed integers, such as a Json built in code from an int; -1 falls through to
    // the error, as do 2.5 and "10".
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return static_cast<std::size_t>(found->get<std::int64_t>());
    return fail("max_changes must be a non-negative integer");
}

Result<ToolComparison> compare_files_tool(const Json& arguments, UntrackedChanges untracked,
                                          const std::optional<EarlierVersions>& earlier, const Project* project,
                                          const std::optional<CommentCarry>& carry) {
    auto original = path_arg(arguments, "original");
    if (!original) return fail(std::move(original.error()));
    auto revised = path_arg(arguments, "revised");
    if (!revised) return fail(std::move(revised.error()));
    // These are checked before the original. run_comparison_tool puts the original at the head of
    // this list, so with also_against a missing original is reported as an earlier version.
    if (earlier)
        for (const EarlierVersion& version : earlier->versions)
            if (!is_existing_file(version.path))
                return fail(fmt::format("the earlier version {} does not exist", display_path(version.path)));
    if (!is_existing_file(*original))
        return fail(fmt::format("the original document {} does not exist", display_path(*original)));
    if (!is_existing_file(*revised))
        return fail(fmt::format("the revised document {} does not exist", display_path(*revised)));
    VANTOREL_ASSIGN_OR_RETURN(auto output, optional_path_arg(arguments, "output"));
    VANTOREL_ASSIGN_OR_RETURN(auto pdf, optional_path_arg(arguments, "pdf"));

    auto date = string_arg(arguments, "date");
    if (!date) return fail(std::move(date.error()));
    // The date is checked before the other options are read.
    VANTOREL_ASSIGN_OR_RETURN(auto options, compare_options(std::nullopt, *date, false));
    auto author = string_arg(arguments, "author");
    if (!author) return fail(std::move(author.error()));
    // The author from compare_options stands unless the call gives one.
    if (*author) options.author = std::move(**author);
    VANTOREL_ASSIGN_OR_RETURN(auto ignore_formatting, bool_arg(arguments, "ignore_formatting"));
    // The argument says what to ignore and the option says what to track, so the value is
    // inverted; when absent, formatting is tracked.
    options.track_formatting = !ignore_formatting.value_or(false);
    auto max_changes = max_changes_arg(arguments);
    if (!max_changes) return fail(std::move(max_changes.error()));
    auto changes_only = bool_arg(arguments, "pdf_changes_only");
    if (!changes_only) return fail(std::move(changes_only.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto with_comments, bool_arg(arguments, "pdf_comments"));
    // The defaults differ: the report is not limited to changes unless asked, while Word comments
    // are included unless refused.
    const ReportOptions report_options{.changes_only = changes_only->value_or(false),
                                       .word_comments = with_comments.value_or(true)};
    CompareDocumentsRequest request{*original, *revised, {output, pdf}, options, report_options, untracked};
    request.unnamed = UnnamedOutputs::BesideRevised;
    if (!earlier) {
        // The number issue links and turns take, beside each listed change.
        request.numbering = ChangeNumbering::Numbered;
    } else {
        // Replaces the flag the request was built with. Here each earlier version carries its own
        // flag in its entry, so one for the whole request must not apply as well.
        request.untracked = UntrackedChanges::Unmarked;
        request.earlier = earlier->versions;
        request.earlier_numbers = earlier->numbers;
        request.reviews = earlier->reviews;
    }
    request.project = project;
    request.carry = carry;
    VANTOREL_ASSIGN_OR_RETURN(auto outcome, compare_documents(request));
    return ToolComparison{comparison_json(outcome.request, outcome.comparison, {.max_changes = *max_changes}),
                          std::move(outcome.carried)};
}

void add_carried_comments(ToolComparison& compared) {
    // Without a report the JSON is left as it is. ordered_json keeps insertion order, so
    // "comments" ends the object only if this runs after the other keys are set.
    if (compared.carried && compared.json.is_object()) compared.json["comments"] = carry_report_json(*compared.carried);
}

Result<ToolComparison> run_comparison_tool(const Json& arguments, UntrackedChanges untracked, const Project* project,
                                           const std::optional<CommentCarry>& carry) {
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
    // An absent argument, a null and an empty array all end up here as a plain comparison of two
    // files.
    if (paths.empty()) return compare_files_tool(arguments, untracked, std::nullopt, project, carry);
    VANTOREL_ASSIGN_OR_RETURN(auto original, path_arg(arguments, "original"));
    EarlierVersions earlier;
    // With original A and also_against [B, C] the list becomes A, B, C, and only A carries
    // `untracked`.
    earlier.versions.push_back({original, std::nullopt, untracked});
    for (std::filesystem::path& path : paths) earlier.versions.push_back({std::move(path), std::nullopt});
    return compare_files_tool(arguments, UntrackedChanges::Unmarked, earlier, project, carry);
}

Result<Json> tool_compare_documents(const Json& arguments, ToolNotes& notes) {
    // The comments go from the original to the revised file when both have
    // a folder for them; the lookup's warnings are told only with a result.
    std::optional<CommentCarry> carry;
    std::vector<std::string> warnings;
    auto original = path_arg(arguments, "original");
    auto revised = path_arg(arguments, "revised");
    // A failed read is not reported here: it only leaves `carry` empty, and the comparison reads
    // the same two arguments again and returns the error.
    if (original && revised) {
        std::optional<std::filesystem::path> original_folder = reviews_folder_of(*original, &warnings);
        std::optional<std::filesystem::path> revised_folder = reviews_folder_of(*revised, &warnings);
        // One folder alone is not enough, since the carry needs a place to take comments from and
        // a place to put them.
        if (original_folder && revised_folder)
            carry = CommentCarry{*original, *revised, std::move(*original_folder), std::move(*revised_folder)};
    }
    auto result = run_comparison_tool(arguments, UntrackedChanges::Unmarked, nullptr, carry);
    if (!result) return fail(std::move(result.error()));
    for (std::string& warning : warnings) notes.push_back(std::move(warning));
    // `carry` was lent by const reference, so its paths and folders are still intact for the note,
    // which follows the lookup's warnings.
    if (carry && result->carried)
        if (std::optional<std::string> note = carried_elsewhere_note(*result->carried, carry->original, carry->revised,
                                                                     carry->original_folder, carry->revised_folder))
            notes.push_back(std::move(*note));
    add_carried_comments(*result);
    return std::move(result->json);
}

}  // namespace vantorel
