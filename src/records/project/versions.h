#pragma once
// Versions named in words, the party a version came from, the version a
// returned draft answers, each document's default comparison, and the
// paths, captions and display names of versions. Reads the project only.
//
// Document and version indices count from 0 and must be in range: callers
// resolve them first with resolve_document and resolve_version_name.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/project/project.h"
#include "records/review/review.h"
#include "support/base/result.h"

namespace vantorel {

// Two versions of one document to compare.
struct VersionPair {
    std::string document;  // the document's name
    std::filesystem::path original;
    std::filesystem::path revised;
    std::string original_caption;
    std::string revised_caption;
    // A draft from the other side against the last version we sent before it.
    bool mark_untracked = false;

    bool operator==(const VersionPair&) const = default;
};

struct DocumentPair {
    std::size_t document = 0;
    VersionPair pair;

    bool operator==(const DocumentPair&) const = default;
};

struct LeftOut {
    std::size_t document = 0;
    std::string reason;  // shown beside the document's name

    bool operator==(const LeftOut&) const = default;
};

struct DefaultComparisons {
    std::vector<DocumentPair> pairs;  // in document order
    std::vector<LeftOut> left_out;    // in document order

    bool operator==(const DefaultComparisons&) const = default;
};

// A pair to compare, or the reason there is none.
using DefaultComparison = std::variant<VersionPair, std::string>;

// Keywords (latest, first, previous, sent …), numbers (2, +2, v2, -1 from
// the newest), then labels, then file names or stems, ignoring ASCII case.
Result<std::size_t> resolve_version_name(const Project& project, std::size_t document, std::string_view name);

// The version the given one answers: for a draft from the other side, our
// last version before it; otherwise the one before it.
std::optional<std::size_t> answered_version(const Project& project, std::size_t document, std::size_t version);

// "base", trimmed and in any ASCII letter case: where a version is named,
// the version the other one of the pair answers.
bool is_base_word(std::string_view text);

// The party, trimmed, equals our party under Unicode lower-casing; never
// when our party is not set.
bool is_our_party(const Project& project, std::string_view party);

// Our party is set, the version's party is not blank and is not ours.
bool is_from_other_side(const Project& project, std::size_t document, std::size_t version);

// The newest version from our party among the first `count`.
std::optional<std::size_t> last_sent_before(const Project& project, std::size_t document, std::size_t count);

// Whether comparing version `original` with version `revised` marks the
// changes made without tracking: `revised` is a draft from the other side and
// `original` is our last version before it.
bool marks_untracked(const Project& project, std::size_t document, std::size_t original, std::size_t revised);

// The default choices (the keywords latest, previous and sent, the version a
// draft answers, a document's default comparison) pass over a version whose
// file is gone: the newest of the first `count` versions that is wanted and
// whose file is there, else the newest wanted one (so that its reading names
// the missing file), none when no version is wanted.
std::optional<std::size_t> newest_version_where(const Project& project, std::size_t document, std::size_t count,
                                                const std::function<bool(std::size_t)>& wanted);

// "{display name} is missing ({path}), so it was passed over" for each
// version between `after` and `before` whose file is gone: the warnings of a
// default choice that looked at those versions and settled on neither.
std::vector<std::string> passed_over_versions(const Project& project, std::size_t document, std::size_t after,
                                              std::size_t before);

// A keyword of resolve_version_name (latest, previous, sent …), which names
// a version by a default choice.
bool is_version_keyword(std::string_view name);

// The warnings of the default choice of a document's default comparison
// (default_comparison), as passed_over_in_choice gives them.
std::vector<std::string> default_comparison_warnings(const Project& project, std::size_t document);

// The warnings of the default choice of a comparison: the versions passed
// over between the original and the revised one when the original is the
// version the revised one answers ("base"), and those after the revised one
// when it was named by a keyword (latest, previous, sent).
std::vector<std::string> passed_over_in_choice(const Project& project, std::size_t document, std::size_t original,
                                               std::size_t revised, bool original_by_default, bool revised_by_default);

// The newest version whose file is there against the version it answers;
// the reason there is none.
DefaultComparison default_comparison(const Project& project, std::size_t document);

// Every document's default comparison, or only the chosen ones' when any are chosen.
DefaultComparisons default_comparisons(const Project& project, const std::vector<std::size_t>& chosen);

std::filesystem::path document_folder_path(const Project& project, std::size_t document);
std::filesystem::path version_path(const Project& project, std::size_t document, std::size_t version);
// The version's file is there and is not a folder.
bool version_file_exists(const Project& project, std::size_t document, std::size_t version);
// A path in the document's folder under a name that is free there and that
// no version records; nothing is created.
std::filesystem::path new_file_path_in_document(const Project& project, std::size_t document,
                                                std::string_view file_name);

// "v3 · Their comments", or "v3" for a blank label.
std::string version_caption(const Project& project, std::size_t document, std::size_t version);
// "Lease · v3 Sent", or "Lease · v3" for an empty label.
std::string version_display_name(const Project& project, std::size_t document, std::size_t version);

// The stored review of comparing two files of the document (the older
// first), from the project's reviews folder; none on any failure.
std::optional<Review> load_version_pair_review(const Project& project, std::size_t document, std::string_view first,
                                               std::string_view second);

// "{document} has no version {name} ({n} version{s})".
Error no_such_version_error(const Project& project, std::size_t document, std::string_view name);

// "{display name} is the first version; name the version to compare it with".
Error first_version_error(const Project& project, std::size_t document, std::size_t version);

// The original of a comparison whose revised version is chosen: for "base"
// the version the revised one answers (first_version_error when there is
// none), else the version named.
Result<std::size_t> resolve_original_version(const Project& project, std::size_t document, std::string_view from,
                                             std::size_t revised);

// The document and the two versions a project comparison names: the
// revised one by name, the original by name or "base". The same version
// twice is "choose two different versions to compare".
struct ComparedVersions {
    std::size_t document = 0;
    std::size_t original = 0;
    std::size_t revised = 0;
};
Result<ComparedVersions> resolve_compared_versions(const Project& project, std::string_view document,
                                                   std::string_view from, std::string_view to);

// The name of the document one of whose version files the path names; none
// when it names none. An export written there would replace that version.
std::optional<std::string> document_of_version_file(const Project& project, const std::filesystem::path& path);

}  // namespace vantorel
