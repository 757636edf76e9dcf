#pragma once
// Views of a few hand-made rows, every row shown, for the row models' tests.

#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/shown.h"
#include "document/view/view.h"

namespace vantorel::test {

inline constexpr RevisionMark N = RevisionMark::None;
inline constexpr RevisionMark I = RevisionMark::Inserted;
inline constexpr RevisionMark D = RevisionMark::Deleted;

inline DisplayRun run(std::string text, RevisionMark mark = N, bool formatting = false) {
    return DisplayRun{std::move(text), formatting, mark};
}

inline DisplayParagraph para(std::vector<DisplayRun> runs, RevisionMark mark = N) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    p.mark = mark;
    return p;
}

inline ViewRow paragraph_row(DisplayParagraph p) { return ViewRow{ViewRow::Paragraph{std::move(p)}}; }

// A view of the given rows, every row shown.
struct OneView {
    ComparisonView view;
    std::vector<ShownRow> shown;
};

inline OneView view_of(std::vector<ViewRow> rows) {
    OneView out;
    out.view.rows = std::move(rows);
    for (std::size_t i = 0; i < out.view.rows.size(); ++i) out.shown.push_back(ShownRow{ShownRow::Row{i}});
    return out;
}

}  // namespace vantorel::test
