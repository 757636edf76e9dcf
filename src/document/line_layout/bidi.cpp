/*
 * Puts the runs of a line into the order in which they appear from left to right. visual_pieces
 * first checks whether anything can move and, if not, returns the runs as they are. Otherwise it
 * joins them into UTF-16, gets an embedding level for each unit from ICU, cuts the runs where the
 * level changes and reorders the resulting stretches. When ICU cannot do its part, the text order
 * is used instead. reversed_mirrored is a separate helper that turns a string around for drawing.
 */
#include "document/line_layout/bidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "document/line_layout/utf16.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// Characters that can move anything on a line: right-to-left letters,
// Arabic digits and the explicit embeddings, overrides and isolates.
bool moves_text(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE: return true;
    default: return false;
    }
}

// Lets unique_ptr release the ICU object on every return path.
struct BidiDeleter {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

UBiDiLevel paragraph_level(BaseDirection base) {
    switch (base) {
    case BaseDirection::LeftToRight: return 0;
    case BaseDirection::RightToLeft: return 1;
    case BaseDirection::FirstStrong: break;
    }
    // Not a real level but ICU's request to use the first strong character, with left to right
    // when there is none.
    return UBIDI_DEFAULT_LTR;
}

std::vector<VisualPiece> text_order(const std::vector<LaidRun>& runs) {
    std::vector<VisualPiece> pieces;
    pieces.reserve(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) pieces.push_back({r, 0, runs[r].text.size(), false});
    return pieces;
}

}  // namespace

std::vector<VisualPiece> visual_pieces(const std::vector<LaidRun>& runs, BaseDirection base) {
    // A right-to-left base needs the full algorithm even for Latin text: in "abc." the full stop
    // moves to the left end.
    bool moving = base == BaseDirection::RightToLeft;
    for (std::size_t r = 0; r < runs.size() && !moving; ++r) {
        for (std::size_t pos = 0; pos < runs[r].text.size() && !moving;) {
            const auto [c, length] = utf8_next(runs[r].text, pos);
            pos += length;
            moving = moves_text(c);
        }
    }
    if (!moving) return text_order(runs);

    // The line's text in UTF-16, each unit remembering its run and byte.
    std::vector<std::string_view> texts;
    texts.reserve(runs.size());
    for (const LaidRun& run : runs) texts.push_back(run.text);
    const auto [text, origin] = joined_utf16(texts);
    // ICU takes the length as a signed 32-bit number, so longer text must not reach the cast
    // below.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return text_order(runs);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, BidiDeleter> bidi(ubidi_open());
    if (!bidi) return text_order(runs);
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                  paragraph_level(base), nullptr, &status);
    // The array belongs to the UBiDi object, so `bidi` has to outlive the loop that reads it.
    const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
    if (!levels || U_FAILURE(status)) return text_order(runs);

    // Stretches of one run at one level, in text order.
    std::vector<VisualPiece> stretches;
    std::vector<UBiDiLevel> stretch_levels;
    // Example with a left-to-right base: one run of "ab" and two Hebrew letters, two bytes each,
    // has levels 0, 0, 1, 1. It becomes bytes 0 to 2 left to right and bytes 2 to 6 right to left.
    // An empty run has no units and gets no piece here, unlike in text_order.
    for (std::size_t u = 0; u < text.size(); ++u) {
        const std::size_t r = origin[u].text;
        const std::size_t byte = origin[u].byte;
        if (!stretches.empty() && stretches.back().run == r && stretch_levels.back() == levels[u]) continue;
        if (!stretches.empty()) {
            VisualPiece& previous = stretches.back();
            // A stretch is first assumed to reach the end of its run and is cut back when the same
            // run goes on at another level.
            previous.end = previous.run == r ? byte : runs[previous.run].text.size();
        }
        stretches.push_back({r, byte, runs[r].text.size(), levels[u] % 2 == 1});
        stretch_levels.push_back(levels[u]);
    }
    std::vector<int32_t> order(stretches.size());
    // Fills `order` with the stretch to show at each visual position: levels 0, 1, 1 give 0, 2, 1.
    ubidi_reorderVisual(stretch_levels.data(), static_cast<int32_t>(stretch_levels.size()), order.data());
    std::vector<VisualPiece> pieces;
    pieces.reserve(order.size());
    for (const int32_t index : order) pieces.push_back(stretches[static_cast<std::size_t>(index)]);
    return pieces;
}

// Works on whole characters, since reversing bytes would break multi-byte sequences. Paired signs
// are swapped as well, so "a(b" becomes "b)a".
std::string reversed_mirrored(std::string_view text) {
    std::vector<char32_t> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        characters.push_back(static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c))));
        pos += length;
    }
    std::string out;
    out.reserve(text.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) append_utf8(out, *it);
    return out;
}

}  // namespace vantorel
