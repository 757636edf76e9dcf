/*
 * Builds the JSON and the text shown for a check for changes made without tracking. The plain
 * check passes the whole report on and adds the paths written, while the project check picks named
 * findings from the same report, adds the document and version titles, and caps the list of
 * changes. The project fields, the heading and the drifted issues are separate pieces for a caller
 * to put around the plain check's account. Versions are indexes from zero in the check and are
 * shown counted from one.
 */
#include "front_ends/results/untracked_results.h"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "front_ends/results/issue_results.h"
#include "front_ends/results/printout.h"
#include "records/issues/issue_json.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// The switch has no default, so a compiler that warns of unhandled enumerators points at a kind
// added later; until it gets a case, its label is empty.
std::string_view kind_label(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Insertion: return "+ inserted";
    case ChangeKind::Deletion: return "- deleted";
    case ChangeKind::Formatting: return "~ formatted";
    case ChangeKind::Move: return "> moved";
    }
    return "";
}

}  // namespace

// White space is collapsed before the cut, so the limit counts the text as it is shown. With a
// limit of 3, "a  bcd" becomes "a bcd" and then "a b…": the ellipsis comes on top of the limit.
// The cut goes by the byte length of a prefix in whole characters, since resizing at the bare
// limit could split a multi-byte one.
std::string clip_text(std::string_view text, std::size_t limit) {
    std::string collapsed = collapse_whitespace(text);
    const std::size_t kept = utf8_prefix_bytes(collapsed, limit);
    if (kept == collapsed.size()) return collapsed;
    collapsed.resize(kept);
    collapsed += "\u2026";
    return collapsed;
}

Json untracked_check_json(const UntrackedCheckRequest& request, const UntrackedReport& report) {
    Json json = untracked_report_json(report);
    // A path not asked for leaves its key out instead of setting it to null.
    if (request.outputs.redline) json["output"] = display_path(*request.outputs.redline);
    if (request.outputs.pdf) json["pdf"] = display_path(*request.outputs.pdf);
    return json;
}

std::string untracked_check_text(const UntrackedCheckRequest& request, const UntrackedReport& report) {
    const std::vector<RedlineChange>& changes = report.summary.changes;
    std::string text =
        fmt::format("Tracked changes by the other side: {}{}\n", report.tracked_changes,
                    report.tracked_by.empty() ? "" : " (by " + join_texts(report.tracked_by, ", ") + ")");
    if (report.our_open_changes > 0)
        text += fmt::format("Our tracked changes still open: {}\n", report.our_open_changes);
    if (report.sides_uncertain) text += fmt::format("Note: {}\n", sides_uncertain_note);
    // The number of changes is not capped here; only each one's text is clipped, to 100
    // characters, so that a long insertion stays on one line.
    if (changes.empty()) {
        text += "No changes made without tracking\n";
    } else {
        text += fmt::format("Changes made without tracking: {}\n", changes.size());
        for (const RedlineChange& change : changes)
            text += fmt::format("  {}: {}\n", kind_label(change.kind), clip_text(change.text, 100));
    }
    if (request.outputs.redline) text += fmt::format("Wrote {}\n", display_path(*request.outputs.redline));
    if (request.outputs.pdf) text += fmt::format("Wrote {}\n", display_path(*request.outputs.pdf));
    return text;
}

Json project_check_fields(const Project& project, const ProjectCheck& check) {
    const std::size_t d = check.versions.document;
    Json extra = Json::object();
    extra["document"] = project.documents[d].name;
    // The check counts versions from zero and readers from one: index 0 is shown as version 1.
    extra["sent_version"] = check.versions.sent + 1;
    extra["received_version"] = check.versions.received + 1;
    Json drifted = Json::array();
    // The drifted entries are positions in the check's own list of issues, so they hold only as
    // long as that list keeps its order.
    for (std::size_t i : check.drifted) drifted.push_back(issue_json(check.issues, check.issues.issues[i], &project));
    extra["drifted_issues"] = std::move(drifted);
    return extra;
}

std::string project_check_heading(const Project& project, const ProjectCheck& check) {
    const std::size_t d = check.versions.document;
    return fmt::format("Checking {} against {}\n", version_display_name(project, d, check.versions.received),
                       version_display_name(project, d, check.versions.sent));
}

std::string drifted_issues_text(const ProjectCheck& check) {
    // With nothing drifted even the heading is left out, so a caller can append the result without
    // testing it.
    if (check.drifted.empty()) return {};
    std::string text = "Agreed issues whose clause changed since:\n";
    for (std::size_t i : check.drifted) text += drift_line(check.issues.issues[i]);
    return text;
}

Json project_check_json(const Project& project, const ProjectCheck& check, const UntrackedReport& report,
                        std::size_t max_changes) {
    const CheckedVersions& versions = check.versions;
    const std::size_t d = versions.document;
    const Json findings = untracked_report_json(report);
    Json json = Json::object();
    json["document"] = project.documents.at(d).name;
    json["sent_version"] = versions.sent + 1;
    json["sent_title"] = version_display_name(project, d, versions.sent);
    json["received_version"] = versions.received + 1;
    json["received_title"] = version_display_name(project, d, versions.received);
    // These keys must match what untracked_report_json writes: at() throws on a missing one, so a
    // key renamed there has to be renamed here too.
    for (const char* key :
         {"clean", "untracked_changes", "tracked_changes", "our_open_changes", "tracked_by", "sides_uncertain"})
        json[key] = findings.at(key);
    const Json& all = findings.at("changes");
    // The flag compares the full count with the cap: 5 changes under a cap of 3 give true and
    // three rows, 3 changes give false. A cap of 0 leaves an empty array.
    json["changes_truncated"] = all.size() > max_changes;
    Json kept = Json::array();
    for (std::size_t i = 0; i < all.size() && i < max_changes; ++i) kept.push_back(all[i]);
    json["changes"] = std::move(kept);
    if (check.request.outputs.redline) json["output"] = display_path(*check.request.outputs.redline);
    if (check.request.outputs.pdf) json["pdf"] = display_path(*check.request.outputs.pdf);
    return json;
}

}  // namespace vantorel
