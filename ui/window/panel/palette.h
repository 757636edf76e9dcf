#pragma once
// The colours every row of the document panel is drawn with, taken from the
// active theme each frame, and their variant for rows drawn on white paper.
// Also the colours of tags and groups, and of each change kind.

#include <optional>

#include "document/display/display_document.h"
#include "records/text_comments/comment_file.h"
#include "ui/kit/toolkit/theme.h"

namespace vantorel {

struct PanelPalette {
    kit::Rgba inserted;
    kit::Rgba deleted;
    kit::Rgba moved;
    kit::Rgba formatting;
    kit::Rgba formatting_light;  // behind text whose formatting changed
    kit::Rgba text;
    kit::Rgba muted_text;
    kit::Rgba divider;
    kit::Rgba current_row;
    kit::Rgba primary;
    kit::Rgba warning;
    kit::Rgba empty_side;  // the side of a row that holds nothing
    kit::Rgba light_fill;  // cards
    bool dark = false;

    bool operator==(const PanelPalette&) const = default;
};

// The colour with its alpha replaced by `alpha` (0 to 1, rounded to 8 bits).
kit::Rgba with_alpha(kit::Rgba colour, double alpha);

// The palette of the theme: its keys "base.blue", "base.red", "base.green",
// "base.yellow", "base.yellow.light", "foreground", "muted.foreground",
// "border", "list.active.background", "primary.background",
// "warning.background" and "muted.background" (at alpha 0.6 and 0.45); dark
// when the theme is.
PanelPalette panel_palette(const kit::Theme& theme);

// The palette of rows drawn on paper, which stays white in a dark theme: ink
// #1A1A1A, fixed muted text, divider, empty-side and fill colours, and in a
// dark theme fixed change colours; never dark.
PanelPalette page_palette(const PanelPalette& palette);

// A tag or group colour, opaque, in its light or dark form.
kit::Rgba tag_colour_rgba(TagColour colour, bool dark);

// The colour of a change kind as block_change_kind gives it (None stands
// for a formatting change): moves from and to share the moved colour.
kit::Rgba change_kind_colour(const PanelPalette& palette, RevisionMark kind);

}  // namespace vantorel
