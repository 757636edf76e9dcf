#pragma once
// The document panel's scroll area: one virtualised list of rows drawn by a
// row source. Only the rows in view, and a little beyond, are measured and
// painted; the others count with an estimate that is corrected as they are
// measured, while the first visible row stays where the reader sees it.
// Clicks, context menus and word selections over a row go to the source.
// With the keyboard focus the panel scrolls by line, by page and to either
// end of the list.

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/window/panel/row_cards.h"

class QPainter;

namespace vantorel {

// What a point in a row hits: nothing, the row itself, or a position in the
// text of one of its paragraphs (for word selections).
struct RowHit {
    enum class Kind : std::uint8_t { Nothing, Row, Text };
    Kind kind = Kind::Nothing;
    std::size_t part = 0;    // Text: the paragraph part, 0 for a body paragraph
    std::size_t offset = 0;  // Text: byte offset into that part's text
    // Text: the row whose text it is, where a row draws other rows' content
    // with its own (the columns of a page); none: the row hit.
    std::optional<std::size_t> row = std::nullopt;

    bool operator==(const RowHit&) const = default;
};

// The rows a panel draws. Points are relative to the row's top left corner.
// Calls come from the UI thread only, for any row, in any order.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual std::size_t row_count() const = 0;
    // The row's height in pixels when it is `width` wide.
    virtual float row_height(std::size_t row, float width) = 0;
    // The row painted into `rect`, its full size; the painter is clipped to it.
    virtual void paint_row(QPainter& painter, std::size_t row, const QRectF& rect) = 0;
    virtual RowHit hit_test(std::size_t row, const QPointF& point, float width);
    // What a point hits while words are dragged over the row: by default what
    // hit_test gives; a row may report its text wherever the pointer is.
    virtual RowHit drag_hit_test(std::size_t row, const QPointF& point, float width);
    // Rows with change entries show the pointing hand.
    virtual bool has_change_entries(std::size_t row);
    // The row whose content stands at the point of row `row`: itself, or,
    // where the row draws other rows' content with its own (the columns of a
    // page), the row drawn there. Clicks, menus and word selections go to it.
    virtual std::size_t row_at_point(std::size_t row, const QPointF& point, float width);
    // The row that draws the row's content: itself, or the row that draws it
    // with its own (the row itself is then drawn empty).
    virtual std::size_t drawing_row(std::size_t row);
    virtual std::optional<std::string> tooltip(std::size_t row, const QPointF& point, float width);

    // A click, of any count, on the row.
    virtual void click(std::size_t row);
    // A click at a point of the row, asked first: true when something within
    // the row (a card) took it, which then does not reach the row.
    virtual bool click_within(std::size_t row, const QPointF& point, float width);
    // Whether a right click opens a menu, and its entries, built each time it opens.
    virtual bool has_context_menu(std::size_t row);
    virtual void fill_context_menu(std::size_t row, QMenu& menu);
    // The handler of word selections made in the row's text; empty when none.
    virtual WordSelectionHandler word_selection(std::size_t row);
};

class DocumentPanel final : public QAbstractScrollArea {
public:
    explicit DocumentPanel(QWidget* parent = nullptr);
    ~DocumentPanel() override;

    // New rows: every height is measured again; the first visible row stays
    // (within the new count).
    void set_source(std::shared_ptr<RowSource> source);
    RowSource* source() const { return source_.get(); }
    // Every height measured again, the rows unchanged (a new theme or zoom).
    void invalidate_heights();

    // Pixels measured beyond the visible area, above and below.
    void set_overdraw(float pixels);

    // The first visible row and the pixels of it scrolled out of sight.
    std::size_t top_row() const { return top_; }
    float top_offset() const { return static_cast<float>(offset_); }
    // The row placed at the top, `offset` pixels of it out of sight (the end
    // of the list permitting).
    void scroll_to(std::size_t row, float offset = 0);
    // Scrolls by the least amount that shows the whole row (its top when it
    // is taller than the view). The row stays revealed while the rows are
    // measured again (a narrower or wider panel, a new zoom), until the
    // reader scrolls. With a margin, that much room is left beyond the row
    // (as far as the row leaves room), so that it is not flush with the
    // view's edge; the row revealed last, revealed again while it is wholly
    // in sight (its cards grew), stays where it is.
    void reveal_row(std::size_t row, int margin = 0);
    // Called after every move of the first visible row or its offset.
    std::function<void(std::size_t row, float offset)> on_scrolled;

    // The width the rows were last measured at (0 before the first layout).
    float measured_width() const { return static_cast<float>(width_); }
    // The row under a point of the viewport, if any.
    std::optional<std::size_t> row_at(const QPoint& viewport_point);
    // The row's rectangle in the viewport, when it is laid out in view.
    std::optional<QRect> row_rect(std::size_t row);
    // Whether the row's height has been measured at the present width.
    bool measured(std::size_t row) const { return row < heights_.size() && heights_[row] >= 0; }
    // The element id of a row: "row" and its index.
    static std::string row_id(std::size_t row);
    // The context menu last opened, while it exists.
    QMenu* context_menu() const { return menu_.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Drag {
        std::size_t row = 0;    // the row hit-tested
        std::size_t owner = 0;  // the row whose text is selected
        std::size_t part = 0;
        std::size_t offset = 0;
        WordSelectionHandler handler;
    };

    std::size_t count() const { return heights_.size(); }
    int height_of(std::size_t row);
    int estimate() const;
    // Moves the first visible row by `dy` pixels (down the list when
    // positive), stopping at the top; returns the pixels moved.
    long move_anchor(long dy);
    // Pulls the rows down when the list ends above the bottom of the view;
    // returns the pixels moved (negative or 0).
    long settle_bottom();
    // Measures what is in view and the overdraw, settles the end, and sets
    // the scroll bar; returns the pixels the rows moved.
    long lay_out();
    // Measures the rows in view at the current row width; returns the pixels moved.
    long measure_in_view();
    // The width rows are measured at: the viewport's, with or without the
    // scroll bar that the rows' height is about to show or hide.
    int row_width();
    void sync_scroll_bar();
    // Whether the whole row lies in the view.
    bool wholly_in_view(std::size_t row);
    void rebuild_positions();
    void after_scroll(long moved);
    void scroll_by(long dy);
    // The first visible row and its offset set, the rows laid out, and the
    // move reported.
    void place(std::size_t row, long offset);
    struct Kept {
        std::size_t row = 0;
        int margin = 0;
    };
    // `again` for the row revealed last, revealed once more.
    void reveal_now(Kept kept, bool again = false);
    // The last row's foot at the view's foot.
    void scroll_to_end();
    void open_context_menu(std::size_t row, const QPoint& global);
    // The row whose content stands at a point of the viewport over `row`.
    std::size_t owner_at(std::size_t row, const QPoint& viewport_point);
    void update_cursor(const QPoint& viewport_point);

    std::shared_ptr<RowSource> source_;
    std::vector<int> heights_;  // -1 where not measured at this width
    long measured_sum_ = 0;
    std::size_t measured_count_ = 0;
    // Start of each row in scroll bar units, from the heights or the estimate.
    std::vector<long> positions_;
    bool positions_dirty_ = true;
    int width_ = 0;
    std::optional<std::size_t> last_revealed_;
    std::size_t top_ = 0;
    long offset_ = 0;
    int overdraw_ = 200;
    bool syncing_bar_ = false;
    std::optional<std::size_t> pressed_;  // left button pressed on this row
    std::optional<Drag> drag_;
    std::optional<bool> pointing_;  // the cursor last set
    std::optional<Kept> kept_;      // the row last revealed, until the reader scrolls
    QPointer<QMenu> menu_;
};

}  // namespace vantorel
