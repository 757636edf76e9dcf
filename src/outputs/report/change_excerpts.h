#pragma once
// A change as a list shows it: a coloured label for its kind, and an excerpt
// of its text with the change marks, cut down to a width and a number of
// lines while keeping the changed words and a little context on each side.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/changes.h"
#include "outputs/report/page.h"

namespace vantorel {

inline constexpr Rgb kInsertionColour = rgb(0x1F4FBF);
inline constexpr Rgb kDeletionColour = rgb(0xB3261E);
inline constexpr Rgb kMoveColour = rgb(0x2E7D32);
inline constexpr Rgb kFormattingColour = rgb(0xE3B514);
inline constexpr Rgb kFormattingTextColour = rgb(0x9D5D00);  // numbers and labels in the formatting colour
inline constexpr Rgb kReformattedFrame = rgb(0xC77700);

enum class ExcerptRole : std::uint8_t {
    Label,    // not document text: a story prefix, the empty-paragraph placeholder
    Context,  // exactly the base style: unchanged words and separators
    Change,   // any other style: marked words, reformatted text, paragraph marks
};

struct ExcerptRun : StyledRun {
    ExcerptRole role = ExcerptRole::Context;
};

// The change's runs at `size`: a story prefix where the change is outside a
// Word body, its paragraphs (a row's cell paragraphs joined by " | ").
std::vector<ExcerptRun> change_runs(std::span<const Story> stories, const BlockChange& change, float size);

// The paragraph's runs in the base style with their change marks, and a
// pilcrow where the paragraph mark changed alone.
std::vector<StyledRun> paragraph_runs(const DisplayParagraph& paragraph, const LayoutStyle& base);

bool same_run_format(const StyledRun& run, const LayoutStyle& base);

struct ChangeKindLabel {
    std::string_view label;
    Rgb colour;

    bool operator==(const ChangeKindLabel&) const = default;
};

ChangeKindLabel change_kind_label(const BlockChange& change);

// The direction of the changed paragraph (of a row, its first paragraph):
// right to left for a w:bidi paragraph, else left to right. An excerpt is
// ordered in it and stands at the edge it starts from.
BaseDirection change_direction(const BlockChange& change);

// Draws one line of an excerpt in a column from x, `width` wide: at the
// column's right edge when the direction is right to left. Returns its height.
float draw_excerpt_line(ReportWriter& writer, const ReportLine& line, float x, float width, float y, float size,
                        BaseDirection direction);

// The excerpt laid out at `width`, shortened until it takes at most
// `max_lines` lines where that is possible.
std::vector<ReportLine> fit_change_excerpt(const ReportFonts& fonts, const std::vector<ExcerptRun>& runs, float width,
                                           std::size_t max_lines);

// One cut keeping the changed stretches and `context` characters around each,
// with "…" where text was dropped.
std::vector<StyledRun> shorten_excerpt(const std::vector<ExcerptRun>& runs, std::size_t context);

}  // namespace vantorel
