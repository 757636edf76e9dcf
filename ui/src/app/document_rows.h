#pragma once
// The document panel's rows as the window hands them over: the row list's
// inputs taken from the state, and the renderers the rows are drawn with.

#include <QFont>

#include <string>

#include "compare_window/app_view.h"
#include "kit/assets.h"
#include "panel/row_list.h"

namespace vantorel {

// The inputs' data of the state; the callbacks are left to the caller. The
// page layout draws redline rows while no page context is given.
RowListInputs row_list_inputs(const AppView& view, const PanelPalette& palette);

// The renderers the window's panel draws its rows with, in the panel's font:
// gap rows, redline rows and side-by-side rows. The page layouts draw the
// redline and the side-by-side rows until pages are drawn. The cards take
// their icons from `icons`, which outlives the renderers.
RowRenderers document_row_renderers(const QFont& font, const kit::AssetSource* icons = nullptr);

}  // namespace vantorel
