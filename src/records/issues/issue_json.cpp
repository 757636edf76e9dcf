/*
 * Turns issues into the JSON shown to clients and picks which issues a list shows.
 * issues_list_json counts over the whole list, takes the issues that pass from filtered_issues,
 * and runs each through issue_json, which starts from the stored record and fills in keys that
 * record leaves out. Whether an issue counts as closed comes from its status through
 * status_closes, not from its closed date, so an issue has to be read together with the list it
 * belongs to.
 */
#include "records/issues/issue_json.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "records/issues/issue_edits.h"
#include "support/base/file.h"
#include "support/json/arrays.h"

namespace vantorel {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

// Not the stored form, which response_text gives: AcceptedAsAmended is "accepted as amended" here
// and "accepted_as_amended" in the file.
std::string_view response_words(ResponseType response) {
    switch (response) {
    case ResponseType::Accepted: return "accepted";
    case ResponseType::Rejected: return "rejected";
    case ResponseType::AcceptedAsAmended: return "accepted as amended";
    }
    return "";
}

std::optional<std::size_t> issue_document(const Project& project, const Issue& issue) {
    for (std::size_t d = 0; d < project.documents.size(); ++d)
        if (project.documents[d].folder == issue.document) return d;
    return std::nullopt;
}

std::string issue_document_name(const Issue& issue, const Project* project) {
    if (project)
        if (const std::optional<std::size_t> d = issue_document(*project, issue)) return project->documents[*d].name;
    return issue.document;
}

Json issue_json(const IssueList& list, const Issue& issue, const Project* project) {
    Json out = issue_record_json(issue);
    out["document_name"] = issue_document_name(issue, project);
    out["is_closed"] = status_closes(list, issue.status);
    // issue_record_json omits empty texts, so the missing keys are appended here, behind
    // document_name and is_closed; a key that is already there keeps its value and place.
    for (const char* key :
         {"document", "clause", "our_position", "their_position", "owner", "raised", "closed", "note"})
        if (!out.contains(key)) out[key] = "";
    if (!out.contains("priority")) out["priority"] = nullptr;
    // A stored key keeps its place and takes the words.
    if (issue.response_type) {
        out["response_type"] = response_words(*issue.response_type);
    } else {
        out["response_type"] = nullptr;
    }
    if (!out.contains("links")) out["links"] = Json::array();
    if (!out.contains("anchored_in")) out["anchored_in"] = "";
    if (!out.contains("drift")) out["drift"] = nullptr;
    return out;
}

bool issue_passes(const IssueList& list, const Issue& issue, const IssueFilter& filter) {
    if (filter.document && issue.document != *filter.document) return false;
    if (filter.status) {
        const IssueStatus* status = find_status(list, *filter.status);
        if (!status || issue.status != status->name) return false;
    }
    if (filter.exact_status && issue.status != *filter.exact_status) return false;
    const bool closed = status_closes(list, issue.status);
    // Equal values mean the wrong side: open true with a closed issue, or open false with an open
    // one.
    if (filter.open && *filter.open == closed) return false;
    if (filter.closed && !closed) return false;
    if (filter.drifted && !issue.drift) return false;
    return true;
}

// The results point into list.issues, so the list must outlive them and no issue may be added or
// removed while they are in use.
std::vector<const Issue*> filtered_issues(const IssueList& list, const IssueFilter& filter) {
    std::vector<const Issue*> passing;
    for (const Issue& issue : list.issues)
        if (issue_passes(list, issue, filter)) passing.push_back(&issue);
    return passing;
}

Json issues_list_json(const IssueList& list, const Project* project, const IssueFilter& filter) {
    const auto open =
        static_cast<std::size_t>(std::count_if(list.issues.begin(), list.issues.end(),
                                               [&](const Issue& issue) { return !status_closes(list, issue.status); }));
    const auto drifted = static_cast<std::size_t>(std::count_if(
        list.issues.begin(), list.issues.end(), [](const Issue& issue) { return issue.drift.has_value(); }));
    const std::vector<const Issue*> shown = filtered_issues(list, filter);
    Json out = Json::object();
    out["issues_file"] = display_path(list.path);
    out["statuses"] = json::json_value_array(list.statuses, status_json);
    out["open_issues"] = open;
    // Taken by subtraction so that the two counts add up to the list: 5 issues with 3 open give 2
    // closed.
    out["closed_issues"] = list.issues.size() - open;
    out["drifted_issues"] = drifted;
    out["issues"] =
        json::json_value_array(shown, [&](const Issue* issue) { return issue_json(list, *issue, project); });
    return out;
}

}  // namespace vantorel
