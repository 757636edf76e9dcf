/*
 * Writes comments into a Word package: range markers and references into the paragraphs, and the
 * comment texts into the comments part. write_word_comments groups the comments by paragraph in a
 * CommentWriteState and passes insert_comments to the walk over the stories; insert_comments cuts
 * runs at the comment edges, inserts the markers and records the ids it gave. Those ids then
 * decide which w:comment elements are built and which comments are reported as not placed. Offsets
 * are bytes of the paragraph's text as the preview reads it, so a cut must not change that text.
 */
#include "outputs/comment_export/word_writer.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "document/comments/word_comments.h"
#include "document/view/walks.h"
#include "office/rels/rels.h"
#include "outputs/sanitize/name_parts.h"
#include "support/base/decimal.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr std::string_view comments_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
constexpr std::string_view word_namespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view relationships_namespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A w:t's text as the preview reads it (and Word shows it), so that its
// length matches the byte ranges of the paragraph's text.
std::string shown_text(const XmlElement& t) {
    std::string text;
    shown_text_content(t, text);
    return text;
}

// The bytes of the paragraph's text that each element under it produced, as
// the preview reads them, so that the offsets here are those of the comment.
ElementRanges element_ranges(const StoryContext& context, const XmlElement& paragraph) {
    ParagraphContent content;
    // The map is optional and is dereferenced below, so it has to exist before the read.
    content.element_ranges.emplace();
    read_paragraph_runs(context, paragraph, RunState{}, content);
    return std::move(*content.element_ranges);
}

// Per node of the paragraph: the bytes of its text, for element children
// that carry text.
std::vector<std::optional<ByteRange>> node_ranges(const StoryContext& context, const XmlElement& paragraph) {
    const ElementRanges ranges = element_ranges(context, paragraph);
    // Nodes without text get an empty entry instead of being skipped, so an index here is also a
    // position in paragraph.children.
    std::vector<std::optional<ByteRange>> out;
    for (const XmlNode& node : paragraph.children) {
        const XmlElement* element = node.as_element();
        const auto found = element ? ranges.find(element) : ranges.end();
        out.push_back(found == ranges.end() ? std::nullopt : std::optional<ByteRange>(found->second));
    }
    return out;
}

// Without xml:space="preserve" Word may drop spaces at the ends of the text, and cuts often leave
// some there, as in "the " and "fee".
XmlElement preserved_text(std::string_view text) {
    return with_text(with_attr(new_element("w:t"), "xml:space", "preserve"), text);
}

// A run cut at one offset: its two halves, or the bytes of the one child
// the offset falls inside when that child has no place within it (a
// drawing, a note reference), or neither when the offset falls inside a
// character.
struct RunCut {
    std::optional<std::pair<XmlElement, XmlElement>> halves;
    std::optional<ByteRange> whole;
};

// Every child of the run goes to the side of `at` where its text lies.
// Children without text (rendered page breaks, field characters, range
// markers) take no room: one standing at `at` goes with the text after it,
// which it comes before.
RunCut cut_run(const XmlElement& run, const ElementRanges& ranges, std::size_t run_start, std::size_t at) {
    // Both halves take over the run's attributes and properties, so the cut does not alter the
    // formatting.
    XmlElement first("w:r");
    XmlElement second("w:r");
    first.attributes = run.attributes;
    second.attributes = run.attributes;
    if (const XmlElement* properties = child(run, "w:rPr")) {
        push_child(first, *properties);
        push_child(second, *properties);
    }
    std::size_t offset = run_start;
    for (const XmlNode& node : run.children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name == "w:rPr") continue;
        // A child without a recorded range stands as an empty range where the text before it
        // ended.
        ByteRange range{offset, offset};
        if (const auto found = ranges.find(element); found != ranges.end()) range = found->second;
        offset = std::max(offset, range.end);
        // With `at` = 5, text at [2, 5) goes first, text at [5, 9) goes second, and an empty child
        // at 5 goes second as well.
        if (range.start == range.end ? range.start < at : range.end <= at) {
            push_child(first, *element);
        } else if (range.start >= at) {
            push_child(second, *element);
        } else {
            const std::string text = element->name == "w:t" ? shown_text(*element) : std::string();
            // Only a w:t whose shown text is as long as its range can be cut, because k below
            // counts bytes of that text. Any other child is handed back whole.
            if (element->name != "w:t" || text.size() != range.end - range.start) return {std::nullopt, range};
            // For "the fee" at [10, 17) and `at` = 14, k is 4 and the halves are "the " and "fee".
            const std::size_t k = at - range.start;
            // A cut here would split a UTF-8 character and leave invalid text in both halves.
            if (is_utf8_continuation(text[k])) return {};
            push_child(first, preserved_text(std::string_view(text).substr(0, k)));
            push_child(second, preserved_text(std::string_view(text).substr(k)));
        }
    }
    return {std::pair{std::move(first), std::move(second)}, std::nullopt};
}

// Cuts the run of the paragraph that `at` falls inside. When `at` falls
// inside a child that cannot be cut, gives that child's edges: cut there,
// the child alone stands between the markers.
std::vector<std::size_t> cut_at(XmlElement& paragraph, const StoryContext& context, std::size_t at) {
    // Measured anew on each call: the ranges are keyed by element address, and an earlier cut has
    // replaced and shifted children.
    const ElementRanges ranges = element_ranges(context, paragraph);
    for (std::size_t i = 0; i < paragraph.children.size(); ++i) {
        const XmlElement* element = paragraph.children[i].as_element();
        if (!element) continue;
        const auto found = ranges.find(element);
        // Both comparisons are strict, since an offset on the border between two children needs no
        // cut.
        if (found == ranges.end() || !(found->second.start < at && found->second.end > at)) continue;
        // Only runs directly under the paragraph are cut. Another child the offset falls inside
        // stays in one piece, and the markers later go around all of it.
        if (element->name != "w:r") return {};
        RunCut cut = cut_run(*element, ranges, found->second.start, at);
        if (cut.whole) return {cut.whole->start, cut.whole->end};
        if (!cut.halves) return {};
        // The halves are copies, so they outlive the node that is overwritten here; `element` must
        // not be used after this.
        paragraph.children[i] = XmlNode(std::move(cut.halves->first));
        paragraph.children.insert(paragraph.children.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  XmlNode(std::move(cut.halves->second)));
        return {};
    }
    return {};
}

XmlElement marker(std::string_view name, std::uint64_t id) {
    return with_attr(new_element(name), "w:id", fmt::format("{}", id));
}

XmlElement comment_element(const NewWordComment& comment, std::uint64_t id, std::string_view default_author,
                           std::string_view date) {
    std::string author = xml_char_text(comment.author);
    // The default author is also used when the comment's own author is blank once cleaned.
    if (is_blank_text(author)) author = xml_char_text(default_author);
    XmlElement element = new_element("w:comment");
    set_attr(element, "w:id", fmt::format("{}", id));
    set_attr(element, "w:author", author);
    set_attr(element, "w:date", date);
    if (std::string initials = comment_initials(author); !initials.empty()) set_attr(element, "w:initials", initials);

    const std::string text = xml_char_text(comment.text);
    std::size_t line_start = 0;
    // Makes one paragraph per line. "a\nb" gives two, "a\n" gives a second one that is empty, and
    // an empty text still gives the first with its annotation reference.
    for (bool first = true;; first = false) {
        const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
        XmlElement paragraph = new_element("w:p");
        if (first) {
            XmlElement reference = new_element("w:r");
            push_child(reference, new_element("w:annotationRef"));
            push_child(paragraph, std::move(reference));
        }
        if (line_end > line_start) {
            XmlElement run = new_element("w:r");
            push_child(run, preserved_text(std::string_view(text).substr(line_start, line_end - line_start)));
            push_child(paragraph, std::move(run));
        }
        push_child(element, std::move(paragraph));
        if (line_end >= text.size()) break;
        line_start = line_end + 1;
    }
    return element;
}

}  // namespace

// Makes text fit for XML 1.0: a byte that does not start a valid UTF-8 character becomes a
// replacement character, and a valid character that XML forbids is dropped. "a", the control
// character 0x01 and "b" give "ab".
std::string xml_char_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_char_at(text, i);
        if (c.length == 0) {
            append_utf8(out, kReplacementCharacter);
            ++i;
            continue;
        }
        const char32_t cp = c.code_point;
        const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                             (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (allowed) out.append(text.substr(i, c.length));
        i += c.length;
    }
    return out;
}

// One above the highest number in use, so new comments do not clash with those already in the
// part. Ids 0, 4 and "x" give 5, as an id that is not a number is skipped; without any number the
// result is 0.
std::uint64_t next_comment_id(std::span<const XmlNode> children) {
    std::optional<std::uint64_t> highest;
    for (const XmlNode& node : children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "w:comment") continue;
        const std::optional<std::string_view> id = attr(*element, "w:id");
        if (!id) continue;
        if (std::optional<std::uint64_t> number = parse_decimal<std::uint64_t>(*id))
            highest = std::max(highest.value_or(0), *number);
    }
    return highest ? *highest + 1 : 0;
}

std::string comment_initials(std::string_view author) { return sanitize_text::initials(author); }

// Returns whether the paragraph was changed. The order matters: first the cuts, then the measuring
// of the resulting nodes, then the markers.
bool insert_comments(CommentWriteState& state, std::size_t index, XmlElement& paragraph, const StoryContext& context) {
    const auto group = state.by_paragraph.find(index);
    if (group == state.by_paragraph.end()) return false;
    const std::vector<std::size_t>& positions = group->second;

    std::vector<std::size_t> cuts;
    for (std::size_t position : positions) {
        const NewWordComment& comment = state.comments[position];
        // An empty range needs no cuts, as its comment will cover the whole paragraph.
        if (comment.start < comment.end) {
            cuts.push_back(comment.start);
            cuts.push_back(comment.end);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // When the offset falls inside a child that cannot be cut, its two edges are cut instead. A
    // drawing at [4, 7) in a run [0, 10) with a comment from 5 leaves the runs [0, 4), [4, 7) and
    // [7, 10), and the comment takes in the drawing.
    for (std::size_t at : cuts)
        for (std::size_t edge : cut_at(paragraph, context, at)) cut_at(paragraph, context, edge);

    struct Marker {
        std::size_t position = 0;
        bool start = false;
        std::uint64_t id = 0;
    };
    std::vector<Marker> markers;
    // Taken after the last cut, because cuts add children and move the positions the markers refer
    // to.
    const std::vector<std::optional<ByteRange>> ranges = node_ranges(context, paragraph);
    for (std::size_t position : positions) {
        const NewWordComment& comment = state.comments[position];
        std::optional<std::size_t> first;
        std::size_t last = 0;
        if (comment.start < comment.end) {
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                const std::optional<ByteRange>& range = ranges[i];
                if (!range || range->start >= range->end) continue;
                // `last` is one past the final overlapping node. For nodes [0, 4), [4, 7) and [7,
                // 9) and a comment on [4, 9), first is 1 and last is 3.
                if (range->start < comment.end && comment.start < range->end) {
                    if (!first) first = i;
                    last = i + 1;
                }
            }
        }
        // Reached for an empty range and for one that overlaps no text in this paragraph.
        if (!first) {
            // The whole paragraph, after its properties.
            first = 0;
            for (std::size_t i = 0; i < paragraph.children.size(); ++i) {
                const XmlElement* element = paragraph.children[i].as_element();
                if (element && element->name == "w:pPr") {
                    first = i + 1;
                    break;
                }
            }
            last = paragraph.children.size();
        }
        const std::uint64_t id = state.next_id++;
        // An entry in `ids` is what marks the comment as placed; write_word_comments counts and
        // reports by it.
        state.ids[position] = id;
        markers.push_back({*first, true, id});
        markers.push_back({last, false, id});
    }
    // From the last place to the first; at one place the starts go in first,
    // so that every range end (and its reference) ends up before them.
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) {
        if (a.position != b.position) return a.position > b.position;
        return a.start && !b.start;
    });
    for (const Marker& m : markers) {
        const auto at =
            paragraph.children.begin() + static_cast<std::ptrdiff_t>(std::min(m.position, paragraph.children.size()));
        if (m.start) {
            paragraph.children.insert(at, XmlNode(marker("w:commentRangeStart", m.id)));
        } else {
            XmlElement reference = new_element("w:r");
            push_child(reference, marker("w:commentReference", m.id));
            // Insertion invalidates `at`, so the range end is placed through the returned
            // iterator, directly before the reference run.
            const auto run = paragraph.children.insert(at, XmlNode(std::move(reference)));
            paragraph.children.insert(run, XmlNode(marker("w:commentRangeEnd", m.id)));
        }
    }
    return true;
}

// Changes the package in place and can still fail after some parts are written, so a caller should
// pass a copy and drop it on error, as export_word_comments does.
Result<WordCommentsWritten> write_word_comments(Package& package, std::span<const NewWordComment> comments,
                                                std::string_view default_author, std::string_view date) {
    // Leaves the package as it is rather than adding an empty comments part.
    if (comments.empty()) return WordCommentsWritten{};
    Result<PackageInfo> info = read_package_info(package);
    if (!info) return fail(std::move(info.error()));
    // The part the document already points to, so that a document never
    // ends up with two comments parts.
    const std::string part = related_part_name(*info, comments_relationship_type, default_comments_part);
    const bool related = std::any_of(info->relationships.begin(), info->relationships.end(), [](const Relationship& r) {
        return !r.external && r.rel_type == comments_relationship_type;
    });
    // Checked apart from `related`: a part can be there without a relationship, or a relationship
    // can name a part that is not there. Each missing piece is added on its own below.
    const bool existed = has_part(package, part);
    XmlElement root;
    if (existed) {
        Result<XmlElement> read = read_xml_part(package, part);
        if (!read) return fail(std::move(read.error()));
        root = std::move(*read);
    } else {
        root = with_attr(with_attr(new_element("w:comments"), "xmlns:w", word_namespace), "xmlns:r",
                         relationships_namespace);
    }

    CommentWriteState state;
    state.comments = comments;
    for (std::size_t i = 0; i < comments.size(); ++i) state.by_paragraph[comments[i].paragraph].push_back(i);
    // Has to be read before the walk, which hands out ids from here on.
    state.next_id = next_comment_id(root.children);
    Result<std::vector<StoryXml>> stories = comment_story_blocks(package, state, insert_comments);
    if (!stories) return fail(std::move(stories.error()));

    for (const StoryXml& story : *stories)
        if (story.modified) write_xml_part(package, story.source.part, story.root);
    // Only placed comments get an element, so none is written to the part without markers in the
    // text.
    for (const auto& [position, id] : state.ids)
        push_child(root, comment_element(comments[position], id, default_author, date));
    write_xml_part(package, part, root);
    if (!related) add_part_relationship(package, info->main.name, comments_relationship_type, part);
    if (!existed) {
        VANTOREL_TRY(add_content_type_override(package, part, comments_content_type));
    }

    WordCommentsWritten written;
    written.count = state.ids.size();
    // The positions are those of the `comments` passed in, which lets the caller name the comments
    // concerned.
    for (std::size_t i = 0; i < comments.size(); ++i)
        if (!state.ids.contains(i)) written.not_placed.push_back(i);
    return written;
}

}  // namespace vantorel
