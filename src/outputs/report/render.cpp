/*
 * Lays out one comparison in reading order: cover, change groups, body, then the list of changes.
 * The groups link to places that are known only after the body is drawn, so their pages are
 * measured, left blank, and filled at the end. The positions returned by the body drawing feed
 * both the list of changes and the final groups. The margin notes are set on the shared writer
 * before anything is drawn and cleared on the way out.
 */
#include "outputs/report/render.h"

#include <fmt/format.h>

#include "document/view/changes.h"
#include "document/view/view.h"
#include "outputs/report/change_list.h"
#include "outputs/report/cover.h"
#include "outputs/report/rationale.h"
#include "outputs/report/redline_pages.h"
#include "outputs/report/slide_text.h"

namespace vantorel {

namespace {

// Strips the space and the ASCII control range from tab to carriage return; a text of nothing but
// blanks comes out empty.
std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

// "v3 · final" gives "since v3"; a caption without the spaced dot is used whole.
std::string since_note(std::string_view caption) {
    const std::size_t cut = caption.find(" \u00B7 ");
    if (cut != std::string_view::npos) caption = caption.substr(0, cut);
    return fmt::format("since {}", trim(caption));
}

std::vector<std::optional<std::string>> change_since_notes(const ReportComparison& comparison,
                                                           std::size_t change_count) {
    std::vector<std::optional<std::string>> notes;
    // An empty list means the comparison carries no marks at all, whereas a sized list with empty
    // slots means that single changes have none.
    if (!comparison.since) return notes;
    notes.resize(change_count);
    // The marks may be fewer than the changes, and an index may lie past the captions; in both
    // cases the note stays unset.
    for (std::size_t k = 0; k < change_count && k < comparison.since->size(); ++k) {
        const auto& index = (*comparison.since)[k];
        if (index && comparison.earlier_captions && *index < comparison.earlier_captions->size())
            notes[k] = since_note((*comparison.earlier_captions)[*index]);
    }
    return notes;
}

void render_comparison(ReportWriter& writer, const DocumentFonts* document, const DisplayDocument& preview,
                       const std::vector<PlacedComment>& comments, const ChangeCounts& counts, const Review* review,
                       const ReportComparison& comparison, const ReportOptions& options) {
    if (review && review->entries.empty()) review = nullptr;
    const auto view_comments = [&] { return options.word_comments ? comments : std::vector<PlacedComment>{}; };
    // A report of the whole document shows its notes, changed or not.
    const ComparisonView view = build_view_model(preview, view_comments(), !options.changes_only);
    // Changes here are the numbered ones of the view, while the cover also gets counts of changed
    // blocks, which can differ.
    const std::size_t change_count = view.change_rows.size();
    writer.change_notes = change_since_notes(comparison, change_count);

    // Paragraphs and rows as the Changes line counts them: the parts of one paragraph count once.
    const std::size_t untracked_rows =
        comparison.untracked ? changed_block_count(preview.stories, *comparison.untracked) : 0;
    render_report_cover(writer, counts, change_count, changed_block_count(preview.stories), untracked_rows,
                        view.comments, review, comparison, options.changes_only, is_presentation(preview));
    // Taken after the cover, so this is the index of the first reserved page.
    const std::uint64_t pages_before = writer.pages.size();

    // The groups section stands before the body but links into it: its pages
    // are reserved now and drawn once the body has placed every change.
    std::uint64_t reserved = 0;
    if (review) {
        // The positions are still unknown, so default ones stand in; only the page count of this
        // drawing is kept.
        ReportWriter scratch = make_report_writer(writer.fonts);
        render_change_groups(scratch, preview, *review, std::vector<ChangePosition>(change_count));
        reserved = scratch.pages.size();
        append_blank_pages(writer, reserved);
    }

    std::vector<ChangePosition> positions = document ? render_redline_pages(writer, *document, view, review, options)
                                                     : render_slide_text(writer, view, review, options);
    if (document && options.changes_only && !word_pages_known(preview)) {
        // The pages of the body's own layout are those of the whole
        // document drawn: the changed paragraphs alone fill fewer.
        ReportWriter whole = make_report_writer(writer.fonts);
        whole.change_notes = writer.change_notes;
        ReportOptions all_rows = options;
        all_rows.changes_only = false;
        const std::vector<ChangePosition> drawn =
            render_redline_pages(whole, *document, build_view_model(preview, view_comments(), true), review, all_rows);
        // Only the document page is taken over; the rest of the position still refers to the pages
        // really in this report.
        for (std::size_t i = 0; i < positions.size() && i < drawn.size(); ++i)
            positions[i].document_page = drawn[i].document_page;
    }
    render_change_list(writer, preview, comparison, review, positions);

    if (reserved > 0) {
        ReportWriter scratch = make_report_writer(writer.fonts);
        render_change_groups(scratch, preview, *review, positions);
        fill_reserved_pages(writer, pages_before, reserved, std::move(scratch));
    }
    // The writer may go on to another comparison, whose changes must not pick up these notes.
    writer.change_notes.clear();
}

}  // namespace vantorel
