// compare_versions and export_documents_report: comparisons of the versions
// a project names, run by the comparison core the file tools share.

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "base/time.h"
#include "entry/entry.h"
#include "mcp/compare_tool.h"
#include "mcp/tools.h"
#include "project/documents.h"
#include "project/storage.h"
#include "project/versions.h"
#include "rounds/rounds.h"
#include "untracked/untracked.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// A draft from the other side compared with the last version we sent before it.
bool marks_untracked(const Project& project, std::size_t document, std::size_t original, std::size_t revised) {
    // An empty optional equals no index, so a draft with no sent version before it is not marked.
    return is_from_other_side(project, document, revised) && last_sent_before(project, document, revised) == original;
}

// A missing caption is written as null, so the key is present in each entry and an empty text is
// not mistaken for a title.
Json caption_json(const std::string& caption) { return caption.empty() ? Json(nullptr) : Json(caption); }

}  // namespace

// Turns version names into file paths, hands the comparison to the file tools, then adds the
// document and version details to their result. Version indexes count from 0 inside; the numbers
// in the result count from 1.
Result<Json> tool_compare_versions(const Json& arguments) {
    auto project = resolve_project_arg(arguments);
    if (!project) return fail(std::move(project.error()));
    auto document = document_arg(*project, arguments);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;
    auto compared = compared_versions_arg(*project, d, arguments);
    if (!compared) return fail(std::move(compared.error()));
    const std::size_t original = compared->original;
    const std::size_t revised = compared->revised;

    // Starts from a copy so that the remaining options reach the file tool as given. The keys that
    // only make sense for a project are taken out, and the two resolved paths take their place.
    Json derived = arguments;
    for (const char* key : {"project", "document", "from", "to", "also_from"}) derived.erase(key);
    derived["original"] = display_path(version_path(*project, d, original));
    derived["revised"] = display_path(version_path(*project, d, revised));
    const bool untracked = marks_untracked(*project, d, original, revised);

    // The whole list is checked for type before any name is resolved, so a wrong item is reported
    // ahead of an unknown version.
    std::vector<std::string> also_from;
    if (const Json* list = given_arg(arguments, "also_from")) {
        if (!list->is_array()) return fail("also_from must be an array of version names");
        for (const Json& item : *list) {
            if (!item.is_string()) return fail("also_from holds version names");
            also_from.push_back(item.get<std::string>());
        }
    }

    Result<Json> result;
    // The version from the main pair comes first in the list, so it is compared even when
    // also_from does not name it.
    std::vector<std::size_t> versions{original};
    // An empty also_from array takes this branch too, just as if it had not been given.
    if (also_from.empty()) {
        result = also_against_arg(derived, untracked);
    } else {
        for (const std::string& name : also_from) {
            std::size_t version = 0;
            // A base keyword means the version that the revised one answers, so it depends on the
            // revised version and not on the main original. Trimming serves this test only; any
            // other name is passed on as written.
            if (is_base_keyword(trim_white_space_view(name))) {
                const std::optional<std::size_t> answered = answered_version(*project, d, revised);
                if (!answered)
                    return fail(fmt::format("{} has no base version", version_display_name(*project, d, revised)));
                version = *answered;
            } else {
                auto named = resolve_version_name(*project, d, name);
                if (!named) return fail(std::move(named.error()));
                version = *named;
            }
            if (version == revised)
                return fail(fmt::format("{} is the version compared; name an earlier one",
                                        version_display_name(*project, d, revised)));
            // Two names can lead to the same version, and also_from may repeat the main original;
            // each version is compared once. With original index 1 and names for indexes 1 and 0,
            // the list is 1, 0.
            if (std::find(versions.begin(), versions.end(), version) == versions.end()) versions.push_back(version);
        }
        // Highest index first, so the latest of the earlier versions becomes the main original.
        // With original index 0 and also_from naming index 2, the order is 2, 0: the path of index
        // 2 replaces the one set above, and original_version is reported as 3.
        std::sort(versions.begin(), versions.end(), std::greater<>());
        derived["original"] = display_path(version_path(*project, d, versions.front()));
        EarlierVersions earlier;
        // Entries are added in the sorted order. The numbering of the comparisons further down
        // relies on it.
        for (std::size_t version : versions)
            earlier.versions.push_back(earlier_version_entry(*project, d, revised, version));
        earlier.reviews = reviews_dir(*project);
        result = compare_files_tool(derived, false, earlier);
    }
    if (!result) return fail(std::move(result.error()));

    // Names the version that was really used as the original, which after sorting need not be the
    // one first resolved.
    const std::size_t shown = also_from.empty() ? original : versions.front();
    (*result)["document"] = project->documents.at(d).name;
    (*result)["original_version"] = shown + 1;
    (*result)["original_title"] = version_display_name(*project, d, shown);
    (*result)["revised_version"] = revised + 1;
    (*result)["revised_title"] = version_display_name(*project, d, revised);
    if (!also_from.empty()) {
        // Comparisons are matched to versions by position, so both must stay in the same order.
        // The type and length checks keep a missing or shorter list from being indexed past its
        // end.
        if (auto comparisons = result->find("comparisons"); comparisons != result->end() && comparisons->is_array())
            for (std::size_t i = 0; i < comparisons->size() && i < versions.size(); ++i)
                (*comparisons)[i]["original_version"] = versions[i] + 1;
    }
    const std::filesystem::path reviews = reviews_dir(*project);
    add_carried_comments(*result, version_path(*project, d, original), version_path(*project, d, revised), reviews,
                         reviews);
    return result;
}

// Settles the received version, then the sent one, then the output paths, and only then compares
// the files. The result is a selection from the report's JSON with the version details added and
// the list of changes cut to the limit.
Result<Json> tool_check_untracked_changes(const Json& arguments) {
    auto project = resolve_project_arg(arguments);
    if (!project) return fail(std::move(project.error()));
    auto document = document_arg(*project, arguments);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;
    auto version = string_arg(arguments, "version");
    if (!version) return fail(std::move(version.error()));
    auto received_found = resolve_version_name(*project, d, version->value_or("latest"));
    if (!received_found) return fail(std::move(received_found.error()));
    const std::size_t received = *received_found;

    auto against = string_arg(arguments, "against");
    if (!against) return fail(std::move(against.error()));
    std::size_t sent = 0;
    // A version named in `against` is used directly, so this way works even when the project does
    // not say which party is ours.
    if (*against) {
        auto named = resolve_version_name(*project, d, **against);
        if (!named) return fail(std::move(named.error()));
        sent = *named;
    } else {
        // Without our party there is no telling which versions we sent, so the search below would
        // have nothing to go by.
        if (project->our_party.empty())
            return fail(
                "the project does not say which party we act for: call set_our_party, or name the version to "
                "check against in `against`");
        const std::optional<std::size_t> ours = last_sent_before(*project, d, received);
        if (!ours)
            return fail(fmt::format("no version from {} comes before {}", project->our_party,
                                    version_display_name(*project, d, received)));
        sent = *ours;
    }
    // An `against` that names the received version would compare a file with itself and find
    // nothing.
    if (sent == received) return fail("choose two different versions");

    const std::filesystem::path sent_path = version_path(*project, d, sent);
    const std::filesystem::path received_path = version_path(*project, d, received);
    // The redline is at index 0 and the PDF at index 1, in the order of the keys; the references
    // below depend on that order. An argument not given leaves its place empty.
    std::optional<std::filesystem::path> outputs[2];
    const char* const keys[2] = {"output", "pdf"};
    for (int i = 0; i < 2; ++i) {
        auto text = string_arg(arguments, keys[i]);
        if (!text) return fail(std::move(text.error()));
        if (!*text) continue;
        auto path = expand_home(**text);
        if (!path) return fail(std::move(path.error()));
        // Tested before the comparison starts, because writing to either path would replace a
        // version the project keeps.
        if (same_file(*path, sent_path) || same_file(*path, received_path))
            return fail(fmt::format("{} would overwrite a version; choose another path", display_path(*path)));
        outputs[i] = std::move(*path);
    }
    const std::optional<std::filesystem::path>& output = outputs[0];
    const std::optional<std::filesystem::path>& pdf = outputs[1];
    // One file would otherwise overwrite the other.
    if (output && pdf && same_file(*output, *pdf))
        return fail("the PDF report and the redline cannot be the same file");

    CompareOptions options{"vantorel", now_utc_text(), true};
    auto ignore_formatting = bool_arg(arguments, "ignore_formatting");
    if (!ignore_formatting) return fail(std::move(ignore_formatting.error()));
    // The argument is the opposite of the option: when it is absent, formatting is tracked.
    options.track_formatting = !ignore_formatting->value_or(false);
    auto max_changes = max_changes_arg(arguments);
    if (!max_changes) return fail(std::move(max_changes.error()));
    const ReportOptions report_options{.changes_only = false, .word_comments = true};

    auto report = check_untracked_files(sent_path, received_path, output, pdf, options, report_options);
    if (!report) return fail(std::move(report.error()));
    const Json findings = untracked_report_json(*report);
    Json result = Json::object();
    result["document"] = project->documents.at(d).name;
    result["sent_version"] = sent + 1;
    result["sent_title"] = version_display_name(*project, d, sent);
    result["received_version"] = received + 1;
    result["received_title"] = version_display_name(*project, d, received);
    // Copied with at, which throws when a key is missing, so a renamed key in the report cannot
    // silently turn into null here.
    for (const char* key :
         {"clean", "untracked_changes", "tracked_changes", "our_open_changes", "tracked_by", "sides_uncertain"})
        result[key] = findings.at(key);
    const Json& all = findings.at("changes");
    // With 120 changes and a limit of 100 the flag is true and the first 100 are kept. Exactly 100
    // changes are not marked as cut. The counts copied above are not lowered to match.
    result["changes_truncated"] = all.size() > *max_changes;
    Json kept = Json::array();
    for (std::size_t i = 0; i < all.size() && i < *max_changes; ++i) kept.push_back(all[i]);
    result["changes"] = std::move(kept);
    if (output) result["output"] = display_path(*output);
    if (pdf) result["pdf"] = display_path(*pdf);
    return result;
}

// The path depends only on the project's folder and name, so repeated exports without a `pdf`
// argument aim at the same file.
std::filesystem::path default_documents_report_path(const Project& project) {
    // The name is free text from the project file: made safe the way the
    // project file's own name is, so that "/" or ".." cannot lead the report
    // out of the matter folder.
    const std::string name = safe_file_name(trim_whitespace(project.name), "Project");
    return project_folder(project) / (name + "-comparison.pdf");
}

// Chooses one pair of versions per document through default_comparisons, writes a single PDF for
// all the pairs, and returns a summary of each pair along with the documents left out and why.
Result<Json> tool_export_documents_report(const Json& arguments) {
    auto project = resolve_project_arg(arguments);
    if (!project) return fail(std::move(project.error()));

    // Stays empty both when the argument is absent and when it is an empty array, so
    // default_comparisons treats the two alike.
    std::vector<std::size_t> chosen;
    if (const Json* list = given_arg(arguments, "documents")) {
        if (!list->is_array()) return fail("documents must be an array of document names");
        for (const Json& item : *list) {
            if (!item.is_string()) return fail("documents holds document names");
            auto document = resolve_document(*project, item.get_ref<const std::string&>());
            if (!document) return fail(std::move(document.error()));
            // Different names may resolve to one document; it is kept once, at the place where it
            // was first named.
            if (std::find(chosen.begin(), chosen.end(), *document) == chosen.end()) chosen.push_back(*document);
        }
    }
    const DefaultComparisons comparisons = default_comparisons(*project, chosen);
    Json skipped = Json::array();
    std::string reasons;
    // Each reason goes to two places: the "skipped" rows of a successful result, and one line of
    // text, such as "A: x; B: y", for the error when no pair remains.
    for (const LeftOut& left : comparisons.left_out) {
        skipped.push_back(skipped_document_row(*project, left.document, left.reason));
        reasons += fmt::format("{}{}: {}", reasons.empty() ? "" : "; ", project->documents.at(left.document).name,
                               left.reason);
    }
    if (comparisons.pairs.empty()) return fail(fmt::format("no document has two versions to compare ({})", reasons));

    auto title_text = filled_string_arg(arguments, "title");
    if (!title_text) return fail(std::move(title_text.error()));
    const std::string title = title_text->value_or(project->name);
    auto pdf_text = filled_string_arg(arguments, "pdf");
    if (!pdf_text) return fail(std::move(pdf_text.error()));
    std::filesystem::path pdf;
    if (*pdf_text) {
        auto expanded = expand_home(**pdf_text);
        if (!expanded) return fail(std::move(expanded.error()));
        pdf = std::move(*expanded);
    } else {
        pdf = default_documents_report_path(*project);
    }
    // The default path goes through this check as well as a given one. It must come before the
    // comparison, which reads these files and writes the PDF.
    for (const DocumentPair& pair : comparisons.pairs)
        if (same_file(pdf, pair.pair.original) || same_file(pdf, pair.pair.revised))
            return fail(fmt::format("the PDF report {} would overwrite a version of {}; choose another path",
                                    display_path(pdf), pair.pair.document));

    auto author = string_arg(arguments, "author");
    if (!author) return fail(std::move(author.error()));
    auto ignore_formatting = bool_arg(arguments, "ignore_formatting");
    if (!ignore_formatting) return fail(std::move(ignore_formatting.error()));
    auto changes_only = bool_arg(arguments, "pdf_changes_only");
    if (!changes_only) return fail(std::move(changes_only.error()));
    auto with_comments = bool_arg(arguments, "pdf_comments");
    if (!with_comments) return fail(std::move(with_comments.error()));
    const CompareOptions options{author->value_or("vantorel"), now_utc_text(), !ignore_formatting->value_or(false)};
    // The two defaults differ: unless told otherwise, the report shows more than the changes and
    // includes Word comments.
    const ReportOptions report_options{.changes_only = changes_only->value_or(false),
                                       .word_comments = with_comments->value_or(true)};

    // Keeps the order of comparisons.pairs. The loop below uses one index for the pairs, the
    // summaries and the chosen documents, so dropping or reordering a pair here would put counts
    // under the wrong document.
    std::vector<VersionPair> pairs;
    for (const DocumentPair& pair : comparisons.pairs) pairs.push_back(pair.pair);
    auto summaries = compare_project_documents(title, pairs, pdf, options, report_options, reviews_dir(*project));
    if (!summaries) return fail(std::move(summaries.error()));

    Json documents = Json::array();
    for (std::size_t i = 0; i < summaries->size() && i < pairs.size(); ++i) {
        const VersionPair& pair = pairs[i];
        const ComparisonSummary& comparison = (*summaries)[i];
        const Json counts = comparison_summary_json(comparison, 0);
        Json entry = Json::object();
        entry["document"] = pair.document;
        // The document's place in the project, counted from 1, not its place in this report.
        entry["number"] = comparisons.pairs[i].document + 1;
        entry["original"] = display_path(pair.original);
        entry["original_title"] = caption_json(pair.original_caption);
        entry["revised"] = display_path(pair.revised);
        entry["revised_title"] = caption_json(pair.revised_caption);
        for (const char* key : {"changed_rows", "insertions", "deletions", "formatting_changes", "moves"})
            entry[key] = counts.at(key);
        // Other pairs go without these keys, so a missing count can be told apart from a count of
        // zero.
        if (comparison.untracked)
            for (const char* key : {"untracked_changes", "untracked_rows", "sides_uncertain"})
                entry[key] = counts.at(key);
        documents.push_back(std::move(entry));
    }
    Json result = Json::object();
    result["pdf"] = display_path(pdf);
    result["title"] = title;
    result["documents"] = std::move(documents);
    result["skipped"] = std::move(skipped);
    return result;
}

}  // namespace vantorel
