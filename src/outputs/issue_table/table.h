#pragma once
// The issues of a project as a table in one of two layouts, the issues list
// and the response-to-comments schedule: the rows, which columns a written
// table shows and how wide, and the export as .docx or .xlsx by the path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

enum class TableLayout : std::uint8_t { Issues, Comments };

// In this order: it indexes a row's texts and the width tables.
enum class TableColumn : std::uint8_t {
    Number,
    Document,
    Clause,
    Topic,
    TheirPosition,
    OurPosition,
    Response,
    OurResponse,
    Priority,
    Owner,
    Status,
    Raised,
    Closed,
    Changes,
};
inline constexpr std::size_t kTableColumnCount = 14;

struct IssueRow {
    std::array<std::string, kTableColumnCount> texts;  // by column kind
    std::uint32_t id = 0;
    const std::string& text(TableColumn column) const { return texts[static_cast<std::size_t>(column)]; }
    std::string& text(TableColumn column) { return texts[static_cast<std::size_t>(column)]; }
    bool operator==(const IssueRow&) const = default;
};

struct IssueTable {
    std::string title;
    std::string subtitle;
    std::vector<IssueRow> rows;
    TableLayout layout = TableLayout::Issues;
    bool operator==(const IssueTable&) const = default;
};

enum class TableFormat : std::uint8_t { Docx, Xlsx };

// Error: "layout must be issues or comments, not {}".
Result<TableLayout> parse_layout(std::string_view text);
// "Issues list" or "Response to comments".
std::string_view layout_title(TableLayout layout);
std::string_view column_heading(TableColumn column, TableLayout layout);

// `issues` point into `list`, in the order to show; `project` may be null.
IssueTable build_issue_table(const IssueList& list, const Project* project, const std::vector<const Issue*>& issues,
                             TableLayout layout);
// "v{n}" for a file of the document's versions, else the text itself.
std::string version_short_name(const Project* project, const Document* document, std::string_view file);

// The columns a writer shows, in the layout's order; Raised, Closed and
// Changes only when `dated` allows them.
std::vector<TableColumn> visible_columns(const IssueTable& table, bool dated);
// Each column's share of `total` by its weight, rounded down.
std::vector<std::uint32_t> table_column_widths(const std::vector<TableColumn>& columns, std::uint32_t total);

// Error: "write the issues list to a .docx or .xlsx file, not {path}".
Result<TableFormat> table_format(const std::filesystem::path& path);
// The table as a Word document or a spreadsheet by the path, written atomically.
Status write_issue_table(const IssueTable& table, const std::filesystem::path& path);

// The issues built into a table and written to the path; the table. A path
// naming a version of the project is refused, as the table would replace
// it: "the issues list would overwrite a version of {document}; choose
// another file". Then the errors of write_issue_table.
Result<IssueTable> export_issue_table(const IssueList& list, const Project& project,
                                      const std::vector<const Issue*>& issues, TableLayout layout,
                                      const std::filesystem::path& path);

Result<std::string> issue_table_docx(const IssueTable& table);
Result<std::string> issue_table_xlsx(const IssueTable& table);
// "A" for 0, "Z" for 25, "AA" for 26.
std::string column_letters(std::size_t position);

}  // namespace vantorel
