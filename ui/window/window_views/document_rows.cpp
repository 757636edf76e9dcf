/*
 * Makes the contents of the document panel's rows and the inputs they are drawn from.
 * row_list_inputs gathers those inputs from the window's state and settles the layout; the
 * renderers then turn an inputs object and a row index into a RowContent that measures, paints and
 * hit-tests itself. page_context_for supplies the page data that row_list_inputs takes, and kept
 * page zoom must be up to date before both. Apart from that, shape_first_paragraphs lays out the
 * opening text in small slices while a comparison is still running.
 */
#include "ui/window/window_views/document_rows.h"

#include <QPainter>

#include <chrono>

#include "document/line_layout/styled_text.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/page_panel/page_layout_rows.h"
#include "ui/window/page_panel/page_paragraph.h"
#include "ui/window/panel/gap_row.h"
#include "ui/window/panel/redline_row.h"
#include "ui/window/panel/row_layout.h"
#include "ui/window/panel/side_by_side_row.h"
#include "ui/window/window_views/comparison_area.h"

namespace vantorel {

namespace {

// A redline or side-by-side row, laid out again only when its width changes.
class PanelRowContent final : public RowContent {
public:
    PanelRowContent(PanelRow row, const RowCards* cards, QFont font, const kit::AssetSource* icons)
        : row_(std::move(row)), font_(std::move(font)), icons_(icons) {
        // Copies the cards, as the content goes on answering clicks after the renderer that was
        // lent the pointer has returned. A null pointer leaves cards_ unset, and click then
        // returns false.
        if (cards) cards_ = *cards;
    }

    float height(float width) override { return laid(width).height; }

    void paint(QPainter& painter, const QRectF& rect) override {
        paint_row(painter, row_, laid(static_cast<float>(rect.width())), rect, font_, icons_);
    }

    RowHit hit_test(const QPointF& point, float width) override {
        // A point that misses the text still counts as a hit on the row, so the caller gets a kind
        // in either case.
        if (const std::optional<TextHit> hit = hit_test_row(row_, laid(width), point, font_))
            return RowHit{RowHit::Kind::Text, hit->part, hit->offset};
        return RowHit{RowHit::Kind::Row};
    }

    std::optional<std::string> tooltip(const QPointF& point, float width) override {
        const std::optional<RowCardsHit> hit = cards_hit(point, width);
        return hit ? hit->tooltip : std::nullopt;
    }

    bool click(const QPointF& point, float width) override {
        const std::optional<RowCardsHit> hit = cards_hit(point, width);
        return hit && cards_ && click_row_cards(*cards_, *hit);
    }

private:
    std::optional<RowCardsHit> cards_hit(const QPointF& point, float width) {
        const std::optional<RowCardsPoint> at = hit_row_cards_at(laid(width), point, font_);
        return at ? std::optional<RowCardsHit>(at->hit) : std::nullopt;
    }

    // Painting, measuring and hit-testing all come through here, so they agree on one layout for a
    // given width. The width is compared exactly, and only the last layout is kept. The reference
    // returned holds until a call with another width replaces it.
    const LaidOutRow& laid(float width) {
        if (!laid_ || laid_->width != width) laid_ = lay_out_row(row_, width, font_);
        return *laid_;
    }

    PanelRow row_;
    QFont font_;
    const kit::AssetSource* icons_;
    std::optional<RowCards> cards_;  // with the callbacks the cards' clicks reach
    std::optional<LaidOutRow> laid_;
};

// One factory for both panel layouts, with side_by_side choosing the row model. The icons pointer
// is captured as it is and passed on to each content, so the asset source must outlive the
// renderer and the rows made by it.
RowRenderer panel_row_renderer(bool side_by_side, QFont font, const kit::AssetSource* icons) {
    return [side_by_side, font = std::move(font), icons](const RowListInputs& inputs, std::size_t row,
                                                         const RowCards* cards) -> std::unique_ptr<RowContent> {
        // A row index may be out of step with the shown rows, and both may be absent; the caller
        // then gets null and has to cope with it.
        if (!inputs.shown_rows || row >= inputs.shown_rows->size() || !inputs.shown_view) return nullptr;
        const std::span<const ShownRow> shown(*inputs.shown_rows);
        PanelRow model = side_by_side
                             ? render_side_by_side_row(shown, row, *inputs.shown_view, inputs.current_change_row, cards,
                                                       inputs.show_comments, inputs.palette)
                             : render_redline_row(shown, row, *inputs.shown_view, inputs.current_change_row, cards,
                                                  inputs.show_comments, inputs.palette);
        return std::make_unique<PanelRowContent>(std::move(model), cards, font, icons);
    };
}

}  // namespace

RowListInputs row_list_inputs(const WindowState& view, const PanelPalette& palette,
                              std::shared_ptr<const PageContext> page_context) {
    RowListInputs inputs;
    inputs.page_context = std::move(page_context);
    inputs.current_change = view.current_change;
    // A current change past the end of change_rows leaves current_change_row unset, while
    // current_change itself is passed on unchanged.
    if (view.current_change && view.shown_view && *view.current_change < view.shown_view->change_rows.size())
        inputs.current_change_row = view.shown_view->change_rows[*view.current_change];
    inputs.shown_rows = view.shown_rows;
    inputs.shown_view = view.shown_view;
    const std::size_t changes = view.shown_view ? view.shown_view->change_rows.size() : 0;
    inputs.change_annotations =
        std::make_shared<const std::vector<CardAnnotations>>(change_card_annotations(view.review_state, 0, changes));
    inputs.formatting_only = std::make_shared<const std::vector<bool>>(view.review_state.formatting_only);
    inputs.palette = palette;
    inputs.show_comments = view.show_comments;
    if (const TextReview& review = view.text_review; review.store && review.paragraphs) {
        // Folds an optional into one number without losing the difference between none and the
        // first: none becomes 0, comment 0 becomes 1, comment 4 becomes 5.
        const auto optional = [](const auto& value) -> std::uint64_t { return value ? *value + 1 : 0; };
        const std::optional<TextSelection>& selection = review.selection;
        // The values are positional, so their order must follow the fields of comment_marks. The
        // edit counter and the selection are part of them so that a change in either makes the
        // inputs differ. With no store or no paragraphs the marks keep their defaults.
        inputs.comment_marks = {review.edit_counter,
                                optional(review.selected_comment),
                                review.show_resolved,
                                review.selecting,
                                selection.has_value(),
                                selection ? selection->row : 0,
                                selection ? selection->block : 0,
                                selection ? selection->anchor : 0,
                                selection ? selection->head : 0};
    }
    const Layout layout = shown_layout(view);
    // Two pages side by side in a narrow window would be drawn too small to
    // read: the columns then wrap the text at their own width instead.
    if (layout == Layout::SideBySide && view.page_zoom < kSideBySidePageLeast) inputs.page_context = nullptr;
    // Must come after the context may have been dropped above. Only the page layout falls back to
    // redline without a context, as side by side can also be drawn without pages.
    inputs.effective_layout = layout == Layout::Page && !inputs.page_context ? Layout::Redline : layout;
    return inputs;
}

std::shared_ptr<const PageContext> page_context_for(const WindowState& view, const kit::Theme& theme,
                                                    std::shared_ptr<const PageContext> previous) {
    if (!view.page_setup || !view.preview) return nullptr;
    PageContext context = make_page_context(view.page_setup, view.row_sections, view.preview, view.page_zoom,
                                            theme.mode == kit::ThemeMode::Dark, theme.colour("muted.foreground"));
    // An equal context is answered with the previous object, so the pointer stays the same over
    // redraws that change nothing in it.
    if (previous && *previous == context) return previous;
    return std::make_shared<const PageContext>(std::move(context));
}

namespace {

// What one slice lays out: a few milliseconds, so that the UI thread's
// events wait no longer than that behind it.
constexpr std::size_t kParagraphsPerSlice = 4;

// The paragraphs are bare pointers into the document, which is held here so that they stay valid
// for as long as a slice is still waiting.
struct FirstScreenShaping {
    std::shared_ptr<const DisplayDocument> document;
    std::vector<const DisplayParagraph*> paragraphs;
    PageContext context;
    PanelPalette palette;
    float text_width = 0;
};

void shape_slice(const std::shared_ptr<const FirstScreenShaping>& first, std::size_t from, const WindowState& view,
                 const Services& services) {
    // Tested at the start of each slice, so the work ends by itself once the comparison finishes
    // or fails, with no need to cancel a scheduled slice.
    if (!view.comparison.running()) return;
    // Ten paragraphs make three slices: 0 to 3, 4 to 7, then 8 and 9.
    const std::size_t to = std::min(first->paragraphs.size(), from + kParagraphsPerSlice);
    for (std::size_t i = from; i < to; ++i) {
        const DisplayParagraph& paragraph = *first->paragraphs[i];
        const StyledText styled = layout_paragraph_runs(paragraph, "\t", true);
        const PageBox box = render_page_paragraph(paragraph, styled, PagePiece{0, styled.text.size()}, first->context,
                                                  first->palette, {});
        // The box's padding comes off the text width, but deep indents cannot push the result
        // below kNarrowestPageText, or to zero and less.
        const float width = std::max(first->text_width - box.pad_left - box.pad_right, kNarrowestPageText);
        for (const PageBox& child : box.children)
            if (child.text) child.text->measure(width, width);
    }
    // The zero delay hands control back to the event loop between slices. The task holds its own
    // share of the shaping data and uses the window it is given when it runs, not the one from
    // this call. Without a scheduler only the first slice is done.
    if (to < first->paragraphs.size() && services.schedule)
        services.schedule(std::chrono::milliseconds(0), [first, to](WindowState& view, const Services& services) {
            shape_slice(first, to, view, services);
        });
}

}  // namespace

void shape_first_paragraphs(const WindowState& view, const Services& services,
                            std::shared_ptr<const DisplayDocument> first) {
    // The page setup below needs the installed fonts, so nothing is shaped until they are known.
    if (!first || !view.installed_fonts || !view.comparison.running()) return;
    auto shaping = std::make_shared<FirstScreenShaping>();
    // The fonts as the applied comparison's page setup will choose them.
    auto setup = std::make_shared<const PageSetup>(
        page_setup_for(*first, *view.installed_fonts, view.ui_font_family, view.even_and_odd_headers));
    // Row sections and the preview are passed as null here, and the theme is fixed to light with a
    // default colour; the zoom is the window's present one.
    shaping->context = make_page_context(setup, nullptr, nullptr, view.page_zoom, false, kit::Rgba{});
    shaping->text_width = page_px(page_text_width(page_section(shaping->context, 0)), shaping->context.zoom);
    // Has to run before the document is moved in the next step. Moving the shared pointer leaves
    // the document where it is, so the pointers collected here stay good.
    for (const Story& story : first->stories) paragraph_blocks(story.blocks, shaping->paragraphs);
    shaping->document = std::move(first);
    // The first slice runs within this call; only the later ones are scheduled.
    shape_slice(shaping, 0, view, services);
}

// The two panel renderers are made first because the page renderers each take one of them: side by
// side goes to the side-by-side pages, redline to the single page. The braces fill RowRenderers by
// position, so the order here must follow its fields.
RowRenderers document_row_renderers(const QFont& font, const kit::AssetSource* icons) {
    const RowRenderer redline = panel_row_renderer(false, font, icons);
    const RowRenderer side_by_side = panel_row_renderer(true, font, icons);
    return RowRenderers{redline, side_by_side, gap_row_renderer(font),
                        side_by_side_page_row_renderer(font, icons, side_by_side),
                        page_row_renderer(font, icons, redline)};
}

}  // namespace vantorel
