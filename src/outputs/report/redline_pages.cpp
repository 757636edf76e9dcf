#include "outputs/report/redline_pages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "document/line_layout/styled_text.h"
#include "document/pages/columns.h"
#include "document/pages/page_numbers.h"
#include "document/pages/row_sections.h"
#include "document/view/changes.h"
#include "document/view/shown.h"
#include "outputs/report/cover.h"
#include "outputs/report/document_pages.h"
#include "outputs/report/rationale.h"
#include "outputs/report/report_comments.h"
#include "support/base/run_beside.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr Rgb kFormattingBar = rgb(0xE3B514);
constexpr Rgb kFormattingNumber = rgb(0x9D5D00);
constexpr Rgb kNoteColour = rgb(0x0067C0);
// Printers leave about a quarter inch of the paper's edge unprinted: margin
// labels never start closer to it.
constexpr float kPrintableInset = 18;

void push_band(ReportWriter& writer, Band band, float x, float y) {
    if (writer.pages.empty()) start_page(writer);
    auto& items = writer.pages.back().items;
    for (PageItem& item : band.items) {
        move_page_item(item, x, y);
        items.push_back(std::move(item));
    }
}

float page_width_of(const ReportWriter& writer) {
    return writer.page_formats.empty() ? kA4Width : writer.page_formats.back().width;
}

// What bands drawn at x reach across, widened from [left, right].
void widen_extent(std::pair<float, float>& extent, const std::vector<Band>& bands, float x) {
    for (const Band& band : bands) {
        for (const PageItem& item : band.items) {
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, page_item::Line>) {
                        extent.first = std::min({extent.first, x + value.x1, x + value.x2});
                        extent.second = std::max({extent.second, x + value.x1, x + value.x2});
                    } else if constexpr (std::is_same_v<T, page_item::FilledShape> ||
                                         std::is_same_v<T, page_item::OutlinedShape> ||
                                         std::is_same_v<T, page_item::Image>) {
                        extent.first = std::min(extent.first, x + value.x);
                        extent.second = std::max(extent.second, x + value.x + value.width);
                    } else if constexpr (!std::is_same_v<T, page_item::LinkArea>) {
                        extent.first = std::min(extent.first, x + value.x);
                    }
                },
                item);
        }
    }
}

std::int32_t saturating_twips(float points) {
    const double value = std::trunc(static_cast<double>(points) * 20.0);
    if (std::isnan(value)) return 0;
    if (value >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool same_size(const SectionLayout& a, const SectionLayout& b) {
    return a.page_width == b.page_width && a.page_height == b.page_height && a.landscape == b.landscape;
}

const DisplayParagraph* shown_paragraph(const ComparisonView& view, const std::vector<ShownRow>& shown,
                                        std::size_t at) {
    if (at >= shown.size()) return nullptr;
    const auto* row = shown[at].as_row();
    if (!row) return nullptr;
    const auto* paragraph = view.rows[row->index].as_paragraph();
    return paragraph ? &paragraph->paragraph : nullptr;
}

// Whether nothing but white space stands in the text from the offset on.
bool blank_from(std::string_view text, std::size_t offset) {
    for (std::size_t pos = offset; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        if (!is_unicode_white_space(c)) return false;
        pos += length;
    }
    return true;
}

// An explicit page or column break inside a paragraph: where the piece after
// it starts in the display text.
struct PieceBreak {
    std::size_t offset = 0;
    BreakKind kind = BreakKind::Page;
    bool operator<(const PieceBreak& other) const { return offset < other.offset; }
};

// The breaks at which the paragraph is cut into pieces, each starting a page
// or a column; `ends` is set when a break ends the paragraph's text (a break
// in a paragraph of its own): what follows the paragraph starts a page or a
// column.
std::vector<PieceBreak> piece_breaks(const DisplayParagraph& paragraph, const StyledText& styled,
                                     std::optional<BreakKind>& ends) {
    std::vector<PieceBreak> pieces;
    ends.reset();
    for (const auto& mark : paragraph.breaks) {
        if ((mark.kind != BreakKind::Page && mark.kind != BreakKind::Column) || !mark.revised) continue;
        const std::size_t own = mark.offset + 1;
        std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(own);
        for (const auto& shift : styled.shifts)
            if (shift.offset < own) moved += shift.change;
        if (moved > 0 && blank_from(styled.text, static_cast<std::size_t>(moved))) {
            if (ends != BreakKind::Page) ends = mark.kind;
            continue;
        }
        if (moved <= 0 || static_cast<std::size_t>(moved) >= styled.text.size()) continue;
        const auto offset = static_cast<std::size_t>(moved);
        if (!pieces.empty() && pieces.back().offset == offset) continue;
        pieces.push_back({offset, mark.kind});
    }
    std::stable_sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end(),
                             [](const PieceBreak& a, const PieceBreak& b) { return a.offset == b.offset; }),
                 pieces.end());
    return pieces;
}

// Moves on past an explicit break: a page break starts a page unless the
// cursor is at the top of one already; a column break moves to the next
// column (a page where there is none).
void take_break(ReportWriter& writer, BreakKind kind) {
    if (kind == BreakKind::Column) {
        break_column(writer);
    } else if (writer.y > writer.top + 0.5f) {
        start_page(writer);
        writer.page_broken = true;
    }
}

bool same_table(const DisplayRow& a, const DisplayRow& b) {
    return a.grid == b.grid && a.width == b.width && a.cell_margins == b.cell_margins && a.indent == b.indent;
}

struct RowContext {
    ReportWriter& writer;
    const DocumentFonts& document;
    std::vector<ChangePosition>& positions;
    std::size_t first = 0;
    std::size_t end = 0;
    std::optional<Rgb> bar;                     // drawn with the margin label
    const DocumentPages* body_pages = nullptr;  // set for a row of the body
    std::uint32_t drawn_page = 0;               // the document page the row began on, once drawn
    std::uint8_t drawn_column = 0;
    // The space after the paragraph drawn just before (0 after anything
    // else): the space between two paragraphs is the larger of the first's
    // space after and the second's space before, not their sum, unless the
    // document's settings add them (as Word and LibreOffice lay it out).
    float* space_above = nullptr;
    // What the row draws across, widened band by band before they are placed,
    // so that its marks stand outside it.
    std::pair<float, float> drawn{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    std::optional<MarginMarks> marks = std::nullopt;  // once the number is placed
};

void widen_row(RowContext& row, const std::vector<Band>& bands, float x) {
    row.drawn.first = std::min(row.drawn.first, row.writer.left);
    row.drawn.second = std::max(row.drawn.second, row.writer.right);
    widen_extent(row.drawn, bands, x);
    // A mark's own overhang (a frame round a reformatted word) is no indent.
    if (row.drawn.first > row.writer.left - 2) row.drawn.first = row.writer.left;
    if (row.drawn.second < row.writer.right + 2) row.drawn.second = row.writer.right;
}

void push_bar(RowContext& row, float y, float height) {
    if (!row.bar) return;
    ReportWriter& writer = row.writer;
    float x = writer.left - 12;
    // A later piece reaching further out than the first moves the bar out with it.
    if (row.marks)
        x = row.marks->right_side ? std::max(row.marks->bar_x, row.drawn.second + 9.5f)
                                  : std::max(std::min(row.marks->bar_x, row.drawn.first - 12), 2.0f);
    push_page_item(writer, page_item::FilledShape{x, y, 2.5f, height, 0, *row.bar});
}

void record(RowContext& row) {
    const ChangePosition here{row.writer.pages.empty() ? 0 : row.writer.pages.size() - 1, row.writer.y,
                              row.body_pages ? row.body_pages->page_count : 0};
    row.drawn_page = here.document_page;
    row.drawn_column = row.body_pages ? row.body_pages->column : 0;
    for (std::size_t k = row.first; k < row.end && k < row.positions.size(); ++k) row.positions[k] = here;
    if (!row.bar) return;
    if (row.drawn.first > row.drawn.second) widen_row(row, {}, 0);
    row.marks = change_number_label(row.writer, row.first, row.end, row.writer.y, *row.bar, row.drawn);
}

void draw_title_row(ReportWriter& writer, const std::string& title) {
    writer.y += 14;
    draw_heading(writer, title, 13, 1);
    push_page_item(writer, page_item::Line{writer.left, writer.y + 1, writer.right, writer.y + 1, 0.6f, kRuleColour});
    writer.y += 8;
}

// A paragraph row cut into the pieces its explicit breaks make, each laid
// out on its own.
struct ParagraphPieces {
    StyledText styled;
    std::vector<PieceBreak> breaks;
    std::optional<BreakKind> ends;  // the break that ends the paragraph
    // A paragraph of nothing but the break that ends it is one empty line at
    // the foot of the page (or column) its author saw it on. Where the pages
    // are Word's and what it follows came out longer here than in Word, it is
    // left out rather than given a page of its own, which would add a blank
    // page Word does not have. In a layout of our own it moves to the next
    // page when it does not fit, and its break leaves that page blank, as
    // Word and LibreOffice lay it out.
    bool break_only = false;
    std::vector<ParagraphPiece> pieces;
};

// `changed`: the row holds a numbered change.
ParagraphPieces paragraph_pieces(const DisplayParagraph& paragraph, const DisplayParagraph* previous,
                                 const DisplayParagraph* next, bool changed) {
    ParagraphPieces cut;
    const ContextualSpacing contextual = same_paragraph_style(paragraph, previous, next);
    cut.styled = layout_paragraph_runs(paragraph, "\t", true);
    cut.breaks = piece_breaks(paragraph, cut.styled, cut.ends);
    cut.break_only = cut.ends && cut.breaks.empty() && !changed && blank_from(cut.styled.text, 0);
    const std::size_t count = cut.breaks.size() + 1;
    for (std::size_t p = 0; p < count; ++p) {
        const std::size_t start = p == 0 ? 0 : cut.breaks[p - 1].offset;
        const std::size_t end = cut.break_only ? 0 : p + 1 < count ? cut.breaks[p].offset : cut.styled.text.size();
        cut.pieces.push_back(
            {start, end, p == 0, p == 0 && contextual.join_previous, p + 1 == count && contextual.join_next});
    }
    return cut;
}

// A paragraph or table row laid out before the pages are drawn, at the
// width its section's first column gives; a piece or row that comes to be
// drawn at another width is laid out again there.
struct LaidAhead {
    ParagraphPieces cut;  // of a paragraph
    float width = 0;
    std::vector<ParagraphBands> pieces;
    std::optional<Band> table_row;  // of a table row, at `table_width` twips
    std::int32_t table_width = 0;
};

// Where a paragraph's lines must leave the page (or column) they start on,
// as widow and orphan control and keeping its lines together ask: 0 moves the
// whole paragraph on, k > 0 moves the lines after the first k; none leaves
// the lines to go on where they stop fitting. The cursor stands where the
// first line would go.
std::optional<std::size_t> kept_lines_break(const ReportWriter& writer, const ParagraphFormat& format,
                                            const std::vector<Band>& lines) {
    if (lines.size() < 2 || !(format.widow_control || format.keep_lines) || writer.y <= writer.top + 0.5f)
        return std::nullopt;
    float y = writer.y;
    float total = 0;
    std::size_t fit = 0;
    for (const Band& line : lines) total += line.height;
    while (fit < lines.size() && y + lines[fit].height <= writer.bottom) y += lines[fit++].height;
    if (fit == 0 || fit == lines.size()) return std::nullopt;
    if (format.keep_lines && total <= writer.bottom - writer.top) return 0;
    if (!format.widow_control) return std::nullopt;
    if (fit == 1) return 0;  // no lone first line at the foot
    // No lone last line at the top either: one more goes with it, unless
    // that leaves a lone first line behind, when all go.
    if (lines.size() - fit == 1) return fit - 1 >= 2 ? fit - 1 : 0;
    return std::nullopt;
}

// Gives the break that ends the paragraph, if one does.
std::optional<BreakKind> draw_paragraph_row(RowContext& row, const DisplayParagraph& paragraph,
                                            const DisplayParagraph* previous, const DisplayParagraph* next,
                                            std::optional<LaidAhead> ahead) {
    ReportWriter& writer = row.writer;
    // LibreOffice keeps the space before here too; keeping it moves the pages
    // after a figure chain kept above a footnote on too early, so it goes.
    if (paragraph.format.page_break_before && !writer.pages.empty() && writer.y > writer.top + 0.5f) start_page(writer);
    const ParagraphPieces cut =
        ahead ? std::move(ahead->cut) : paragraph_pieces(paragraph, previous, next, row.first != row.end);

    bool first_band = true;
    for (std::size_t p = 0; p < cut.pieces.size(); ++p) {
        if (p > 0) take_break(writer, cut.breaks[p - 1].kind);
        const float width = writer.right - writer.left;
        ParagraphBands bands =
            ahead && ahead->width == width && p < ahead->pieces.size()
                ? std::move(ahead->pieces[p])
                : lay_out_paragraph(row.document, *writer.fonts, paragraph, cut.styled, cut.pieces[p], width);
        if (cut.break_only && row.document.setup.word_pages && !writer.pages.empty() && writer.y > writer.top + 0.5f &&
            writer.y + bands.space_before + bands.lines.front().height > writer.bottom)
            return cut.ends;
        const float above =
            row.space_above && p == 0 && !row.document.setup.paragraph_spaces_added ? *row.space_above : 0;
        if (!writer.pages.empty() && writer.y > writer.top + 0.5f)
            writer.y += std::max(bands.space_before - above, 0.0f);
        else if (!writer.pages.empty() && writer.page_broken && p == 0)
            writer.y += std::max(bands.space_before, 0.0f);
        widen_row(row, bands.lines, writer.left);
        // A frame is drawn where it is anchored and leaves the cursor there.
        const float anchor = writer.y;
        const std::size_t anchor_page = writer.pages.size();
        const std::optional<std::size_t> parting = kept_lines_break(writer, paragraph.format, bands.lines);
        for (std::size_t line = 0; line < bands.lines.size(); ++line) {
            Band& band = bands.lines[line];
            if (parting && line == *parting) break_column(writer);
            ensure_page_room(writer, band.height);
            if (first_band) {
                record(row);
                first_band = false;
            }
            const float height = band.height;
            push_band(writer, std::move(band), writer.left, writer.y);
            push_bar(row, writer.y, height);
            writer.y += height;
        }
        writer.y += bands.space_after;
        if (row.space_above) *row.space_above = bands.space_after;
        if (paragraph.format.frame && writer.pages.size() == anchor_page) {
            writer.y = anchor;
            if (row.space_above) *row.space_above = above;
        }
    }
    return cut.ends;
}

// What a row laid out ahead needs: a paragraph its neighbours among the
// shown rows, whether it holds a change and the width it is laid out at; a
// table row whether it ends its table and its width in twips.
struct AheadRow {
    const DisplayParagraph* paragraph = nullptr;
    const DisplayParagraph* previous = nullptr;
    const DisplayParagraph* next = nullptr;
    bool changed = false;
    float width = 0;
    const DisplayRow* table_row = nullptr;
    bool last_row = false;
    std::int32_t table_width = 0;
};

// The text width of the first column of a page of the section, as
// start_document_page and place_column give the writer's edges.
float first_column_width(const SectionLayout& s) {
    const float left = pt(s.margin_left) + pt(s.gutter);
    const float right = std::max(std::max(pt(s.page_width), 0.0f) - pt(s.margin_right), left + 72);
    const ColumnPlace place = column_place(s, 0, right - left);
    const float column_left = left + place.left;
    return column_left + place.width - column_left;
}

// Fewer rows than this for each helper thread are laid out in order:
// starting the threads and parsing their faces would cost more than it
// saves.
constexpr std::size_t kAheadRows = 64;
constexpr std::size_t kAheadBatch = 4;
constexpr unsigned kAheadThreads = 8;
// A chain of paragraphs kept with the next is followed this far: Word and
// LibreOffice give up keeping a longer one together too.
constexpr std::size_t kKeptRows = 8;

// Paragraph and table rows laid out on helper threads while the pages are
// drawn, which take them in order. Each helper measures in faces of its own (a
// ReportFonts measures on one thread only), copied on its thread from what
// measuring never changes: the faces' bytes and positions. The layout of a
// paragraph or a table row depends on nothing drawn before it, so what a
// helper lays out is what the pages would lay out at that width.
class RowsAhead {
public:
    RowsAhead(const DocumentFonts& document, const ReportFonts& fonts, std::vector<AheadRow> rows)
        : document_(document), rows_(std::move(rows)), laid_(rows_.size()), states_(rows_.size()) {
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        // None on one processor: a helper would only add its faces and its
        // switches to the same work (with one, about 11% more processor time on
        // one core; bench/NOTES.md, "No layout helper on one processor").
        const unsigned threads =
            std::min({usable_processors() - 1, kAheadThreads, static_cast<unsigned>(rows_.size() / kAheadRows)});
        for (unsigned t = 0; t < threads; ++t) {
            try {
                helpers_.emplace_back([this, &fonts] { help(fonts); });
            } catch (const std::system_error&) {
                break;
            }
        }
#else
        (void)fonts;
#endif
    }
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;
    ~RowsAhead() { stop_ = true; }  // the helpers are joined after this (members go in reverse order)

    // The row at `k` as a helper laid it out, waiting for it while one is at
    // it; empty when no helper has taken it (it is laid out in order then,
    // and no helper takes it any more) or a helper could not lay it out (in
    // order it meets the same failure).
    std::optional<LaidAhead> take(std::size_t k) {
        if (k >= rows_.size()) return std::nullopt;
        std::atomic<State>& state = states_[k];
        State seen = State::Free;
        if (state.compare_exchange_strong(seen, State::Taken)) return std::nullopt;
        while ((seen = state.load(std::memory_order_acquire)) != State::Laid) state.wait(seen);
        return std::move(laid_[k]);
    }

private:
    enum class State : std::uint8_t { Free, Taken, Laid };

    void help(const ReportFonts& fonts) {
        std::optional<ReportFonts> own;
        try {
            if (Result<ReportFonts> copy = copy_report_fonts(fonts)) own = std::move(*copy);
        } catch (...) {
        }
        // Without faces of its own it leaves its rows to the others and to the pages.
        if (!own) return;
        while (!stop_) {
            const std::size_t first = next_.fetch_add(kAheadBatch);
            if (first >= rows_.size()) return;
            for (std::size_t k = first; k < std::min(first + kAheadBatch, rows_.size()); ++k) {
                State seen = State::Free;
                if (!states_[k].compare_exchange_strong(seen, State::Taken)) continue;
                try {
                    const AheadRow& row = rows_[k];
                    LaidAhead ahead;
                    if (row.table_row) {
                        ahead.table_row = lay_out_table(document_, *own, *row.table_row, row.table_width, row.last_row);
                        ahead.table_width = row.table_width;
                    } else {
                        ahead.cut = paragraph_pieces(*row.paragraph, row.previous, row.next, row.changed);
                        ahead.width = row.width;
                        for (const ParagraphPiece& piece : ahead.cut.pieces)
                            ahead.pieces.push_back(
                                lay_out_paragraph(document_, *own, *row.paragraph, ahead.cut.styled, piece, row.width));
                    }
                    laid_[k] = std::move(ahead);
                } catch (...) {
                    laid_[k].reset();
                }
                states_[k].store(State::Laid, std::memory_order_release);
                states_[k].notify_one();
            }
        }
    }

    const DocumentFonts& document_;
    const std::vector<AheadRow> rows_;
    std::vector<std::optional<LaidAhead>> laid_;
    std::vector<std::atomic<State>> states_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::jthread> helpers_;  // last: joined before the rest goes
};

// The width in twips a table row of the section is laid out at, between
// the edges `width` points apart.
std::int32_t table_row_width(const SectionLayout& s, float width) {
    std::int32_t available = s.page_width - s.margin_left - s.margin_right - s.gutter;
    if (available < 2) available = 1;
    return std::min(saturating_twips(width), available);
}

// Whether the shown row at `at`, a table row, is the last of its table.
bool ends_its_table(const ComparisonView& view, const std::vector<ShownRow>& shown, std::size_t at,
                    const DisplayRow& table_row) {
    if (at + 1 >= shown.size()) return true;
    const auto* next = shown[at + 1].as_row();
    if (!next || next->index >= view.rows.size()) return true;
    const auto* next_row = view.rows[next->index].as_table_row();
    return !next_row || !same_table(table_row, next_row->row);
}

void draw_table_row(RowContext& row, const DisplayRow& table_row, bool last_row, std::size_t section,
                    std::optional<LaidAhead> ahead) {
    ReportWriter& writer = row.writer;
    const SectionLayout& s = section_for_page(row.document, section);
    auto lay_out = [&] {
        const std::int32_t width = table_row_width(s, writer.right - writer.left);
        if (ahead && ahead->table_row && ahead->table_width == width) {
            Band band = std::move(*ahead->table_row);
            ahead.reset();
            return band;
        }
        return lay_out_table(row.document, *writer.fonts, table_row, width, last_row);
    };
    Band band = lay_out();

    // A row that may break across pages (and one taller than a page) is
    // parted where it stops fitting; one that may not starts a page.
    const float left = writer.left, right = writer.right;
    if (band.height > writer.bottom - writer.y && writer.y > writer.top + 0.5f &&
        ((table_row.cant_split && band.height <= writer.bottom - writer.top) ||
         !split_band(band, writer.bottom - writer.y))) {
        break_column(writer);
        // A row that starts a page is laid out for that page's width.
        if (writer.left != left || writer.right != right) band = lay_out();
    }
    widen_row(row, {band}, writer.left);
    record(row);
    while (band.height > writer.bottom - writer.y) {
        auto parts = split_band(band, writer.bottom - writer.y);
        if (!parts) break;
        push_band(writer, std::move(parts->first), writer.left, writer.y);
        push_bar(row, writer.y, writer.bottom - writer.y);
        break_column(writer);
        band = std::move(parts->second);
    }
    push_band(writer, band, writer.left, writer.y);
    push_bar(row, writer.y, band.height);
    writer.y += band.height;
    if (last_row) writer.y += 4;
}

// Lays the headers and footers out once the page count is known and puts
// them under each document page's own content.
void draw_headers_and_footers(ReportWriter& writer, const DocumentFonts& document, const DocumentPages& state) {
    for (const DocumentPage& page : state.pages) {
        if (page.report_page >= writer.pages.size()) continue;
        std::uint32_t section_pages = 0;
        for (const auto& other : state.pages)
            if (other.section_ordinal == page.section_ordinal) ++section_pages;
        const PageNumbers numbers{page.number, state.page_count, section_pages};
        const SectionLayout& s = section_for_page(document, page.section);
        const float x = pt(s.margin_left + s.gutter);

        std::vector<PageItem> under;
        auto place = [&](const LaidOutStory& story, float top) {
            float y = top;
            for (const Band& band : story.bands) {
                for (PageItem item : band.items) {
                    move_page_item(item, x, y);
                    under.push_back(std::move(item));
                }
                y += band.height;
            }
        };
        if (const auto header = lay_out_header_footer(document, *writer.fonts, page, false, numbers))
            place(*header, pt(s.header_distance));
        if (const auto footer = lay_out_header_footer(document, *writer.fonts, page, true, numbers))
            place(*footer, pt(s.page_height) - pt(s.footer_distance) - footer->height);
        if (under.empty()) continue;
        auto& items = writer.pages[page.report_page].items;
        items.insert(items.begin(), std::make_move_iterator(under.begin()), std::make_move_iterator(under.end()));
    }
}

// The pages of the notes referred to in a row of the body, drawn on `page`
// (the first page found for a note stays).
void note_reference_pages(const ViewRow& row, std::uint32_t page,
                          std::vector<std::pair<NoteKey, std::uint32_t>>& pages) {
    std::vector<const DisplayParagraph*> paragraphs;
    if (const auto* paragraph = row.as_paragraph()) paragraphs.push_back(&paragraph->paragraph);
    if (const auto* table_row = row.as_table_row())
        for (const auto& cell : table_row->row.cells) paragraph_blocks(cell.blocks, paragraphs);
    for (const DisplayParagraph* paragraph : paragraphs) {
        for (const NoteReference& reference : paragraph->note_references) {
            const bool known = std::any_of(pages.begin(), pages.end(),
                                           [&](const auto& entry) { return refers_to(reference, entry.first); });
            if (!known) pages.emplace_back(NoteKey{reference.id, reference.endnote}, page);
        }
    }
}

// The room the footnotes of the body's rows take at the foot of the page
// their references are drawn on: the notes are not drawn there (the report
// shows the notes story after the body), but the page holds that much less
// of the body, as the document's own pages do.
class FootnoteRoom {
public:
    explicit FootnoteRoom(const DocumentFonts& document) : document_(document) {}

    // Takes the height of the row's footnotes (and the separator above the
    // page's first) from the foot of the page the cursor is on.
    void reserve(ReportWriter& writer, const ViewRow& row) {
        if (!document_.preview || writer.pages.empty()) return;
        std::vector<const DisplayParagraph*> paragraphs;
        if (const auto* paragraph = row.as_paragraph()) paragraphs.push_back(&paragraph->paragraph);
        if (const auto* table_row = row.as_table_row())
            for (const auto& cell : table_row->row.cells) paragraph_blocks(cell.blocks, paragraphs);
        float height = 0;
        for (const DisplayParagraph* paragraph : paragraphs)
            for (const NoteReference& reference : paragraph->note_references)
                if (!reference.endnote) height += note_height(writer, reference.id);
        if (height <= 0) return;
        if (page_ != writer.pages.size()) {
            page_ = writer.pages.size();
            height += kSeparator;
        }
        writer.bottom = std::max(writer.bottom - height, std::min(writer.y, writer.bottom));
    }

private:
    // The separator line and the spaces above and below it, as LibreOffice
    // draws them: it leaves Word's separator paragraph out (measured: a one-line
    // note of 11.6 points takes 17 to 18 points of the body, a two-line note
    // 29 to 30).
    static constexpr float kSeparator = 6;

    float note_height(const ReportWriter& writer, const std::string& id) {
        const float width = writer.right - writer.left;
        if (const auto found = heights_.find(id); found != heights_.end() && found->second.first == width)
            return found->second.second;
        if (!indexed_) {
            indexed_ = true;
            for (const Story& story : document_.preview->stories) {
                if (story.kind != StoryKind::Footnotes) continue;
                std::vector<const DisplayParagraph*> paragraphs;
                paragraph_blocks(story.blocks, paragraphs);
                for (const DisplayParagraph* paragraph : paragraphs)
                    if (paragraph->note_id) notes_[*paragraph->note_id].push_back(paragraph);
            }
        }
        float height = 0;
        if (const auto note = notes_.find(id); note != notes_.end()) {
            for (const DisplayParagraph* paragraph : note->second) {
                const StyledText runs = layout_paragraph_runs(*paragraph, "\t", true);
                const ParagraphBands bands = lay_out_paragraph(document_, *writer.fonts, *paragraph, runs,
                                                               ParagraphPiece{0, runs.text.size()}, width);
                height += bands.space_before + bands.space_after;
                for (const Band& line : bands.lines) height += line.height;
            }
        }
        heights_[id] = {width, height};
        return height;
    }

    const DocumentFonts& document_;
    std::map<std::string, std::pair<float, float>> heights_;             // note id -> (width, height)
    std::map<std::string, std::vector<const DisplayParagraph*>> notes_;  // note id -> its paragraphs
    bool indexed_ = false;
    std::size_t page_ = 0;  // the page whose first note took the separator
};

// Gives the changes outside the body's rows the page of the body they stand
// for: a note's change the page its reference was drawn on, a header's or
// footer's the first page that shows it. Their place in the report (page and
// y) stays where their own rows were drawn.
void give_pages_of_the_body(std::vector<ChangePosition>& positions, const DocumentFonts& document,
                            const DocumentPages& state,
                            const std::vector<std::pair<NoteKey, std::uint32_t>>& note_pages) {
    if (!document.preview) return;
    const std::vector<Story>& stories = document.preview->stories;
    std::vector<std::pair<std::size_t, std::uint32_t>> story_pages;  // header or footer story -> first page
    for (const DocumentPage& page : state.pages) {
        for (const bool footer : {false, true}) {
            const std::optional<std::size_t> story = header_footer_story(document, page, footer);
            if (story && std::none_of(story_pages.begin(), story_pages.end(),
                                      [&](const auto& entry) { return entry.first == *story; }))
                story_pages.emplace_back(*story, page.number);
        }
    }
    const std::vector<BlockChange> changes = changed_blocks(stories);
    for (std::size_t k = 0; k < positions.size() && k < changes.size(); ++k) {
        if (positions[k].document_page != 0 || changes[k].story >= stories.size()) continue;
        if (const std::optional<NoteKey> note = change_note(stories, changes[k])) {
            for (const auto& [key, page] : note_pages)
                if (key == *note) positions[k].document_page = page;
            continue;
        }
        const StoryKind kind = stories[changes[k].story].kind;
        if (kind != StoryKind::Header && kind != StoryKind::Footer) continue;
        for (const auto& [story, page] : story_pages)
            if (story == changes[k].story) positions[k].document_page = page;
    }
}

}  // namespace

std::optional<Rgb> change_bar_colour(const ViewRow& row) {
    const auto kind = block_change_kind(row);
    if (!kind) return std::nullopt;
    switch (*kind) {
    case RevisionMark::None: return kFormattingBar;
    case RevisionMark::Inserted: return rgb(0x1F4FBF);
    case RevisionMark::Deleted: return rgb(0xB3261E);
    case RevisionMark::MovedFrom:
    case RevisionMark::MovedTo: return rgb(0x2E7D32);
    }
    return std::nullopt;
}

std::pair<std::size_t, std::size_t> row_change_range(const ComparisonView& view, std::size_t row) {
    const auto [from, to] = std::equal_range(view.change_rows.begin(), view.change_rows.end(), row);
    return {static_cast<std::size_t>(from - view.change_rows.begin()),
            static_cast<std::size_t>(to - view.change_rows.begin())};
}

bool change_entry_shows_anything(const ChangeEntry& entry) {
    const bool blank_note =
        std::all_of(entry.note.begin(), entry.note.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    return !entry.tags.empty() || !blank_note || entry.reviewed || entry.group.has_value() ||
           entry.decision.has_value();
}

void render_row_annotations(ReportWriter& writer, const ComparisonView& view, std::size_t row, std::size_t first,
                            std::size_t end, const Review* review) {
    if (review) {
        for (std::size_t k = first; k < end; ++k) {
            const auto found = review->entries.find(k);
            if (found == review->entries.end() || !change_entry_shows_anything(found->second)) continue;
            render_change_header(writer, *review, found->second, entry_group(*review, found->second), end - first > 1,
                                 k);
        }
    }
    const auto comments = view.row_comments.find(row);
    if (comments == view.row_comments.end() || comments->second.empty()) return;
    for (const RowComment& entry : comments->second) {
        if (entry.comment < view.comments.size())
            render_word_comments(writer, view.comments[entry.comment], entry.reply);
    }
    writer.y += 4;
}

std::vector<ChangePosition> render_redline_pages(ReportWriter& writer, const DocumentFonts& document,
                                                 const ComparisonView& view, const Review* review,
                                                 const ReportOptions& options, std::vector<RowPlace>* body_places,
                                                 std::uint32_t last_page) {
    std::vector<ChangePosition> positions(view.change_rows.size());
    if (body_places) body_places->assign(view.rows.size(), RowPlace{});
    const std::vector<ShownRow> shown = visible_rows(view, options.changes_only, {}, options.word_comments, {});
    const std::vector<RowSection> sections = assign_row_sections(view, shown, document.setup.sections);
    auto row_section = [&](std::size_t at) -> std::optional<std::size_t> {
        if (at >= sections.size() || sections[at].in_body == 0 || sections[at].section == kNoSection)
            return std::nullopt;
        return sections[at].section;
    };

    std::size_t current = 0;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (const auto c = row_section(at)) {
            current = *c;
            break;
        }
    }

    // The mode lives in the writer until the last row is drawn; the pointer
    // stays valid because start_page hands the same object back.
    auto owned =
        std::make_unique<DocumentPages>(std::shared_ptr<const DocumentFonts>(std::shared_ptr<void>(), &document));
    DocumentPages* state = owned.get();
    state->section = current;
    state->next_page_starts_section = true;
    writer.document_pages = std::move(owned);
    start_page(writer);
    writer.outline.push_back(OutlineEntry{"Redline", writer.pages.size() - 1, writer.y, 0});

    // Laying the paragraphs out took nine tenths of drawing the large pair's
    // pages. Laid out on helper threads while the pages are drawn: the window's
    // own pages in about a third of the time, its launch about 0.75×
    // (bench/NOTES.md, "Paragraphs laid out on helpers").
    std::vector<AheadRow> ahead_rows;
    std::vector<std::size_t> ahead_of(shown.size(), SIZE_MAX);
    // A few first pages are laid out in order: helpers would mostly lay out
    // rows past them.
    if (last_page == 0) {
        std::size_t section = current;
        for (std::size_t at = 0; at < shown.size(); ++at) {
            const auto* shown_row = shown[at].as_row();
            if (!shown_row || shown_row->index >= view.rows.size()) continue;
            if (const auto c = row_section(at)) section = *c;
            const SectionLayout& s = section_for_page(document, section);
            const ViewRow& view_row = view.rows[shown_row->index];
            if (const auto* paragraph = view_row.as_paragraph()) {
                const auto [first, end] = row_change_range(view, shown_row->index);
                ahead_of[at] = ahead_rows.size();
                ahead_rows.push_back({.paragraph = &paragraph->paragraph,
                                      .previous = at > 0 ? shown_paragraph(view, shown, at - 1) : nullptr,
                                      .next = shown_paragraph(view, shown, at + 1),
                                      .changed = first != end,
                                      .width = first_column_width(s)});
            } else if (const auto* table_row = view_row.as_table_row()) {
                ahead_of[at] = ahead_rows.size();
                ahead_rows.push_back({.table_row = &table_row->row,
                                      .last_row = ends_its_table(view, shown, at, table_row->row),
                                      .table_width = table_row_width(s, first_column_width(s))});
            }
        }
    }
    RowsAhead laid_ahead(document, *writer.fonts, std::move(ahead_rows));

    // Rows laid out before their turn, to learn whether a paragraph kept with
    // the next fits with it on the page; they are drawn from here.
    std::map<std::size_t, LaidAhead> peeked;
    auto laid_row = [&](std::size_t at) -> const LaidAhead* {
        if (const auto found = peeked.find(at); found != peeked.end()) return &found->second;
        const auto* shown_row = at < shown.size() ? shown[at].as_row() : nullptr;
        if (!shown_row || shown_row->index >= view.rows.size()) return nullptr;
        std::optional<LaidAhead> laid;
        if (ahead_of[at] != SIZE_MAX) laid = laid_ahead.take(ahead_of[at]);
        if (!laid) {
            const ViewRow& view_row = view.rows[shown_row->index];
            const float width = writer.right - writer.left;
            laid.emplace();
            if (const auto* paragraph = view_row.as_paragraph()) {
                const auto [first, end] = row_change_range(view, shown_row->index);
                laid->cut =
                    paragraph_pieces(paragraph->paragraph, at > 0 ? shown_paragraph(view, shown, at - 1) : nullptr,
                                     shown_paragraph(view, shown, at + 1), first != end);
                laid->width = width;
                for (const ParagraphPiece& piece : laid->cut.pieces)
                    laid->pieces.push_back(lay_out_paragraph(document, *writer.fonts, paragraph->paragraph,
                                                             laid->cut.styled, piece, width));
            } else if (const auto* table_row = view_row.as_table_row()) {
                laid->table_width = table_row_width(section_for_page(document, current), width);
                laid->table_row = lay_out_table(document, *writer.fonts, table_row->row, laid->table_width,
                                                ends_its_table(view, shown, at, table_row->row));
            } else {
                return nullptr;
            }
        }
        return &peeked.emplace(at, std::move(*laid)).first->second;
    };
    auto take_laid = [&](std::size_t at) -> std::optional<LaidAhead> {
        if (auto found = peeked.find(at); found != peeked.end()) {
            LaidAhead laid = std::move(found->second);
            peeked.erase(found);
            return laid;
        }
        if (ahead_of[at] != SIZE_MAX) return laid_ahead.take(ahead_of[at]);
        return std::nullopt;
    };
    // The room a paragraph kept with the next needs on its page: itself and
    // the paragraphs kept with it, then the first lines of the one they keep
    // with (two where it keeps its lines from standing alone) or the first
    // row of a table.
    auto kept_height = [&](std::size_t at) {
        float need = 0;
        for (std::size_t j = at; j < shown.size() && j < at + kKeptRows; ++j) {
            if (j >= sections.size() || sections[j].in_body == 0) break;
            const ViewRow& view_row = view.rows[shown[j].as_row()->index];
            const LaidAhead* laid = laid_row(j);
            if (!laid) break;
            if (laid->table_row) {
                const DisplayRow& table_row = view_row.as_table_row()->row;
                need += table_row.cant_split ? laid->table_row->height : std::min(laid->table_row->height, 24.0f);
                break;
            }
            if (laid->pieces.size() != 1 || laid->pieces.front().lines.empty()) break;
            const ParagraphBands& bands = laid->pieces.front();
            const ParagraphFormat& format = view_row.as_paragraph()->paragraph.format;
            if (j > at) need += bands.space_before;
            if (format.keep_next && j + 1 < shown.size()) {
                for (const Band& line : bands.lines) need += line.height;
                need += bands.space_after;
                continue;
            }
            // A picture above the text goes on to the next page when it
            // does not fit, the text's first lines staying with the chain.
            const std::size_t first = std::min(bands.pictures_above, bands.lines.size() - 1);
            const std::size_t lines =
                std::min<std::size_t>(format.widow_control || format.keep_lines ? 2 : 1, bands.lines.size() - first);
            for (std::size_t k = first; k < first + lines; ++k) need += bands.lines[k].height;
            break;
        }
        return need;
    };

    FootnoteRoom footnotes(document);
    float space_above = 0;
    std::size_t space_page = 0;
    std::optional<BreakKind> ended;  // the break the row drawn last ended with
    std::vector<std::pair<NoteKey, std::uint32_t>> note_pages;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (const auto* gap = shown[at].as_gap()) {
            ended.reset();
            unchanged_gap_label(writer, gap->count);
            continue;
        }
        const std::size_t t = shown[at].as_row()->index;
        if (t >= view.rows.size()) continue;
        const ViewRow& view_row = view.rows[t];

        if (const auto c = row_section(at); c && *c != current) {
            const SectionLayout& next = section_for_page(document, *c);
            const SectionLayout& previous = section_for_page(document, current);
            state->section = *c;
            state->next_page_starts_section = true;
            if (!(next.start == SectionStart::Continuous && same_size(next, previous))) {
                start_page(writer);
                writer.page_broken = true;
            } else {
                // A continuous section begins below the section before it
                // (below its longest column), in its own margins and columns.
                writer.y = std::max(writer.y, state->columns_bottom);
                const float left = pt(next.margin_left) + pt(next.gutter);
                begin_columns(*state, writer, left, std::max(pt(next.page_width) - pt(next.margin_right), left + 72));
            }
            current = *c;
        }

        const auto [first, end] = row_change_range(view, t);
        std::optional<Rgb> bar = change_bar_colour(view_row);
        if (first == end) bar.reset();
        const bool in_body = at < sections.size() && sections[at].in_body != 0;
        RowContext row{writer, document, positions, first, end, bar, in_body ? state : nullptr};
        // What stands above the row: a paragraph's space after on the same
        // page, the page that paragraph ended on.
        if (writer.pages.size() != space_page || !view_row.as_paragraph()) space_above = 0;
        row.space_above = &space_above;

        if (ended) take_break(writer, *ended);
        ended.reset();
        if (const auto* title = view_row.as_title()) {
            draw_title_row(writer, title->text);
        } else if (const auto* paragraph = view_row.as_paragraph()) {
            const ParagraphFormat& format = paragraph->paragraph.format;
            if (in_body && format.keep_next && !format.frame && !writer.pages.empty() && writer.y > writer.top + 0.5f) {
                const float need = kept_height(at);
                const float space =
                    peeked.contains(at) && !peeked[at].pieces.empty() ? peeked[at].pieces.front().space_before : 0;
                if (writer.y + space + need > writer.bottom && need <= writer.bottom - writer.top) break_column(writer);
            }
            std::optional<LaidAhead> ahead = take_laid(at);
            ended =
                draw_paragraph_row(row, paragraph->paragraph, at > 0 ? shown_paragraph(view, shown, at - 1) : nullptr,
                                   shown_paragraph(view, shown, at + 1), std::move(ahead));
        } else if (const auto* table_row = view_row.as_table_row()) {
            std::optional<LaidAhead> ahead = take_laid(at);
            draw_table_row(row, table_row->row, ends_its_table(view, shown, at, table_row->row), current,
                           std::move(ahead));
        }
        space_page = writer.pages.size();
        if (row.drawn_page != 0) note_reference_pages(view_row, row.drawn_page, note_pages);
        if (in_body && row.drawn_page != 0) footnotes.reserve(writer, view_row);
        if (body_places && in_body && row.drawn_page != 0) (*body_places)[t] = {row.drawn_page, row.drawn_column};
        render_row_annotations(writer, view, t, first, end, review);
        if (last_page != 0 && row.drawn_page > last_page) break;
    }

    auto mode = std::move(writer.document_pages);
    draw_headers_and_footers(writer, document, *state);
    give_pages_of_the_body(positions, document, *state, note_pages);
    mode.reset();
    return positions;
}

MarginMarks margin_marks(float left, float right, float page_width, float number_width) {
    MarginMarks marks;
    // The bar 12 points out from the text, the number 4 points beyond it.
    if (left - 16 - number_width >= kPrintableInset || page_width - right - 16 - number_width < kPrintableInset) {
        marks.bar_x = std::max(left - 12, 2.0f);
        marks.number_edge = left - 16;
        return marks;
    }
    marks.right_side = true;
    marks.bar_x = right + 9.5f;
    marks.number_edge = right + 16;
    return marks;
}

MarginMarks change_number_label(ReportWriter& writer, std::size_t first, std::size_t end, float y, Rgb colour,
                                std::optional<std::pair<float, float>> drawn) {
    const std::string text = end > first + 1 ? fmt::format("{}\u2013{}", first + 1, end) : fmt::format("{}", first + 1);
    const Rgb shown = colour == kFormattingBar ? kFormattingNumber : colour;
    const auto [left, right] = drawn.value_or(std::pair{writer.left, writer.right});
    LayoutStyle style;
    style.size = 7.5f;
    style.font = kBuiltinRegular;
    const float width = text_width(*writer.fonts, style, text);
    const MarginMarks marks = margin_marks(left, right, page_width_of(writer), width);
    auto placed = [&](float w) {
        return marks.right_side ? marks.number_edge : std::max(marks.number_edge - w, kPrintableInset);
    };
    push_page_item(writer, page_item::Text{text, placed(width), y + 8.5f, 7.5f, kBuiltinRegular, shown});

    for (std::size_t k = first; k < end; ++k) {
        if (k >= writer.change_notes.size() || !writer.change_notes[k]) continue;
        LayoutStyle note_style;
        note_style.size = 6;
        note_style.font = kBuiltinBold;
        const float margin = marks.right_side ? page_width_of(writer) - right : left;
        const float room = std::min(44.0f, std::max(12.0f, margin - 20));
        const std::string note = truncate_to_width(*writer.fonts, *writer.change_notes[k], note_style, room);
        const float note_width = text_width(*writer.fonts, note_style, note);
        push_page_item(writer, page_item::Text{note, placed(note_width), y + 15.5f, 6, kBuiltinBold, kNoteColour});
        break;
    }
    return marks;
}

void unchanged_gap_label(ReportWriter& writer, std::size_t n) {
    const std::string text = fmt::format("{} {}", n, n == 1 ? "unchanged paragraph" : "unchanged paragraphs");
    ensure_page_room(writer, 14);
    LayoutStyle style;
    style.size = 8.5f;
    style.font = kBuiltinItalic;
    const float w = text_width(*writer.fonts, style, text);
    const float c = writer.left + (writer.right - writer.left) * 0.5f;
    const float tx = c - w / 2;
    push_page_item(writer, page_item::Line{writer.left, writer.y + 8, tx - 8, writer.y + 8, 0.6f, kRuleColour});
    push_page_item(writer, page_item::Line{c + w / 2 + 8, writer.y + 8, writer.right, writer.y + 8, 0.6f, kRuleColour});
    push_page_item(writer, page_item::Text{text, tx, writer.y + 11, 8.5f, kBuiltinItalic, kSecondaryTextColour});
    writer.y += 22;
}

std::string truncate_to_width(const ReportFonts& fonts, std::string_view text, const LayoutStyle& style, float width) {
    if (text_width(fonts, style, text) <= width) return std::string(text);
    static constexpr std::string_view ellipsis = "\u2026";
    std::size_t kept = 0;
    while (kept < text.size()) {
        const auto [c, length] = utf8_next(text, kept);
        (void)c;
        std::string candidate(text.substr(0, kept + length));
        candidate += ellipsis;
        if (text_width(fonts, style, candidate) > width) break;
        kept += length;
    }
    std::string result(text.substr(0, kept));
    result += ellipsis;
    return result;
}

}  // namespace vantorel
