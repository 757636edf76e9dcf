#pragma once
// The view of a comparison as the job builds it, and the view change test:
// the view with its Word comments, its copy without the formatting marks,
// which changes only that copy loses, and whether two views are the same.
// Needs no window state, so the compare job builds the view beside the
// comparison's other results.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "document/view/view.h"

namespace vantorel {

// A copy without the formatting-change marks of paragraphs and runs (in
// table cells too); titles, the change list and the comments are kept.
ComparisonView view_without_formatting(const ComparisonView& view);

// One flag per change: a formatting change that the view without
// formatting marks no longer shows.
std::vector<bool> formatting_only_changes(const ComparisonView& view);

// Element by element, every field of every element: the rows, the change
// records, the paragraphs' rows and the placed Word comments of two views.
// The callers compare the lengths first.
bool eq_view_blocks(std::span<const ViewRow> a, std::span<const ViewRow> b);
bool eq_view_marks(std::span<const std::optional<ChangePart>> a, std::span<const std::optional<ChangePart>> b);
bool eq_view_spans(std::span<const std::optional<ParagraphRow>> a, std::span<const std::optional<ParagraphRow>> b);
bool eq_view_comments(std::span<const PlacedComment> a, std::span<const PlacedComment> b);

// Every member of the two views equal, tested in order, stopping at the
// first difference: the rows, the changed rows, the change records, the
// Word comments, the rows' comments, the paragraphs' rows, the rows' first
// paragraphs.
bool same_comparison_view(const ComparisonView& a, const ComparisonView& b);

// The view of a comparison with its Word comments, and whether it differs
// from its copy without formatting marks.
struct FullView {
    std::shared_ptr<const ComparisonView> view;
    bool has_formatting_changes = false;
};

// With `laid_out`, the view the preview's pages were laid out from
// (lay_out_report_pages_keeping_view), whose rows it takes over.
FullView build_full_view(const DisplayDocument& preview, std::vector<PlacedComment> word_comments,
                         std::optional<ComparisonView> laid_out = std::nullopt);

}  // namespace vantorel
