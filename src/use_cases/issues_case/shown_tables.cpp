/*
 * Builds the issue tables for a window from what it shows, and writes a finished table separately.
 * For a shown comparison, issues linked to its two versions come first; only when there are none
 * are the review's groups turned into rows. A group refers to its changes by index, and the
 * wording and clause labels of a row are found through those indices, so the review and the
 * preview must belong to the same comparison.
 */
#include "use_cases/issues_case/shown_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "document/change_sites/change_sites.h"
#include "document/view/changes.h"
#include "outputs/key_changes/memo.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// The wording of the changes on one side: each change's paragraph (each
// paragraph of its row) as it reads there, a line apiece.
std::string side_wording(const std::vector<BlockChange>& changes, const std::vector<std::size_t>& indices,
                         TextSide side) {
    // An index past the end is skipped, and so is a paragraph with no text on this side, such as
    // an inserted one on the original side. Paragraphs reading "A", "" and "B" give two lines, so
    // the lines of the two sides need not match one to one.
    std::string out;
    for (std::size_t index : indices) {
        if (index >= changes.size()) continue;
        for (const DisplayParagraph* paragraph : change_paragraphs(changes[index].target)) {
            const std::string text = side_text(*paragraph, side);
            if (text.empty()) continue;
            if (!out.empty()) out += '\n';
            out += text;
        }
    }
    return out;
}

// The clause labels of the changes, each once, in the changes' order.
std::string clause_labels(const DisplayDocument& preview, const std::vector<std::size_t>& indices) {
    // Changes in clauses 2, 5 and 2 give "2; 5". The search through a plain vector keeps the order
    // of first appearance, which a sorted set would lose. A change that cannot be located, or has
    // no clause, adds no label.
    std::vector<std::string> labels;
    for (std::size_t index : indices) {
        const std::optional<ChangeSite> site = locate_change(preview, index);
        if (!site || site->clause.empty()) continue;
        if (std::find(labels.begin(), labels.end(), site->clause) == labels.end()) labels.push_back(site->clause);
    }
    std::string out;
    for (const std::string& label : labels) out += (out.empty() ? "" : "; ") + label;
    return out;
}

}  // namespace

std::vector<TableLayoutTitle> issue_table_layouts() {
    std::vector<TableLayoutTitle> layouts;
    for (TableLayout layout : {TableLayout::Issues, TableLayout::Comments})
        layouts.push_back({layout, layout_title(layout)});
    return layouts;
}

IssueTable shown_issues_table(const IssueList& list, const Project& project, const std::vector<const Issue*>& shown,
                              TableLayout layout) {
    return build_issue_table(list, &project, shown, layout);
}

IssueTable review_groups_table(const ShownGroups& groups) {
    IssueTable table;
    table.title = std::string(layout_title(TableLayout::Issues));
    table.layout = TableLayout::Issues;
    // The title and layout are set before this return, so even a table without rows is labelled as
    // an issues list.
    if (!groups.view || !groups.review) return table;
    table.subtitle = dated_subtitle(groups.document, std::nullopt);
    const DisplayDocument& preview = *groups.view;
    // The changed blocks are listed once for all groups. The groups' indices count into this list,
    // so filtering or reordering it would attach the wrong wording to a row.
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    std::uint32_t number = 0;
    for (const GroupChanges& group : groups_with_changes(*groups.review)) {
        IssueRow row;
        row.id = ++number;
        const std::string original = side_wording(changes, group.changes, TextSide::Original);
        const std::string revised = side_wording(changes, group.changes, TextSide::Revised);
        row.text(TableColumn::Number) = std::to_string(number);
        row.text(TableColumn::Document) = groups.document;
        row.text(TableColumn::Clause) = clause_labels(preview, group.changes);
        row.text(TableColumn::Topic) = group.group.title;
        // With "30 days" in the original and "60 days" in a revised version from the other side,
        // their position is "60 days" and ours "30 days"; otherwise the two are swapped.
        row.text(TableColumn::TheirPosition) = groups.from_other_side ? revised : original;
        row.text(TableColumn::OurPosition) = groups.from_other_side ? original : revised;
        row.text(TableColumn::Response) = trim_whitespace(group.group.rationale);
        table.rows.push_back(std::move(row));
    }
    return table;
}

bool linked_to_pair(const Issue& issue, const ComparedPair& pair) {
    if (issue.document != pair.document) return false;
    // Both file names must match within one link and in the same direction: a link from version 1
    // to 3 does not count for the pair 1 and 2, nor does one from 2 to 1.
    return std::any_of(issue.links.begin(), issue.links.end(), [&](const Link& link) {
        return link.original == pair.original && link.revised == pair.revised;
    });
}

std::optional<IssueTable> comparison_issues_table(const IssueList* list, const Project* project,
                                                  const std::optional<ComparedPair>& pair, const ShownGroups& groups) {
    if (list && project && pair) {
        std::vector<const Issue*> linked;
        // The pointers refer into the caller's list, which stays unchanged while the table is
        // built from them before returning.
        for (const Issue& issue : list->issues)
            if (linked_to_pair(issue, *pair)) linked.push_back(&issue);
        if (!linked.empty()) return shown_issues_table(*list, *project, linked, TableLayout::Issues);
    }
    // review_groups_table returns a table even when it has no rows, so the case of nothing to show
    // has to be caught here.
    if (!groups.review || groups_with_changes(*groups.review).empty()) return std::nullopt;
    return review_groups_table(groups);
}

Status write_shown_table(const IssueTable& table, const std::filesystem::path& path) {
    return write_issue_table(table, path);
}

}  // namespace vantorel
