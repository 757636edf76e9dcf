/*
 * Builds the memo's Word form as WordprocessingML text and writes a memo to disk as .docx or PDF.
 * memo_docx appends the strings returned by the paragraph builders to one body in reading order,
 * ends it with the page setup and passes it, with the styles part, to word_package_bytes. The
 * style ids it gives the builders must be defined in memo_styles_part; the two are tied only by
 * these strings. An export composes the memo, checks the target path, renders in memory and only
 * then writes. text_blocks, which splits notes and rationales into paragraphs, also serves the PDF
 * writer.
 */
#include "outputs/key_changes/memo_docx.h"

#include <fmt/format.h>

#include "outputs/key_changes/memo_pdf.h"
#include "outputs/key_changes/word_package.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "support/base/text_rules.h"
#include "support/xml/xml.h"

namespace vantorel {

namespace {

// Returns the inside of a w:rPr, with its children in the order the schema asks for: strike,
// color, u. The colours are the ones memo_pdf.cpp draws with, so a change of colour belongs in
// both files.
std::string_view mark_properties(RevisionMark mark) {
    switch (mark) {
    case RevisionMark::Inserted: return "<w:color w:val=\"1F4FBF\"/><w:u w:val=\"single\"/>";
    case RevisionMark::Deleted: return "<w:strike/><w:color w:val=\"B3261E\"/>";
    case RevisionMark::MovedFrom: return "<w:strike/><w:color w:val=\"2E7D32\"/>";
    case RevisionMark::MovedTo: return "<w:color w:val=\"2E7D32\"/><w:u w:val=\"double\"/>";
    case RevisionMark::None: break;
    }
    // An unchanged piece gets an empty string, on which memo_runs leaves out the w:rPr element.
    return {};
}

// Marks words the memo adds to an excerpt, so that they don't read as document text. The Aside
// style repeats the same properties.
constexpr std::string_view kAsideProperties = "<w:i/><w:color w:val=\"5F5F5F\"/>";

// Leaves the w:p element open: the caller appends the runs and then "</w:p>". The style id goes in
// unescaped, so it must be a plain identifier.
std::string paragraph_start(std::string_view style) {
    return fmt::format("<w:p><w:pPr><w:pStyle w:val=\"{}\"/></w:pPr>", style);
}

// Falls back to the change's number when no clause is known, so the label column is not left
// blank: number 7 without a clause gives "Change 7".
std::string change_label(const MemoChange& change) {
    return change.clause.empty() ? fmt::format("Change {}", change.number) : change.clause;
}

// A style: `type` paragraph, the children already written.
std::string style(std::string_view id, std::string_view inside, bool is_default = false) {
    // Id and children are inserted as they stand, so they must be well-formed XML already. The
    // default flag marks the style Word gives to paragraphs that name none; one style alone may
    // carry it.
    return fmt::format("<w:style w:type=\"paragraph\"{} w:styleId=\"{}\">{}</w:style>",
                       is_default ? " w:default=\"1\"" : "", id, inside);
}

// Word counts font sizes in half points, so size(22) is 11 points. w:szCs repeats the size for
// complex scripts, which ignore w:sz.
std::string size(int half_points) { return fmt::format("<w:sz w:val=\"{0}\"/><w:szCs w:val=\"{0}\"/>", half_points); }

// `before` is in twentieths of a point, so 360 is 18 points, and `level` counts from 0, so heading
// 1 has level 0. keepNext holds the heading on the page of the paragraph after it, and keepLines
// keeps a wrapped heading together.
std::string heading_style(std::string_view id, std::string_view name, int before, int level, std::string_view colour,
                          int half_points) {
    return style(id, fmt::format("<w:name w:val=\"{}\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>"
                                 "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/>"
                                 "<w:spacing w:before=\"{}\" w:after=\"80\"/><w:outlineLvl w:val=\"{}\"/></w:pPr>"
                                 "<w:rPr><w:b/><w:color w:val=\"{}\"/>{}</w:rPr>",
                                 name, before, level, colour, size(half_points)));
}

// `paragraph` and `run` are the insides of w:pPr and w:rPr. An empty `run` leaves an empty w:rPr,
// and the text then looks as in Normal.
std::string memo_style(std::string_view id, std::string_view name, std::string_view paragraph, std::string_view run) {
    return style(id, fmt::format("<w:name w:val=\"{}\"/><w:basedOn w:val=\"Normal\"/><w:qFormat/>"
                                 "<w:pPr>{}</w:pPr><w:rPr>{}</w:rPr>",
                                 name, paragraph, run));
}

}  // namespace

// Writes one run per line of the text, since a newline inside w:t would show as a mere space.
// "a\nb" becomes two runs, the second opening with a w:br. Empty text still gives one run with an
// empty w:t.
std::string memo_runs(std::string_view text, std::string_view properties) {
    std::string out;
    bool first = true;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (line.ends_with('\r')) line.remove_suffix(1);
        out += "<w:r>";
        // w:rPr has to be the first child of its run, ahead of the break and the text.
        if (!properties.empty()) fmt::format_to(std::back_inserter(out), "<w:rPr>{}</w:rPr>", properties);
        if (!first) out += "<w:br/>";
        // Without xml:space="preserve" Word would drop spaces at the ends of a run, and words of
        // neighbouring excerpt pieces would run together. The text is escaped here, so callers
        // pass it raw.
        fmt::format_to(std::back_inserter(out), "<w:t xml:space=\"preserve\">{}</w:t></w:r>", xml_text(line));
        first = false;
        // The test comes after the run is written, so the last line is not lost. Text ending in a
        // newline yields one more run, holding a break and no text.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::string memo_paragraph(std::string_view style_id, std::string_view text, std::string_view properties) {
    return paragraph_start(style_id) + memo_runs(text, properties) + "</w:p>";
}

// Newlines in the text become line breaks within this one paragraph; callers that want separate
// paragraphs split the text with text_blocks first.
std::string labelled_paragraph(std::string_view style_id, std::string_view label, std::string_view text) {
    return paragraph_start(style_id) + memo_runs(std::string(label) + ": ", "<w:b/>") + memo_runs(text, {}) + "</w:p>";
}

// A null label means no label column, as for the excerpt of a decision. The pieces are joined
// without a separator, so the spaces between words must be part of their texts.
std::string excerpt_paragraph(std::string_view style_id, const std::string* label,
                              const std::vector<ExcerptPiece>& pieces, bool formatting_only) {
    std::string out = paragraph_start(style_id);
    if (label) out += memo_runs(*label + "\t", "<w:b/>");
    for (const ExcerptPiece& piece : pieces) out += memo_runs(piece.text, mark_properties(piece.mark));
    if (formatting_only) out += memo_runs(" (formatting changed)", kAsideProperties);
    out += "</w:p>";
    return out;
}

// Spacing is in twentieths of a point, so 120 after a paragraph is 6 points. With lineRule "auto"
// the line value is in 240ths of a line: 264 / 240 gives 1.1 lines.
std::string memo_styles_part() {
    std::string out = fmt::format(
        "{}<w:styles xmlns:w=\"{}\"><w:docDefaults><w:rPrDefault><w:rPr>"
        "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/>"
        "{}<w:lang w:val=\"en-GB\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\" w:line=\"264\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
        "</w:docDefaults>",
        kExportXmlDeclaration, kWordMainNamespace, size(22));
    // The other styles are based on Normal and take from it, and from the document defaults,
    // whatever they don't set themselves.
    out += style("Normal", "<w:name w:val=\"Normal\"/><w:qFormat/>", true);
    out += style("Title", fmt::format("<w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>"
                                      "<w:qFormat/><w:pPr><w:spacing w:after=\"60\"/></w:pPr><w:rPr><w:b/>{}</w:rPr>",
                                      size(36)));
    out += style("Subtitle",
                 "<w:name w:val=\"Subtitle\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>"
                 "<w:qFormat/><w:pPr><w:spacing w:after=\"40\"/></w:pPr>"
                 "<w:rPr><w:color w:val=\"595959\"/></w:rPr>");
    out += memo_style("Lead", "Memo Lead", "<w:spacing w:after=\"240\"/>", "<w:color w:val=\"595959\"/>");
    out += heading_style("Heading1", "heading 1", 360, 0, "0067C0", 28);
    out += heading_style("Heading2", "heading 2", 240, 1, "1B1B1B", 24);
    out += heading_style("Heading3", "heading 3", 200, 2, "1B1B1B", 22);
    // The left indent and the hanging indent are equal, so the first line starts at the margin
    // with the label while wrapped lines start at 2268 twentieths of a point, about 4 cm. The tab
    // stop stands at the same place; the three values must change together.
    out += memo_style("Change", "Memo Change",
                      "<w:tabs><w:tab w:val=\"left\" w:pos=\"2268\"/></w:tabs><w:spacing w:after=\"80\"/>"
                      "<w:ind w:left=\"2268\" w:hanging=\"2268\"/>",
                      size(20));
    out += memo_style("Excerpt", "Memo Excerpt", "<w:spacing w:after=\"80\"/><w:ind w:left=\"284\"/>", size(20));
    out += memo_style("Detail", "Memo Detail", "<w:spacing w:after=\"80\"/><w:ind w:left=\"284\"/>", "");
    // Indented by the same 2268 as Change, so a note stands under the excerpt it belongs to.
    out += memo_style("Note", "Memo Note", "<w:spacing w:after=\"80\"/><w:ind w:left=\"2268\"/>", "<w:i/>" + size(20));
    // The border width is in eighths of a point, so 18 draws a bar of 2.25 points. The schema
    // wants w:pBdr ahead of w:spacing and w:ind.
    out += memo_style("Rationale", "Memo Rationale",
                      "<w:pBdr><w:left w:val=\"single\" w:sz=\"18\" w:space=\"8\" w:color=\"0067C0\"/></w:pBdr>"
                      "<w:spacing w:before=\"60\" w:after=\"120\"/><w:ind w:left=\"284\"/>",
                      "");
    out += memo_style("Aside", "Memo Aside", "<w:spacing w:after=\"80\"/><w:ind w:left=\"284\"/>",
                      "<w:i/><w:color w:val=\"5F5F5F\"/>");
    out += "</w:styles>";
    return out;
}

// Sections whose lists are empty are left out together with their headings. The order of the
// sections matches memo_pdf, so both forms of a memo read alike.
Result<std::string> memo_docx(const KeyChangesMemo& memo) {
    std::string body = memo_paragraph("Title", memo.title);
    if (!memo.subtitle.empty()) body += memo_paragraph("Subtitle", memo.subtitle);
    body += memo_paragraph("Lead", memo.compared);
    body += memo_paragraph("Normal", memo.lead);

    if (!memo.decisions.empty()) {
        body += memo_paragraph("Heading1", "Decisions needed");
        for (std::size_t i = 0; i < memo.decisions.size(); ++i) {
            const MemoDecision& decision = memo.decisions[i];
            // Decisions are numbered by their place in the memo, from 1: the one at index 0 is
            // headed "1. ...".
            body += memo_paragraph("Heading3", decision_heading(i + 1, decision));
            if (!decision.clause.empty() && !decision.topic.empty())
                body += labelled_paragraph("Detail", "Clause", decision.clause);
            if (!decision.excerpt.empty()) body += excerpt_paragraph("Excerpt", nullptr, decision.excerpt, false);
            if (!decision.their_position.empty())
                body += labelled_paragraph("Detail", "Their position", decision.their_position);
            if (!decision.our_position.empty())
                body += labelled_paragraph("Detail", "Our position", decision.our_position);
            // A blank note yields no blocks and so no paragraph.
            for (const std::string& block : text_blocks(decision.note)) body += memo_paragraph("Detail", block);
            if (decision.this_round) {
                body += memo_paragraph("Aside", *decision.this_round == LinkRole::Raised ? "Raised in this round."
                                                                                         : "Resolved in this round.");
            }
        }
    }

    if (!memo.themes.empty()) {
        body += memo_paragraph("Heading1", "Key changes");
        for (const MemoTheme& theme : memo.themes) {
            body += memo_paragraph("Heading2", theme.theme);
            for (const MemoGroup& group : theme.groups) {
                body += memo_paragraph("Heading3", group.title);
                for (const MemoChange& change : group.changes) {
                    // Kept in a variable because excerpt_paragraph takes the label by pointer,
                    // where null stands for no label.
                    const std::string label = change_label(change);
                    body += excerpt_paragraph("Change", &label, change.excerpt, change.formatting_only);
                }
                const std::vector<std::string> blocks = text_blocks(group.rationale);
                for (std::size_t b = 0; b < blocks.size(); ++b) {
                    // Only the first block carries the "Why" label; the later ones share its style
                    // and so its bar and indent.
                    body += b == 0 ? labelled_paragraph("Rationale", "Why", blocks[b])
                                   : memo_paragraph("Rationale", blocks[b]);
                }
            }
            // The subheading separates ungrouped changes from the groups above them. In a theme
            // without groups they follow the theme's heading directly.
            if (!theme.changes.empty() && !theme.groups.empty()) body += memo_paragraph("Heading3", "Other changes");
            for (const MemoChange& change : theme.changes) {
                const std::string label = change_label(change);
                body += excerpt_paragraph("Change", &label, change.excerpt, change.formatting_only);
                for (const std::string& block : text_blocks(change.note)) body += memo_paragraph("Note", block);
            }
        }
    }

    // Apart: an issue raised and still open is no point resolved.
    for (const LinkRole role : {LinkRole::Raised, LinkRole::Resolved}) {
        // Starts afresh for each role and lets the first matching item write the heading, so a
        // role without items leaves no heading. Within a role the items keep the memo's order.
        bool headed = false;
        for (const RaisedOrResolved& item : memo.raised_or_resolved) {
            if (item.role != role) continue;
            if (!headed) body += memo_paragraph("Heading1", raised_or_resolved_heading(role));
            headed = true;
            body += memo_paragraph("Change", raised_or_resolved_line(item));
        }
    }

    // w:sectPr has to be the last child of the body, so nothing may be appended after it. The page
    // is 11906 by 16838 twentieths of a point, which is A4 upright, with margins of 1417, about
    // 2.5 cm.
    body +=
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
        "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" "
        "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    return word_package_bytes(body, memo_styles_part(), memo.title);
}

// The extension is checked before anything is rendered, and the bytes are complete before the file
// is touched, so a failure in either step leaves an existing file as it was.
Status write_key_changes_memo(const KeyChangesMemo& memo, const std::filesystem::path& path) {
    const Result<MemoFormat> format = memo_format(path);
    if (!format) return std::unexpected(format.error());
    Result<std::string> bytes = *format == MemoFormat::Docx ? memo_docx(memo) : memo_pdf(memo);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return write_file_atomically(path, std::move(*bytes));
}

Result<KeyChangesMemo> export_key_changes_memo(const Project& project, const VersionComparison& comparison,
                                               const IssueList& issues, std::optional<std::string_view> status,
                                               const std::filesystem::path& path) {
    auto memo = build_key_changes_memo(project, comparison, issues, status);
    if (!memo) return memo;
    // Tested before the write, since afterwards the version's file would already be replaced. The
    // document returned is named in the message.
    if (auto document = document_of_version_file(project, path))
        return fail(
            fmt::format("the key-changes memo would overwrite a version of {}; choose another file", *document));
    VANTOREL_TRY(write_key_changes_memo(*memo, path));
    return memo;
}

// Splits only where two "\n" stand side by side: "a\n\nb" gives two blocks, while "a\n \nb" and
// "a\r\n\r\nb" stay one. Single newlines remain inside a block for the callers to lay out. Blank
// text gives an empty list.
std::vector<std::string> text_blocks(std::string_view text) {
    std::vector<std::string> blocks;
    const std::string trimmed = trim_whitespace(text);
    for (std::size_t start = 0;;) {
        const std::size_t end = trimmed.find("\n\n", start);
        std::string piece = trim_whitespace(
            std::string_view(trimmed).substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Three newlines in a row leave one at the start of the next piece, which the trim
        // removes; four leave an empty piece between the blocks, which is dropped here.
        if (!piece.empty()) blocks.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return blocks;
}

}  // namespace vantorel
