#pragma once
// The issues tables the window writes: the issues its list shows (for the
// whole matter, or those linked to the comparison it shows) and, when no
// issue is linked to that comparison, the groups of its review, one row per
// group, so that each group's rationale can be sent as the response. A
// table is built at once from what the window shows and written later by
// the export's job; the target is the window's to guard.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "outputs/issue_table/table.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "records/review/review.h"
#include "support/base/result.h"

namespace vantorel {

// A layout the issues are written in, with its title ("Issues list",
// "Response to comments"), which names the table and its file.
struct TableLayoutTitle {
    TableLayout layout = TableLayout::Issues;
    std::string_view title{};
};

// The issues list, then the response-to-comments schedule.
std::vector<TableLayoutTitle> issue_table_layouts();

// The issues shown (pointers into `list`, in the order shown) as a table in
// the layout, subtitled with the project's name and today's date.
IssueTable shown_issues_table(const IssueList& list, const Project& project, const std::vector<const Issue*>& shown,
                              TableLayout layout);

// The review of a shown comparison, with what its table says of the document.
struct ShownGroups {
    const DisplayDocument* view = nullptr;
    const Review* review = nullptr;
    std::string document{};        // the compared document's name
    bool from_other_side = false;  // the revised version is the other side's: its wording is their position
};

// An issues list subtitled with the document's name and today's date, one
// row per group that holds changes, numbered from 1: the document, the
// clauses of the group's changes (each once, in the changes' order), the
// group's title as the topic, each side's wording of its changes (a line
// per paragraph) as the positions, and its rationale, trimmed, as the
// response. Without a view or a review, no subtitle and no row.
IssueTable review_groups_table(const ShownGroups& groups);

// The comparison shown as issue links name it: the document's folder and
// the two versions' file names.
struct ComparedPair {
    std::string document{};
    std::string original{};
    std::string revised{};
};

// The issue is about the pair's document and one of its links, of either
// role, to a change or a group, names the pair's two versions.
bool linked_to_pair(const Issue& issue, const ComparedPair& pair);

// The table of a shown comparison: with a list, a project and a pair, the
// issues linked to it (closed ones too, in the list's order) as an issues
// list; when none is, its review groups' table. None when no issue is
// linked and no group holds a change.
std::optional<IssueTable> comparison_issues_table(const IssueList* list, const Project* project,
                                                  const std::optional<ComparedPair>& pair, const ShownGroups& groups);

// As the path's extension says (.docx or .xlsx), atomically. Errors: those
// of write_issue_table.
Status write_shown_table(const IssueTable& table, const std::filesystem::path& path);

}  // namespace vantorel
