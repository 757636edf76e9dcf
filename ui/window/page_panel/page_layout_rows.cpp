#include "ui/window/page_panel/page_layout_rows.h"

#include <QPainter>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/line_layout/highlight.h"
#include "document/line_layout/styled_text.h"
#include "document/pages/columns.h"
#include "document/view/view.h"
#include "support/base/text_rules.h"
#include "ui/window/page_panel/page_paragraph.h"
#include "ui/window/page_panel/page_rows.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/redline_row.h"

namespace vantorel {

namespace {

constexpr float kMarkerColumn = RowMarker::kWidth;
constexpr float kRowTrailingColumn = PagePair::kTrailingColumn;  // as the bands beside the row

// A body row of the view with everything its page row needs.
struct BodyRow {
    const PageContext& context;
    const RowSection& record;
    std::size_t view_row = 0;
    const ViewRow& row;
    const SectionLayout& section;
    std::size_t section_index = 0;
    float page_width = 0;
    float pad_left = 0;
    float pad_right = 0;
    PanelPalette page_palette;
    RowFrame frame;
};

std::optional<BodyRow> body_row(const RowListInputs& inputs, std::size_t row, const RowCards* cards) {
    if (!inputs.page_context || !inputs.page_context->records || !inputs.shown_rows || !inputs.shown_view)
        return std::nullopt;
    const PageContext& context = *inputs.page_context;
    const std::vector<RowSection>& records = *context.records;
    if (row >= records.size() || row >= inputs.shown_rows->size() || !records[row].in_body) return std::nullopt;
    const ShownRow::Row* entry = (*inputs.shown_rows)[row].as_row();
    if (!entry || entry->index >= inputs.shown_view->rows.size()) return std::nullopt;
    const ViewRow& view_row = inputs.shown_view->rows[entry->index];
    if (view_row.as_title()) return std::nullopt;
    const RowSection& record = records[row];
    const std::size_t count = context.setup ? context.setup->sections.size() : 0;
    const std::size_t section_index = count == 0 ? 0 : std::min(record.section, count - 1);
    const SectionLayout& section = page_section(context, section_index);
    const float zoom = context.zoom;
    const bool current = inputs.current_change_row == entry->index;
    return BodyRow{context,
                   record,
                   entry->index,
                   view_row,
                   section,
                   section_index,
                   page_width_px(context, section),
                   page_px(section.margin_left + section.gutter, zoom),
                   page_px(section.margin_right, zoom),
                   page_palette(inputs.palette),
                   row_frame(row_marks(view_row, cards, inputs.palette), current, inputs.palette)};
}

std::uint32_t end_page(const RowSection& record) {
    return record.page_starts.empty() ? record.first_page : record.page_starts.back().second;
}

bool pages_differ(const RowSection& record) {
    return record.previous_last_page != 0 && record.previous_last_page != record.first_page;
}

PageBox marker_box(const RowMarker& marker) {
    PageBox box;
    box.kind = PageBox::Kind::Marker;
    box.width = kMarkerColumn;
    box.marker = marker;
    return box;
}

// The width the chips have in the row's right margin; none left at 0 or below.
float margin_chip_width(const BodyRow& body) { return body.pad_right - kMarginChipGap - kMarginChipEdge; }

// The chips of the row's changes beside its first line, in the right margin
// of the page: none where the row's cards have none or the page no margin.
std::optional<PageBox> margin_chips(const BodyRow& body, const RowCards* cards) {
    std::optional<BesideChips> split = split_beside_chips(render_row_cards(cards, body.page_palette));
    if (!split) return std::nullopt;
    return margin_chips_box(std::move(split->chips), body.pad_right, 0);
}

// The row's cards and Word comments, for under its last piece or its table;
// without the chips alone where the row shows them in its margin.
std::vector<PageBox> cards_and_comments(const RowListInputs& inputs, const BodyRow& body, const RowCards* cards,
                                        bool chips_in_margin = false) {
    std::vector<PageBox> boxes;
    std::shared_ptr<const RowCardsModel> model = render_row_cards(cards, body.page_palette);
    if (chips_in_margin && margin_chip_width(body) > 0)
        if (std::optional<BesideChips> split = split_beside_chips(model)) model = std::move(split->rest);
    if (model) boxes.push_back(padded_above(cards_box(std::move(model))));
    if (inputs.show_comments && !inputs.shown_view->comments.empty()) {
        std::vector<CommentCard> comments =
            row_comment_cards(*inputs.shown_view, body.view_row, inputs.show_comments, body.page_palette);
        if (!comments.empty()) boxes.push_back(padded_above(comments_box(std::move(comments))));
    }
    return boxes;
}

void append_boxes(PageBox& column, std::vector<PageBox> boxes) {
    for (PageBox& box : boxes) column.children.push_back(std::move(box));
}

void append_boxes_to(std::vector<PageBox>& list, std::vector<PageBox> boxes) {
    for (PageBox& box : boxes) list.push_back(std::move(box));
}

PageBox margins_box(const BodyRow& body) {
    PageBox box = PageBox::column();
    box.pad_left = body.pad_left;
    box.pad_right = body.pad_right;
    return box;
}

// The paragraph of a body row, one piece per page it falls on, each within
// the margins; in the columns of a page (`in_columns`) one piece, whole, in
// its column.
void paragraph_body(PageBox& page, const RowListInputs& inputs, std::size_t row, const BodyRow& body,
                    const DisplayParagraph& paragraph, const RowCards* cards, bool in_columns = false) {
    const std::span<const ShownRow> shown(*inputs.shown_rows);
    const auto at = static_cast<std::ptrdiff_t>(row);
    const ContextualSpacing joined = same_paragraph_style(paragraph, shown_paragraph(*inputs.shown_view, shown, at - 1),
                                                          shown_paragraph(*inputs.shown_view, shown, at + 1));
    StyledText styled = layout_paragraph_runs(paragraph, "\t", true);
    if (cards && cards->current_change_range) {
        const auto [start, end] = run_range_text_range(*cards->current_change_range, paragraph);
        mark_run_range(styled, start, end);
    }
    if (cards)
        for (const CommentHighlight& highlight : cards->highlights)
            if (highlight.part == 0) highlight_run_range(styled, highlight.start, highlight.end, highlight.rgba);
    const PageSelectionCallback selection = bind_row_selection(cards, 0);

    // One piece per page the paragraph falls on; a break at its very start
    // makes none. A paragraph in columns turns no page within itself: the
    // page turns after its run of columns.
    std::vector<std::pair<std::size_t, std::uint32_t>> breaks;
    for (const auto& [offset, number] : in_columns ? std::vector<PageStart>() : body.record.page_starts) {
        const std::size_t moved = display_offset(styled.shifts, offset);
        if (moved != 0) breaks.emplace_back(moved, number);
    }
    const std::size_t pieces = breaks.size() + 1;
    for (std::size_t k = 0; k < pieces; ++k) {
        const std::size_t start = k == 0 ? 0 : breaks[k - 1].first;
        const std::size_t end = k + 1 < pieces ? breaks[k].first : styled.text.size();
        const std::uint32_t number = k == 0 ? body.record.first_page : breaks[k - 1].second;
        if (k > 0) {
            const std::uint32_t before = k == 1 ? body.record.first_page : breaks[k - 2].second;
            page.children.push_back(render_page_boundary(body.context, body.page_palette, before, body.section_index,
                                                         number, body.section_index));
        }
        PageBox holder = in_columns ? PageBox::column() : margins_box(body);
        holder.children.push_back(
            render_page_paragraph(paragraph, styled,
                                  PagePiece{start, std::max(start, end), k == 0, k == 0 && joined.join_previous,
                                            k + 1 == pieces && joined.join_next},
                                  body.context, body.page_palette, selection));
        // Between columns there is no margin: the chips stay under the text there.
        if (k == 0 && !in_columns)
            if (std::optional<PageBox> chips = margin_chips(body, cards)) {
                // Level with the first line, below the paragraph's space before.
                chips->pad_top = holder.children.front().pad_top;
                holder.children.push_back(std::move(*chips));
            }
        if (k + 1 == pieces) append_boxes(holder, cards_and_comments(inputs, body, cards, !in_columns));
        page.children.push_back(std::move(holder));
    }
}

std::optional<RowCards> cards_of_row(const RowListInputs& inputs, std::size_t row);
void route_card_clicks(PageBox& box, const std::shared_ptr<const RowCards>& cards);

// The cards and comments of the table's rows shown just before its last
// row `row`, in their order, each taking its own row's clicks, then the
// last row's own.
std::vector<PageBox> table_cards(const RowListInputs& inputs, std::size_t row, const DisplayRow& table,
                                 const BodyRow& body, const RowCards* cards, bool chips_in_margin) {
    std::size_t first = row;
    while (first > 0) {
        const ShownRow::Row* before = (*inputs.shown_rows)[first - 1].as_row();
        if (!before || before->index >= inputs.shown_view->rows.size()) break;
        const ViewRow::TableRow* other = inputs.shown_view->rows[before->index].as_table_row();
        if (!other || !same_table(other->row, table)) break;
        --first;
    }
    std::vector<PageBox> boxes;
    for (std::size_t earlier = first; earlier < row; ++earlier) {
        std::optional<RowCards> own = cards_of_row(inputs, earlier);
        if (!own) continue;
        const std::optional<BodyRow> other = body_row(inputs, earlier, &*own);
        if (!other) continue;
        // A change of its row alone, without a note, has its chips beside
        // that row; what else it carries still comes here.
        if (chips_in_margin && margin_chip_width(*other) > 0)
            for (RowChangeEntry& entry : own->changes)
                if (!entry.change_text && is_blank_text(entry.annotations.note)) {
                    entry.annotations.group.reset();
                    entry.annotations.tags.clear();
                }
        // Away from its row, each line names its change; a change that
        // carries nothing still shows no line.
        for (RowChangeEntry& entry : own->changes) {
            const CardAnnotations& a = entry.annotations;
            const bool carries =
                a.reviewed || a.decision || a.untracked || a.group || !a.tags.empty() || !is_blank_text(a.note);
            if (carries && !entry.change_text) entry.change_text.emplace();
        }
        const auto clicks = std::make_shared<const RowCards>(*own);
        for (PageBox& box : cards_and_comments(inputs, *other, &*own)) {
            route_card_clicks(box, clicks);
            boxes.push_back(std::move(box));
        }
    }
    append_boxes_to(boxes, cards_and_comments(inputs, body, cards, chips_in_margin));
    return boxes;
}

// A table row of the body within the margins, or, in the columns of a
// page, within its column `column_width` twips wide.
void table_body(PageBox& page, const RowListInputs& inputs, std::size_t row, const BodyRow& body,
                const DisplayRow& table, const RowCards* cards,
                std::optional<std::int32_t> column_width = std::nullopt) {
    bool last = true;
    if (row + 1 < inputs.shown_rows->size())
        if (const ShownRow::Row* next = (*inputs.shown_rows)[row + 1].as_row();
            next && next->index < inputs.shown_view->rows.size())
            if (const ViewRow::TableRow* next_table = inputs.shown_view->rows[next->index].as_table_row())
                last = !same_table(next_table->row, table);
    // The cards of a table's rows come under its last row, so that no
    // badge or note parts the table between two rows.
    // Between columns there is no margin: the chips stay under the table there.
    const bool chips_in_margin = !column_width;
    std::vector<PageBox> below;
    if (last) below = table_cards(inputs, row, table, body, cards, chips_in_margin);
    PageBox holder = column_width ? PageBox::column() : margins_box(body);
    holder.children.push_back(render_page_table_row(table, column_width.value_or(page_text_width(body.section)),
                                                    last || !below.empty(), body.context, body.page_palette));
    if (chips_in_margin)
        if (std::optional<PageBox> chips = margin_chips(body, cards)) {
            chips->pad_top = first_line_top(holder.children.front());
            holder.children.push_back(std::move(*chips));
        }
    append_boxes(holder, std::move(below));
    page.children.push_back(std::move(holder));
}

PageBox row_line(const RowFrame& frame) {
    PageBox line = PageBox::row();
    line.background = frame.background;
    line.opacity = frame.opacity;
    line.children.push_back(marker_box(frame.marker));
    return line;
}

// Whether the shown entry is a body row of a section set in columns.
bool in_columns(const RowListInputs& inputs, std::size_t row) {
    if (!inputs.page_context || !inputs.page_context->records || !inputs.shown_rows || !inputs.shown_view) return false;
    const std::vector<RowSection>& records = *inputs.page_context->records;
    if (row >= records.size() || row >= inputs.shown_rows->size() || !records[row].in_body) return false;
    const ShownRow::Row* entry = (*inputs.shown_rows)[row].as_row();
    if (!entry || entry->index >= inputs.shown_view->rows.size() || inputs.shown_view->rows[entry->index].as_title())
        return false;
    return page_section(*inputs.page_context, records[row].section).columns > 1;
}

// The cards of another shown row than the one being drawn, with the text
// comments merged as the row builder merges them.
std::optional<RowCards> cards_of_row(const RowListInputs& inputs, std::size_t row) {
    return dispatch_row(inputs, row).cards;
}

// The cards leaves of a box take the clicks of `cards`.
void route_card_clicks(PageBox& box, const std::shared_ptr<const RowCards>& cards) {
    if (box.kind == PageBox::Kind::Cards) box.click_cards = cards;
    for (PageBox& child : box.children) route_card_clicks(child, cards);
}

// One row of a run of columns: its marker beside it (in the margin or the
// space before its column), then its paragraph or table row whole, its
// cards and comments under it; on the row's ground.
PageBox column_piece(const RowListInputs& inputs, std::size_t row, const BodyRow& body, const RowCards* cards,
                     std::int32_t column_width) {
    PageBox content = PageBox::column();
    content.grow = true;
    if (const ViewRow::Paragraph* paragraph = body.row.as_paragraph())
        paragraph_body(content, inputs, row, body, paragraph->paragraph, cards, true);
    else if (const ViewRow::TableRow* table = body.row.as_table_row())
        table_body(content, inputs, row, body, table->row, cards, column_width);
    if (cards) route_card_clicks(content, std::make_shared<const RowCards>(*cards));
    PageBox piece = PageBox::row();
    piece.background = body.frame.background;
    piece.opacity = body.frame.opacity;
    piece.shown_row = row;
    piece.children.push_back(marker_box(body.frame.marker));
    piece.children.push_back(std::move(content));
    return piece;
}

}  // namespace

std::optional<ColumnRun> column_run(const RowListInputs& inputs, std::size_t row) {
    if (!in_columns(inputs, row)) return std::nullopt;
    const std::vector<RowSection>& records = *inputs.page_context->records;
    const auto together = [&](std::size_t other) {
        return in_columns(inputs, other) && records[other].section == records[row].section &&
               records[other].first_page == records[row].first_page;
    };
    ColumnRun run{row, row + 1};
    while (run.first > 0 && together(run.first - 1)) --run.first;
    while (together(run.end)) ++run.end;
    return run;
}

namespace {

// The page of a run of rows in columns: the columns side by side within the
// margins, the column space between them, each row in the column it begins
// in, whole.
PageBox column_page(const RowListInputs& inputs, const ColumnRun& run, const BodyRow& head,
                    const RowCards* head_cards) {
    const SectionLayout& section = head.section;
    const float zoom = head.context.zoom;
    const std::int32_t text_width = page_text_width(section);
    constexpr float kTwipsPerPoint = 20;
    std::vector<PageBox> columns(section.columns, PageBox::column());
    std::vector<ColumnPlace> places;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        places.push_back(column_place(section, c, static_cast<float>(text_width), kTwipsPerPoint));
        // Each column reaches back over the space before it (the margin for
        // the first) by a marker's width, where its rows' markers stand.
        columns[c].width = page_px(static_cast<std::int32_t>(places.back().width), zoom) + kMarkerColumn;
        columns[c].margin_left = -kMarkerColumn;
    }
    for (std::size_t row = run.first; row < run.end; ++row) {
        std::optional<RowCards> own;
        const RowCards* cards = head_cards;
        if (row != run.first) {
            own = cards_of_row(inputs, row);
            cards = own ? &*own : nullptr;
        }
        const std::optional<BodyRow> body = body_row(inputs, row, cards);
        if (!body) continue;
        const std::size_t c = std::min<std::size_t>(body->record.column, columns.size() - 1);
        columns[c].children.push_back(
            column_piece(inputs, row, *body, cards, static_cast<std::int32_t>(places[c].width)));
    }
    PageBox grid = PageBox::row();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) {
            const float gap =
                page_px(static_cast<std::int32_t>(places[c].left - places[c - 1].left - places[c - 1].width), zoom);
            grid.children.push_back(PageBox::spacer(std::max(gap - kMarkerColumn, 0.0f)));
        }
        grid.children.push_back(std::move(columns[c]));
    }
    PageBox page = margins_box(head);
    page.width = head.page_width;
    page.background = head.context.paper;
    page.children.push_back(std::move(grid));
    return page;
}

// What a shown row drawn by another row holds: nothing, no height.
class DrawnWithAnother final : public RowContent {
public:
    explicit DrawnWithAnother(std::size_t row) : row_(row) {}
    float height(float) override { return 0; }
    void paint(QPainter&, const QRectF&) override {}
    std::optional<std::size_t> drawn_by() const override { return row_; }

private:
    std::size_t row_;
};

// The content of a page row: laid out at the row's width.
class PageRowContent final : public RowContent {
public:
    PageRowContent(PageBox box, const RowCards* cards, QFont font, const kit::AssetSource* icons,
                   StoryClick on_story_click)
        : box_(std::move(box)), font_(std::move(font)), icons_(icons), on_story_click_(std::move(on_story_click)) {
        if (cards) cards_ = *cards;
    }

    float height(float width) override {
        lay(width);
        return height_;
    }

    void paint(QPainter& painter, const QRectF& rect) override {
        lay(static_cast<float>(rect.width()));
        painter.save();
        painter.translate(rect.topLeft());
        paint_page_box(painter, box_, font_, icons_);
        painter.restore();
    }

    RowHit hit_test(const QPointF& point, float width) override {
        lay(width);
        for (const auto& [text, owner] : texts_) {
            const QPointF origin = text_origin(*text);
            if (!text->text->in_active_area(point - origin, text_height(*text))) continue;
            if (const std::optional<std::size_t> position = text->text->index_at(point - origin))
                return RowHit{RowHit::Kind::Text, 0, *position, owner};
        }
        return RowHit{RowHit::Kind::Row};
    }

    RowHit drag_hit_test(const QPointF& point, float width) override {
        lay(width);
        if (texts_.empty()) return {};
        // The piece under the pointer, or the nearest one above or below it;
        // in columns, of the column under the pointer when there is one.
        std::vector<std::pair<const PageBox*, std::optional<std::size_t>>> candidates;
        for (const auto& entry : texts_)
            if (point.x() >= entry.first->rect.left() && point.x() < entry.first->rect.right())
                candidates.push_back(entry);
        if (candidates.empty()) candidates = texts_;
        auto [text, owner] = candidates.back();
        for (const auto& [candidate, candidate_owner] : candidates)
            if (point.y() < candidate->rect.bottom()) {
                text = candidate;
                owner = candidate_owner;
                break;
            }
        const std::optional<std::size_t> position = text->text->index_at(point - text_origin(*text));
        if (!position) return {};
        return RowHit{RowHit::Kind::Text, 0, *position, owner};
    }

    std::optional<std::size_t> row_at(const QPointF& point, float width) override {
        lay(width);
        return shown_row_at(box_, point);
    }

    std::optional<std::string> tooltip(const QPointF& point, float width) override {
        const std::optional<RowCardsHit> hit = cards_hit(point, width);
        return hit ? hit->tooltip : std::nullopt;
    }

    bool click(const QPointF& point, float width) override {
        const PageBox* box = nullptr;
        if (const std::optional<RowCardsHit> hit = cards_hit(point, width, &box)) {
            if (box && box->click_cards) return click_row_cards(*box->click_cards, *hit);
            return cards_ && click_row_cards(*cards_, *hit);
        }
        if (!on_story_click_) return false;
        const PageBox* band = story_band_at(box_, point);
        return band && on_story_click_(*band->story);
    }

private:
    static QPointF text_origin(const PageBox& box) { return box.rect.topLeft() + QPointF(box.pad_left, box.pad_top); }
    // The header or footer under the point, in a laid-out box.
    static const PageBox* story_band_at(const PageBox& box, const QPointF& point) {
        if (!box.rect.contains(point)) return nullptr;
        if (box.story) return &box;
        for (const PageBox& child : box.children)
            if (const PageBox* band = story_band_at(child, point)) return band;
        return nullptr;
    }
    // The shown row drawn at the point, where the box draws several.
    static std::optional<std::size_t> shown_row_at(const PageBox& box, const QPointF& point) {
        if (!box.rect.contains(point)) return std::nullopt;
        if (box.shown_row) return box.shown_row;
        for (const PageBox& child : box.children)
            if (const std::optional<std::size_t> row = shown_row_at(child, point)) return row;
        return std::nullopt;
    }
    // The page texts that take word selections, each with the shown row it
    // draws where the box draws several.
    static void selectable_texts(const PageBox& box, std::optional<std::size_t> owner,
                                 std::vector<std::pair<const PageBox*, std::optional<std::size_t>>>& out) {
        if (box.shown_row) owner = box.shown_row;
        if (box.kind == PageBox::Kind::Text && box.text && box.text->input().selection) out.emplace_back(&box, owner);
        for (const PageBox& child : box.children) selectable_texts(child, owner, out);
    }
    static float text_height(const PageBox& box) {
        return static_cast<float>(box.rect.height()) - box.pad_top - box.pad_bottom;
    }

    void lay(float width) {
        if (laid_ == width) return;
        height_ = lay_out_page_box(box_, width, font_);
        laid_ = width;
        texts_.clear();
        selectable_texts(box_, std::nullopt, texts_);
    }

    std::optional<RowCardsHit> cards_hit(const QPointF& point, float width, const PageBox** found = nullptr) {
        lay(width);
        for (const PageBox* cards : page_box_leaves(box_, PageBox::Kind::Cards)) {
            if (!cards->cards || !cards->rect.contains(point)) continue;
            if (found) *found = cards;
            return hit_row_cards(*cards->cards, static_cast<float>(cards->rect.width()), font_,
                                 point - cards->rect.topLeft());
        }
        return std::nullopt;
    }

    PageBox box_;
    QFont font_;
    const kit::AssetSource* icons_;
    std::optional<RowCards> cards_;  // with the callbacks the cards' clicks reach
    StoryClick on_story_click_;
    float laid_ = -1;
    float height_ = 0;
    // The page texts that take word selections, with the shown rows they draw.
    std::vector<std::pair<const PageBox*, std::optional<std::size_t>>> texts_;
};

}  // namespace

PageBox frame_page_band(PageBox band, float page_width) {
    PageBox page = PageBox::column();
    page.width = page_width;
    page.children.push_back(std::move(band));
    PageBox frame = PageBox::row();
    frame.centre = true;
    frame.children.push_back(PageBox::spacer(kMarkerColumn));
    frame.children.push_back(std::move(page));
    frame.children.push_back(PageBox::spacer(kMarkerColumn));
    return frame;
}

PageSelectionCallback bind_row_selection(const RowCards* cards, std::size_t part) {
    if (!cards || !cards->word_selection) return {};
    return [handler = cards->word_selection, part](SelectPhase phase, std::size_t position) {
        handler(part, phase, position);
    };
}

std::pair<std::size_t, std::size_t> run_range_text_range(const CurrentChangeRange& range,
                                                         const DisplayParagraph& paragraph) {
    const std::size_t runs = paragraph.runs.size();
    const std::size_t first = std::min(range.first, runs);
    const std::size_t end = std::min(range.end, runs);
    std::size_t start_bytes = 0;
    std::size_t end_bytes = 0;
    for (std::size_t i = 0; i < runs; ++i) {
        if (i < first) start_bytes += paragraph.runs[i].text.size();
        if (i < end) end_bytes += paragraph.runs[i].text.size();
    }
    return {start_bytes, end_bytes};
}

std::optional<PageBox> render_page_layout_row(const RowListInputs& inputs, std::size_t row, const RowCards* cards) {
    const std::optional<BodyRow> found = body_row(inputs, row, cards);
    if (!found) return std::nullopt;
    const BodyRow& body = *found;
    const RowSection& record = body.record;
    // A run of rows in columns is drawn by its first row, with the footer of
    // its last row's page where that row ends the body.
    const std::optional<ColumnRun> run = column_run(inputs, row);
    if (run && run->first != row) return std::nullopt;
    const RowSection& last = run ? (*body.context.records)[run->end - 1] : record;

    PageBox page = PageBox::column();
    if (run) {
        page = column_page(inputs, *run, body, cards);
    } else {
        page.width = body.page_width;
        page.background = body.context.paper;
        if (const ViewRow::Paragraph* paragraph = body.row.as_paragraph())
            paragraph_body(page, inputs, row, body, paragraph->paragraph, cards);
        else if (const ViewRow::TableRow* table = body.row.as_table_row())
            table_body(page, inputs, row, body, table->row, cards);
    }

    PageBox element = PageBox::column();
    element.background = body.context.desk;
    if (record.first_body_row)
        element.children.push_back(
            frame_page_band(render_page_header(body.context, body.page_palette, record.first_page, body.section_index),
                            body.page_width));
    else if (pages_differ(record))
        element.children.push_back(
            frame_page_band(render_page_boundary(body.context, body.page_palette, record.previous_last_page,
                                                 record.previous_section, record.first_page, body.section_index),
                            body.page_width));
    // In columns every row carries its own marker and ground.
    PageBox line = run ? PageBox::row() : row_line(body.frame);
    if (run) line.children.push_back(PageBox::spacer(kMarkerColumn));
    line.centre = true;
    line.grow = true;  // takes what the row's whole pixels add
    line.children.push_back(std::move(page));
    line.children.push_back(PageBox::spacer(kMarkerColumn));
    element.children.push_back(std::move(line));
    if (last.last_body_row)
        element.children.push_back(frame_page_band(
            render_page_footer(body.context, body.page_palette, end_page(last), body.section_index), body.page_width));
    return element;
}

std::optional<PageBox> render_side_by_side_page_row(const RowListInputs& inputs, std::size_t row,
                                                    const RowCards* cards) {
    const std::optional<BodyRow> found = body_row(inputs, row, cards);
    if (!found) return std::nullopt;
    const BodyRow& body = *found;
    const RowSection& record = body.record;
    PageContext original = body.context;
    original.side = Side::Original;
    PageContext revised = body.context;
    revised.side = Side::Revised;
    const kit::Rgba divider = inputs.palette.divider;
    const auto headers = [&](std::uint32_t page, std::size_t section) {
        return render_page_band_pair(body.page_width, divider,
                                     render_page_header(original, body.page_palette, page, section),
                                     render_page_header(revised, body.page_palette, page, section), body.context.desk);
    };
    const auto footers = [&](std::uint32_t page, std::size_t section) {
        return render_page_band_pair(body.page_width, divider,
                                     render_page_footer(original, body.page_palette, page, section),
                                     render_page_footer(revised, body.page_palette, page, section), body.context.desk);
    };

    PageBox element = PageBox::column();
    element.background = body.context.desk;
    if (record.first_body_row) {
        element.children.push_back(headers(record.first_page, body.section_index));
    } else if (pages_differ(record)) {
        PageBox boundary = PageBox::column();
        boundary.children.push_back(footers(record.previous_last_page, record.previous_section));
        boundary.children.push_back(render_page_label(body.context, record.first_page));
        boundary.children.push_back(headers(record.first_page, body.section_index));
        element.children.push_back(std::move(boundary));
    }

    const std::span<const ShownRow> shown(*inputs.shown_rows);
    const auto strip = [&](Side side) {
        const PageRowInput input{side == Side::Original ? original : revised,
                                 *inputs.shown_view,
                                 shown,
                                 row,
                                 body.row,
                                 body.page_palette,
                                 body.section,
                                 cards,
                                 inputs.show_comments};
        return page_column_cell(body.page_width, render_page_row(input, side));
    };
    PageBox line = row_line(body.frame);
    line.grow = true;
    line.children.push_back(strip(Side::Original));
    line.children.push_back(PageBox::spacer(PagePair::kDivider, divider));
    line.children.push_back(strip(Side::Revised));
    line.children.push_back(PageBox::spacer(kRowTrailingColumn));
    element.children.push_back(std::move(line));
    if (record.last_body_row) {
        element.children.push_back(footers(end_page(record), body.section_index));
    } else if (end_page(record) != record.first_page) {
        // The two sides cannot be cut at the same place, so a row that runs
        // onto a later page is drawn whole and the page turns after it: the
        // footers of the page before its last, the label and the headers of
        // its last page. When the break ends the paragraph's text, the most
        // common case, that is where Word turns the page too.
        const std::vector<PageStart>& starts = record.page_starts;
        const std::uint32_t before = starts.size() > 1 ? starts[starts.size() - 2].second : record.first_page;
        PageBox boundary = PageBox::column();
        boundary.children.push_back(footers(before, body.section_index));
        boundary.children.push_back(render_page_label(body.context, end_page(record)));
        boundary.children.push_back(headers(end_page(record), body.section_index));
        element.children.push_back(std::move(boundary));
    }
    return element;
}

std::unique_ptr<RowContent> page_row_content(PageBox box, const RowCards* cards, QFont font,
                                             const kit::AssetSource* icons, StoryClick on_story_click) {
    return std::make_unique<PageRowContent>(std::move(box), cards, std::move(font), icons, std::move(on_story_click));
}

StoryClick story_change_click(const RowListInputs& inputs) {
    if (!inputs.on_change_click || !inputs.shown_view || !inputs.page_context || !inputs.page_context->stories)
        return {};
    return [view = inputs.shown_view, stories = inputs.page_context->stories, passed_over = inputs.formatting_only,
            click = inputs.on_change_click](std::size_t story) {
        const std::optional<std::size_t> change =
            first_story_change(*view, *stories, story, passed_over ? *passed_over : std::vector<bool>());
        if (change) click(*change);
        return change.has_value();
    };
}

namespace {

// The rows a page renderer draws as boxes, the others by the plain renderer.
using PageRowRender = std::optional<PageBox> (*)(const RowListInputs&, std::size_t, const RowCards*);

RowRenderer boxed_row_renderer(PageRowRender render, QFont font, const kit::AssetSource* icons, RowRenderer plain,
                               bool columns) {
    return [render, font = std::move(font), icons, plain = std::move(plain), columns](
               const RowListInputs& inputs, std::size_t row, const RowCards* cards) -> std::unique_ptr<RowContent> {
        if (columns)
            if (const std::optional<ColumnRun> run = column_run(inputs, row); run && run->first != row)
                return std::make_unique<DrawnWithAnother>(run->first);
        if (std::optional<PageBox> box = render(inputs, row, cards))
            return page_row_content(std::move(*box), cards, font, icons, story_change_click(inputs));
        return plain ? plain(inputs, row, cards) : nullptr;
    };
}

}  // namespace

RowRenderer page_row_renderer(QFont font, const kit::AssetSource* icons, RowRenderer plain) {
    return boxed_row_renderer(&render_page_layout_row, std::move(font), icons, std::move(plain), true);
}

RowRenderer side_by_side_page_row_renderer(QFont font, const kit::AssetSource* icons, RowRenderer plain) {
    return boxed_row_renderer(&render_side_by_side_page_row, std::move(font), icons, std::move(plain), false);
}

}  // namespace vantorel
