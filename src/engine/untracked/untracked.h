#pragma once
// The check of a returned draft for changes made without tracking. Each
// tracked change of the draft is told apart as ours (still open from the
// draft we sent) or theirs; a copy of the draft with ours accepted and theirs
// rejected is compared with the draft we sent, and whatever difference is
// left was made without tracking.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/display/display_document.h"
#include "engine/compare/build.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// Marks our tracked changes while a received draft is resolved; never written.
inline constexpr std::string_view ours_attribute = "vantorel-ours";

// What the user is told when a check's sides_uncertain is set.
inline constexpr std::string_view sides_uncertain_note =
    "Our tracked changes could not all be told apart from the other side's by author and time (some have no time "
    "or a generic author, or came back with another one), so they were matched by their text. Read the findings "
    "with care: one of our open changes may be reported as made without tracking, or one of theirs taken for ours.";

// One tracked-change element of a story part, in document order.
struct TrackedRevision {
    std::string author;     // as stored; empty when absent
    std::string date;       // as stored; empty when absent
    std::string element;    // the kind, such as "w:ins"
    std::string text;       // its own text, else that of the nearest run, paragraph, row or table with text
    std::string paragraph;  // the text of the innermost enclosing paragraph

    bool operator==(const TrackedRevision&) const = default;
};

struct UntrackedCheck {
    Package resolved;                     // the received draft with ours accepted and theirs rejected
    std::vector<std::string> tracked_by;  // distinct non-empty authors of theirs, byte order
    std::uint64_t tracked_changes = 0;    // theirs
    std::uint64_t our_open_changes = 0;   // ours
    bool sides_uncertain = false;         // some were told apart by text, or ours carry no author and time
};

struct UntrackedReport {
    Package redline;          // empty in what run_untracked_check returns
    DisplayDocument preview;  // the redline read back; empty in what run_untracked_check returns
    RedlineSummary summary;   // its listed changes were made without tracking
    Package resolved;         // empty in what run_untracked_check returns
    std::vector<std::string> tracked_by;
    std::uint64_t tracked_changes = 0;
    std::uint64_t our_open_changes = 0;
    bool sides_uncertain = false;
};

// True for the sixteen tracked-change element names (content, table cells,
// property changes, numbering) when the element carries a "w:id".
bool is_tracked_revision(const XmlElement& element);

// The tracked revisions of one tree in document order, a container before
// the revisions inside it.
std::vector<TrackedRevision> collect_tracked_revisions(const XmlElement& root);

// The part is searched and rewritten by the check: a part under word/ (or the
// main part) ending in ".xml", outside "_rels", whose root is a document,
// notes, header or footer. Its parsed root, or none.
std::optional<XmlElement> story_part_root(const Package& package, const Part& part);

// Tells ours from theirs and resolves the received draft. Errors: those of
// require_word_document ("The check for untracked changes") for either package.
Result<UntrackedCheck> find_untracked_changes(const Package& sent, const Package& received);

// find_untracked_changes, then the redline of the sent draft against the
// resolved one (comments merged).
Result<UntrackedReport> untracked_redline(const Package& sent, const Package& received, const CompareOptions& options);

// The listed changes as [{"kind", "text"}], each with "untracked" after them
// when flags are given (false past the end of the flags).
nlohmann::ordered_json changes_json(const std::vector<RedlineChange>& changes,
                                    const std::optional<std::vector<bool>>& flags);

// {"clean", "untracked_changes", "tracked_changes", "our_open_changes",
// "tracked_by", "sides_uncertain", "changes"}.
nlohmann::ordered_json untracked_report_json(const UntrackedReport& report);

// A file's name without its last extension; the whole path when it has no file name.
std::string file_display_name(const std::filesystem::path& path);

}  // namespace vantorel
