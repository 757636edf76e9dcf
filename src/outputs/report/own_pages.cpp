#include "outputs/report/own_pages.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/line_layout/setup.h"
#include "document/view/view.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/inputs.h"
#include "outputs/report/page.h"
#include "outputs/report/redline_pages.h"
#include "support/base/run_beside.h"

namespace vantorel {

namespace {

// The body's paragraphs as the view's rows copy them, in the order
// paragraph_blocks walks the body; empty when the rows do not copy them all.
std::vector<DisplayParagraph*> body_paragraph_copies(ComparisonView& view, std::size_t body_paragraphs) {
    std::vector<DisplayParagraph*> copies;
    copies.reserve(body_paragraphs);
    for (ViewRow& row : view.rows) {
        if (copies.size() >= body_paragraphs) break;
        if (auto* paragraph = std::get_if<ViewRow::Paragraph>(&row.value)) {
            copies.push_back(&paragraph->paragraph);
        } else if (auto* table_row = std::get_if<ViewRow::TableRow>(&row.value)) {
            for (DisplayCell& cell : table_row->row.cells) paragraph_blocks(cell.blocks, copies);
        } else {
            break;
        }
    }
    if (copies.size() != body_paragraphs) copies.clear();
    return copies;
}

std::optional<ComparisonView> lay_out(DisplayDocument& document, ReportFonts fonts, std::uint32_t first_pages,
                                      bool keep_view) {
    // A partial layout's pages are its own, not Word's: laid out again, whole.
    if (document.stories.empty() || document.stories.front().kind != StoryKind::Body || is_presentation(document) ||
        (!document.own_pages_partial && word_pages_known(document)))
        return std::nullopt;

    std::vector<RowPlace> places;
    std::uint32_t pages = 0;
    // The document is read, not owned, while it is laid out.
    const std::shared_ptr<const DisplayDocument> read(std::shared_ptr<void>(), &document);
    // Both only read the document, so its faces are loaded beside its view
    // being built (about 0.9× the own pages' time; bench/NOTES.md, "Faces
    // loaded beside the view").
    auto loading = run_beside([&read, &fonts] { return load_report_fonts(read, fonts); });
    ComparisonView view = build_view_model(document, {}, true);
    {
        const DocumentFonts faces = loading.get();
        ReportWriter writer = make_report_writer(std::make_shared<const ReportFonts>(std::move(fonts)));
        render_redline_pages(writer, faces, view, nullptr, ReportOptions{}, &places, first_pages);
        pages =
            static_cast<std::uint32_t>(std::count_if(writer.page_formats.begin(), writer.page_formats.end(),
                                                     [](const PageFormat& format) { return format.document_page; }));
    }

    std::vector<DisplayParagraph*> body;
    paragraph_blocks(document.stories.front().blocks, body);
    // A paragraph that is drawn nowhere (the empty line of a lone page break
    // at a page's foot) stands where the one before it ends.
    RowPlace last{1, 0};
    for (std::size_t p = 0; p < body.size(); ++p) {
        DisplayParagraph& paragraph = *body[p];
        if (p < view.paragraph_rows.size() && view.paragraph_rows[p] && view.paragraph_rows[p]->row < places.size())
            if (const RowPlace& place = places[view.paragraph_rows[p]->row]; place.page != 0) last = place;
        paragraph.page = last.page;
        paragraph.column = last.column;
        std::erase_if(paragraph.breaks, [](const BreakMark& mark) { return mark.kind == BreakKind::RenderedPage; });
    }
    document.own_pages_partial = first_pages != 0 && pages > first_pages;
    document.page_count = std::max<std::uint32_t>(pages, 1);
    if (document.own_pages_partial) document.page_count = std::max(pages, document.stated_page_count.value_or(0));
    document.own_pages = true;
    if (!keep_view) return std::nullopt;
    // The view's copies take the pages their paragraphs were given, which
    // are all that laying out changed in them.
    const std::vector<DisplayParagraph*> copies = body_paragraph_copies(view, body.size());
    if (copies.empty() && !body.empty()) return std::nullopt;
    for (std::size_t p = 0; p < copies.size(); ++p) {
        copies[p]->page = body[p]->page;
        copies[p]->column = body[p]->column;
        copies[p]->breaks = body[p]->breaks;
    }
    return view;
}

}  // namespace

void lay_out_own_pages(DisplayDocument& document, ReportFonts fonts, std::uint32_t first_pages) {
    lay_out(document, std::move(fonts), first_pages, false);
}

std::optional<ComparisonView> lay_out_own_pages_keeping_view(DisplayDocument& document, ReportFonts fonts,
                                                             std::uint32_t first_pages) {
    return lay_out(document, std::move(fonts), first_pages, true);
}

}  // namespace vantorel
