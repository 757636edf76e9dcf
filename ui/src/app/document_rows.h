#pragma once
// The document panel's rows as the window hands them over: the row list's
// inputs taken from the state, and the renderers the rows are drawn with
// until each layout's own rows are wired in (the gap row as it is, every
// other row as one line of its text).

#include <QFont>

#include <string>

#include "app/app_view.h"
#include "panel/row_list.h"

namespace vantorel {

// The inputs' data of the state; the callbacks are left to the caller. The
// page layout draws redline rows while no page context is given.
RowListInputs row_list_inputs(const AppView& view, const PanelPalette& palette);

// The row's words on one line: a title's text, a paragraph's runs, a table
// row's paragraphs joined by " | ".
std::string plain_row_text(const ComparisonView& view, std::size_t row);

RowRenderers plain_row_renderers(QFont font);

// The renderers the window's panel draws its rows with, in the panel's font.
RowRenderers document_row_renderers(const QFont& font);

}  // namespace vantorel
