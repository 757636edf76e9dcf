#pragma once
// Issues and the issues list as the command line and the assistant tools
// show them: every key a client may look for is present, with the
// document's name, whether the issue is closed, and the response in words.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "records/issues/issues_file.h"
#include "records/project/project.h"

namespace vantorel {

// Which issues a list shows; every condition given must hold.
struct IssueFilter {
    std::optional<std::string> document;  // the issue's document key, exactly
    // The command line's status: looked up in the list (no issue passes
    // when it is not a status), then matched in the list's spelling.
    std::optional<std::string> status;
    // The tools' status: the issue's status text exactly (the caller has
    // resolved it to the list's spelling).
    std::optional<std::string> exact_status;
    std::optional<bool> open;  // true: open only; false: closed only
    bool closed = false;       // closed only
    bool drifted = false;      // with a drift only
};

// "accepted", "rejected" or "accepted as amended".
std::string_view response_words(ResponseType response);

// The index of the project document whose folder is the issue's document,
// exactly; none when the project no longer has it.
std::optional<std::size_t> issue_document(const Project& project, const Issue& issue);

// The name of the project document whose folder is the issue's document,
// exactly; else the issue's document as stored.
std::string issue_document_name(const Issue& issue, const Project* project);

// The file's record of the issue, then "document_name", "is_closed", and
// the keys left out of the record as empty texts, null or an empty array;
// "response_type" in words.
nlohmann::ordered_json issue_json(const IssueList& list, const Issue& issue, const Project* project);

bool issue_passes(const IssueList& list, const Issue& issue, const IssueFilter& filter);

// The issues of the list that pass the filter, in the list's order.
std::vector<const Issue*> filtered_issues(const IssueList& list, const IssueFilter& filter);

// {"issues_file", "statuses", "open_issues", "closed_issues",
// "drifted_issues", "issues"}; the counts are of the whole list.
nlohmann::ordered_json issues_list_json(const IssueList& list, const Project* project, const IssueFilter& filter);

}  // namespace vantorel
