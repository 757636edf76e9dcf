#pragma once
// The document panel's rows as the window hands them over: the row list's
// inputs taken from the state, and the renderers the rows are drawn with.

#include <QFont>

#include <string>

#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/page_panel/page_context.h"
#include "ui/window/panel/row_list.h"

namespace vantorel {

// The inputs' data of the state; the callbacks are left to the caller. The
// page layout draws redline rows while no page context is given.
RowListInputs row_list_inputs(const WindowState& view, const PanelPalette& palette,
                              std::shared_ptr<const PageContext> page_context = nullptr);

// The page context of this frame when the comparison can be drawn on pages
// (a page setup and its stories), else none; `previous` itself when it
// draws the same, so that the rows measured for it serve on.
std::shared_ptr<const PageContext> page_context_for(const WindowState& view, const kit::Theme& theme,
                                                    std::shared_ptr<const PageContext> previous);

// Lays out the first paragraphs of a comparison still running (the body's
// first paragraphs of its redline, CompareJobInput::first_paragraphs) as
// its pages will show them, a few at a time between the UI thread's events,
// and forgets the layouts: the words they shaped are kept
// (kit::shape_piece), so that the applied comparison's first screen finds
// them shaped. Stops when the comparison is no longer running.
void shape_first_paragraphs(const WindowState& view, const Services& services,
                            std::shared_ptr<const DisplayDocument> first);

// The renderers the window's panel draws its rows with, in the panel's font:
// gap rows, redline rows and side-by-side rows, and with a page context the
// page rows of the page layout and of the side-by-side pages. The cards take
// their icons from `icons`, which outlives the renderers.
RowRenderers document_row_renderers(const QFont& font, const kit::AssetSource* icons = nullptr);

}  // namespace vantorel
