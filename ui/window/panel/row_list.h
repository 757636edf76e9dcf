#pragma once
// What the comparison area hands the document panel's rows, and the part of
// building a row that does not depend on how its content is drawn: the
// row's cards, the choice of content by layout, the row's click and its
// context menu. The content itself comes from one renderer per kind
// (`RowRenderers`), so that each layout's rows plug in here; `RowListSource`
// puts the built rows behind the panel's row source.

#include <QFont>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/view/layout.h"
#include "document/view/shown.h"
#include "document/view/view.h"
#include "records/review/editing.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_cards.h"

class QMenu;

namespace vantorel {

// Everything the page layout draws with; built with the page rows.
struct PageContext;

// The window's view as the rows reach it. Every call does nothing once the
// view is gone; `alive` says whether it still exists.
struct WindowViewHandle {
    std::function<bool()> alive;
    std::function<void(std::size_t shown_row)> select_row_change;
    // Appends the change card's entries for the current change.
    std::function<void(QMenu&)> change_card_menus;
    // Appends the text-comment entries of the view row.
    std::function<void(QMenu&, std::size_t view_row)> selection_comment_popup;
};

// A row's text-comment highlights and cards.
using RowComments = std::pair<std::vector<CommentHighlight>, std::vector<TextCommentCard>>;
using CommentHighlightsProvider = std::function<RowComments(std::size_t view_row, const PanelPalette& palette)>;
using WordSelectionFactory = std::function<WordSelectionHandler(std::size_t view_row)>;

// The text-comment callbacks; the provider is empty outside text-comment mode.
struct RowCommentCallbacks {
    CommentHighlightsProvider highlights;
    WordSelectionFactory word_selection_handler;
    CommentClick on_comment_click;
};

// Read-only inputs of one frame; the big ones are shared, never copied.
struct RowListInputs {
    std::optional<std::size_t> current_change;
    // The view row holding the current change.
    std::optional<std::size_t> current_change_row;
    // Only when the window can draw pages.
    std::shared_ptr<const PageContext> page_context;
    std::shared_ptr<const std::vector<ShownRow>> shown_rows;
    std::shared_ptr<const ComparisonView> shown_view;
    // One per change.
    std::shared_ptr<const std::vector<CardAnnotations>> change_annotations;
    // One per change; empty while formatting changes are shown.
    std::shared_ptr<const std::vector<bool>> formatting_only;
    ChangeClick on_change_click;
    WindowViewHandle window_view;
    RowCommentCallbacks comments;
    // What the rows' comment highlights and cards are drawn from (the
    // window's comments, selection and current comment): rows are built
    // again when it changes.
    std::vector<std::uint64_t> comment_marks;
    PanelPalette palette;
    bool show_comments = true;
    Layout effective_layout = Layout::Redline;
};

// Whether two frames' inputs draw the same rows (the callbacks aside), so
// that the rows measured for one serve the other.
bool same_rows_drawn(const RowListInputs& a, const RowListInputs& b);

// The text-comment part of a row's cards added to `cards`, or to empty cards.
RowCards merge_row_comments(std::optional<RowCards> cards, std::size_t view_row, const RowCommentCallbacks& callbacks,
                            const PanelPalette& palette);

// What draws a row's content.
enum class RowContentKind : std::uint8_t { Redline, SideBySide, Gap, SideBySidePage, Page };

// A gap in every layout; redline and side-by-side as they are; with a page
// context the page rows of the page and side-by-side layouts; the page
// layout (any value past side-by-side) without one draws redline rows.
RowContentKind row_content_kind(Layout effective_layout, bool has_page_context, bool gap);

// What the row builder decides of one shown entry before drawing it.
struct RowDispatch {
    std::optional<RowCards> cards;
    bool has_change_entries = false;      // the changes gave cards
    bool comment_mode = false;            // the comment cards were merged in
    std::optional<std::size_t> view_row;  // a Row entry's view row
    RowContentKind content = RowContentKind::Redline;
};

RowDispatch dispatch_row(const RowListInputs& inputs, std::size_t row);

// The row's context menu exists when it has change entries or is in comment mode.
bool has_row_context_menu(const RowDispatch& dispatch);

// The context menu's builder, run each time it opens: empty once the view
// is gone; the row's change made current and its card entries; then, in
// comment mode, a separator (after change entries) and the comment entries.
void fill_row_context_menu(const RowListInputs& inputs, const RowDispatch& dispatch, std::size_t row, QMenu& menu);

// A row's drawn content. Points are relative to its top left corner.
class RowContent {
public:
    virtual ~RowContent() = default;
    virtual float height(float width) = 0;
    virtual void paint(QPainter& painter, const QRectF& rect) = 0;
    virtual RowHit hit_test(const QPointF& point, float width);
    // While words are dragged: hit_test unless the content says otherwise.
    virtual RowHit drag_hit_test(const QPointF& point, float width);
    virtual std::optional<std::string> tooltip(const QPointF& point, float width);
    // A click at the point that the content takes itself (a card's).
    virtual bool click(const QPointF& point, float width);
    // Content that draws other rows with its own: the row drawn at the point
    // (none: the content's own row).
    virtual std::optional<std::size_t> row_at(const QPointF& point, float width);
    // Content left empty because another row draws it: that row.
    virtual std::optional<std::size_t> drawn_by() const;
};

// One renderer per kind of content, each given the inputs, the shown row and
// its cards (null when it has none).
using RowRenderer =
    std::function<std::unique_ptr<RowContent>(const RowListInputs& inputs, std::size_t row, const RowCards* cards)>;
struct RowRenderers {
    RowRenderer redline;
    RowRenderer side_by_side;
    RowRenderer gap;
    RowRenderer side_by_side_page;
    RowRenderer page;
};

// The gap row of the panel, drawn in `font`.
RowRenderer gap_row_renderer(QFont font);

// One built row: its id ("row" and its index), what was decided, and its content.
struct RowElement {
    std::string id;
    RowDispatch dispatch;
    std::unique_ptr<RowContent> content;  // null when the kind has no renderer
};

// The row builder: a pure function of the inputs.
RowElement render_row(const RowListInputs& inputs, std::size_t row, const RowRenderers& renderers);

// The panel's rows built by render_row, each once and kept while the source lives.
class RowListSource final : public RowSource {
public:
    RowListSource(RowListInputs inputs, RowRenderers renderers);

    const RowListInputs& inputs() const { return inputs_; }

    std::size_t row_count() const override;
    float row_height(std::size_t row, float width) override;
    void paint_row(QPainter& painter, std::size_t row, const QRectF& rect) override;
    RowHit hit_test(std::size_t row, const QPointF& point, float width) override;
    RowHit drag_hit_test(std::size_t row, const QPointF& point, float width) override;
    bool has_change_entries(std::size_t row) override;
    std::size_t row_at_point(std::size_t row, const QPointF& point, float width) override;
    std::size_t drawing_row(std::size_t row) override;
    std::optional<std::string> tooltip(std::size_t row, const QPointF& point, float width) override;
    bool click_within(std::size_t row, const QPointF& point, float width) override;
    void click(std::size_t row) override;
    bool has_context_menu(std::size_t row) override;
    void fill_context_menu(std::size_t row, QMenu& menu) override;
    WordSelectionHandler word_selection(std::size_t row) override;

private:
    RowElement& element(std::size_t row);

    RowListInputs inputs_;
    RowRenderers renderers_;
    std::map<std::size_t, RowElement> built_;
};

}  // namespace vantorel
