#include "ui/window/compare_job/full_view.h"

#include <algorithm>

#include "document/view/changes.h"
#include "document/view/row_text.h"

namespace vantorel {

namespace {

void strip_row(ViewRow& row) {
    if (auto* paragraph = std::get_if<ViewRow::Paragraph>(&row.value))
        clear_paragraph_formatting_marks(paragraph->paragraph);
    if (auto* table_row = std::get_if<ViewRow::TableRow>(&row.value))
        clear_table_formatting_marks(std::span<DisplayRow>(&table_row->row, 1));
}

// Whether the change is still there once the row has lost its formatting marks.
bool change_survives(const ViewRow& stripped, const std::optional<ChangePart>& part) {
    if (const ViewRow::Paragraph* paragraph = stripped.as_paragraph()) {
        const DisplayParagraph& p = paragraph->paragraph;
        if (!part) return is_changed_paragraph(p);
        if (part->includes_mark && p.mark != RevisionMark::None) return true;
        const std::size_t end = std::min(part->end, p.runs.size());
        for (std::size_t i = part->start; i < end; ++i)
            if (is_changed_run(p.runs[i])) return true;
        return false;
    }
    if (const ViewRow::TableRow* row = stripped.as_table_row()) return block_has_changes(row->row);
    return false;
}

}  // namespace

ComparisonView view_without_formatting(const ComparisonView& view) {
    ComparisonView copy = view;
    for (ViewRow& row : copy.rows) strip_row(row);
    return copy;
}

std::vector<bool> formatting_only_changes(const ComparisonView& view) {
    std::vector<bool> flags(view.change_rows.size(), false);
    std::optional<std::size_t> stripped_index;
    ViewRow stripped;
    for (std::size_t change = 0; change < view.change_rows.size(); ++change) {
        const std::size_t row = view.change_rows[change];
        if (row >= view.rows.size()) continue;
        // Changes of one row are neighbours: the row is stripped once.
        if (stripped_index != row) {
            stripped = view.rows[row];
            strip_row(stripped);
            stripped_index = row;
        }
        const std::optional<ChangePart> part =
            change < view.change_parts.size() ? view.change_parts[change] : std::optional<ChangePart>();
        flags[change] = !change_survives(stripped, part);
    }
    return flags;
}

bool eq_view_blocks(std::span<const ViewRow> a, std::span<const ViewRow> b) { return std::ranges::equal(a, b); }

bool eq_view_marks(std::span<const std::optional<ChangePart>> a, std::span<const std::optional<ChangePart>> b) {
    return std::ranges::equal(a, b);
}

bool eq_view_spans(std::span<const std::optional<ParagraphRow>> a, std::span<const std::optional<ParagraphRow>> b) {
    return std::ranges::equal(a, b);
}

bool eq_view_comments(std::span<const PlacedComment> a, std::span<const PlacedComment> b) {
    return std::ranges::equal(a, b);
}

bool same_comparison_view(const ComparisonView& a, const ComparisonView& b) {
    return a.rows.size() == b.rows.size() && eq_view_blocks(a.rows, b.rows) && a.change_rows == b.change_rows &&
           a.change_parts.size() == b.change_parts.size() && eq_view_marks(a.change_parts, b.change_parts) &&
           a.comments.size() == b.comments.size() && eq_view_comments(a.comments, b.comments) &&
           a.row_comments == b.row_comments && a.paragraph_rows.size() == b.paragraph_rows.size() &&
           eq_view_spans(a.paragraph_rows, b.paragraph_rows) && a.row_first_paragraph == b.row_first_paragraph;
}

FullView build_full_view(const DisplayDocument& preview, std::vector<PlacedComment> word_comments,
                         std::optional<ComparisonView> laid_out) {
    FullView full;
    // The pages' view taken over rather than built a second time (about
    // 0.9x the job's window-only work; bench/NOTES.md, "One view for the
    // first pages and the window").
    auto built = std::make_shared<const ComparisonView>(
        laid_out ? view_model_from(std::move(*laid_out), preview, std::move(word_comments))
                 : build_view_model(preview, std::move(word_comments)));
    // The copy without formatting marks (same_comparison_view against
    // view_without_formatting) differs from the view in its rows alone, so the
    // rows are compared one by one, stopping at the first that changes (copying
    // the whole view cost about 8% of the launch; bench/NOTES.md, "Rows
    // compared one by one").
    full.has_formatting_changes = std::any_of(built->rows.begin(), built->rows.end(), [](const ViewRow& row) {
        ViewRow stripped = row;
        strip_row(stripped);
        return stripped != row;
    });
    full.view = std::move(built);
    return full;
}

}  // namespace vantorel
