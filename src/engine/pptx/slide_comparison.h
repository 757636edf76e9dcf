#pragma once
// Comparison of two presentations slide by slide: slide alignment with
// moves, shape pairing within a slide pair, and word-level comparison of
// paired text. The result is a preview model of slide and notes stories and
// the summary counted from it; nothing is written as a tracked change.

#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "engine/pptx/slides.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "support/base/result.h"

namespace vantorel {

struct PresentationComparison {
    DisplayDocument document;  // slide and slide-notes stories with change marks
    RedlineSummary summary;    // presentation_summary of document
};

// Reads both presentations and compares them; only options.track_formatting
// counts. Errors: "reading the original presentation" or "reading the
// revised presentation" above the reader's error.
Result<PresentationComparison> compare_presentations(const Package& original, const Package& revised,
                                                     const CompareOptions& options);

// The stories of the whole comparison, in merged slide order.
DisplayDocument compare_slides(const std::vector<Slide>& original, const std::vector<Slide>& revised,
                               bool track_formatting);

// Appends the slide story named `name` and, with notes blocks, its notes story.
void compare_slide_pair(const Slide& original, const Slide& revised, const std::string& name, bool track_formatting,
                        std::vector<Story>& stories);

std::vector<DisplayRow> compare_table_rows(const std::vector<SlideTableRow>& original,
                                           const std::vector<SlideTableRow>& revised, bool track_formatting);

std::vector<DisplayCell> compare_row_cells(const SlideTableRow& original, const SlideTableRow& revised,
                                           bool track_formatting);

// Appends one paragraph block per aligned position of the two lists.
void compare_paragraphs(bool track_formatting, const std::vector<SlideParagraph>& original,
                        const std::vector<SlideParagraph>& revised, std::vector<DisplayBlock>& out);

// The block of a paired paragraph: inserted text before the deleted text it
// replaces, formatting differences flagged when tracked.
DisplayParagraph compare_paragraph_pair(bool track_formatting, const SlideParagraph& original,
                                        const SlideParagraph& revised);

}  // namespace vantorel
