/*
 * Builds one PDF from several comparisons, with an overview in front that links to them. The
 * overview is drawn twice: once to learn how many pages to reserve, and again when the comparisons
 * have been drawn and their first pages are known. Entries keep their index throughout, so fonts,
 * outcomes, part numbers and running titles line up even where an unchanged document is left out
 * of the body. A lone comparison without a project name skips all this and is written as a plain
 * report.
 */
#include "outputs/report/several_reports.h"

#include <memory>

#include <fmt/format.h>

#include "document/view/changes.h"
#include "outputs/report/comparison_report.h"
#include "outputs/report/cover.h"
#include "outputs/report/pdf.h"
#include "outputs/report/render.h"

namespace vantorel {

namespace {

// Narrower by 50 points than the 461.28 of the block's link area, which leaves room on the right
// for the page label.
constexpr float kBlockWidth = 411.28f;
constexpr Rgb kFormattingTextColour = rgb(0x9D5D00);

// Counted as the overview labels it: changed paragraphs or rows.
std::size_t change_count(const ReportComparison& entry) { return changed_block_count(entry.preview.stories); }

// The caption wins over the plain name when there is one.
const std::string& original_name(const ReportComparison& entry) {
    return entry.original_caption ? *entry.original_caption : entry.original;
}

const std::string& revised_name(const ReportComparison& entry) {
    return entry.revised_caption ? *entry.revised_caption : entry.revised;
}

// Only 1 takes the singular, so zero reads "0 documents compared".
std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

// Draws one entry of the overview list. The lines are gathered and measured before anything is
// drawn, so that the block can move to a new page as a whole. `outcome` may be null; the page
// label and link appear only when it says the comparison is shown.
void draw_block(ReportWriter& writer, std::size_t number, const ReportComparison& entry, std::size_t changes,
                bool project, const EntryOutcome* outcome) {
    std::vector<StyledRun> lines;
    std::string title;
    if (project) {
        lines.push_back(make_run(fmt::format("{} compared with {}", revised_name(entry), original_name(entry)), 9,
                                 kBuiltinRegular, kSecondaryTextColour));
        title = fmt::format("{}. {}", number, entry.title ? *entry.title : entry.revised);
    } else {
        // The plain name gets its own line only when the title shows a different caption in its
        // place.
        if (entry.original_caption && *entry.original_caption != entry.original)
            lines.push_back(make_run(entry.original, 9, kBuiltinRegular, kSecondaryTextColour));
        title = fmt::format("{}. Compared with {}", number, original_name(entry));
    }
    // Without a project name an unchanged entry still has its own comparison in the report, so it
    // gets the ordinary line with zero counts.
    if (project && changes == 0) {
        lines.push_back(make_run(fmt::format("No changes since {}", original_name(entry)), 9.5f, kBuiltinItalic,
                                 kSecondaryTextColour));
    } else {
        lines.push_back(make_run(fmt::format("{} \u00B7 {} insertions, {} deletions, {} moves, {} formatting changes",
                                             plural(changes, "changed paragraph or row", "changed paragraphs or rows"),
                                             entry.counts.insertions, entry.counts.deletions, entry.counts.moves,
                                             entry.counts.formatting_changes),
                                 9.5f, kBuiltinRegular, kTextColour));
    }
    // Present captions are enough for this line, even if no change is marked with them; the counts
    // then read 0.
    if (entry.earlier_captions) {
        std::string joined;
        for (const auto& text : since_counts(entry)) {
            if (!joined.empty()) joined += ", ";
            joined += text;
        }
        lines.push_back(
            make_run(fmt::format("Changed after a newer version: {}", joined), 9.5f, kBuiltinRegular, kAccentColour));
    }
    if (entry.untracked) {
        std::uint64_t u = 0;
        // The flags stand for rows, so this can differ from the count of changed paragraphs or
        // rows above.
        for (bool flag : *entry.untracked) u += flag ? 1 : 0;
        if (u > 0)
            lines.push_back(
                make_run(fmt::format("{} changes made without tracking", plural(u, "row holds", "rows hold")), 9.5f,
                         kBuiltinRegular, kFormattingTextColour));
    }
    if (!project)
        lines.push_back(make_run(fmt::format("Read this if you last reviewed {}.", original_name(entry)), 9.5f,
                                 kBuiltinItalic, kSecondaryTextColour));

    const ReportFonts& fonts = *writer.fonts;
    const bool shown = outcome && outcome->shown;
    const StyledRun title_run = make_run(title, 11, kBuiltinBold, shown ? kAccentColour : kTextColour);
    // The 16 points are 8 of space above the title and 8 below the last line.
    float height = text_height(fonts, title_run, kBlockWidth, 11) + 16;
    for (const auto& line : lines) height += text_height(fonts, line, kBlockWidth, line.size);

    ensure_page_room(writer, height);
    const float y0 = writer.y;
    // Read after the room was made, because that call may have started a new page.
    const std::uint64_t page = writer.pages.size() - 1;
    writer.y = y0 + 8;
    draw_paragraph_text(writer, {title_run}, 76, kBlockWidth, 11);
    for (const auto& run : lines) {
        for (const ReportLine& line :
             collect_laid_lines(layout_lines(fonts, {run}, LineWidths{kBlockWidth, kBlockWidth, 0, 0}))) {
            const float h = 1.3f * (line.size > 0 ? line.size : run.size);
            ensure_page_room(writer, h);
            draw_text_line(writer, line, 76, writer.y, run.size);
            writer.y += h;
        }
    }
    writer.y = y0 + height;
    if (shown) {
        // Pages are held from 0 and shown from 1: first page 4 reads "p. 5".
        const std::string label = fmt::format("p. {}", outcome->first_page + 1);
        LayoutStyle style;
        style.size = 9.5f;
        style.font = kBuiltinRegular;
        const float width = text_width(fonts, style, label);
        // The block's own page: a block taller than a page leaves its label and link at its start.
        auto& items = writer.pages[page].items;
        items.emplace_back(std::in_place_type<page_item::Text>, page_item::Text{label, kContentRight - width, y0 + 19,
                                                                                9.5f, kBuiltinRegular, kAccentColour});
        items.emplace_back(std::in_place_type<page_item::LinkArea>,
                           page_item::LinkArea{outcome->first_page, outcome->y, 76, y0, 461.28f, height});
    }
    push_page_item(writer, page_item::Line{76, writer.y, kContentRight, writer.y, 0.6f, kRuleColour});
}

}  // namespace

// In a project an unchanged document is only listed in the overview; without a project name every
// entry has its comparison in the report.
bool is_reported(const ReportComparison& entry, const std::optional<std::string>& project_name) {
    return !project_name || change_count(entry) > 0;
}

std::vector<EntryOutcome> provisional_outcomes(const std::vector<ReportComparison>& entries,
                                               const std::optional<std::string>& project_name) {
    std::vector<EntryOutcome> outcomes;
    outcomes.reserve(entries.size());
    for (const auto& entry : entries) outcomes.push_back(EntryOutcome{is_reported(entry, project_name), 0, 0});
    return outcomes;
}

// Gives one slot per entry, in the same order, so callers can index it alongside the entries.
// Loading adds to `fonts`, so this has to run while the font set can still be changed.
std::vector<std::optional<DocumentFonts>> entry_fonts(const std::vector<ReportComparison>& entries,
                                                      const std::optional<std::string>& project_name,
                                                      ReportFonts& fonts) {
    std::vector<std::optional<DocumentFonts>> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) {
        // A slot stays empty for an unreported entry, which is not drawn, and for a presentation,
        // whose body is drawn as slide text.
        if (is_reported(entry, project_name) && !is_presentation(entry.preview)) {
            // The entries outlive the fonts, which live only for the report.
            out.push_back(load_report_fonts(
                std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &entry.preview), fonts));
        } else {
            out.push_back(std::nullopt);
        }
    }
    return out;
}

// One text per earlier caption, in caption order. With captions v2 and v3 and the marks 0, 1, 1
// and none, the result is "1 since v2" and "2 since v3".
std::vector<std::string> since_counts(const ReportComparison& entry) {
    std::vector<std::string> out;
    if (!entry.earlier_captions) return out;
    for (std::size_t c = 0; c < entry.earlier_captions->size(); ++c) {
        std::size_t n = 0;
        // Unmarked changes count for no caption, and a caption nobody points to is still listed
        // with 0.
        if (entry.since)
            for (const auto& index : *entry.since) n += index && *index == c ? 1 : 0;
        out.push_back(fmt::format("{} since {}", n, (*entry.earlier_captions)[c]));
    }
    return out;
}

// Runs once for measuring and once for real. The wording and order come from the entries alone;
// `outcomes` decides only the title colour, the page label and the link, so the page count can be
// reserved from the first run.
void render_overview(ReportWriter& writer, const std::vector<ReportComparison>& entries,
                     const std::optional<std::string>& project_name, const std::vector<EntryOutcome>& outcomes) {
    start_page(writer);
    writer.outline.push_back(OutlineEntry{"Overview", writer.pages.size() - 1, writer.y, 0});
    push_page_item(writer, page_item::Icon{76, writer.y - 2, 16});
    push_page_item(writer, page_item::Text{"COMPARISON REPORT", 98, writer.y + 9, 9, kBuiltinBold, kAccentColour});
    writer.y += 22;

    std::vector<std::size_t> counts;
    counts.reserve(entries.size());
    std::size_t unchanged = 0;
    std::uint64_t total = 0;
    for (const auto& entry : entries) {
        // Kept per entry, as the blocks further down need the same numbers and counting walks the
        // document.
        counts.push_back(change_count(entry));
        unchanged += counts.back() == 0 ? 1 : 0;
        total += counts.back();
    }
    const std::size_t n = entries.size();
    // The first entry's date stands for the whole report.
    const std::string date = entries.empty() ? std::string() : entries.front().date;
    const bool project = project_name.has_value();

    std::string heading, second, description, section;
    if (!project) {
        heading = entries.empty() ? std::string() : entries.front().revised;
        second = fmt::format("compared with {} earlier versions", n);
        description = fmt::format(
            "Compared {}. This report holds one complete comparison for each earlier version, newest first, each "
            "with its own cover, redline, numbering and list of changes. Read the comparison with the version you "
            "last reviewed; changes made after a newer version are marked with it.",
            date);
        section = "Comparisons in this report";
    } else {
        heading = *project_name;
        second = plural(n, "document compared", "documents compared");
        description = fmt::format(
            "Compared {}. This report holds one complete comparison for each document that changed, each with its "
            "own cover, redline, numbering and list of changes.",
            date);
        // One unchanged document gives "1 document has no changes and is listed here only."; two
        // give "2 documents have no changes and are listed here only."
        if (unchanged > 0)
            description +=
                fmt::format(" {} no changes and {} listed here only.",
                            plural(unchanged, "document has", "documents have"), unchanged == 1 ? "is" : "are");
        section = "Documents in this report";
    }
    draw_paragraph_text(writer, {make_run(heading, 22, kBuiltinBold, kTextColour)}, 76, 461.28f, 22);
    draw_paragraph_text(writer, {make_run(second, 13, kBuiltinRegular, kSecondaryTextColour)}, 76, 461.28f, 13);
    writer.y += 12;
    draw_paragraph_text(writer, {make_run(description, 10.5f, kBuiltinRegular, kTextColour)}, 76, 461.28f, 10.5f);
    // The total covers changed documents only: of 3 documents with 4, 0 and 2 changes it reads "6
    // changed paragraphs or rows in 2 documents."
    if (project) {
        writer.y += 6;
        draw_paragraph_text(
            writer,
            {make_run(fmt::format("In all: {} in {}.",
                                  plural(total, "changed paragraph or row", "changed paragraphs or rows"),
                                  plural(n - unchanged, "document", "documents")),
                      10.5f, kBuiltinBold, kTextColour)},
            76, 461.28f, 10.5f);
    }
    writer.y += 18;
    draw_subheading(writer, section);
    push_page_item(writer, page_item::Line{76, writer.y, kContentRight, writer.y, 0.6f, kRuleColour});

    // Numbers follow the entry's place in the list, from 1, and match those of the outline titles
    // in a project.
    for (std::size_t j = 0; j < entries.size(); ++j)
        draw_block(writer, j + 1, entries[j], counts[j], project, j < outcomes.size() ? &outcomes[j] : nullptr);
}

// Writes the whole report and returns the PDF bytes, or the first error met. The order matters:
// fonts are loaded, overview pages reserved, comparisons drawn, and only then is the overview
// filled in, since it needs their page numbers.
Result<std::vector<std::uint8_t>> build_report(const std::vector<ReportComparison>& entries,
                                               const std::optional<std::string>& project_name,
                                               const ReportOptions& options) {
    if (entries.empty()) return fail("there is nothing to compare");
    // A project with a single document does not take this way out, so it still gets its overview.
    if (entries.size() == 1 && !project_name) {
        const auto& entry = entries.front();
        return write_comparison_report(entry.preview, entry.comments, entry.counts,
                                       entry.review ? &*entry.review : nullptr, entry, options);
    }
    // Checked for all entries first, including those only listed, so that a failure comes before
    // any font is loaded or page drawn.
    for (const ReportComparison& entry : entries) VANTOREL_TRY(check_report_words(entry.preview));
    VANTOREL_ASSIGN_OR_RETURN(auto loaded, load_builtin_fonts());
    // Must come before the move below: it adds the documents' fonts to the set, which is shared as
    // constant from then on.
    const auto documents = entry_fonts(entries, project_name, loaded);
    auto fonts = std::make_shared<const ReportFonts>(std::move(loaded));
    const bool project = project_name.has_value();

    ReportWriter writer = make_report_writer(fonts);
    writer.several_comparisons = true;
    writer.since_notes_shown = !project;

    std::uint64_t reserved = 0;
    {
        ReportWriter scratch = make_report_writer(fonts);
        render_overview(scratch, entries, project_name, provisional_outcomes(entries, project_name));
        // Only the number of pages is kept from this drawing.
        reserved = scratch.pages.size();
    }
    // The blank pages go in before any comparison, so the page numbers recorded from here on are
    // already final.
    append_blank_pages(writer, reserved);
    // Part 0 is the overview, starting on page 0; entry j becomes part j + 1.
    writer.part_starts.emplace_back(0, 0);

    // Sized to all entries, so a skipped one keeps a default outcome and the later ones keep their
    // index.
    std::vector<EntryOutcome> outcomes(entries.size());
    for (std::size_t j = 0; j < entries.size(); ++j) {
        const ReportComparison& entry = entries[j];
        const std::uint64_t part = j + 1;
        // The part number is not closed up after a skipped entry: if document 2 is unchanged,
        // document 3 is still part 3, as in the overview.
        if (project && !is_reported(entry, project_name)) continue;
        // The next page to be added, taken before drawing, is where this comparison starts.
        const std::uint64_t first = writer.pages.size();
        const std::size_t outline_at = writer.outline.size();
        writer.part_starts.emplace_back(first, part);
        render_comparison(writer, documents[j] ? &*documents[j] : nullptr, entry.preview, entry.comments, entry.counts,
                          entry.review ? &*entry.review : nullptr, entry, options);
        outcomes[j] = EntryOutcome{true, first, kContentTop};
        // Moves the outline entries this comparison added one level down, to make room for its
        // title above them.
        for (std::size_t o = outline_at; o < writer.outline.size(); ++o) writer.outline[o].level += 1;
        const std::string title = project ? fmt::format("{}. {}", part, entry.title ? *entry.title : entry.revised)
                                          : fmt::format("Compared with {}", original_name(entry));
        // Inserted after the drawing but placed before the comparison's own entries, so these nest
        // under it.
        writer.outline.insert(writer.outline.begin() + static_cast<std::ptrdiff_t>(outline_at),
                              OutlineEntry{title, first, kContentTop, 0});
    }
    // Put at the front because no page comes before the overview's first one.
    writer.header_free_pages.insert(writer.header_free_pages.begin(), 0);

    {
        // Same layout as the measuring pass, now with the real pages and link targets, so it fits
        // the reserved pages.
        ReportWriter scratch = make_report_writer(fonts);
        render_overview(scratch, entries, project_name, outcomes);
        fill_reserved_pages(writer, 0, reserved, std::move(scratch));
    }

    // Indexed by part number: the overview's titles first, then one per entry, skipped ones
    // included, or later parts would get the wrong header.
    std::vector<RunningTitles> titles;
    titles.reserve(entries.size() + 1);
    const ReportComparison& front = entries.front();
    if (project) {
        titles.push_back(RunningTitles{
            fmt::format("{}: {}", *project_name, plural(entries.size(), "document compared", "documents compared")),
            front.date, "Vantorel comparison report", fmt::format("Comparison of {}", *project_name)});
    } else {
        titles.push_back(RunningTitles{
            fmt::format("{} compared with {} earlier versions", front.revised, entries.size()), front.date,
            "Vantorel comparison report", fmt::format("Comparison of {} with earlier versions", front.revised)});
    }
    for (const auto& entry : entries) {
        std::string header = fmt::format("{} compared with {}", entry.revised, original_name(entry));
        if (project && entry.title) header = fmt::format("{}: {}", *entry.title, header);
        titles.push_back(RunningTitles{std::move(header), entry.date, "Vantorel comparison report", ""});
    }
    return write_report_pdf(writer, *fonts, titles);
}

}  // namespace vantorel
