#pragma once
// The report page writer: pages of simple drawing items, one page format per
// page, the outline, and a cursor moving down the content area of the current
// page. Nothing here writes PDF bytes (see report/pdf.h).
//
// Geometry: PDF points, origin at the page's top-left corner, y downward.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/line_layout/bidi.h"
#include "document/line_layout/line_layout.h"
#include "outputs/report/fonts.h"
#include "support/base/image_format.h"

namespace vantorel {

// The report's runs are line layout's runs.
using StyledRun = LayoutRun;

inline constexpr float kA4Width = 595.28f;
inline constexpr float kA4Height = 841.89f;
inline constexpr float kContentLeft = 76;
inline constexpr float kContentRight = 537.28f;
inline constexpr float kContentTop = 74;
inline constexpr float kContentBottom = 775.89f;
inline constexpr float kContentWidth = kContentRight - kContentLeft;

// Twips to points with the float division the layout uses throughout.
constexpr float pt(std::int32_t twips) { return static_cast<float>(twips) / 20.0f; }

inline constexpr Rgb kTextColour = rgb(0x1B1B1B);
inline constexpr Rgb kSecondaryTextColour = rgb(0x5F5F5F);
inline constexpr Rgb kAccentColour = rgb(0x0067C0);
inline constexpr Rgb kRuleColour = rgb(0xE3E3E3);

namespace page_item {

struct Text {
    std::string text;
    float x = 0, y = 0;  // start of the baseline
    float size = 0;
    std::uint16_t font = 0;  // position in ReportFonts
    Rgb colour;
};

struct FilledShape {
    float x = 0, y = 0, width = 0, height = 0, corner_radius = 0;
    Rgb colour;
};

struct OutlinedShape {
    float x = 0, y = 0, width = 0, height = 0, corner_radius = 0;
    Rgb colour;
};

struct Line {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, thickness = 0;
    Rgb colour;
};

struct CheckMark {
    float x = 0, y = 0, size = 0;
    Rgb colour;
};

struct Icon {
    float x = 0, y = 0, size = 0;
};

struct Image {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t length = 0;  // of the bytes used
    ImageFormat format = ImageFormat::Png;
    float x = 0, y = 0, width = 0, height = 0;
    // Fractions of the picture cut off each side; what is left fills the box.
    float crop_left = 0, crop_top = 0, crop_right = 0, crop_bottom = 0;
};

struct LinkArea {
    std::uint64_t target_page = 0;
    float target_y = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

}  // namespace page_item

using PageItem = std::variant<page_item::Text, page_item::FilledShape, page_item::OutlinedShape, page_item::Line,
                              page_item::CheckMark, page_item::Icon, page_item::Image, page_item::LinkArea>;

struct ReportPage {
    std::vector<PageItem> items;
};

struct PageFormat {
    float width = kA4Width;
    float height = kA4Height;
    bool document_page = false;
};

struct OutlineEntry {
    std::string title;
    std::uint64_t page = 0;
    float y = 0;
    std::uint8_t level = 0;
};

struct ReportWriter;

// While a compared document's own pages are drawn, every page start is handed
// to this mode, which opens the page in the document's geometry.
struct DocumentPageMode {
    virtual ~DocumentPageMode() = default;
    virtual void start_page(ReportWriter& writer) = 0;
    // Moves the writer on to the next column of the page; false when the
    // page has no further column.
    virtual bool next_column(ReportWriter&) { return false; }
};

struct ReportWriter {
    std::vector<ReportPage> pages;
    std::vector<PageFormat> page_formats;
    std::vector<OutlineEntry> outline;
    std::vector<std::optional<std::string>> change_notes;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> part_starts;  // (first page, part)
    std::vector<std::uint64_t> header_free_pages;
    std::unique_ptr<DocumentPageMode> document_pages;
    std::shared_ptr<const ReportFonts> fonts;
    float y = kContentTop;
    float left = kContentLeft;
    float right = kContentRight;
    float top = kContentTop;
    float bottom = kContentBottom;
    bool several_comparisons = false;
    bool since_notes_shown = false;
    // The page began at a page break or a section's start: the first
    // paragraph keeps its space before there, which a page that the text's
    // flow began drops.
    bool page_broken = false;
};

ReportWriter make_report_writer(std::shared_ptr<const ReportFonts> fonts);

struct ReportLine {
    std::vector<LaidRun> runs;
    float width = 0;
    float size = 0;  // largest run size, 0 without runs
    bool ends_with_break = false;
};

void start_page(ReportWriter& writer);
// Where text runs out of room: the next column of a document page set in
// columns, else a new page.
void break_column(ReportWriter& writer);
// `count` empty A4 pages, the writer at the top of the last.
void append_blank_pages(ReportWriter& writer, std::uint64_t count);

// A run of the text in one size, font and colour.
StyledRun make_run(std::string text, float size, std::uint16_t font, Rgb colour);
void push_page_item(ReportWriter& writer, PageItem item);

void draw_heading(ReportWriter& writer, const std::string& title, float size, std::uint8_t level);
// A thin rule across the content width at the writer's y.
void draw_rule(ReportWriter& writer);

float text_height(const ReportFonts& fonts, const StyledRun& run, float width, float size);

// Draws the runs' lines from the writer's cursor down, starting pages as
// they fill; of more than `max_lines` lines only the first are drawn, the
// last of them ending in "…".
void draw_paragraph_text(ReportWriter& writer, const std::vector<StyledRun>& runs, float x, float width, float size,
                         std::optional<Rgb> bar_colour = std::nullopt,
                         std::size_t max_lines = std::numeric_limits<std::size_t>::max());

// Draws one line with its top at y, its pieces in the order the base
// direction gives them; returns its height. Moves no cursor.
float draw_text_line(ReportWriter& writer, const ReportLine& line, float x, float y, float size,
                     BaseDirection base = BaseDirection::FirstStrong);

void append_report_run(ReportLine& line, LaidRun run);

// A piece of a laid-out line as it is drawn, with the index of the line's
// run it comes from.
struct DrawnRun : LaidRun {
    std::size_t source = 0;
};

// The runs of one laid-out line in the order they are drawn from left to
// right, on a line of the base direction: a line holding right-to-left text
// (Arabic, Hebrew), or of a right-to-left paragraph, is cut into stretches
// of one direction placed as the Unicode bidirectional algorithm orders
// them, the characters of each right-to-left stretch reversed and mirrored,
// each cut or reversed stretch measured again (its text is in drawn order:
// see TextOrder). Any other line is given back in text order.
std::vector<DrawnRun> visual_order(const ReportFonts& fonts, const std::vector<LaidRun>& runs, BaseDirection base);
ReportLine laid_line_to_report_line(const LaidLine& laid);
std::vector<ReportLine> collect_laid_lines(const std::vector<LaidLine>& lines);
// The runs laid out in lines of one width, without tabs or indents.
std::vector<ReportLine> lay_out(const ReportFonts& fonts, const std::vector<StyledRun>& runs, float width);
// The same cut to its first `max_lines` lines, the last of them ending in
// "…" when lines were left out.
std::vector<ReportLine> lay_out_at_most(const ReportFonts& fonts, const std::vector<StyledRun>& runs, float width,
                                        std::size_t max_lines);

inline LineSpaces count_line_spaces(const ReportLine& line) { return count_line_spaces(line.runs); }

// Makes the line end in "…" within max_width (always appends the ellipsis).
void truncate_line(ReportLine& line, const ReportFonts& fonts, float max_width);

// Moves the scratch writer's pages into pages reserved earlier.
void fill_reserved_pages(ReportWriter& writer, std::uint64_t first, std::uint64_t count, ReportWriter scratch);

}  // namespace vantorel
