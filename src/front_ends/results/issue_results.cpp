/*
 * Turns issues, the outcome of checking them against new versions, and an export's result into
 * text or JSON. Text that can come with errors travels in a Printout, findings in its output and
 * errors as warnings. drift_line words a changed clause for both the carry-over text and the check
 * report, so the two read alike. The functions only read the project and the list, and issue
 * numbers are looked up in the list given alongside them.
 */
#include "front_ends/results/issue_results.h"

#include <utility>

#include <fmt/format.h>

#include "front_ends/results/untracked_results.h"
#include "records/issues/issue_json.h"
#include "records/project/documents.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"

namespace vantorel {
namespace {

// "v{n}" when the file is a version of the document, else the file name as stored.
std::string link_version(const Project& project, std::optional<std::size_t> document, const std::string& file) {
    // The index is used unchecked, so it must come from the same project. A file stored second
    // among the versions gives "v2".
    if (document) {
        const std::vector<Version>& versions = project.documents[*document].versions;
        for (std::size_t v = 0; v < versions.size(); ++v)
            if (versions[v].file == file) return fmt::format("v{}", v + 1);
    }
    // Reached when the issue has no document in the project or the file is not among its versions,
    // so the link still names something.
    return file;
}

}  // namespace

std::string drift_line(const Issue& issue) {
    // The empty string lets callers append the result without testing for a drift first.
    if (!issue.drift) return {};
    return fmt::format("! #{} [{}] {}: clause {}\n", issue.id, issue.status,
                       issue.topic.empty() ? issue.clause : issue.topic, describe_drift(*issue.drift, issue.clause));
}

Printout issue_check_text(const Result<CheckedIssues>& checked) {
    Printout printed;
    // A failed check holds neither a report nor a list, so this must return before either is read.
    if (!checked) {
        printed.warn("could not check the issues: " + checked.error().to_string());
        return printed;
    }
    // The report holds only numbers, so each issue is fetched from the list that came with it; a
    // number the list lacks is passed over.
    for (std::uint32_t number : checked->report.flagged) {
        auto issue = find_issue(checked->list, number);
        if (issue) printed.out += drift_line(**issue);
    }
    for (const std::string& error : checked->report.errors) printed.warn(error);
    return printed;
}

std::string issue_text(const Project& project, const IssueList& list, const Issue& issue) {
    const std::optional<std::size_t> document = issue_document(project, issue);
    std::string text = fmt::format("#{} [{}] {}", issue.id, issue.status, issue.topic);
    std::string place = issue_document_name(issue, &project);
    // The space goes in only when a document name precedes the clause: "Lease" and "4.2" give
    // "Lease 4.2", no name gives "4.2".
    if (!issue.clause.empty()) place += (place.empty() ? "" : " ") + issue.clause;
    const std::string items[] = {
        place,
        issue.priority ? std::string(priority_text(*issue.priority)) : std::string(),
        issue.owner,
        issue.response_type ? std::string(response_words(*issue.response_type)) : std::string(),
    };
    // Skipping empty items keeps separators from standing next to nothing.
    for (const std::string& item : items)
        if (!item.empty()) text += " · " + item;
    text += "\n";
    text += fmt::format("   raised {}", issue.raised);
    // A closing date is shown only while the current status closes the issue, so one still stored
    // on an open issue stays out.
    if (status_closes(list, issue.status) && !issue.closed.empty()) text += fmt::format(", closed {}", issue.closed);
    text += "\n";
    if (issue.drift) {
        text += fmt::format("   ! Clause {}\n", describe_drift(*issue.drift, issue.clause));
        if (!issue.drift->text.empty()) text += fmt::format("     Now: {}\n", clip_text(issue.drift->text, 100));
    }
    const std::pair<const char*, const std::string*> positions[] = {
        {"Ours", &issue.our_position}, {"Theirs", &issue.their_position}, {"Note", &issue.note}};
    for (const auto& [label, value] : positions)
        if (!value->empty()) text += fmt::format("   {}: {}\n", label, clip_text(*value, 100));
    for (const Link& link : issue.links) {
        std::string target = "change";
        // A group takes precedence over a single change, whose index counts from zero: 0 reads
        // "change 1". With neither, the plain word "change" stands.
        if (link.group)
            target = "group " + quoted_text(link.group_title, true);
        else if (link.change)
            target = fmt::format("change {}", *link.change + 1);
        text += fmt::format("   {} by {} of {} → {}: {}\n", role_text(link.role), target,
                            link_version(project, document, link.original),
                            link_version(project, document, link.revised), clip_text(link.text, 70));
    }
    return text;
}

Printout check_report_text(const Project& project, const IssueList& list, const CheckReport& report) {
    Printout printed;
    // A reference into the returned Printout, so text appended here needs no copying at the end.
    std::string& text = printed.out;
    if (report.checked_against.empty()) {
        // With errors and no version checked nothing is claimed, since the warnings below would
        // contradict "up to date".
        if (report.errors.empty()) text += "The issues are up to date with the newest versions\n";
    } else {
        for (const CheckedVersion& checked : report.checked_against) {
            // The report identifies a document by its folder; the folder stays as the name if no
            // project document has it.
            std::string name = checked.document;
            for (const Document& document : project.documents)
                if (document.folder == checked.document) {
                    name = document.name;
                    break;
                }
            text += fmt::format("Checked {} against {}\n", name, checked.version);
        }
    }
    const std::pair<const char*, const std::vector<std::uint32_t>*> lists[] = {
        {"Unchanged", &report.carried},
        {"Reworded (open, following the new wording)", &report.followed},
        {"Reads as agreed again", &report.cleared},
        {"Not found in their version", &report.lost},
    };
    for (const auto& [label, numbers] : lists) {
        if (numbers->empty()) continue;
        std::string joined;
        // Numbers 3 and 7 become "#3, #7"; the comma depends on text already being there.
        for (std::uint32_t number : *numbers) joined += fmt::format("{}#{}", joined.empty() ? "" : ", ", number);
        text += fmt::format("{}: {}\n", label, joined);
    }
    bool heading = false;
    // Goes through the whole list, not the report's numbers, so a drift recorded before this check
    // is shown as well. The heading waits for the first one found.
    for (const Issue& issue : list.issues) {
        if (!issue.drift) continue;
        if (!heading) text += "Agreed issues whose clause changed since:\n";
        heading = true;
        text += drift_line(issue);
    }
    for (const std::string& error : report.errors) printed.warn(error);
    return printed;
}

Result<nlohmann::ordered_json> issue_result_json(const Project& project, const IssueList& list, std::uint32_t number) {
    // An unknown number leaves the function here with find_issue's error.
    VANTOREL_ASSIGN_OR_RETURN(auto issue, find_issue(list, number));
    return issue_json(list, *issue, &project);
}

nlohmann::ordered_json issues_export_json(const IssuesExport& exported) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["output"] = display_path(exported.output);
    json["layout"] = exported.layout == TableLayout::Issues ? "issues" : "comments";
    json["rows"] = exported.rows;
    return json;
}

std::string issues_export_text(const IssuesExport& exported) {
    return fmt::format("Wrote {} ({} {}) to {}\n", layout_title(exported.layout), exported.rows,
                       exported.rows == 1 ? "issue" : "issues", display_path(exported.output));
}

std::string statuses_text(const IssueList& list) {
    // The decision status is optional, and a status can get both this note and the closing one.
    const std::optional<std::string> decisions = decision_status(list);
    std::string text;
    for (const IssueStatus& status : list.statuses) {
        text += status.name;
        if (status.closed) text += " (closes the issue)";
        if (decisions && *decisions == status.name) text += " (decisions in the key-changes memo)";
        text += "\n";
    }
    return text;
}

}  // namespace vantorel
