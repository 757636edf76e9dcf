/*
 * Turns a tracked change into styled runs, a kind label with its colour, and excerpt lines of a
 * given width. Paragraph runs are first coloured and decorated by revision mark, then gathered
 * with a role: label, context or change. Fitting lays these out whole when they are short enough;
 * otherwise it works character by character, keeping labels and changed stretches, trimming
 * context to word edges and putting "…" in the gaps. The roles steer all shortening, so a run
 * given the wrong role is dropped or kept wrongly.
 */
#include "outputs/report/change_excerpts.h"

#include <algorithm>
#include <optional>

#include "document/view/change_text.h"
#include "outputs/report/inputs.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr Rgb kLabelColour = rgb(0x5F5F5F);
constexpr Rgb kSeparatorColour = rgb(0xD6D6D6);

// Decodes whole characters, so a white-space character of several bytes counts as white space too.
// Empty text gives false.
bool has_non_white_space(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        if (!is_unicode_white_space(c)) return true;
        pos += length;
    }
    return false;
}

// The look of unchanged text. change_runs tells changed runs from context by comparing them with
// this style, so the runs and the base they are compared with must start from the same call.
LayoutStyle base_style(float size) {
    LayoutStyle style;
    style.size = size;
    style.font = kBuiltinRegular;
    style.colour = kTextColour;
    return style;
}

ExcerptRun excerpt_run(const LayoutStyle& style, std::string text, ExcerptRole role) {
    ExcerptRun run;
    static_cast<LayoutStyle&>(run) = style;
    run.text = std::move(text);
    run.role = role;
    return run;
}

// The paragraphs a change shows: its excerpt, its paragraph, or every
// paragraph of every cell of its row.
std::vector<const DisplayParagraph*> change_paragraphs(const BlockChange& change) {
    // The excerpt wins over the target even when the target is a row. The pointers are borrowed
    // from the change, which must outlive them. An empty result is possible, and callers have to
    // cope with it.
    std::vector<const DisplayParagraph*> out;
    if (change.excerpt) {
        out.push_back(change.excerpt.get());
    } else if (const DisplayParagraph* paragraph = change.target.paragraph()) {
        out.push_back(paragraph);
    } else if (const DisplayRow* row = change.target.row()) {
        for (const DisplayCell& cell : row->cells) paragraph_blocks(cell.blocks, out);
    }
    return out;
}

// Gathers marks without regard to order or number: a flag once set stays set, and an unmarked run
// leaves the flags as they were. Both ends of a move set the same flag.
struct KindFlags {
    bool inserted = false;
    bool deleted = false;
    bool moved = false;
    bool formatting = false;

    void add(RevisionMark mark) {
        switch (mark) {
        case RevisionMark::Inserted: inserted = true; break;
        case RevisionMark::Deleted: deleted = true; break;
        case RevisionMark::MovedFrom:
        case RevisionMark::MovedTo: moved = true; break;
        case RevisionMark::None: break;
        }
    }
};

}  // namespace

// The first paragraph decides for the whole change, so a row with cells of both directions follows
// its first cell's paragraph. A change without paragraphs reads left to right.
BaseDirection change_direction(const BlockChange& change) {
    const std::vector<const DisplayParagraph*> paragraphs = change_paragraphs(change);
    return !paragraphs.empty() && paragraphs.front()->format.bidi ? BaseDirection::RightToLeft
                                                                  : BaseDirection::LeftToRight;
}

float draw_excerpt_line(ReportWriter& writer, const ReportLine& line, float x, float width, float y, float size,
                        BaseDirection direction) {
    const float start = direction == BaseDirection::RightToLeft ? x + std::max(width - line.width, 0.0f) : x;
    return draw_text_line(writer, line, start, y, size, direction);
}

// Compares only the LayoutStyle part; the text plays no role.
bool same_run_format(const StyledRun& run, const LayoutStyle& base) {
    return static_cast<const LayoutStyle&>(run) == base;
}

// Gives one output run for each source run, in the same order, and perhaps a pilcrow after them.
// change_runs relies on this to pair runs by index. The document's own fonts and sizes are not
// carried over: each run starts from `base` and gets only its mark's colour and decoration.
std::vector<StyledRun> paragraph_runs(const DisplayParagraph& paragraph, const LayoutStyle& base) {
    std::vector<StyledRun> out;
    bool mark_differs = paragraph.runs.empty();
    for (const DisplayRun& source : paragraph.runs) {
        StyledRun run;
        static_cast<LayoutStyle&>(run) = base;
        run.text = source.text;
        // Set apart from the mark, so a run both inserted and reformatted gets the underline and
        // the frame.
        run.frame = source.formatting_changed ? std::optional<Rgb>(kReformattedFrame) : std::nullopt;
        switch (source.mark) {
        case RevisionMark::None: break;
        case RevisionMark::Inserted:
            run.decoration = Decoration::Underline;
            run.colour = kInsertionColour;
            break;
        case RevisionMark::Deleted:
            run.decoration = Decoration::StrikeThrough;
            run.colour = kDeletionColour;
            break;
        case RevisionMark::MovedFrom:
            run.decoration = Decoration::StrikeThrough;
            run.colour = kMoveColour;
            break;
        case RevisionMark::MovedTo:
            run.decoration = Decoration::DoubleUnderline;
            run.colour = kMoveColour;
            break;
        }
        if (source.mark != paragraph.mark) mark_differs = true;
        out.push_back(std::move(run));
    }
    // The paragraph mark's own change is drawn only where the runs don't already tell it. A
    // paragraph inserted with all its runs inserted gets no pilcrow; one with unmarked text and an
    // inserted mark does, and so does an empty paragraph whose mark changed.
    if (paragraph.mark != RevisionMark::None && mark_differs) {
        StyledRun pilcrow;
        static_cast<LayoutStyle&>(pilcrow) = base;
        pilcrow.text = "¶";
        pilcrow.font = kBuiltinBold;
        pilcrow.colour = paragraph.mark == RevisionMark::Deleted     ? kDeletionColour
                         : paragraph.mark == RevisionMark::MovedFrom ? kMoveColour
                                                                     : kInsertionColour;
        out.push_back(std::move(pilcrow));
    }
    return out;
}

std::vector<ExcerptRun> change_runs(std::span<const Story> stories, const BlockChange& change, float size) {
    std::vector<ExcerptRun> out;
    // An index past the stories gives no prefix instead of reading out of range. Story 0 is named
    // only in a presentation.
    const bool known_story = change.story < stories.size();
    if (known_story && (change.story != 0 || is_presentation(stories))) {
        LayoutStyle prefix = base_style(size);
        prefix.font = kBuiltinBold;
        prefix.colour = kLabelColour;
        out.push_back(excerpt_run(prefix, stories[change.story].name + ": ", ExcerptRole::Label));
    }
    const LayoutStyle base = base_style(size);
    // A change of white space alone shows its name where the white space
    // changed: drawn as marked blanks it would show nothing.
    const std::optional<std::string> white_space = white_space_change_name(change);
    bool named = false;
    bool first = true;
    // Only the document's own text counts: the prefix and the separators
    // between cell paragraphs are not text of the change.
    bool has_text = false;
    // Filled in rising order, so erasing from the last one back leaves the earlier positions
    // valid.
    std::vector<std::size_t> separators;  // positions in `out`
    for (const DisplayParagraph* paragraph : change_paragraphs(change)) {
        if (!first) {
            LayoutStyle separator = base;
            separator.colour = kSeparatorColour;
            separators.push_back(out.size());
            out.push_back(excerpt_run(separator, " | ", ExcerptRole::Context));
        }
        first = false;
        const std::vector<StyledRun> styled = paragraph_runs(*paragraph, base);
        // Starts anew with each paragraph, so a deletion ending one paragraph and an insertion
        // starting the next get no replacement separator between them.
        std::optional<RevisionMark> last;
        for (std::size_t r = 0; r < styled.size(); ++r) {
            // The index check leaves out the pilcrow, which has no source run. The first changed
            // run of the whole change is replaced by the name, and later changed runs are dropped,
            // so the name appears once.
            if (white_space && r < paragraph->runs.size() && is_changed_run(paragraph->runs[r])) {
                if (named) continue;
                named = true;
                LayoutStyle name = base;
                name.font = kBuiltinItalic;
                name.colour = styled[r].colour;
                const auto blank_at = [](std::string_view text, bool end) {
                    return !text.empty() && is_blank_text(end ? text.substr(text.size() - 1) : text.substr(0, 1));
                };
                // The name gets a blank only on a side where none stands already. Between "a" and
                // "b" it becomes " name "; right after a story prefix, which ends in a blank, the
                // leading one is left out.
                const bool after_blank = out.empty() || blank_at(out.back().text, true);
                std::size_t next = r + 1;
                while (next < paragraph->runs.size() && is_changed_run(paragraph->runs[next])) ++next;
                // Looks past the neighbouring changed runs, since those are not drawn. The end of
                // the paragraph counts as a blank.
                const bool before_blank = next >= paragraph->runs.size() || blank_at(paragraph->runs[next].text, false);
                std::string text = (after_blank ? "" : " ") + *white_space + (before_blank ? "" : " ");
                out.push_back(excerpt_run(name, std::move(text), ExcerptRole::Change));
                has_text = true;
                continue;
            }
            StyledRun run = styled[r];
            // The deleted and the inserted words of one change shown apart.
            if (r < paragraph->runs.size() && !paragraph->runs[r].text.empty()) {
                const RevisionMark mark = paragraph->runs[r].mark;
                if (last && is_replacement(*last, mark)) {
                    LayoutStyle separator = base;
                    separator.colour = kLabelColour;
                    // Has the Change role so that the deleted and inserted words stay one stretch
                    // for shorten_excerpt; as context it would cut the stretch in two, each with
                    // its own length limit.
                    out.push_back(excerpt_run(separator, std::string(kReplacementSeparator), ExcerptRole::Change));
                }
                last = mark;
            }
            const ExcerptRole role = same_run_format(run, base) ? ExcerptRole::Context : ExcerptRole::Change;
            ExcerptRun excerpt;
            static_cast<StyledRun&>(excerpt) = std::move(run);
            excerpt.role = role;
            // A pilcrow counts as text here, so an empty paragraph whose mark changed shows "¶"
            // and not the placeholder.
            has_text = has_text || has_non_white_space(excerpt.text);
            out.push_back(std::move(excerpt));
        }
    }
    if (!has_text) {
        // Separators between empty cells separate nothing.
        for (auto it = separators.rbegin(); it != separators.rend(); ++it)
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(*it));
        LayoutStyle placeholder = base;
        placeholder.font = kBuiltinItalic;
        placeholder.colour = kLabelColour;
        out.push_back(excerpt_run(placeholder, "(empty paragraph)", ExcerptRole::Label));
    }
    return out;
}

// Gathers the marks of row, cells, runs and paragraph marks, then picks the first label that
// matches, so the order of the tests below is part of the result. Formatting is named only when no
// text or mark change was found.
ChangeKindLabel change_kind_label(const BlockChange& change) {
    KindFlags flags;
    // A change with an excerpt is labelled by that paragraph alone, even if its target is a row.
    const DisplayRow* row = change.excerpt ? nullptr : change.target.row();
    if (row) {
        flags.add(row->mark);
        for (const DisplayCell& cell : row->cells) flags.add(cell.mark);
    }
    // Kept apart from `flags` because a moved row's own mark is inserted or deleted: with that
    // mixed in, a row whose text only moved would look edited.
    KindFlags text;  // of the runs alone
    RevisionMark mark_state = RevisionMark::None;
    for (const DisplayParagraph* paragraph : change_paragraphs(change)) {
        // True while each counted run bears the paragraph's own mark. Unmarked text with an
        // inserted mark makes it false, which leads to "Paragraph split"; text wholly inserted
        // with its mark stays "Insertion". A paragraph without runs starts as false, so its mark
        // alone decides.
        bool all_same = !paragraph->runs.empty();
        for (const DisplayRun& run : paragraph->runs) {
            // The white space taken out where a paragraph is split (put in
            // where two are joined) is part of the mark's change.
            const bool at_mark = (paragraph->mark == RevisionMark::Inserted && run.mark == RevisionMark::Deleted) ||
                                 (paragraph->mark == RevisionMark::Deleted && run.mark == RevisionMark::Inserted);
            if (at_mark && !run.formatting_changed && !has_non_white_space(run.text)) continue;
            flags.add(run.mark);
            text.add(run.mark);
            if (run.formatting_changed) flags.formatting = true;
            if (run.mark != paragraph->mark) all_same = false;
        }
        if (paragraph->properties_changed) flags.formatting = true;
        // In a row, a cell's paragraph mark changed is one of the row's
        // changes of its kind (a paragraph added to a cell, two joined).
        if (all_same || row) {
            flags.add(paragraph->mark);
        } else if (paragraph->mark != RevisionMark::None) {
            // Set at most once: without a row there is at most one paragraph.
            mark_state = paragraph->mark;
        }
    }
    // A row moved whole is marked inserted where it arrives and deleted where it left.
    if (row && text.moved && !text.inserted && !text.deleted) return {"Move", kMoveColour};
    if (row && row->mark == RevisionMark::Inserted) return {"Row inserted", kInsertionColour};
    if (row && row->mark == RevisionMark::Deleted) return {"Row deleted", kDeletionColour};
    // Words replaced inside a move are an edit of the move, not a replacement.
    if (flags.moved && (flags.inserted || flags.deleted)) return {"Move and edit", kMoveColour};
    if (flags.inserted && flags.deleted) return {"Replacement", kTextColour};
    if (flags.inserted && flags.moved) return {"Move and edit", kMoveColour};
    if (flags.inserted) return {"Insertion", kInsertionColour};
    if (flags.deleted && flags.moved) return {"Move and edit", kMoveColour};
    if (flags.deleted) return {"Deletion", kDeletionColour};
    if (flags.moved) return {"Move", kMoveColour};
    if (mark_state == RevisionMark::Inserted) return {"Paragraph split", kInsertionColour};
    if (mark_state == RevisionMark::None) {
        return flags.formatting ? ChangeKindLabel{"Formatting", kFormattingTextColour}
                                : ChangeKindLabel{"Change", kTextColour};
    }
    return {"Paragraphs joined", kDeletionColour};
}

// ---- shortening ----

namespace {

// One decoded character of the excerpt. `bytes` points into the text of the run numbered `run`, so
// the runs must stay unchanged while these are in use.
struct ExcerptChar {
    std::string_view bytes;
    char32_t c = 0;
    std::size_t run = 0;
};

bool is_white(const ExcerptChar& c) { return is_unicode_white_space(c.c); }

// Removes white space from the end across run borders, dropping runs that become empty, until a
// run ends in something visible or nothing is left.
void trim_output_end(std::vector<StyledRun>& out) {
    while (!out.empty()) {
        std::string& text = out.back().text;
        // Drop whole trailing white-space characters, last first.
        while (!text.empty()) {
            // Steps back over continuation bytes to the start of the last character, at most four
            // bytes in all. For a no-break space (C2 A0) it goes from A0 to C2, and decoding there
            // reaches the end of the text, so both bytes go together.
            std::size_t start = text.size() - 1;
            while (start > 0 && is_utf8_continuation(text[start]) && text.size() - start < 4) --start;
            const auto [c, length] = utf8_next(text, start);
            if (start + length != text.size()) {
                // A stray continuation byte: the decoder reads it on its own.
                start = text.size() - 1;
                if (!is_unicode_white_space(utf8_next(text, start).code_point)) break;
            } else if (!is_unicode_white_space(c)) {
                break;
            }
            text.erase(start);
        }
        if (!text.empty()) break;
        out.pop_back();
    }
}

// Tells a story prefix by its ending alone, so document text that ends in ": " is treated the same
// way.
bool ends_with_prefix(const std::vector<StyledRun>& out) {
    if (out.empty()) return false;
    const std::string& text = out.back().text;
    return text.size() > 1 && text.ends_with(": ");
}

}  // namespace

// Marks which characters to keep in several passes (labels, changed stretches with their context,
// short gaps), then writes them out with "…" for each remaining gap. `context` is counted in
// characters on each side of a changed stretch.
std::vector<StyledRun> shorten_excerpt(const std::vector<ExcerptRun>& runs, std::size_t context) {
    std::vector<ExcerptChar> chars;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& text = runs[r].text;
        for (std::size_t pos = 0; pos < text.size();) {
            const auto [c, length] = utf8_next(text, pos);
            chars.push_back(ExcerptChar{std::string_view(text).substr(pos, length), c, r});
            pos += length;
        }
    }
    const std::size_t n = chars.size();
    std::vector<bool> retained(n, false);
    auto role = [&](std::size_t i) { return runs[chars[i].run].role; };
    for (std::size_t i = 0; i < n; ++i)
        if (role(i) == ExcerptRole::Label) retained[i] = true;

    // The longest changed stretch shown whole. A context of 80 gives 480, split into 320 from its
    // start and 160 from its end; a context of 15 gives 90, split into 60 and 30. Contexts under
    // 10 still get 60.
    const std::size_t limit = std::max<std::size_t>(6 * context, 60);
    const std::size_t head = 2 * limit / 3;
    const std::size_t tail = limit - head;
    auto keep = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) retained[i] = true;
    };
    for (std::size_t s = 0; s < n;) {
        if (role(s) != ExcerptRole::Change) {
            ++s;
            continue;
        }
        std::size_t e = s;
        while (e < n && role(e) == ExcerptRole::Change) ++e;
        // Head and tail add up to the limit, so in a longer stretch they can't overlap: at a limit
        // of 90, a stretch of 200 characters hides 110 in its middle.
        if (e - s > limit) {
            keep(s, s + head);
            keep(e - tail, e);
        } else {
            keep(s, e);
        }
        // Context before, starting at white space where there is some.
        if (s <= context) {
            keep(0, s);
        } else {
            // Here s > context, so b is at least 1 and b - 1 is a valid index. If b falls inside a
            // word, the context starts after the next white space; if there is none before the
            // change, it starts at b, in the middle of the word.
            const std::size_t b = s - context;
            if (is_white(chars[b - 1])) {
                keep(b, s);
            } else {
                std::size_t w = b;
                while (w < s && !is_white(chars[w])) ++w;
                keep(w < s ? w + 1 : b, s);
            }
        }
        // Context after, ending at white space where there is some.
        const std::size_t g = e + context;
        if (g >= n) {
            keep(e, n);
        } else if (is_white(chars[g])) {
            keep(e, g);
        } else {
            // The mirror of the search before the change: goes back to the last white space and
            // leaves that out too. A single long word is cut at g.
            std::size_t w = g;
            while (w > e && !is_white(chars[w - 1])) --w;
            keep(e, w > e ? w - 1 : g);
        }
        s = e;
    }
    // A short gap inside the text costs more as "…" than as the words it hides.
    for (std::size_t i = 0; i < n;) {
        if (retained[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !retained[j]) ++j;
        // Fills gaps of up to 8 characters with kept text on both sides. A gap at the very start
        // or end stays hidden however short it is.
        if (i > 0 && j < n && j - i < 9) keep(i, j);
        i = j;
    }

    std::vector<StyledRun> out;
    // Joins neighbouring characters of equal style into one run, even when they come from
    // different source runs.
    auto emit = [&](std::string_view bytes, const LayoutStyle& style) {
        if (!out.empty() && static_cast<const LayoutStyle&>(out.back()) == style) {
            out.back().text += bytes;
            return;
        }
        StyledRun run;
        static_cast<LayoutStyle&>(run) = style;
        run.text = std::string(bytes);
        out.push_back(std::move(run));
    };
    for (std::size_t i = 0; i < n;) {
        if (retained[i]) {
            emit(chars[i].bytes, runs[chars[i].run]);
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && !retained[j]) ++j;
        // The ellipsis brings its own blanks, so white space around the gap is removed first and
        // "word … next" gets one on each side. After a prefix the blank already there is left and
        // none is added. White space that is itself a change is not skipped after the gap.
        bool blank_before = false;
        if (!ends_with_prefix(out)) {
            trim_output_end(out);
            blank_before = !out.empty();
        }
        while (j < n && retained[j] && role(j) != ExcerptRole::Change && is_white(chars[j])) ++j;
        const ExcerptRun& first_dropped = runs[chars[i].run];
        StyledRun ellipsis;
        // Only size, font and colour are taken over, so an ellipsis for deleted words has their
        // colour but isn't struck through.
        ellipsis.size = first_dropped.size;
        ellipsis.font = first_dropped.font;
        ellipsis.colour = first_dropped.colour;
        ellipsis.text = std::string(blank_before ? " " : "") + "…" + (j < n ? " " : "");
        out.push_back(std::move(ellipsis));
        i = j;
    }
    return out;
}

namespace {

// Characters as shortening reads them (a stray byte is one).
std::size_t characters_of(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += utf8_next(text, pos).length;
    return count;
}

// The most characters `lines` lines `width` wide can hold in the runs'
// smallest size: no glyph is narrower than a tenth of an em.
std::size_t most_characters(const std::vector<ExcerptRun>& runs, float width, std::size_t lines) {
    float size = 0;
    for (const ExcerptRun& run : runs)
        if (run.size > 0 && (size == 0 || run.size < size)) size = run.size;
    if (size <= 0) size = 1;
    return static_cast<std::size_t>(std::max(width, 1.0f) / (0.1f * size) + 1) * std::max<std::size_t>(lines, 1);
}

// The runs cut to their first `count` characters.
std::vector<ExcerptRun> first_characters(const std::vector<ExcerptRun>& runs, std::size_t count) {
    std::vector<ExcerptRun> out;
    for (const ExcerptRun& run : runs) {
        if (count == 0) break;
        out.push_back(run);
        std::string& text = out.back().text;
        std::size_t pos = 0;
        // Moves by whole characters, so the cut never splits one. `count` is shared by all runs
        // and runs down across them.
        for (; pos < text.size() && count > 0; --count) pos += utf8_next(text, pos).length;
        text.resize(pos);
    }
    return out;
}

// The runs without the characters farther than `reach` from every changed
// one (labels kept): what shortening with a context shorter than `reach`
// drops anyway, so that a change of a long paragraph is shortened in the
// time of its own stretch rather than of the paragraph's.
std::vector<ExcerptRun> near_the_changes(const std::vector<ExcerptRun>& runs, std::size_t reach) {
    // Character positions of each run's start, and the changed stretches.
    std::vector<std::size_t> starts;
    // Half-open ranges of character positions counted over all runs, rising and not touching:
    // neighbouring runs are joined. Labels count as changed here, which is what keeps them.
    std::vector<std::pair<std::size_t, std::size_t>> changed;
    std::size_t at = 0;
    for (const ExcerptRun& run : runs) {
        starts.push_back(at);
        at += characters_of(run.text);
        if (run.role != ExcerptRole::Context && at > starts.back()) {
            if (!changed.empty() && changed.back().second == starts.back())
                changed.back().second = at;
            else
                changed.emplace_back(starts.back(), at);
        }
    }
    // With a reach of 100, changes at 500–510 and 650–660 ask for 400–610 and 550–760, which
    // overlap and become 400–760. Without joining them, the single forward pass below could not
    // rely on rising, separate windows.
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (const auto& [from, to] : changed) {
        const std::size_t a = from > reach ? from - reach : 0;
        const std::size_t b = to + reach;
        if (!kept.empty() && a <= kept.back().second)
            kept.back().second = std::max(kept.back().second, b);
        else
            kept.emplace_back(a, b);
    }
    std::vector<ExcerptRun> out;
    // Only moves forward, since `c` rises through all the runs; this keeps the pass linear in the
    // text however many changes there are.
    std::size_t window = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& text = runs[r].text;
        ExcerptRun piece = runs[r];
        piece.text.clear();
        std::size_t c = starts[r];
        for (std::size_t pos = 0; pos < text.size(); ++c) {
            const std::size_t length = utf8_next(text, pos).length;
            while (window < kept.size() && kept[window].second <= c) ++window;
            if (window < kept.size() && kept[window].first <= c) piece.text.append(text, pos, length);
            pos += length;
        }
        // Runs emptied by the cut are dropped, while runs that were empty to begin with are passed
        // on.
        if (!piece.text.empty() || text.empty()) out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace

// Tries the whole text first, then ever shorter context. Only the whole text and an excerpt
// without changes are held to max_lines; a shortened change may come back with more lines, so
// callers must go by the size of the result.
std::vector<ReportLine> fit_change_excerpt(const ReportFonts& fonts, const std::vector<ExcerptRun>& runs, float width,
                                           std::size_t max_lines) {
    // Text longer than the lines could ever hold is not laid out whole: the
    // list of changes of one long paragraph with many changes took time in
    // the paragraph's length for each of them.
    const std::size_t most = most_characters(runs, width, max_lines);
    std::size_t characters = 0;
    for (const ExcerptRun& run : runs) characters += characters_of(run.text);
    std::vector<ReportLine> lines;
    if (characters <= most) {
        // Copies only the StyledRun part; the roles have done their work once shortening is over.
        std::vector<StyledRun> plain(runs.begin(), runs.end());
        lines = lay_out(fonts, plain, width);
        if (lines.size() <= max_lines) return lines;
    }

    auto holds = [&](ExcerptRole role) {
        return std::any_of(runs.begin(), runs.end(),
                           [&](const ExcerptRun& run) { return run.role == role && !run.text.empty(); });
    };
    const bool has_change = holds(ExcerptRole::Change);
    const bool has_context = holds(ExcerptRole::Context);
    // Labels and changed words are kept whole; a little more context than
    // the widest shortening keeps.
    const std::vector<ExcerptRun> near = characters <= most ? runs : near_the_changes(runs, 100);
    if (has_change && has_context) {
        std::vector<ReportLine> shortened;
        // From most to least context, stopping at the first that fits. The last one is returned
        // even if it is still too long, since the changed words are not cut further to fit.
        for (std::size_t context : {80, 50, 30, 15}) {
            shortened = lay_out(fonts, shorten_excerpt(near, context), width);
            if (shortened.size() <= max_lines) break;
        }
        return shortened;
    }
    // Without context runs the number only sets the limit on a changed stretch: 180 characters,
    // 120 from the start and 60 from the end.
    if (has_change) return lay_out(fonts, shorten_excerpt(near, 30), width);

    // Nothing was laid out above in this case. The first `most` characters are more than the
    // allowed lines can hold, so the cut does not show.
    if (characters > most) {
        std::vector<ExcerptRun> start = first_characters(runs, most);
        lines = lay_out(fonts, std::vector<StyledRun>(start.begin(), start.end()), width);
    }
    // Never grows the vector, and the check below covers a max_lines of 0, where there is no last
    // line to shorten.
    lines.resize(std::min(lines.size(), max_lines));
    if (!lines.empty()) truncate_line(lines.back(), fonts, width);
    return lines;
}

}  // namespace vantorel
