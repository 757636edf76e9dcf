/*
 * Checks the text of a comparison, loads its fonts, draws the report and returns the PDF as bytes.
 * The word check runs before fonts are loaded, so a rejected document costs no layout work. The
 * writer and the PDF step share one font set, which must be complete before it is frozen behind a
 * const pointer.
 */
#include "outputs/report/comparison_report.h"

#include <memory>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "outputs/report/block_layout.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/pdf.h"
#include "outputs/report/render.h"

namespace vantorel {

Status check_report_words(const DisplayDocument& preview) {
    std::vector<const DisplayParagraph*> paragraphs;
    for (const Story& story : preview.stories) paragraph_blocks(story.blocks, paragraphs);
    for (const DisplayParagraph* paragraph : paragraphs) {
        std::size_t word = 0;  // characters, a word running on across runs
        for (const DisplayRun& run : paragraph->runs) {
            for (const char c : run.text) {
                const auto byte = static_cast<unsigned char>(c);
                // Tab, line break and space end a word; a no-break space is two bytes above this
                // range and counts as one character of the word.
                if (byte <= ' ') {
                    word = 0;
                } else if ((byte & 0xC0) != 0x80 && ++word > kReportWordLimit) {
                    return fail(
                        fmt::format("a word of more than {} characters is too long for the report", kReportWordLimit));
                }
            }
        }
    }
    return {};
}

Result<std::vector<std::uint8_t>> write_comparison_report(const DisplayDocument& preview,
                                                          const std::vector<PlacedComment>& comments,
                                                          const ChangeCounts& counts, const Review* review,
                                                          const ReportComparison& comparison,
                                                          const ReportOptions& options) {
    VANTOREL_TRY(check_report_words(preview));
    auto fonts = load_builtin_fonts();
    if (!fonts) return fail(std::move(fonts.error()));
    std::optional<DocumentFonts> document;
    // For a presentation `document` stays empty, and the renderer receives null in place of
    // document fonts.
    if (!is_presentation(preview)) {
        // The preview outlives the fonts, which live only for this call.
        document = load_report_fonts(std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &preview), *fonts);
    }
    // The move comes after the document's faces are loaded, since that step takes the set by
    // mutable reference.
    auto shared = std::make_shared<const ReportFonts>(std::move(*fonts));
    ReportWriter writer = make_report_writer(shared);
    render_comparison(writer, document ? &*document : nullptr, preview, comments, counts, review, comparison, options);
    const std::vector<RunningTitles> titles{RunningTitles{
        fmt::format("{} compared with {}", comparison.revised, comparison.original),
        comparison.date,
        "Vantorel comparison report",
        fmt::format("Comparison of {} with {}", comparison.revised, comparison.original),
    }};
    return write_report_pdf(writer, *shared, titles);
}

}  // namespace vantorel
