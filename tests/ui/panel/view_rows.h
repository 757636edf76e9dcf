#pragma once
// Views of a few hand-made rows, every row shown, for the row models' tests.

#include <string>
#include <utility>
#include <vector>

#include "preview/model.h"
#include "view/shown.h"
#include "view/view.h"

namespace vantorel::test {

inline constexpr RevisionMark N = RevisionMark::None;
inline constexpr RevisionMark I = RevisionMark::Inserted;
inline constexpr RevisionMark D = RevisionMark::Deleted;

inline PreviewRun run(std::string text, RevisionMark mark = N, bool formatting = false) {
    return PreviewRun{std::move(text), formatting, mark};
}

inline PreviewParagraph para(std::vector<PreviewRun> runs, RevisionMark mark = N) {
    PreviewParagraph p;
    p.runs = std::move(runs);
    p.mark = mark;
    return p;
}

inline ViewRow paragraph_row(PreviewParagraph p) { return ViewRow{ViewRow::Paragraph{std::move(p)}}; }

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
