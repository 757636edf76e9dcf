/*
 * Turns one frame's inputs into rows the panel can measure, paint and click. dispatch_row decides
 * a row's cards and kind of content, render_row passes both to the matching renderer, and
 * RowListSource keeps the result and forwards the panel's calls to it. Two numberings run side by
 * side: a shown row indexes shown_rows, gaps included, while a view row indexes the comparison
 * view. Annotations, comments and word selections go by view row; the panel's calls and
 * select_row_change go by shown row.
 */
#include "ui/window/panel/row_list.h"

#include <QMenu>
#include <QPainter>

#include <span>

#include "ui/window/panel/gap_row.h"
#include "ui/window/panel/paint.h"

namespace vantorel {

namespace {

// Two nulls are equal through the pointer comparison, and one null never equals a value. The
// contents are compared only when the pointers differ, so an unchanged shared list costs nothing.
template <class T>
bool same_shared(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    if (a == b) return true;
    return a && b && *a == *b;
}

// The pointer leads into the shared vector, so it is good only while the inputs hold that vector.
// Null stands for a missing list as well as a row past its end.
const ShownRow* shown_entry(const RowListInputs& inputs, std::size_t row) {
    if (!inputs.shown_rows || row >= inputs.shown_rows->size()) return nullptr;
    return &(*inputs.shown_rows)[row];
}

bool is_title_row(const ComparisonView* view, std::size_t row) {
    return view && row < view->rows.size() && view->rows[row].as_title() != nullptr;
}

class GapRowContent final : public RowContent {
public:
    GapRowContent(GapRow row, QFont font) : row_(std::move(row)), font_(std::move(font)) {}

    float height(float) override { return gap_row_height(); }
    void paint(QPainter& painter, const QRectF& rect) override { paint_gap_row(painter, row_, rect, font_); }
    // The gap row has no interaction.
    RowHit hit_test(const QPointF&, float) override { return {}; }

private:
    GapRow row_;
    QFont font_;
};

}  // namespace

// The page context and the view are compared by address, so an equal view in a new object counts
// as changed, while the lists are compared by content. Function objects cannot be compared with
// each other, so for the highlights only their presence counts, and comment_marks has to carry any
// change in what they return.
bool same_rows_drawn(const RowListInputs& a, const RowListInputs& b) {
    return a.current_change == b.current_change && a.current_change_row == b.current_change_row &&
           a.page_context == b.page_context && same_shared(a.shown_rows, b.shown_rows) &&
           a.shown_view == b.shown_view && same_shared(a.change_annotations, b.change_annotations) &&
           same_shared(a.formatting_only, b.formatting_only) && a.palette == b.palette &&
           a.show_comments == b.show_comments && a.effective_layout == b.effective_layout &&
           a.comment_marks == b.comment_marks &&
           static_cast<bool>(a.comments.highlights) == static_cast<bool>(b.comments.highlights);
}

// Change entries already in the cards survive, but the four comment fields are overwritten even
// when a callback is empty. The result is always a RowCards, even without comments, so its
// presence says nothing about change entries.
RowCards merge_row_comments(std::optional<RowCards> cards, std::size_t view_row, const RowCommentCallbacks& callbacks,
                            const PanelPalette& palette) {
    RowComments comments = callbacks.highlights ? callbacks.highlights(view_row, palette) : RowComments();
    RowCards merged = cards ? std::move(*cards) : RowCards();
    merged.highlights = std::move(comments.first);
    merged.comments = std::move(comments.second);
    merged.on_comment_click = callbacks.on_comment_click;
    merged.word_selection =
        callbacks.word_selection_handler ? callbacks.word_selection_handler(view_row) : WordSelectionHandler();
    return merged;
}

RowContentKind row_content_kind(Layout effective_layout, bool has_page_context, bool gap) {
    if (gap) return RowContentKind::Gap;
    switch (effective_layout) {
    case Layout::Redline: return RowContentKind::Redline;
    case Layout::SideBySide: return has_page_context ? RowContentKind::SideBySidePage : RowContentKind::SideBySide;
    // Leaves the switch instead of returning, so that a value outside the enumerators ends at the
    // same fallback as the page layout.
    case Layout::Page: break;
    }
    return has_page_context ? RowContentKind::Page : RowContentKind::Redline;
}

RowDispatch dispatch_row(const RowListInputs& inputs, std::size_t row) {
    RowDispatch dispatch;
    const ShownRow* entry = shown_entry(inputs, row);
    const ShownRow::Row* view_row = entry ? entry->as_row() : nullptr;
    // With a gap shown first and then view row 5, shown row 1 gives view_row 5; a gap or a row
    // past the end leaves it empty.
    if (view_row) dispatch.view_row = view_row->index;
    if (view_row && inputs.shown_view) {
        const std::span<const CardAnnotations> annotations =
            inputs.change_annotations ? std::span<const CardAnnotations>(*inputs.change_annotations)
                                      : std::span<const CardAnnotations>();
        // A named vector keeps both branches of the conditional below lvalues of one type; a
        // temporary here would make it copy the shared flags for each row.
        static const std::vector<bool> no_flags;
        dispatch.cards = row_change_entries(*inputs.shown_view, view_row->index, annotations,
                                            inputs.formatting_only ? *inputs.formatting_only : no_flags,
                                            inputs.current_change, inputs.on_change_click);
        // Must be read before the comments are merged, since the merge always fills cards and
        // every commented row would then seem to have changes.
        dispatch.has_change_entries = dispatch.cards.has_value();
    }
    // Title rows stay out of comment mode, so they get no comment cards and no menu on that
    // account.
    if (view_row && inputs.comments.highlights && !is_title_row(inputs.shown_view.get(), view_row->index)) {
        dispatch.cards =
            merge_row_comments(std::move(dispatch.cards), view_row->index, inputs.comments, inputs.palette);
        dispatch.comment_mode = true;
    }
    // A row past the end has no entry and so counts as no gap; it takes the layout's ordinary
    // kind.
    dispatch.content =
        row_content_kind(inputs.effective_layout, inputs.page_context != nullptr, entry && entry->as_gap() != nullptr);
    return dispatch;
}

bool has_row_context_menu(const RowDispatch& dispatch) { return dispatch.has_change_entries || dispatch.comment_mode; }

void fill_row_context_menu(const RowListInputs& inputs, const RowDispatch& dispatch, std::size_t row, QMenu& menu) {
    const WindowViewHandle& window = inputs.window_view;
    if (!window.alive || !window.alive()) return;
    if (dispatch.has_change_entries) {
        // Selecting comes first because the card entries are made for the current change; in the
        // other order they would belong to the change selected before.
        if (window.select_row_change) window.select_row_change(row);
        if (window.change_card_menus) window.change_card_menus(menu);
    }
    if (dispatch.view_row && dispatch.comment_mode) {
        if (dispatch.has_change_entries) menu.addSeparator();
        if (window.selection_comment_popup) window.selection_comment_popup(menu, *dispatch.view_row);
    }
}

RowHit RowContent::hit_test(const QPointF&, float) { return {RowHit::Kind::Row}; }

std::optional<std::size_t> RowContent::row_at(const QPointF&, float) { return std::nullopt; }

std::optional<std::size_t> RowContent::drawn_by() const { return std::nullopt; }

RowHit RowContent::drag_hit_test(const QPointF& point, float width) { return hit_test(point, width); }

std::optional<std::string> RowContent::tooltip(const QPointF&, float) { return std::nullopt; }

bool RowContent::click(const QPointF&, float) { return false; }

// The renderer owns the font and gives each content its own copy. It returns null for an entry
// that is not a gap, which leaves the row without content.
RowRenderer gap_row_renderer(QFont font) {
    return [font = std::move(font)](const RowListInputs& inputs, std::size_t row,
                                    const RowCards*) -> std::unique_ptr<RowContent> {
        const ShownRow* entry = shown_entry(inputs, row);
        const ShownRow::Gap* gap = entry ? entry->as_gap() : nullptr;
        if (!gap) return nullptr;
        return std::make_unique<GapRowContent>(render_gap_row(gap->count, inputs.palette), font);
    };
}

RowElement render_row(const RowListInputs& inputs, std::size_t row, const RowRenderers& renderers) {
    RowElement element;
    element.id = DocumentPanel::row_id(row);
    element.dispatch = dispatch_row(inputs, row);
    const RowRenderer* renderer = nullptr;
    switch (element.dispatch.content) {
    case RowContentKind::Redline: renderer = &renderers.redline; break;
    case RowContentKind::SideBySide: renderer = &renderers.side_by_side; break;
    case RowContentKind::Gap: renderer = &renderers.gap; break;
    case RowContentKind::SideBySidePage: renderer = &renderers.side_by_side_page; break;
    case RowContentKind::Page: renderer = &renderers.page; break;
    }
    // Points into the local element, which is moved into the source's map afterwards. A renderer
    // may use the pointer during its call, but content that needs the cards later must keep its
    // own copy.
    const RowCards* cards = element.dispatch.cards ? &*element.dispatch.cards : nullptr;
    // Calling an empty std::function throws, so a kind without a renderer is left with null
    // content, which RowListSource handles in each of its calls.
    if (renderer && *renderer) element.content = (*renderer)(inputs, row, cards);
    return element;
}

RowListSource::RowListSource(RowListInputs inputs, RowRenderers renderers)
    : inputs_(std::move(inputs)), renderers_(std::move(renderers)) {}

// Builds the row on its first request, whichever call makes it, and returns the kept one
// afterwards. References stay valid while other rows are added, as std::map does not move its
// nodes. Nothing is dropped or rebuilt here, so changed inputs need a new source.
RowElement& RowListSource::element(std::size_t row) {
    auto found = built_.find(row);
    if (found == built_.end()) found = built_.emplace(row, render_row(inputs_, row, renderers_)).first;
    return found->second;
}

std::size_t RowListSource::row_count() const { return inputs_.shown_rows ? inputs_.shown_rows->size() : 0; }

// A row without content takes no height, though it keeps its index and still counts in row_count.
float RowListSource::row_height(std::size_t row, float width) {
    RowElement& built = element(row);
    return built.content ? built.content->height(width) : 0.0F;
}

void RowListSource::paint_row(QPainter& painter, std::size_t row, const QRectF& rect) {
    if (RowElement& built = element(row); built.content) built.content->paint(painter, rect);
}

RowHit RowListSource::hit_test(std::size_t row, const QPointF& point, float width) {
    RowElement& built = element(row);
    return built.content ? built.content->hit_test(point, width) : RowHit{RowHit::Kind::Row};
}

RowHit RowListSource::drag_hit_test(std::size_t row, const QPointF& point, float width) {
    RowElement& built = element(row);
    return built.content ? built.content->drag_hit_test(point, width) : RowHit{RowHit::Kind::Row};
}

bool RowListSource::has_change_entries(std::size_t row) { return element(row).dispatch.has_change_entries; }

// The content's answer is used only if it names an existing row: with 10 rows, an answer of 12
// gives back the row asked about.
std::size_t RowListSource::row_at_point(std::size_t row, const QPointF& point, float width) {
    RowElement& built = element(row);
    const std::optional<std::size_t> drawn = built.content ? built.content->row_at(point, width) : std::nullopt;
    return drawn && *drawn < row_count() ? *drawn : row;
}

std::size_t RowListSource::drawing_row(std::size_t row) {
    RowElement& built = element(row);
    const std::optional<std::size_t> by = built.content ? built.content->drawn_by() : std::nullopt;
    return by && *by < row_count() ? *by : row;
}

std::optional<std::string> RowListSource::tooltip(std::size_t row, const QPointF& point, float width) {
    RowElement& built = element(row);
    return built.content ? built.content->tooltip(point, width) : std::nullopt;
}

// False when the content did not take the click or there is no content.
bool RowListSource::click_within(std::size_t row, const QPointF& point, float width) {
    RowElement& built = element(row);
    return built.content && built.content->click(point, width);
}

void RowListSource::click(std::size_t row) {
    // Any entry, any click count: the window decides what the row holds.
    if (inputs_.window_view.select_row_change) inputs_.window_view.select_row_change(row);
}

bool RowListSource::has_context_menu(std::size_t row) { return has_row_context_menu(element(row).dispatch); }

void RowListSource::fill_context_menu(std::size_t row, QMenu& menu) {
    fill_row_context_menu(inputs_, element(row).dispatch, row, menu);
}

// The handler travels in the row's cards, so a row without cards gives an empty one, which must be
// tested before it is called.
WordSelectionHandler RowListSource::word_selection(std::size_t row) {
    RowElement& built = element(row);
    return built.dispatch.cards ? built.dispatch.cards->word_selection : WordSelectionHandler();
}

}  // namespace vantorel
