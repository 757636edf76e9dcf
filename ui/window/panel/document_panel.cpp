/*
 * Scrolls and paints a column of rows whose heights a RowSource measures for a given width. The
 * position is an anchor, the row top_ and the offset_ pixels of it hidden above the view, so rows
 * far away need no measuring. A scroll, resize or new source changes the anchor or the cached
 * heights, and lay_out then measures what is near the view, pulls the anchor back into bounds and
 * updates the scroll bar. Painting, hit testing and the mouse handlers walk down from the anchor.
 * Rows not yet measured count with an estimate, which affects the scroll bar but not where visible
 * rows stand.
 */
#include "ui/window/panel/document_panel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

namespace {

// The height a row counts with before anything has been measured.
constexpr int kFirstEstimate = 40;
// Pixels of one line of a wheel notch or a scroll bar arrow.
constexpr int kLineStep = 20;

}  // namespace

RowHit RowSource::hit_test(std::size_t, const QPointF&, float) { return {RowHit::Kind::Row}; }

// A source that treats dragging like pressing needs to override hit_test alone.
RowHit RowSource::drag_hit_test(std::size_t row, const QPointF& point, float width) {
    return hit_test(row, point, width);
}
bool RowSource::has_change_entries(std::size_t) { return false; }
std::optional<std::string> RowSource::tooltip(std::size_t, const QPointF&, float) { return std::nullopt; }
void RowSource::click(std::size_t) {}

// False lets the release go on to click() for the row that owns the point.
bool RowSource::click_within(std::size_t, const QPointF&, float) { return false; }
bool RowSource::has_context_menu(std::size_t) { return false; }
void RowSource::fill_context_menu(std::size_t, QMenu&) {}
WordSelectionHandler RowSource::word_selection(std::size_t) { return {}; }

std::size_t RowSource::row_at_point(std::size_t row, const QPointF&, float) { return row; }

std::size_t RowSource::drawing_row(std::size_t row) { return row; }

DocumentPanel::DocumentPanel(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("document-panel");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // Right clicks reach the rows as mouse presses; the rows build their own menus.
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    verticalScrollBar()->setSingleStep(kLineStep);
}

DocumentPanel::~DocumentPanel() = default;

std::string DocumentPanel::row_id(std::size_t row) { return "row" + std::to_string(row); }

// The anchor is kept by row number, so a new source with enough rows stays at the same place. A
// drag, press or revealed row is dropped when its number no longer exists.
void DocumentPanel::set_source(std::shared_ptr<RowSource> source) {
    const std::size_t old_top = top_;
    const long old_offset = offset_;
    source_ = std::move(source);
    const std::size_t n = source_ ? source_->row_count() : 0;
    // -1 marks a height as not measured; 0 is a real height, that of a row which takes no space.
    heights_.assign(n, -1);
    measured_sum_ = 0;
    measured_count_ = 0;
    positions_dirty_ = true;
    if (top_ >= n) {
        top_ = n == 0 ? 0 : n - 1;
        offset_ = 0;
    }
    if (drag_ && drag_->row >= n) drag_.reset();
    if (kept_ && kept_->row >= n) kept_.reset();
    if (pressed_ && *pressed_ >= n) pressed_.reset();
    // Emptied rather than set to false, so that the next mouse move sets the cursor whatever it
    // was before.
    pointing_.reset();
    lay_out();
    viewport()->update();
    if ((top_ != old_top || offset_ != old_offset) && on_scrolled) on_scrolled(top_, top_offset());
}

// The anchor's row stays while the heights are thrown away, so the reader keeps the place even if
// rows above it change size.
void DocumentPanel::invalidate_heights() {
    std::fill(heights_.begin(), heights_.end(), -1);
    measured_sum_ = 0;
    measured_count_ = 0;
    positions_dirty_ = true;
    after_scroll(lay_out());
    // Rows measured anew may push the revealed row out of sight.
    if (kept_) reveal_now(*kept_, true);
    viewport()->update();
}

void DocumentPanel::set_overdraw(float pixels) {
    overdraw_ = std::max(0, static_cast<int>(std::lround(pixels)));
    lay_out();
}

// Measures a row on first use and caches the result. The row must exist and source_ must be set.
// Heights are rounded up so that a row's last fraction of a pixel is not clipped: 20.2 becomes 21.
// A height that is negative or not finite counts as 0.
int DocumentPanel::height_of(std::size_t row) {
    if (heights_[row] < 0) {
        const float measured = source_->row_height(row, static_cast<float>(width_));
        const int h = std::isfinite(measured) ? std::max(0, static_cast<int>(std::ceil(measured))) : 0;
        heights_[row] = h;
        measured_sum_ += h;
        ++measured_count_;
        // The estimate changes with each measured row, so positions further down shift as well.
        positions_dirty_ = true;
    }
    return heights_[row];
}

// The mean of the measured heights: three rows adding up to 100 give 33. It is at least 1, so
// unmeasured rows still take up room in the scroll bar.
int DocumentPanel::estimate() const {
    if (measured_count_ == 0) return kFirstEstimate;
    return std::max(
        1, static_cast<int>(std::lround(static_cast<double>(measured_sum_) / static_cast<double>(measured_count_))));
}

// Moves the anchor by dy pixels, down when positive, and returns how far it really went. Rows
// passed on the way are measured, so a long move costs as much as the rows it crosses. Only the
// start of the document stops it here; overshooting the end is left to settle_bottom.
long DocumentPanel::move_anchor(long dy) {
    if (count() == 0) {
        top_ = 0;
        offset_ = 0;
        return 0;
    }
    long moved = dy;
    offset_ += dy;
    while (offset_ < 0) {
        if (top_ == 0) {
            // With row 0 30 pixels high and the anchor 10 into row 1, a dy of -60 leaves offset_
            // at -20 in row 0. The move is then reported as -40, the distance there was.
            moved -= offset_;
            offset_ = 0;
            break;
        }
        --top_;
        offset_ += height_of(top_);
    }
    // The last row is never left, so offset_ may exceed its height until settle_bottom runs.
    while (top_ + 1 < count() && offset_ >= height_of(top_)) {
        offset_ -= height_of(top_);
        ++top_;
    }
    return moved;
}

// Closes a gap below the last row. If the rows end at 340 in a view of 400, the anchor goes back
// by 60; a document shorter than the view stops at its start and keeps the gap.
long DocumentPanel::settle_bottom() {
    const long view = viewport()->height();
    long y = -offset_;
    for (std::size_t i = top_; i < count() && y < view; ++i) y += height_of(i);
    if (y >= view) return 0;
    return move_anchor(y - view);
}

// The width the viewport will have once the scroll bar matches the current positions. At 800 wide
// with a bar of 14 that is needed but not yet shown, it is 786.
int DocumentPanel::row_width() {
    const int width = viewport()->width();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || width <= 0) return width;
    if (positions_dirty_) rebuild_positions();
    const bool needed = !positions_.empty() && positions_.back() > viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // Asked relative to the panel, so the answer holds while the panel itself is still hidden.
    const bool shown = bar->isVisibleTo(this);
    if (needed == shown) return width;
    const int extent = bar->sizeHint().width();
    return std::max(0, needed ? width - extent : width + extent);
}

// The scroll bar appears or goes only after its range is set, and the
// viewport's width changes with it: the rows are measured at the width they
// will have then, not at the width of the moment, so that a long document's
// first screen is measured once when its comparison is applied (measured twice,
// about a quarter of applying it; bench/NOTES.md, "Rows measured at their final
// width").
long DocumentPanel::lay_out() {
    long moved = 0;
    // A second pass where the measured heights show or hide the bar that the
    // estimates did not.
    for (int pass = 0; pass < 2; ++pass) {
        const int width = row_width();
        // Heights are valid for one width alone, so a new one voids them all.
        if (width != width_) {
            width_ = width;
            std::fill(heights_.begin(), heights_.end(), -1);
            measured_sum_ = 0;
            measured_count_ = 0;
            positions_dirty_ = true;
        }
        // Nothing is measured while the panel has no width.
        if (width_ <= 0) break;
        moved += measure_in_view();
        // The heights just measured agree with the width they were measured at. Where they keep
        // disagreeing, the limit of two passes stops the bar from flipping on and off forever.
        if (row_width() == width_) break;
    }
    sync_scroll_bar();
    return moved;
}

// Brings the anchor into bounds before measuring around it, since both corrections can change
// which rows are near. The returned distance covers the correction at the bottom.
long DocumentPanel::measure_in_view() {
    long moved = 0;
    if (source_ && count() > 0) {
        if (top_ >= count()) top_ = count() - 1;
        // Carries an offset past its row's end into the following rows: 70 in a row of 50 becomes
        // 20 in the next. This is needed after heights change or a caller sets offset_ freely.
        moved += move_anchor(0);
        moved += settle_bottom();
        // The rows in view and the overdraw below them, then the overdraw above.
        const long below = viewport()->height() + overdraw_;
        long y = -offset_;
        for (std::size_t i = top_; i < count() && y < below; ++i) y += height_of(i);
        // The hidden part of the top row already counts towards the overdraw above.
        long above = offset_;
        for (std::size_t i = top_; i > 0 && above < overdraw_;) {
            --i;
            above += height_of(i);
        }
    } else {
        top_ = 0;
        offset_ = 0;
    }
    return moved;
}

// Fills positions_ with the top of each row and, as one extra last entry, the total height.
// Heights of 30, unmeasured and 50 with an estimate of 40 give 0, 30, 70, 120.
void DocumentPanel::rebuild_positions() {
    const long guess = estimate();
    positions_.assign(count() + 1, 0);
    for (std::size_t i = 0; i < count(); ++i)
        positions_[i + 1] = positions_[i] + (heights_[i] >= 0 ? heights_[i] : guess);
    positions_dirty_ = false;
}

void DocumentPanel::sync_scroll_bar() {
    if (positions_dirty_) rebuild_positions();
    const long view = viewport()->height();
    const long total = positions_.empty() ? 0 : positions_.back();
    const long maximum = std::max(0L, total - view);
    const long value = std::clamp(count() == 0 ? 0L : positions_[top_] + offset_, 0L, maximum);
    QScrollBar* bar = verticalScrollBar();
    // Setting the range or value calls scrollContentsBy, which would turn the rounded or clamped
    // value back into an anchor and drop kept_. The flag makes it return at once.
    syncing_bar_ = true;
    bar->setRange(0, static_cast<int>(std::min<long>(maximum, std::numeric_limits<int>::max())));
    bar->setPageStep(static_cast<int>(std::max(1L, view)));
    bar->setValue(static_cast<int>(value));
    syncing_bar_ = false;
}

void DocumentPanel::after_scroll(long moved) {
    if (moved != 0 && on_scrolled) on_scrolled(top_, top_offset());
}

// Scrolls relative to the current place. lay_out's part is added because it may take back an
// overshoot: asked for 100 with 30 left, the sum is 30, and the pixels on screen are shifted by
// just that.
void DocumentPanel::scroll_by(long dy) {
    const long moved = move_anchor(dy) + lay_out();
    if (moved == 0) return;
    // The rows kept their heights: only the strip uncovered is painted.
    if (std::abs(moved) < viewport()->height())
        viewport()->scroll(0, static_cast<int>(-moved));
    else
        viewport()->update();
    after_scroll(moved);
}

void DocumentPanel::scroll_to(std::size_t row, float offset) {
    // An explicit scroll ends the hold on the revealed row; otherwise the next resize would pull
    // the view back to it.
    kept_.reset();
    place(row, std::max(0L, static_cast<long>(std::lround(offset))));
}

// Puts a row at the top with offset pixels of it hidden. A row past the end becomes the last one,
// and lay_out corrects an offset too large for the row. The anchor is compared before and after,
// so listeners hear nothing when the place is the same.
void DocumentPanel::place(std::size_t row, long offset) {
    const std::size_t old_top = top_;
    const long old_offset = offset_;
    if (count() > 0) {
        top_ = std::min(row, count() - 1);
        offset_ = offset;
    }
    lay_out();
    if (top_ == old_top && offset_ == old_offset) return;
    viewport()->update();
    if (on_scrolled) on_scrolled(top_, top_offset());
}

bool DocumentPanel::wholly_in_view(std::size_t row) {
    const std::optional<QRect> rect = row_rect(row);
    // QRect::bottom() is the last pixel inside: a row of 20 at 380 ends at 399 and still fits a
    // view of 400.
    return rect && rect->top() >= 0 && rect->bottom() < viewport()->height();
}

void DocumentPanel::reveal_row(std::size_t row, int margin) {
    if (!source_ || row >= count()) return;
    // A row drawn with another is seen where that one is.
    row = std::min(source_->drawing_row(row), count() - 1);
    // last_revealed_ outlives kept_, so revealing the same row after scrolling still counts as a
    // repeat; it then moves only if the row is not wholly in sight.
    const bool again = last_revealed_ == row;
    last_revealed_ = row;
    // Kept so that resizes and new measurements can reveal the row again, until the reader scrolls
    // or another row takes its place.
    kept_ = Kept{row, std::max(0, margin)};
    reveal_now(*kept_, again);
}

// Scrolls as little as needed to show the row with its margin. A row above goes to the top, one
// partly below is moved up just enough, and one far below is placed straight at the bottom.
void DocumentPanel::reveal_now(Kept kept, bool again) {
    const std::size_t row = kept.row;
    if (!source_ || row >= count()) return;
    // The same row once more (measured again, its cards grown), still wholly
    // in sight: the rows stay where the reader has them, margin or not.
    if (again && width_ > 0 && wholly_in_view(row)) return;
    const long full_view = viewport()->height();
    // Not laid out yet: the row goes to the top, measured once there is a width.
    if (width_ <= 0) {
        place(row, 0);
        return;
    }
    // The margin shrinks for a row that would not fit with it.
    const long margin = std::min<long>(kept.margin, std::max(0L, full_view - height_of(row)));
    if (row < top_ || (row == top_ && offset_ > 0)) {
        const std::size_t old_top = top_;
        const long old_offset = offset_;
        top_ = row;
        offset_ = 0;
        // Going back by the margin leaves that much of the rows before visible; at the document's
        // start it stops short.
        move_anchor(-margin);
        lay_out();
        if (top_ == old_top && offset_ == old_offset) return;
        viewport()->update();
        if (on_scrolled) on_scrolled(top_, top_offset());
        return;
    }
    // The row's foot must stay above the lower margin, so the usable view is shorter by it.
    const long view = full_view - margin;
    // Where the row stands when it lies in view; past the view it is placed
    // at the bottom without measuring the rows in between.
    long y = -offset_;
    std::size_t i = top_;
    for (; i < row && y < view; ++i) y += height_of(i);
    if (i == row) {
        const long bottom = y + height_of(row);
        if (bottom <= view) return;
        // With a usable view of 360, a row of 100 at 300 ends at 400 and moves up by 40. The limit
        // of y keeps a row taller than the view from having its own top pushed out.
        const long moved = move_anchor(std::min(y, bottom - view)) + lay_out();
        if (moved == 0) return;
        viewport()->update();
        after_scroll(moved);
        return;
    }
    const std::size_t old_top = top_;
    const long old_offset = offset_;
    top_ = row;
    offset_ = 0;
    // The row starts at the top and the anchor then goes back by the free space: a row of 100 in a
    // usable view of 360 moves back 260, measuring just the rows that fill it.
    const long room = view - height_of(row);
    if (room > 0) move_anchor(-room);
    lay_out();
    if (top_ == old_top && offset_ == old_offset) return;
    viewport()->update();
    if (on_scrolled) on_scrolled(top_, top_offset());
}

// Replaces the base class's pixel scrolling for moves made through the scroll bar; moves made by
// the panel itself return here at once.
void DocumentPanel::scrollContentsBy(int, int) {
    if (syncing_bar_ || count() == 0) return;
    kept_.reset();
    // The scroll bar moved: its value names a row and a pixel within it.
    if (positions_dirty_) rebuild_positions();
    const long value = verticalScrollBar()->value();
    const std::size_t old_top = top_;
    const long old_offset = offset_;
    if (value > 0 && value >= verticalScrollBar()->maximum()) {
        // The bar at its end shows the end, however wrong the estimate of
        // the rows above it was: the last row's foot at the view's foot.
        top_ = count() - 1;
        offset_ = 0;
        move_anchor(height_of(top_) - viewport()->height());
    } else {
        // Finds the last row that starts at or before the value; the total at the end is left out
        // of the search. With positions 0, 30, 70, 120 a value of 45 gives row 1 and an offset of
        // 15.
        const auto after = std::upper_bound(positions_.begin(), positions_.end() - 1, value);
        const std::size_t row = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, after - positions_.begin() - 1));
        top_ = std::min(row, count() - 1);
        offset_ = value - positions_[top_];
    }
    lay_out();
    if (top_ == old_top && offset_ == old_offset) return;
    viewport()->update();
    if (on_scrolled) on_scrolled(top_, top_offset());
}

void DocumentPanel::wheelEvent(QWheelEvent* event) {
    long dy = 0;
    // A device that reports pixels is followed exactly. Otherwise an angle of -120 at three lines
    // a notch gives 60 pixels down; dividing last keeps finer steps, so -30 gives 15.
    if (!event->pixelDelta().isNull()) {
        dy = -event->pixelDelta().y();
    } else {
        dy = -static_cast<long>(event->angleDelta().y()) * QApplication::wheelScrollLines() * kLineStep / 120;
    }
    if (dy == 0) {
        // A purely sideways movement is left for a parent widget.
        event->ignore();
        return;
    }
    kept_.reset();
    scroll_by(dy);
    event->accept();
}

// Sets the last row's foot at the view's foot from measured heights, not through the scroll bar's
// estimated maximum. If that row is taller than the view, the move goes down into it instead.
void DocumentPanel::scroll_to_end() {
    if (count() == 0) return;
    const std::size_t old_top = top_;
    const long old_offset = offset_;
    top_ = count() - 1;
    offset_ = 0;
    move_anchor(height_of(top_) - viewport()->height());
    lay_out();
    if (top_ == old_top && offset_ == old_offset) return;
    viewport()->update();
    if (on_scrolled) on_scrolled(top_, top_offset());
}

void DocumentPanel::keyPressEvent(QKeyEvent* event) {
    // Without this, arrows and paging keys on the keypad would not count as plain.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const long page = std::max(kLineStep, viewport()->height());
    std::optional<long> by;
    bool to_start = false;
    bool to_end = false;
    switch (event->key()) {
    case Qt::Key_Up:
        if (plain) by = -kLineStep;
        break;
    case Qt::Key_Down:
        if (plain) by = kLineStep;
        break;
    case Qt::Key_PageUp:
        if (plain) by = -page;
        break;
    case Qt::Key_PageDown:
        if (plain) by = page;
        break;
    case Qt::Key_Space:
        if (plain) by = page;
        if (modifiers == Qt::ShiftModifier) by = -page;
        break;
    case Qt::Key_Home: to_start = plain || modifiers == Qt::ControlModifier; break;
    case Qt::Key_End: to_end = plain || modifiers == Qt::ControlModifier; break;
    default: break;
    }
    if (!by && !to_start && !to_end) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // Reached just for keys that scroll, so other keys leave the revealed row held.
    kept_.reset();
    if (to_start)
        place(0, 0);
    else if (to_end)
        scroll_to_end();
    else
        scroll_by(*by);
}

void DocumentPanel::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    after_scroll(lay_out());
    // A panel narrowed just after a change was revealed (the change card
    // coming in beside it) makes its rows taller: the row stays in sight.
    if (kept_) reveal_now(*kept_, true);
    viewport()->update();
}

void DocumentPanel::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    // Each of these may change what the source measures, so every cached height is dropped.
    case QEvent::StyleChange: invalidate_heights(); break;
    default: break;
    }
}

void DocumentPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    if (!source_) return;
    const long view = viewport()->height();
    long y = -offset_;
    // Starts from the anchor exactly as row_at and row_rect do; the three must agree, or clicks
    // would land on a different row than the one drawn.
    for (std::size_t i = top_; i < count() && y < view; ++i) {
        const int h = height_of(i);
        const QRect rect(0, static_cast<int>(y), width_, h);
        y += h;
        // y has already moved on, so skipping a row leaves the ones below in place.
        if (h == 0 || !rect.intersects(area)) continue;
        painter.save();
        painter.setClipRect(rect);
        source_->paint_row(painter, i, QRectF(rect));
        painter.restore();
    }
}

std::optional<std::size_t> DocumentPanel::row_at(const QPoint& point) {
    if (!source_ || point.y() < 0 || point.x() < 0 || point.x() >= width_) return std::nullopt;
    const long view = viewport()->height();
    long y = -offset_;
    for (std::size_t i = top_; i < count() && y < view; ++i) {
        const long next = y + height_of(i);
        // The lower edge belongs to the next row, so no pixel has two rows and a row of height 0
        // is never hit.
        if (point.y() >= y && point.y() < next) return i;
        y = next;
    }
    return std::nullopt;
}

// The row's rectangle in the viewport, whose top is negative when the row is partly scrolled off.
// Rows above the anchor or below the view give none, so callers must handle a row that has left
// the screen.
std::optional<QRect> DocumentPanel::row_rect(std::size_t row) {
    if (!source_ || width_ <= 0) return std::nullopt;
    const long view = viewport()->height();
    long y = -offset_;
    for (std::size_t i = top_; i < count() && i <= row && y < view; ++i) {
        const int h = height_of(i);
        if (i == row) return QRect(0, static_cast<int>(y), width_, h);
        y += h;
    }
    return std::nullopt;
}

void DocumentPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const std::optional<std::size_t> row = row_at(at);
    if (event->button() == Qt::RightButton) {
        if (row) open_context_menu(owner_at(*row, at), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    // Remembered even when the press is not on text, since the release compares its row with this
    // one to decide on a click.
    pressed_ = row;
    drag_.reset();
    if (!row) return;
    // Holds the source for the whole handler, since the calls below may lead to set_source
    // replacing source_.
    const std::shared_ptr<RowSource> source = source_;
    const QRect rect = row_rect(*row).value_or(QRect());
    const RowHit hit = source->hit_test(*row, QPointF(at - rect.topLeft()), static_cast<float>(width_));
    if (hit.kind != RowHit::Kind::Text) return;
    // The text hit may belong to another row than the one under the mouse. The drag keeps both:
    // the row for geometry, the owner for the selection.
    const std::size_t owner = hit.row.value_or(*row);
    WordSelectionHandler handler = source->word_selection(owner);
    if (!handler) return;
    drag_ = Drag{*row, owner, hit.part, hit.offset, handler};
    // The local copy is called, so the handler survives if the call leads to drag_ being reset.
    handler(hit.part, SelectPhase::Press, hit.offset);
}

void DocumentPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void DocumentPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    update_cursor(at);
    if (!drag_ || !(event->buttons() & Qt::LeftButton) || !source_) return;
    const std::optional<QRect> rect = row_rect(drag_->row);
    if (!rect) return;
    const RowHit hit = source_->drag_hit_test(drag_->row, QPointF(at - rect->topLeft()), static_cast<float>(width_));
    // Text of another owner does not extend the selection, and an unchanged position is not
    // reported again.
    if (hit.kind != RowHit::Kind::Text || hit.row.value_or(drag_->row) != drag_->owner ||
        (hit.part == drag_->part && hit.offset == drag_->offset))
        return;
    drag_->part = hit.part;
    drag_->offset = hit.offset;
    const WordSelectionHandler handler = drag_->handler;
    handler(hit.part, SelectPhase::Drag, hit.offset);
}

void DocumentPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    // drag_ is emptied before the handler runs, so nothing it triggers sees the drag as still
    // going on.
    if (std::optional<Drag> drag = std::exchange(drag_, std::nullopt)) {
        // Released off the text: the selection ends where the drag last was.
        if (source_ && drag->row < count())
            if (const std::optional<QRect> rect = row_rect(drag->row)) {
                const RowHit hit =
                    source_->hit_test(drag->row, QPointF(at - rect->topLeft()), static_cast<float>(width_));
                if (hit.kind == RowHit::Kind::Text && hit.row.value_or(drag->row) == drag->owner) {
                    drag->part = hit.part;
                    drag->offset = hit.offset;
                }
            }
        // Sent even when the row has left the view, so that the selection gets its end, with the
        // last known position.
        drag->handler(drag->part, SelectPhase::Release, drag->offset);
    }
    const std::optional<std::size_t> pressed = std::exchange(pressed_, std::nullopt);
    if (!pressed || !source_) return;
    const std::optional<std::size_t> row = row_at(at);
    // A click needs press and release in the same row. The source is first offered the exact
    // point; if it declines, the row owning that point is clicked.
    if (row == pressed) {
        const std::shared_ptr<RowSource> source = source_;
        const std::optional<QRect> rect = row_rect(*row);
        if (rect && source->click_within(*row, QPointF(at - rect->topLeft()), static_cast<float>(width_))) return;
        source->click(owner_at(*row, at));
    }
}

void DocumentPanel::open_context_menu(std::size_t row, const QPoint& global) {
    const std::shared_ptr<RowSource> source = source_;
    if (!source || !source->has_context_menu(row)) return;
    // At most one context menu exists at a time; the earlier one goes before its successor is
    // made.
    delete menu_.data();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QString::fromStdString("context-menu-" + row_id(row)));
    menu_ = menu;
    source->fill_context_menu(row, *menu);
    // A menu left empty (the window's view is gone) is not shown.
    if (menu_ && !menu->isEmpty()) menu->popup(global);
}

// The row that answers for a point, which the source may name as another than the one drawn there.
// Without a source or a visible rectangle it is the row itself.
std::size_t DocumentPanel::owner_at(std::size_t row, const QPoint& viewport_point) {
    const std::optional<QRect> rect = row_rect(row);
    if (!source_ || !rect) return row;
    return source_->row_at_point(row, QPointF(viewport_point - rect->topLeft()), static_cast<float>(width_));
}

void DocumentPanel::update_cursor(const QPoint& point) {
    const std::optional<std::size_t> row = row_at(point);
    const bool pointing = row && source_->has_change_entries(owner_at(*row, point));
    // An empty pointing_ equals neither state, so the first move after a new source gets through.
    if (pointing_ == pointing) return;
    pointing_ = pointing;
    if (pointing)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

bool DocumentPanel::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::optional<std::string> text;
        if (const std::optional<std::size_t> row = row_at(help->pos()))
            if (const std::optional<QRect> rect = row_rect(*row))
                text = source_->tooltip(*row, QPointF(help->pos() - rect->topLeft()), static_cast<float>(width_));
        if (text && !text->empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(*text), viewport());
        else
            QToolTip::hideText();
        // Handled here even without a text, so the base class does not look for a tooltip of its
        // own.
        return true;
    }
    if (event->type() == QEvent::Leave && pointing_) {
        // Recorded as false so that coming back onto such a row sets the hand again.
        pointing_ = false;
        viewport()->unsetCursor();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace vantorel
