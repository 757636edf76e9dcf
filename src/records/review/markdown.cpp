/*
 * Builds the Markdown brief as one growing string: title and summary, then groups, then one
 * section for each tag in use, then untagged entries. Changes are addressed by their position in
 * the list that changed_blocks gives for the preview, and both public writers build that list
 * themselves, so they must get the same preview for the numbers to agree. Quoted document text
 * goes through markdown_paragraph_text, which escapes it and keeps each paragraph on one line.
 */
#include "records/review/markdown.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "document/view/changes.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// Any other mark, None included, falls on the deleted side, so callers rule out None first.
bool inserted_side(RevisionMark mark) { return mark == RevisionMark::Inserted || mark == RevisionMark::MovedTo; }

// A backslash before each character that Markdown reads as emphasis, code,
// a link or raw HTML.
std::string escape_markdown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is enough for UTF-8, where the bytes of longer characters never equal an
    // ASCII one. For example, a*b becomes a\*b.
    for (const char c : text) {
        if (c == '\\' || c == '*' || c == '_' || c == '~' || c == '`' || c == '[' || c == ']' || c == '<' || c == '>')
            out += '\\';
        out += c;
    }
    return out;
}

// The paragraphs a change quotes: its paragraph, or every paragraph of its
// row's cells, cell by cell.
std::vector<const DisplayParagraph*> change_paragraphs(const BlockChange& change) {
    std::vector<const DisplayParagraph*> out;
    if (const DisplayParagraph* paragraph = change.target.paragraph()) {
        out.push_back(paragraph);
    } else if (const DisplayRow* row = change.target.row()) {
        for (const DisplayCell& cell : row->cells) paragraph_blocks(cell.blocks, out);
    }
    return out;
}

void quote_change(std::string& out, const BlockChange& change) {
    for (const DisplayParagraph* paragraph : change_paragraphs(change))
        out += fmt::format("> {}\n", markdown_paragraph_text(*paragraph));
}

// The trimmed text's lines, a carriage return before a line feed dropped.
std::vector<std::string> note_lines(std::string_view note) {
    std::vector<std::string> lines;
    // A view into the note; the lines are copied out of it as strings. A text that trims to
    // nothing still gives one empty line.
    std::string_view rest = trim_whitespace_view(note);
    while (true) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // Must come before the prefix is removed: npos + 1 wraps to 0, so the last line would be
        // read again without end.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view plural(std::size_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

}  // namespace

std::string markdown_paragraph_text(const DisplayParagraph& paragraph) {
    std::string out;
    // Tells whether the paragraph mark needs a pilcrow of its own. An inserted paragraph whose
    // runs are all inserted shows only its bold words, while an inserted mark after unchanged
    // words adds a bold pilcrow. Without runs there are no words to show the change, so this
    // starts as true.
    bool other_mark = paragraph.runs.empty();
    for (const DisplayRun& run : paragraph.runs) {
        if (run.mark != paragraph.mark) other_mark = true;
        std::string text = run.text;
        // A line feed left in the text would end the quoted line and put the rest outside the
        // quote.
        std::replace(text.begin(), text.end(), '\t', ' ');
        std::replace(text.begin(), text.end(), '\n', ' ');
        // Blank text gets no markers, since Markdown needs something other than white space
        // between them to read emphasis.
        if (run.mark == RevisionMark::None || is_blank_text(text)) {
            out += escape_markdown(text);
            continue;
        }
        const std::string_view marker = inserted_side(run.mark) ? "**" : "~~";
        out += fmt::format("{0}{1}{0}", marker, escape_markdown(trim_whitespace_view(text)));
        // A closing marker after a space does not end emphasis, so the trimmed space goes behind
        // it: "new " inserted becomes "**new** ".
        if (text.back() == ' ') out += ' ';
    }
    if (paragraph.mark != RevisionMark::None && other_mark) out += inserted_side(paragraph.mark) ? "**¶**" : "~~¶~~";
    // Reached without text only when the paragraph mark is unchanged too or the runs, all empty,
    // share its mark.
    if (out.empty()) out = "(empty paragraph)";
    return out;
}

void markdown_change_item(std::string& out, const DisplayDocument& preview, std::size_t index, const ChangeEntry& entry,
                          const std::optional<std::string>& section_tag) {
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    // An entry can point past the changes of this preview; it then adds nothing, not even a
    // heading.
    if (index >= changes.size()) return;
    const BlockChange& change = changes[index];
    // Falls back to a general name when the story number has no story in the preview.
    const std::string story = change.story < preview.stories.size() ? preview.stories[change.story].name : "Document";
    out += fmt::format("### Change {} of {} ({})", index + 1, changes.size(), story);
    // The section's own tag is left out, as its heading already names it: under Legal, a change
    // tagged Legal and Risk reads "also Risk".
    std::vector<std::string> others;
    for (const std::string& tag : entry.tags)
        if (!section_tag || tag != *section_tag) others.push_back(tag);
    if (!others.empty()) out += fmt::format(" · also {}", fmt::join(others, ", "));
    if (entry.reviewed) out += " · reviewed";
    if (entry.decision) out += entry.decision == ChangeDecision::Accept ? " · accepted" : " · declined";
    out += "\n\n";
    quote_change(out, change);
    if (!is_blank_text(entry.note)) {
        // The empty line ends the quote; Markdown would otherwise take the note's first line as a
        // continuation of it.
        out += '\n';
        for (const std::string& line : note_lines(entry.note)) out += line + '\n';
    }
}

std::string review_markdown(const Review& review, const DisplayDocument& preview, std::string_view original_name,
                            std::string_view revised_name, std::string_view date) {
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    const std::size_t n = changes.size();
    std::string out = fmt::format("# Review of {} against {}\n\n", revised_name, original_name);
    const std::size_t reviewed = static_cast<std::size_t>(std::count_if(
        review.entries.begin(), review.entries.end(), [](const auto& entry) { return entry.second.reviewed; }));
    // Counts every entry as annotated, also those past the last change, so this number can be
    // higher than the number of changes.
    out += fmt::format("{}{} {}; {} annotated, {} reviewed.\n", date.empty() ? "" : fmt::format("{}. ", date), n,
                       plural(n, "change", "changes"), review.entries.size(), reviewed);

    const std::vector<GroupChanges> groups = groups_with_changes(review);
    if (!groups.empty()) {
        out += "\n## Changes and rationale\n";
        std::size_t k = 0;
        for (const GroupChanges& group : groups) {
            out += fmt::format("\n### {}. {}\n\n", ++k, group.group.title);
            for (const std::size_t index : group.changes) {
                // Skips the stale index only; the group keeps its heading, its number and its
                // rationale.
                if (index >= n) continue;
                out += fmt::format("Change {} of {}:\n\n", index + 1, n);
                quote_change(out, changes[index]);
                out += '\n';
            }
            if (const std::string_view rationale = trim_whitespace_view(group.group.rationale); !rationale.empty())
                out += fmt::format("**Rationale.** {}\n", rationale);
        }
    }

    // A change with several of these tags is written in full under each of them.
    for (const std::string& tag : review.tags) {
        std::vector<std::size_t> carrying;
        for (const auto& [index, entry] : review.entries)
            if (std::find(entry.tags.begin(), entry.tags.end(), tag) != entry.tags.end()) carrying.push_back(index);
        if (carrying.empty()) continue;
        // The count includes entries past the last change, for which markdown_change_item then
        // writes nothing.
        out += fmt::format("\n## {} ({})\n\n", tag, carrying.size());
        for (const std::size_t index : carrying)
            markdown_change_item(out, preview, index, review.entries.at(index), tag);
    }

    std::vector<std::size_t> untagged;
    // A decision or a group alone does not bring an untagged entry in here; it takes the reviewed
    // mark or a note that is not blank.
    for (const auto& [index, entry] : review.entries)
        if (entry.tags.empty() && (entry.reviewed || !is_blank_text(entry.note))) untagged.push_back(index);
    if (!untagged.empty()) {
        out += fmt::format("\n## Untagged ({})\n\n", untagged.size());
        for (const std::size_t index : untagged)
            markdown_change_item(out, preview, index, review.entries.at(index), std::nullopt);
    }
    return out;
}

}  // namespace vantorel
