/*
 * Turns what a user types, or leaves out, into versions of a project's documents, and builds the
 * pairs a comparison runs on with their paths, captions and warnings. Versions stand in a list
 * from oldest to newest; code passes them as indexes from 0, while users see and type them counted
 * from 1. Choices by default rest on newest_version_where, which prefers versions whose files are
 * on disk, and on the party each version records, which tells what one side sent from what the
 * other returned. Document and version indexes are used unchecked, so they must come from the same
 * unchanged project. Whether a file exists is asked afresh each time, not remembered.
 */
#include "records/project/versions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "records/project/documents.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view middle_dot = "\xC2\xB7";

// False for empty text, so that a lone "v" or "-" is no number once its prefix is taken off.
bool is_ascii_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A version counted from 1 (positive) or from the newest (negative), when
// the key is one: an optional "v", an optional sign and digits that fit 64 bits.
std::optional<std::int64_t> version_number(std::string_view key) {
    // The "v" comes off before the sign, and once: "v-1" is a number, "-v1" and "vv1" are not.
    // Only the small letter is looked for, so the caller must have lowered the key.
    if (key.starts_with('v')) key.remove_prefix(1);
    bool negative = false;
    if (key.starts_with('+') || key.starts_with('-')) {
        negative = key.front() == '-';
        key.remove_prefix(1);
    }
    if (!is_ascii_digits(key)) return std::nullopt;
    std::uint64_t magnitude = 0;
    // More digits than 64 bits hold come back as an error here, and the key then counts as no
    // number at all.
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), magnitude);
    if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative) {
        if (magnitude > max) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    // The negative range reaches one further than the positive. That last magnitude is returned
    // directly, because as a positive int64 it does not fit and could not be negated.
    if (magnitude > max + 1) return std::nullopt;
    if (magnitude == max + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
}

// Passing the full size as the bound lets the newest version itself count.
std::optional<std::size_t> newest_ours(const Project& project, std::size_t document) {
    return last_sent_before(project, document, project.documents[document].versions.size());
}

}  // namespace

// Looks at indexes below `count`, newest first, and returns the first wanted one whose file
// exists. When none of the wanted has its file, the newest wanted one is returned all the same, so
// callers can name what is missing; a result is therefore no promise that the file is there. With
// count 3 and the file of index 2 gone, the answer is 1; with all three gone, it is 2.
std::optional<std::size_t> newest_version_where(const Project& project, std::size_t document, std::size_t count,
                                                const std::function<bool(std::size_t)>& wanted) {
    const auto& versions = project.documents[document].versions;
    std::optional<std::size_t> newest;
    // The test comes before the decrement, so an unsigned index stops at 0 without wrapping and a
    // count of 0 runs no round.
    for (std::size_t i = std::min(count, versions.size()); i-- > 0;) {
        if (!wanted(i)) continue;
        if (version_file_exists(project, document, i)) return i;
        if (!newest) newest = i;
    }
    return newest;
}

// Both ends are left out: after 0 and before 3 looks at indexes 1 and 2. The warnings run from
// older to newer.
std::vector<std::string> passed_over_versions(const Project& project, std::size_t document, std::size_t after,
                                              std::size_t before) {
    std::vector<std::string> warnings;
    const auto& versions = project.documents[document].versions;
    for (std::size_t v = after + 1; v < std::min(before, versions.size()); ++v)
        if (!version_file_exists(project, document, v))
            warnings.push_back(fmt::format("{} is missing ({}), so it was passed over",
                                           version_display_name(project, document, v),
                                           display_path(version_path(project, document, v))));
    return warnings;
}

// Without our party set, nothing is ours; the early return keeps a version with a blank party from
// matching an empty name.
bool is_our_party(const Project& project, std::string_view party) {
    if (project.our_party.empty()) return false;
    return unicode_lower(trim_whitespace(party)) == unicode_lower(project.our_party);
}

// A version with a blank party is neither ours nor the other side's, so this is not the opposite
// of is_our_party.
bool is_from_other_side(const Project& project, std::size_t document, std::size_t version) {
    if (project.our_party.empty()) return false;
    const std::string& party = project.documents[document].versions[version].party;
    return !trim_whitespace(party).empty() && !is_our_party(project, party);
}

// `count` is an exclusive bound: given a version's index, the search covers the versions older
// than it.
std::optional<std::size_t> last_sent_before(const Project& project, std::size_t document, std::size_t count) {
    const auto& versions = project.documents[document].versions;
    return newest_version_where(project, document, count,
                                [&](std::size_t i) { return is_our_party(project, versions[i].party); });
}

// An empty optional never equals an index, so the answer is false when we sent nothing before the
// revised version.
bool marks_untracked(const Project& project, std::size_t document, std::size_t original, std::size_t revised) {
    return is_from_other_side(project, document, revised) && last_sent_before(project, document, revised) == original;
}

// A version from the other side answers our last one, not simply its neighbour: with ours at 0 and
// theirs at 1 and 2, version 2 answers 0. In other cases, or when nothing earlier is ours, it is
// the newest earlier version, files on disk preferred. None comes back just for index 0.
std::optional<std::size_t> answered_version(const Project& project, std::size_t document, std::size_t version) {
    if (is_from_other_side(project, document, version))
        if (auto ours = last_sent_before(project, document, version)) return ours;
    return newest_version_where(project, document, version, [](std::size_t) { return true; });
}

// The order of the steps decides what a name means: keywords, then numbers, then labels, then file
// names. A version labelled "latest" or "2" is thus not reached by that label.
Result<std::size_t> resolve_version_name(const Project& project, std::size_t document, std::string_view name) {
    // A version of a folder others may add to may be anything they put there.
    VANTOREL_TRY(check_document_folder(project, document));
    const auto& versions = project.documents[document].versions;
    const std::size_t n = versions.size();
    const std::string trimmed = trim_whitespace(name);
    const std::string key = unicode_lower(trimmed);
    auto not_found = [&] { return fail(no_such_version_error(project, document, trimmed)); };
    // The index is worked out before `exists` is looked at, so callers may pass a meaningless one
    // along with false; it is then dropped.
    auto found_if = [&](bool exists, std::size_t index) -> Result<std::size_t> {
        if (!exists) return not_found();
        return index;
    };

    // The newest and the one before it pass over versions whose files are gone.
    const auto any = [](std::size_t) { return true; };
    if (key == "latest" || key == "last" || key == "newest") {
        const std::optional<std::size_t> newest = newest_version_where(project, document, n, any);
        return found_if(newest.has_value(), newest.value_or(0));
    }
    if (key == "first" || key == "oldest") return found_if(n > 0, 0);
    if (key == "previous" || key == "prev") {
        const std::optional<std::size_t> newest = newest_version_where(project, document, n, any);
        // Counts back from the newest version found, not from the end of the list. With four
        // versions and the last file gone, the newest is index 2 and the search goes on below it.
        const std::optional<std::size_t> before =
            newest ? newest_version_where(project, document, *newest, any) : std::nullopt;
        return found_if(before.has_value(), before.value_or(0));
    }
    if (key == "sent" || key == "ours" || key == "last-sent" || key == "last sent") {
        if (project.our_party.empty())
            return fail("the project does not say which party we act for; set it first (our party)");
        const auto ours = newest_ours(project, document);
        return found_if(ours.has_value(), ours.value_or(0));
    }

    // A key that reads as a number is settled here, found or not: "2024" among three versions is
    // an error even if a label says 2024.
    if (const auto number = version_number(key)) {
        const std::int64_t k = *number;
        // Numbers count every recorded version, missing files included, so "-1" and "latest" can
        // differ.
        if (k > 0) return found_if(static_cast<std::uint64_t>(k) <= n, static_cast<std::size_t>(k - 1));
        if (k < 0) {
            // -k without overflow for the smallest value.
            const std::uint64_t back = static_cast<std::uint64_t>(-(k + 1)) + 1;
            // With five versions, -1 gives index 4, -5 gives index 0, and -6 is not found.
            return found_if(back <= n, n - static_cast<std::size_t>(back));
        }
        return not_found();
    }

    // All labels are tried before any file name, and among equal labels the oldest version wins.
    for (std::size_t i = 0; i < n; ++i)
        if (equal_ignoring_ascii_case(versions[i].label, trimmed)) return i;
    for (std::size_t i = 0; i < n; ++i)
        if (equal_ignoring_ascii_case(versions[i].file, trimmed) ||
            equal_ignoring_ascii_case(file_stem(versions[i].file), trimmed))
            return i;
    return not_found();
}

// These words may point to another version once one is added or a file goes missing. "first" and
// "oldest", which resolve_version_name also takes, stay at index 0 and give false here.
bool is_version_keyword(std::string_view name) {
    const std::string key = unicode_lower(trim_whitespace(name));
    for (std::string_view keyword :
         {"latest", "last", "newest", "previous", "prev", "sent", "ours", "last-sent", "last sent"})
        if (key == keyword) return true;
    return false;
}

// Repeats the choice made by default_comparison, so the two must change together or the warnings
// will describe another pair.
std::vector<std::string> default_comparison_warnings(const Project& project, std::size_t document) {
    const auto& versions = project.documents[document].versions;
    const std::optional<std::size_t> latest =
        newest_version_where(project, document, versions.size(), [](std::size_t) { return true; });
    if (!latest) return {};
    const std::optional<std::size_t> answered = answered_version(project, document, *latest);
    return passed_over_in_choice(project, document, answered.value_or(*latest), *latest, answered.has_value(), true);
}

// Only a side chosen by default can have passed something over. With original 1 and revised 3 of
// five versions, both by default, missing files at 2 and 4 are reported, in that order.
std::vector<std::string> passed_over_in_choice(const Project& project, std::size_t document, std::size_t original,
                                               std::size_t revised, bool original_by_default, bool revised_by_default) {
    std::vector<std::string> warnings;
    if (original_by_default && original < revised)
        warnings = passed_over_versions(project, document, original, revised);
    if (revised_by_default)
        for (std::string& warning :
             passed_over_versions(project, document, revised, project.documents[document].versions.size()))
            warnings.push_back(std::move(warning));
    return warnings;
}

// Gives either the pair or a sentence saying why there is none. The folder is judged before any
// version file in it is looked up.
DefaultComparison default_comparison(const Project& project, std::size_t document) {
    const auto& versions = project.documents[document].versions;
    if (versions.empty()) return std::string("it has no versions");
    if (std::optional<std::string> doubt = document_folder_doubt(document_folder_path(project, document)))
        return fmt::format("its folder {} is not believed: {}", display_path(document_folder_path(project, document)),
                           *doubt);
    // The list is not empty and every version is wanted, so there is a value to dereference.
    const std::size_t latest =
        *newest_version_where(project, document, versions.size(), [](std::size_t) { return true; });
    const auto answered = answered_version(project, document, latest);
    if (!answered) return std::string("it has only one version");
    // Either choice may have fallen back to a version without a file, so both are tested.
    for (std::size_t side : {*answered, latest})
        if (!version_file_exists(project, document, side))
            return fmt::format("{} is missing ({})", version_caption(project, document, side),
                               display_path(version_path(project, document, side)));
    VersionPair pair;
    pair.document = project.documents[document].name;
    pair.original = version_path(project, document, *answered);
    pair.revised = version_path(project, document, latest);
    pair.original_caption = version_caption(project, document, *answered);
    pair.revised_caption = version_caption(project, document, latest);
    pair.mark_untracked = marks_untracked(project, document, *answered, latest);
    return pair;
}

// An empty `chosen` means every document. Results follow the project's order, not that of
// `chosen`, and an index given twice counts once.
DefaultComparisons default_comparisons(const Project& project, const std::vector<std::size_t>& chosen) {
    DefaultComparisons out;
    for (std::size_t i = 0; i < project.documents.size(); ++i) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), i) == chosen.end()) continue;
        DefaultComparison comparison = default_comparison(project, i);
        if (auto* pair = std::get_if<VersionPair>(&comparison))
            out.pairs.push_back({i, std::move(*pair)});
        else
            out.left_out.push_back({i, std::move(std::get<std::string>(comparison))});
    }
    return out;
}

fs::path document_folder_path(const Project& project, std::size_t document) {
    return join_stored_path(project_folder(project), project.documents[document].folder);
}

fs::path version_path(const Project& project, std::size_t document, std::size_t version) {
    return document_folder_path(project, document) / project.documents[document].versions[version].file;
}

// Links are followed, so one that leads nowhere counts as missing, and so does a folder bearing
// the version's name. The error code form keeps a missing path from throwing.
bool version_file_exists(const Project& project, std::size_t document, std::size_t version) {
    std::error_code ec;
    const fs::file_status status = fs::status(version_path(project, document, version), ec);
    return fs::exists(status) && !fs::is_directory(status);
}

fs::path new_file_path_in_document(const Project& project, std::size_t document, std::string_view file_name) {
    const fs::path folder = document_folder_path(project, document);
    // A name a version records is taken, also while its file is missing.
    std::vector<std::string> recorded;
    for (const Version& version : project.documents[document].versions) recorded.push_back(version.file);
    // Were a missing version's name handed out again, version_path would lead that old version to
    // the new file.
    return folder / unique_file_name(folder, file_name, recorded);
}

// Index 2 labelled "Final" reads "v3 · Final"; with a blank label it is "v3".
std::string version_caption(const Project& project, std::size_t document, std::size_t version) {
    const std::string label = trim_whitespace(project.documents[document].versions[version].label);
    if (label.empty()) return fmt::format("v{}", version + 1);
    return fmt::format("v{} {} {}", version + 1, middle_dot, label);
}

std::string version_display_name(const Project& project, std::size_t document, std::size_t version) {
    const Document& d = project.documents[document];
    const std::string& label = d.versions[version].label;
    if (label.empty()) return fmt::format("{} {} v{}", d.name, middle_dot, version + 1);
    return fmt::format("{} {} v{} {}", d.name, middle_dot, version + 1, label);
}

// `first` and `second` are file names within the document's folder, not labels or numbers, and are
// not looked up among the versions.
std::optional<Review> load_version_pair_review(const Project& project, std::size_t document, std::string_view first,
                                               std::string_view second) {
    const fs::path folder = document_folder_path(project, document);
    return load_comparison_review(reviews_dir(project), folder / first, folder / second, std::vector<std::string>{});
}

Error no_such_version_error(const Project& project, std::size_t document, std::string_view name) {
    const Document& d = project.documents[document];
    const std::size_t n = d.versions.size();
    return Error(fmt::format("{} has no version {} ({} version{})", d.name, name, n, n == 1 ? "" : "s"));
}

// "base" has a meaning only relative to a revised version, so resolve_original_version handles it
// and resolve_version_name does not know it.
bool is_base_word(std::string_view text) { return equal_ignoring_ascii_case(trim_whitespace(text), "base"); }

Error first_version_error(const Project& project, std::size_t document, std::size_t version) {
    return Error(fmt::format("{} is the first version; name the version to compare it with",
                             version_display_name(project, document, version)));
}

Result<std::size_t> resolve_original_version(const Project& project, std::size_t document, std::string_view from,
                                             std::size_t revised) {
    if (!is_base_word(from)) return resolve_version_name(project, document, from);
    const std::optional<std::size_t> answered = answered_version(project, document, revised);
    if (!answered) return fail(first_version_error(project, document, revised));
    return *answered;
}

Result<ComparedVersions> resolve_compared_versions(const Project& project, std::string_view document,
                                                   std::string_view from, std::string_view to) {
    VANTOREL_ASSIGN_OR_RETURN(auto d, resolve_document(project, document));
    // The revised version must be resolved first, since "base" is worked out from it; this call
    // also checks the document's folder, which the "base" branch does not do itself.
    VANTOREL_ASSIGN_OR_RETURN(auto revised, resolve_version_name(project, d, to));
    VANTOREL_ASSIGN_OR_RETURN(auto original, resolve_original_version(project, d, from, revised));
    // Different names can lead to one version, such as "latest" and "3" among three, so the
    // indexes are compared.
    if (original == revised) return fail("choose two different versions to compare");
    return ComparedVersions{d, original, revised};
}

// If several documents record the same file, the first in the project's order is named.
std::optional<std::string> document_of_version_file(const Project& project, const std::filesystem::path& path) {
    for (std::size_t d = 0; d < project.documents.size(); ++d)
        for (std::size_t v = 0; v < project.documents[d].versions.size(); ++v)
            if (same_file(path, version_path(project, d, v))) return project.documents[d].name;
    return std::nullopt;
}

}  // namespace vantorel
