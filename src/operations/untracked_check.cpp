/*
 * Checks a returned draft for changes made without tracking and words the findings for each front
 * end. Loose files need a request, which goes to run_untracked_check and then, with the report, to
 * the JSON or text function. A project takes two steps more at the start: checked_versions picks
 * the pair and project_check_request turns it into the same kind of request. Request and report
 * must belong together, since the written paths are read from the request and not from the report.
 */
#include "operations/untracked_check.h"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/file.h"
#include "base/text.h"
#include "base/time.h"
#include "base/utf8.h"
#include "operations/output_guard.h"
#include "pipeline/pipeline.h"
#include "project/versions.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. A value that matches no case gets an empty label.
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

// White space is collapsed before measuring, so runs of blanks do not use up the limit. The cut is
// made at a byte count that ends on a whole character, since cutting at `limit` bytes could split
// one. The ellipsis comes on top of the limit: "abcdef" with a limit of 4 becomes "abcd…", five
// characters.
std::string clip_text(std::string_view text, std::size_t limit) {
    std::string collapsed = collapse_whitespace(text);
    const std::size_t kept = utf8_prefix_bytes(collapsed, limit);
    if (kept == collapsed.size()) return collapsed;
    collapsed.resize(kept);
    collapsed += "\u2026";
    return collapsed;
}

OperationFiles operation_files(const UntrackedCheckRequest& request) {
    return comparison_files(request.sent, request.received, request.outputs.redline, request.outputs.pdf);
}

Result<UntrackedReport> run_untracked_check(const UntrackedCheckRequest& request) {
    // Held until the function returns, so that what the guard gave lasts while the check reads its
    // inputs and writes its outputs.
    auto kept = guard_outputs(operation_files(request));
    if (!kept) return fail(std::move(kept.error()));
    // Fixed here and not taken from the request, so each check run this way builds its report with
    // the same options.
    const ReportOptions report_options{.changes_only = false, .word_comments = true};
    return check_untracked_files(request.sent, request.received, request.outputs.redline, request.outputs.pdf,
                                 request.options, report_options);
}

Json untracked_check_json(const UntrackedCheckRequest& request, const UntrackedReport& report) {
    Json json = untracked_report_json(report);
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
    if (changes.empty()) {
        text += "No changes made without tracking\n";
    } else {
        text += fmt::format("Changes made without tracking: {}\n", changes.size());
        // Each change is listed, so the lines match the count above. Clipping also turns line
        // breaks inside a change into blanks, which keeps it on one line.
        for (const RedlineChange& change : changes)
            text += fmt::format("  {}: {}\n", kind_label(change.kind), clip_text(change.text, 100));
    }
    if (request.outputs.redline) text += fmt::format("Wrote {}\n", display_path(*request.outputs.redline));
    if (request.outputs.pdf) text += fmt::format("Wrote {}\n", display_path(*request.outputs.pdf));
    return text;
}

// Only the sent version is chosen here; `received` is taken as given. A named version is used
// whether or not the project says who we are, because our party matters only for the default.
Result<CheckedVersions> checked_versions(const Project& project, std::size_t document, std::size_t received,
                                         const std::optional<std::string>& sent, FrontEnd front) {
    CheckedVersions versions{document, 0, received};
    if (sent) {
        auto named = resolve_version_name(project, document, *sent);
        if (!named) return fail(std::move(named.error()));
        versions.sent = *named;
    } else {
        if (project.our_party.empty())
            return fail(front == FrontEnd::CommandLine
                            ? "the project does not say which party we act for; set it with `vantorel project set "
                              "--our-party`, or name the version to check against with --against"
                            : "the project does not say which party we act for: call set_our_party, or name the "
                              "version to check against in `against`");
        // The search is bounded by the received version, so a later version of ours is not taken
        // for the one the draft answers.
        const std::optional<std::size_t> ours = last_sent_before(project, document, versions.received);
        if (!ours)
            return fail(fmt::format("no version from {} comes before {}", project.our_party,
                                    version_display_name(project, document, versions.received)));
        versions.sent = *ours;
    }
    // A name can resolve to the received version itself, and a version compared with itself has no
    // differences to find.
    if (versions.sent == versions.received) return fail("choose two different versions");
    return versions;
}

UntrackedCheckRequest project_check_request(const Project& project, const CheckedVersions& versions,
                                            bool track_formatting, std::string author) {
    UntrackedCheckRequest request;
    request.sent = version_path(project, versions.document, versions.sent);
    request.received = version_path(project, versions.document, versions.received);
    // The time is taken when the request is built and not when the check runs, so a request kept
    // for later carries the earlier time.
    request.options = CompareOptions{std::move(author), now_utc_text(), track_formatting};
    return request;
}

Json project_check_json(const Project& project, const CheckedVersions& versions, const UntrackedCheckRequest& request,
                        const UntrackedReport& report, std::size_t max_changes) {
    const std::size_t d = versions.document;
    const Json findings = untracked_report_json(report);
    Json json = Json::object();
    json["document"] = project.documents.at(d).name;
    json["sent_version"] = versions.sent + 1;
    json["sent_title"] = version_display_name(project, d, versions.sent);
    json["received_version"] = versions.received + 1;
    json["received_title"] = version_display_name(project, d, versions.received);
    // at() throws when a key is absent, so untracked_report_json has to go on giving each of these
    // names.
    for (const char* key :
         {"clean", "untracked_changes", "tracked_changes", "our_open_changes", "tracked_by", "sides_uncertain"})
        json[key] = findings.at(key);
    const Json& all = findings.at("changes");
    // With 120 changes and a maximum of 50, the flag is true and the first 50 are kept; with
    // exactly 50 it is false. The counts copied above are not cut down to match.
    json["changes_truncated"] = all.size() > max_changes;
    Json kept = Json::array();
    for (std::size_t i = 0; i < all.size() && i < max_changes; ++i) kept.push_back(all[i]);
    json["changes"] = std::move(kept);
    if (request.outputs.redline) json["output"] = display_path(*request.outputs.redline);
    if (request.outputs.pdf) json["pdf"] = display_path(*request.outputs.pdf);
    return json;
}

}  // namespace vantorel
