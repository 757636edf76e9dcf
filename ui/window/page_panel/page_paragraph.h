#pragma once
// One paragraph of the comparison on a page, or the piece of it that falls
// on one page: its spacing and indents as a box, and its styled text as a
// page text, with the runs styled by their tracked changes, formatting
// changes, the current change and comment highlights, inline pictures, the
// list label (in the hanging indent, or in front of the text), the tab
// stops, the line spacing and the alignment; and, when words may be
// selected, each shown character's position in the paragraph's own text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/line_layout/styled_text.h"
#include "ui/window/page_panel/page_box.h"
#include "ui/window/page_panel/page_context.h"
#include "ui/window/page_text/page_text.h"
#include "ui/window/panel/palette.h"

namespace vantorel {

// Automatic spacing before or after a paragraph, in pixels at zoom 1.
inline constexpr float kAutoParagraphSpacing = 280.0f / 15.0f;

// The runs of `text` (its spans as `spans`) for the page text, each span's
// style appended to `styles`, its pictures to `images` and each shown
// character's byte offset in `text` to `shown_offsets`. A U+FFFC shows the
// picture of `pictures` found at `origin` + its offset, when its format is
// known and its size is drawable; else it is a character like the others.
std::vector<PageRun> build_page_runs(std::string_view text, const std::vector<StyledSpan>& spans, float base_size,
                                     const std::vector<TextPicture>& pictures, std::ptrdiff_t origin,
                                     std::vector<PageRunStyle>& styles, std::vector<PageImage>& images,
                                     std::vector<std::size_t>& shown_offsets, const PageContext& context,
                                     const PanelPalette& palette);

// The paragraph's tab stops in pixels at the zoom, counted from the margin
// while the text starts at the left indent (`indent_left`, px).
PageTabs page_tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging, float zoom,
                        float indent_left);

// Where a shown offset (of the text with a label prefix of `prefix` bytes
// in front, cut from the display text at `base`) lies in the paragraph's own
// text, through the display text's replacements (a tab, a picture
// placeholder shown as one character).
std::size_t map_display_offsets(std::size_t shown, std::size_t prefix, std::size_t base,
                                const std::vector<TextShift>& shifts);

// The paragraph's piece [start, end) of the display text as a box. Only the
// first piece has the label and the space before.
struct PagePiece {
    std::size_t start = 0;
    std::size_t end = 0;
    bool starts_paragraph = true;
    bool drop_space_before = false;
    bool drop_space_after = false;
};

PageBox render_page_paragraph(const DisplayParagraph& paragraph, const StyledText& styled, const PagePiece& piece,
                              const PageContext& context, const PanelPalette& palette,
                              const PageSelectionCallback& selection);

}  // namespace vantorel
