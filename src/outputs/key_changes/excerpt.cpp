/*
 * Quotes one change as a short list of marked pieces. marked_excerpt finds the paragraphs behind
 * the change, collect flattens them into one list of characters with their marks, and
 * kept_characters decides which of these stay. The last loop then joins the kept characters into
 * pieces and puts an ellipsis in each gap. The characters and the keep flags run in parallel, so
 * the list must not change between those two steps. Everything is measured in code points, so no
 * cut can split a UTF-8 sequence.
 */
#include "outputs/key_changes/excerpt.h"

#include <algorithm>
#include <optional>

#include "document/view/changes.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// How much of a change and its surroundings an excerpt keeps, in characters.
constexpr std::size_t kPlainLimit = 140;    // a change without marked text
constexpr std::size_t kStretchLimit = 260;  // a marked stretch kept whole
// Twice this must not exceed kStretchLimit, or the two ends would overlap. A stretch of 261
// characters keeps 130 and 130 and drops the one between.
constexpr std::size_t kStretchEnds = 130;   // kept at each end of a longer one
constexpr std::size_t kContext = 60;        // context on each side

struct Character {
    char32_t c = 0;
    RevisionMark mark = RevisionMark::None;
};

// Testing for the plain space is enough, since collect turns all white space into it.
bool is_space(const Character& c) { return c.c == U' '; }

// Appends to what earlier calls collected, and only ever sets the formatting flag, so one flag can
// gather the answer over several paragraphs.
void collect(const DisplayParagraph& paragraph, std::vector<Character>& out, bool& formatting) {
    for (const DisplayRun& run : paragraph.runs) {
        if (run.formatting_changed) formatting = true;
        for (std::size_t pos = 0; pos < run.text.size();) {
            const Utf8Char c = utf8_next(run.text, pos);
            pos += c.length;
            if (is_unicode_white_space(c.code_point)) {
                // Spaces merge only when their marks agree. An inserted space after an unchanged
                // one stays, so its mark is not lost.
                if (!out.empty() && is_space(out.back()) && out.back().mark == run.mark) continue;
                out.push_back({U' ', run.mark});
            } else {
                out.push_back({c.code_point, run.mark});
            }
        }
    }
}

// Which characters the excerpt keeps.
std::vector<bool> kept_characters(const std::vector<Character>& chars) {
    const std::size_t length = chars.size();
    std::vector<bool> keep(length, false);
    auto keep_range = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < length; ++i) keep[i] = true;
    };
    const bool any_marked =
        std::any_of(chars.begin(), chars.end(), [](const Character& c) { return c.mark != RevisionMark::None; });
    if (!any_marked) {
        if (length <= kPlainLimit) {
            keep_range(0, length);
        } else {
            // Looks backwards for the last space within the limit and drops that space too: with
            // one at 133, characters 0 to 132 are kept.
            for (std::size_t i = kPlainLimit; i >= 1; --i) {
                if (is_space(chars[i])) {
                    keep_range(0, i);
                    break;
                }
            }
        }
        return keep;
    }
    for (std::size_t f = 0; f < length;) {
        if (chars[f].mark == RevisionMark::None) {
            ++f;
            continue;
        }
        std::size_t j = f;
        while (j < length && chars[j].mark != RevisionMark::None) ++j;
        if (j - f <= kStretchLimit) {
            keep_range(f, j);
        } else {
            keep_range(f, f + kStretchEnds);
            keep_range(j - kStretchEnds, j);
        }
        if (f <= kContext) {
            keep_range(0, f);
        } else {
            // The search starts one character before the window, because the space itself is not
            // kept. For a stretch at 100 it runs from 39 to 98, and a space at 39 keeps all 60
            // characters from 40 on. The first space found gives the longest context; without one
            // there is none. The subtraction cannot wrap, since f is above kContext here.
            for (std::size_t i = f - kContext - 1; i <= f - 2; ++i) {
                if (is_space(chars[i])) {
                    keep_range(i + 1, f);
                    break;
                }
            }
        }
        if (length <= j + kContext) {
            keep_range(j, length);
        } else {
            // The mirror of the search above: it runs inwards from the far end, so the first space
            // found again gives the longest context. The length test before it keeps chars[j +
            // kContext] in range.
            for (std::size_t i = j + kContext; i >= j + 1; --i) {
                if (is_space(chars[i])) {
                    keep_range(j, i);
                    break;
                }
            }
        }
        f = j;
    }
    return keep;
}

void trim_end(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

MarkedExcerpt marked_excerpt(const DisplayDocument& preview, std::size_t index) {
    MarkedExcerpt excerpt;
    const std::optional<BlockChange> change = change_at(preview.stories, index);
    if (!change) return excerpt;

    std::vector<const DisplayParagraph*> sources;
    // The change's own excerpt comes first, then its paragraph, then all the cells of its row. The
    // pointers reach into change and preview, which both outlive their use here.
    if (change->excerpt) {
        sources.push_back(change->excerpt.get());
    } else if (const DisplayParagraph* paragraph = change->target.paragraph()) {
        sources.push_back(paragraph);
    } else if (const DisplayRow* row = change->target.row()) {
        for (const DisplayCell& cell : row->cells) paragraph_blocks(cell.blocks, sources);
    }

    std::vector<Character> chars;
    bool formatting = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i > 0 && !chars.empty()) {
            // The bar between paragraphs carries no mark, so it never counts as changed text. It
            // is left out while nothing has been collected, so the quote cannot start with one.
            for (char32_t c : {U' ', U'|', U' '}) chars.push_back({c, RevisionMark::None});
        }
        collect(*sources[i], chars, formatting);
    }
    const bool marked =
        std::any_of(chars.begin(), chars.end(), [](const Character& c) { return c.mark != RevisionMark::None; });
    excerpt.formatting_only = formatting && !marked;

    const std::vector<bool> keep = kept_characters(chars);
    std::vector<ExcerptPiece>& pieces = excerpt.pieces;
    bool skipping_spaces = false;
    for (std::size_t i = 0; i < chars.size();) {
        if (!keep[i]) {
            while (i < chars.size() && !keep[i]) ++i;
            if (pieces.empty()) {
                pieces.push_back({"\u2026", RevisionMark::None});
            } else {
                // Only unmarked text loses its trailing spaces, as the ellipsis brings its own.
                // Spaces in a marked piece belong to the change. A piece left empty is removed, so
                // that the test below sees the piece before it.
                if (pieces.back().mark == RevisionMark::None) {
                    trim_end(pieces.back().text);
                    if (pieces.back().text.empty()) pieces.pop_back();
                }
                if (!pieces.empty() && pieces.back().mark == RevisionMark::None) {
                    pieces.back().text += " \u2026 ";
                } else {
                    pieces.push_back({" \u2026 ", RevisionMark::None});
                }
            }
            skipping_spaces = true;
            continue;
        }
        const Character& c = chars[i++];
        // The ellipsis already separates the words, so unmarked spaces straight after it are
        // dropped. A marked one is kept.
        if (skipping_spaces && is_space(c) && c.mark == RevisionMark::None) continue;
        skipping_spaces = false;
        if (pieces.empty() || pieces.back().mark != c.mark) pieces.push_back({"", c.mark});
        append_utf8(pieces.back().text, c.c);
    }
    if (!pieces.empty()) {
        std::string& first = pieces.front().text;
        // For a text of spaces only the search returns npos, which min turns into the full length,
        // so the whole text is erased.
        first.erase(0, std::min(first.find_first_not_of(' '), first.size()));
        trim_end(pieces.back().text);
    }
    std::erase_if(pieces, [](const ExcerptPiece& piece) { return piece.text.empty(); });
    return excerpt;
}

}  // namespace vantorel
