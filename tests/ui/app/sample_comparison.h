#pragma once
// A small comparison built by hand, which the window tests of this folder
// share: thirteen body paragraphs with five changes of three kinds.

#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "records/review/editing.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel::testing {

inline DisplayRun run(std::string text, RevisionMark mark = RevisionMark::None, bool formatting = false) {
    return DisplayRun{std::move(text), formatting, mark};
}

inline DisplayBlock paragraph(std::vector<DisplayRun> runs) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    return DisplayBlock(std::move(p));
}

inline DisplayBlock plain(std::string text) { return paragraph({run(std::move(text))}); }

// Thirteen body paragraphs; the changes, numbered from 0:
//   0 an insertion in paragraph 1, 1 a formatting change alone in paragraph 3,
//   2 a formatting change and 3 an insertion in paragraph 5 (two parts),
//   4 a deletion in paragraph 8.
inline DisplayDocument sample() {
    DisplayDocument doc;
    Story body{"Document", StoryKind::Body, {}};
    body.blocks = {
        plain("p0"),
        paragraph({run("p1 "), run("added", RevisionMark::Inserted)}),
        plain("p2"),
        paragraph({run("p3 "), run("bold", RevisionMark::None, true)}),
        plain("p4"),
        paragraph({run("italic", RevisionMark::None, true), run(" between "), run("new", RevisionMark::Inserted)}),
        plain("p6"),
        plain("p7"),
        paragraph({run("gone", RevisionMark::Deleted)}),
        plain("p9"),
        plain("p10"),
        plain("p11"),
        plain("p12")};
    doc.stories.push_back(std::move(body));
    doc.fonts = {"carlito", "Missing Sans"};
    return doc;
}

// The document shown as a finished comparison of /m/a.docx and /m/b.docx
// (or of /m/a.docx reviewed alone), with a fresh review kept in memory.
inline void open_comparison(WindowState& view, DisplayDocument doc, bool alone = false) {
    view.original_path = "/m/a.docx";
    view.revised_path = alone ? std::optional<std::filesystem::path>() : "/m/b.docx";
    build_comparison_view(view, std::make_shared<const DisplayDocument>(std::move(doc)), {});
    start_review(view.review_state, std::nullopt, std::vector<std::string>(view.full_view->change_rows.size(), "f"), {},
                 {});
    select_shown_view(view);
    rebuild_change_view(view);
    view.comparison.kind = ComparisonState::Kind::Done;
    view.comparison.done = AppliedComparison{};
    view.comparison.done->request.review_alone = alone;
    view.comparison.done->generation = ++view.comparisons_applied;
}

}  // namespace vantorel::testing
