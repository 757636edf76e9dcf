/*
 * Turns issues into rows of plain text, chooses which columns are worth showing and how wide, and
 * sends the result to a Word or spreadsheet renderer. An export first refuses a path that belongs
 * to a version, then builds the table, then writes it. Building makes one row per issue in the
 * caller's order and shares one cache of stored reviews between the rows. Columns are chosen from
 * the finished row texts, so emptying a text while building is enough to drop an optional column
 * later.
 */
#include "outputs/issue_table/table.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "outputs/key_changes/memo.h"
#include "records/issues/issue_edits.h"
#include "records/issues/links.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

using TC = TableColumn;

// Relative weights in TableColumn order; only their ratios matter, so Changes at 30 gets six times
// the width of Number at 5. A kind added to the enum without a weight here would get 0, and so a
// column of no width.
constexpr std::array<std::uint32_t, kTableColumnCount> kWeights = {5, 12, 12, 13, 26, 26, 26, 11, 8, 9, 10, 10, 10, 30};

// The order shown in the issues list. OurResponse is not among them, so a response type set on an
// issue does not appear in this layout.
constexpr std::array<TableColumn, 13> kIssuesColumns = {
    TC::Number,   TC::Document, TC::Clause, TC::Topic,  TC::TheirPosition, TC::OurPosition, TC::Response,
    TC::Priority, TC::Owner,    TC::Status, TC::Raised, TC::Closed,        TC::Changes};
// The response-to-comments order. Priority, Owner, Raised and Closed are left out, so they stay
// hidden here even when the rows hold them.
constexpr std::array<TableColumn, 10> kCommentsColumns = {
    TC::Number,      TC::Document,    TC::Clause,   TC::Topic,  TC::TheirPosition,
    TC::OurResponse, TC::OurPosition, TC::Response, TC::Status, TC::Changes};

// Columns kept even when no row fills them, so that a table with few or no issues still has its
// usual headings. The other columns of a layout must earn their place with at least one filled
// row.
bool always_shown(TableColumn column, TableLayout layout) {
    if (layout == TableLayout::Issues) {
        return column == TC::Number || column == TC::Clause || column == TC::Topic || column == TC::TheirPosition ||
               column == TC::OurPosition || column == TC::Response || column == TC::Status;
    }
    return column == TC::Number || column == TC::Clause || column == TC::TheirPosition || column == TC::Response ||
           column == TC::OurResponse;
}

std::string_view response_words(ResponseType type) {
    switch (type) {
    case ResponseType::Accepted: return "Accepted";
    case ResponseType::Rejected: return "Rejected";
    case ResponseType::AcceptedAsAmended: return "Accepted as amended";
    }
    return {};
}

// Stored reviews read for one table, whether found or not. Keyed by the
// document as well as the two file names: two documents may each have
// versions of the same names, and their reviews differ.
using ReviewCache = std::map<std::tuple<std::size_t, std::string, std::string>, std::optional<Review>>;

// Fills the texts of one row whatever the layout, leaving the choice of columns to
// visible_columns. The document is found by its folder; without a project or a match the row shows
// the issue's own document text, and no review is looked up.
IssueRow issue_table_row(const IssueList& list, const Project* project, const Issue& issue, ReviewCache& reviews) {
    const Document* document = nullptr;
    std::size_t document_index = 0;
    if (project) {
        for (std::size_t i = 0; i < project->documents.size(); ++i) {
            if (project->documents[i].folder == issue.document) {
                document = &project->documents[i];
                document_index = i;
                break;
            }
        }
    }
    IssueRow row;
    row.id = issue.id;
    row.text(TC::Number) = fmt::format("#{}", issue.id);
    row.text(TC::Document) = document ? document->name : issue.document;
    row.text(TC::Clause) = issue.clause;
    row.text(TC::Topic) = issue.topic;
    row.text(TC::TheirPosition) = issue.their_position;
    row.text(TC::OurPosition) = issue.our_position;
    row.text(TC::Owner) = issue.owner;
    row.text(TC::Status) = issue.status;
    row.text(TC::Raised) = issue.raised;
    // The issue's own note wins. Without one, the links are tried in order and the first group
    // with a rationale that is not blank supplies the response; if none does, the text stays
    // empty.
    if (!issue.note.empty()) {
        row.text(TC::Response) = issue.note;
    } else if (document) {
        for (const Link& link : issue.links) {
            if (!link.group) continue;
            auto [found, added] = reviews.try_emplace({document_index, link.original, link.revised});
            // Loaded only when the key is new. A review that is not found stays in the cache as an
            // empty optional, so later rows with the same pair do not try again.
            if (added) found->second = load_version_pair_review(*project, document_index, link.original, link.revised);
            if (!found->second) continue;
            const auto& groups = found->second->groups;
            const auto group =
                std::find_if(groups.begin(), groups.end(), [&](const GroupEntry& g) { return g.id == *link.group; });
            if (group == groups.end()) continue;
            std::string rationale = trim_whitespace(group->rationale);
            if (rationale.empty()) continue;
            row.text(TC::Response) = std::move(rationale);
            break;
        }
    }
    if (issue.response_type) row.text(TC::OurResponse) = response_words(*issue.response_type);
    if (issue.priority) row.text(TC::Priority) = priority_text(*issue.priority);
    // The closing date appears only while the list counts the current status as a closing one, so
    // a date still held by an issue in another status is not shown.
    if (status_closes(list, issue.status)) row.text(TC::Closed) = issue.closed;
    std::string changes;
    for (const Link& link : issue.links) {
        if (!changes.empty()) changes += '\n';
        changes += describe_link(
            link, [&](std::string_view file) -> std::string { return version_short_name(project, document, file); });
    }
    // One line per link, in the issue's order, with file names shortened to version numbers where
    // the document is known.
    row.text(TC::Changes) = std::move(changes);
    return row;
}

}  // namespace

// Case, outer whitespace and the choice of space, underscore or hyphen do not matter: " Issue_List
// " becomes "issue-list". Blank input means the issues list. The error quotes the normalised text,
// not the text as typed.
Result<TableLayout> parse_layout(std::string_view text) {
    std::string normal = unicode_lower(trim_whitespace(text));
    std::replace(normal.begin(), normal.end(), ' ', '-');
    std::replace(normal.begin(), normal.end(), '_', '-');
    if (normal.empty() || normal == "list" || normal == "issues" || normal == "issue-list" || normal == "issues-list")
        return TableLayout::Issues;
    if (normal == "rtc" || normal == "comments" || normal == "responses" || normal == "response-to-comments")
        return TableLayout::Comments;
    return fail(fmt::format("layout must be issues or comments, not {}", normal));
}

std::string_view layout_title(TableLayout layout) {
    return layout == TableLayout::Issues ? "Issues list" : "Response to comments";
}

std::string_view column_heading(TableColumn column, TableLayout layout) {
    const bool comments = layout == TableLayout::Comments;
    switch (column) {
    case TC::Number: return "No.";
    case TC::Document: return "Document";
    case TC::Clause: return "Clause";
    case TC::Topic: return "Topic";
    case TC::TheirPosition: return comments ? "Their comment" : "Their position";
    case TC::OurPosition: return comments ? "Amended drafting" : "Our position";
    case TC::Response: return comments ? "Notes" : "Response";
    case TC::OurResponse: return "Our response";
    case TC::Priority: return "Priority";
    case TC::Owner: return "Owner";
    case TC::Status: return "Status";
    case TC::Raised: return "Raised";
    case TC::Closed: return "Closed";
    case TC::Changes: return "Changes";
    }
    return {};
}

// The number is the file's position in the version list counted from 1, so the third entry gives
// "v3" and reordering the list changes the names.
std::string version_short_name(const Project* project, const Document* document, std::string_view file) {
    if (project && document) {
        for (std::size_t i = 0; i < document->versions.size(); ++i) {
            if (document->versions[i].file == file) return fmt::format("v{}", i + 1);
        }
    }
    return std::string(file);
}

// The pointers in `issues` are dereferenced unchecked and must not be null.
IssueTable build_issue_table(const IssueList& list, const Project* project, const std::vector<const Issue*>& issues,
                             TableLayout layout) {
    IssueTable table;
    table.layout = layout;
    ReviewCache reviews;
    for (const Issue* issue : issues) table.rows.push_back(issue_table_row(list, project, *issue, reviews));
    table.title = std::string(layout_title(layout));
    table.subtitle =
        dated_subtitle(project ? std::optional<std::string_view>(project->name) : std::nullopt, std::nullopt);
    if (!table.rows.empty()) {
        const std::string document = table.rows.front().text(TC::Document);
        const bool one = !document.empty() && std::all_of(table.rows.begin(), table.rows.end(), [&](const IssueRow& r) {
            return r.text(TC::Document) == document;
        });
        // When all rows share one document, its name moves to the subtitle and the column is
        // emptied, which lets visible_columns drop it. It goes after the first part: "A · B" with
        // document D becomes "A · D · B", and a subtitle without a separator becomes "D · B".
        if (one) {
            constexpr std::string_view separator = " \u00B7 ";
            const std::size_t at = table.subtitle.find(separator);
            if (at != std::string::npos) {
                table.subtitle = table.subtitle.substr(0, at) + std::string(separator) + document +
                                 std::string(separator) + table.subtitle.substr(at + separator.size());
            } else {
                table.subtitle = document + std::string(separator) + table.subtitle;
            }
            for (IssueRow& row : table.rows) row.text(TC::Document).clear();
        }
    }
    return table;
}

// With `dated` false the three date and change columns are dropped before their content is looked
// at, filled or not. A text of whitespace alone does not count as filled.
std::vector<TableColumn> visible_columns(const IssueTable& table, bool dated) {
    std::vector<TableColumn> shown;
    auto consider = [&](TableColumn column) {
        if (!dated && (column == TC::Raised || column == TC::Closed || column == TC::Changes)) return;
        const bool filled = std::any_of(table.rows.begin(), table.rows.end(),
                                        [&](const IssueRow& row) { return !is_blank_text(row.text(column)); });
        if (always_shown(column, table.layout) || filled) shown.push_back(column);
    };
    if (table.layout == TableLayout::Issues) {
        for (TableColumn column : kIssuesColumns) consider(column);
    } else {
        for (TableColumn column : kCommentsColumns) consider(column);
    }
    return shown;
}

// Widths run parallel to `columns`. For the seven fixed columns of the issues list the weights add
// up to 118, so of 15138 Number gets 5 * 15138 / 118 = 641 and TheirPosition 3335. Rounding down
// makes the seven add up to 15134, never more than `total`.
std::vector<std::uint32_t> table_column_widths(const std::vector<TableColumn>& columns, std::uint32_t total) {
    std::uint32_t sum = 0;
    for (TableColumn column : columns) sum += kWeights[static_cast<std::size_t>(column)];
    if (sum == 0) sum = 1;
    std::vector<std::uint32_t> widths;
    for (TableColumn column : columns) {
        // The product is taken in 64 bits so that a large `total` cannot wrap before the division.
        const std::uint64_t share = std::uint64_t{kWeights[static_cast<std::size_t>(column)]} * total / sum;
        widths.push_back(static_cast<std::uint32_t>(share));
    }
    return widths;
}

Result<TableFormat> table_format(const std::filesystem::path& path) {
    const std::string extension = export_extension(path);
    if (extension == "docx") return TableFormat::Docx;
    if (extension == "xlsx") return TableFormat::Xlsx;
    return fail(fmt::format("write the issues list to a .docx or .xlsx file, not {}", display_path(path)));
}

// The format is settled first, so an unsupported extension fails before anything is rendered, and
// the path is touched only once the complete bytes exist.
Status write_issue_table(const IssueTable& table, const std::filesystem::path& path) {
    const Result<TableFormat> format = table_format(path);
    if (!format) return std::unexpected(format.error());
    Result<std::string> bytes = *format == TableFormat::Docx ? issue_table_docx(table) : issue_table_xlsx(table);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return write_file_atomically(path, std::move(*bytes));
}

Result<IssueTable> export_issue_table(const IssueList& list, const Project& project,
                                      const std::vector<const Issue*>& issues, TableLayout layout,
                                      const std::filesystem::path& path) {
    // Checked before the table is built, so a refused path costs no review loading and leaves the
    // version file as it was.
    if (auto document = document_of_version_file(project, path))
        return fail(fmt::format("the issues list would overwrite a version of {}; choose another file", *document));
    IssueTable table = build_issue_table(list, &project, issues, layout);
    VANTOREL_TRY(write_issue_table(table, path));
    return table;
}

}  // namespace vantorel
