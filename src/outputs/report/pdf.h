#pragma once
// PDF output: turns a finished ReportWriter into the bytes of one PDF, adding
// the running header and footer of each page, the links, the outline and the
// document information. Each text item's glyphs are the ones
// collect_text_glyphs chooses (report/fonts.h); the PDF writer embeds each
// face as a subset.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/report/fonts.h"
#include "outputs/report/page.h"
#include "support/base/result.h"

namespace vantorel {

struct RunningTitles {
    std::string header_text;
    std::string header_date;
    std::string footer_label;
    std::string document_title;  // the PDF's Title (first part's only)
};

// Budget of pages in one report: the report of a 1,000-page contract takes
// a few thousand (redline pages and the list of changes); past this a
// hostile document would make a PDF of gigabytes.
inline constexpr std::size_t kReportPageLimit = 50'000;

// A report of many pages is written in parts of at least this many pages, at
// most kMostPdfParts of them, at once on the threads the process may use, and
// the parts joined into one file (report/pdf_join.h): cairo takes a few
// milliseconds a page, most of a long report's time. A long report takes about
// 0.55× the wall time, at a higher peak memory and a file about 1% larger
// (bench/NOTES.md, "Reports written in parts").
inline constexpr std::size_t kPagesPerPdfPart = 256;
inline constexpr std::size_t kMostPdfParts = 8;

// The parts a report of `pages` pages is written in: one below two parts'
// worth (and with no part size), else as many as fit, at most kMostPdfParts.
// It depends on nothing else, so that a report has the same bytes on any
// machine.
std::size_t pdf_part_count(std::size_t pages, std::size_t pages_per_part = kPagesPerPdfPart);

// Never empty titles; every Text item's font lies within `fonts`. Errors:
// "bad page size", "the report would have {} pages, past the limit of {}",
// "could not write the PDF: {}". Parts smaller than kPagesPerPdfPart are
// for tests.
Result<std::vector<std::uint8_t>> write_report_pdf(const ReportWriter& writer, const ReportFonts& fonts,
                                                   const std::vector<RunningTitles>& titles,
                                                   std::size_t pages_per_part = kPagesPerPdfPart);

struct PathCommand {
    enum class Kind { Move, Line, Quad, Close } kind = Kind::Move;
    float x = 0, y = 0;    // end point
    float cx = 0, cy = 0;  // control point of a quadratic curve
    bool operator==(const PathCommand&) const = default;
};
using VectorPath = std::vector<PathCommand>;

// A rectangle, rounded when radius > 0; empty when the rectangle is not valid.
VectorPath shape_path(float x, float y, float width, float height, float radius);
VectorPath icon_sheet_path(float origin_x, float origin_y, float unit, float inset);

struct OutlineNode {
    std::string title;
    std::uint64_t page = 0;
    float y = 0;  // top of the view: max(entry y - 12, 0)
    bool open = false;
    std::vector<OutlineNode> children;
};

// The nodes of one level from `cursor` on: every entry owns the entries after
// it of a greater level, up to the next one of its own level or less.
std::vector<OutlineNode> build_outline(const std::vector<OutlineEntry>& entries, std::size_t& cursor,
                                       std::uint8_t minimum_level);

// The part of a page: the last of `part_starts` whose first page is not after
// it, clamped to the titles; 0 when none.
std::size_t page_part(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& part_starts, std::uint64_t page,
                      std::size_t title_count);

// Whether a page goes without the running header.
bool page_has_no_header(const std::vector<std::uint64_t>& header_free_pages, std::uint64_t page);

// The text whole when it fits, else its longest start that fits with "…".
std::string shorten_to_width(const ReportFonts& fonts, std::string_view text, std::uint16_t font, float size,
                             float width);

}  // namespace vantorel
