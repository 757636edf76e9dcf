#include "engine/redline/pair.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "document/model/tokens.h"
#include "engine/redline/blocks.h"
#include "engine/redline/formatting.h"
#include "engine/redline/run_revisions.h"
#include "engine/redline/story.h"
#include "engine/redline/written_runs.h"
#include "office/styles/format_words.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/diff/diff.h"
#include "support/xml/canonical.h"
#include "support/xml/walk.h"

namespace vantorel {

bool content_items_equal(const ContentItem& original, const ContentItem& revised) {
    if (original.has_text() && revised.has_text()) return original.text() == revised.text();
    if (original.has_text() || revised.has_text()) return false;
    return original.object_hash() == revised.object_hash();
}

namespace {

bool is_weak(const ContentItem& item) {
    return item.kind == TokenKind::Space || item.kind == TokenKind::Punctuation || item.kind == TokenKind::Tab;
}

bool is_element_piece(const RunPiece& piece, std::string_view name) {
    return piece.source.kind == PieceSourceKind::RunElement && piece.source.element->name == name;
}

ContentStep& push_changed(std::vector<ContentStep>& steps) {
    if (steps.empty() || steps.back().kind != ContentStep::Kind::Changed) {
        steps.emplace_back();
        steps.back().kind = ContentStep::Kind::Changed;
    }
    return steps.back();
}

// The w:fldCharType of an item that is one w:fldChar, else empty.
std::string_view field_char_type(const ContentItem& item) {
    if (item.pieces().size() != 1 || !is_element_piece(item.pieces().front(), "w:fldChar")) return {};
    return attr(*item.pieces().front().source.element, "w:fldCharType").value_or(std::string_view());
}

// A complex field that begins and ends among one paragraph's items: the
// items [begin, end] and the positions of its own begin, separate and end
// (not those of the fields nested in it).
struct ItemField {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::size_t> own_chars;
};

std::vector<ItemField> closed_fields(std::span<const ContentItem> items) {
    std::vector<ItemField> fields;
    std::vector<ItemField> open;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view type = field_char_type(items[i]);
        if (type == "begin") {
            open.push_back({i, i, {i}});
        } else if (type == "separate" && !open.empty()) {
            open.back().own_chars.push_back(i);
        } else if (type == "end" && !open.empty()) {
            open.back().end = i;
            open.back().own_chars.push_back(i);
            fields.push_back(std::move(open.back()));
            open.pop_back();
        }
    }
    return fields;
}

// A field whose begin, separate or end changed while the rest of it stayed
// would leave the redline with two field starts for one end (a check box
// ticked between the versions changes only its begin): readers then lose
// the text up to where their count of field ends comes right. Such a field
// is changed whole, on both sides, so that the old field is deleted and the
// new one inserted, each with its own instruction and end.
void keep_fields_whole(std::vector<ContentStep>& steps, std::span<const ContentItem> original,
                       std::span<const ContentItem> revised) {
    const std::vector<ItemField> original_fields = closed_fields(original);
    const std::vector<ItemField> revised_fields = closed_fields(revised);
    if (original_fields.empty() && revised_fields.empty()) return;

    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<bool> original_changed(original.size(), false);
    std::vector<bool> revised_changed(revised.size(), false);
    std::vector<std::size_t> original_partner(original.size(), kNone);
    std::vector<std::size_t> revised_partner(revised.size(), kNone);
    for (const ContentStep& step : steps) {
        for (const auto& [i, j] : step.same) {
            original_partner[i] = j;
            revised_partner[j] = i;
        }
        for (std::size_t i : step.original) original_changed[i] = true;
        for (std::size_t j : step.revised) revised_changed[j] = true;
    }

    // A side's field changed whole takes the partners of its items with it,
    // which may reach a field of the other side: repeated until nothing moves.
    const auto widen = [&](const std::vector<ItemField>& fields, std::vector<bool>& changed,
                           const std::vector<std::size_t>& partner, std::vector<bool>& other_changed) {
        bool moved = false;
        for (const ItemField& field : fields) {
            const bool touched =
                std::ranges::any_of(field.own_chars, [&](std::size_t at) { return bool(changed[at]); });
            if (!touched) continue;
            for (std::size_t at = field.begin; at <= field.end; ++at) {
                if (changed[at]) continue;
                changed[at] = true;
                if (partner[at] != kNone) other_changed[partner[at]] = true;
                moved = true;
            }
        }
        return moved;
    };
    bool widened = false;
    for (bool moved = true; moved;) {
        moved = widen(original_fields, original_changed, original_partner, revised_changed);
        moved = widen(revised_fields, revised_changed, revised_partner, original_changed) || moved;
        widened = widened || moved;
    }
    if (!widened) return;

    std::vector<ContentStep> out;
    for (ContentStep& step : steps) {
        if (step.kind == ContentStep::Kind::Changed) {
            ContentStep& changed = push_changed(out);
            changed.original.insert(changed.original.end(), step.original.begin(), step.original.end());
            changed.revised.insert(changed.revised.end(), step.revised.begin(), step.revised.end());
            continue;
        }
        for (const auto& [i, j] : step.same) {
            if (original_changed[i] || revised_changed[j]) {
                ContentStep& changed = push_changed(out);
                changed.original.push_back(i);
                changed.revised.push_back(j);
                continue;
            }
            if (out.empty() || out.back().kind != ContentStep::Kind::Same) out.emplace_back();
            out.back().same.emplace_back(i, j);
        }
    }
    steps = std::move(out);
}

}  // namespace

namespace {

// One key per item for diff_keys: the same for two items exactly when
// content_items_equal holds, a text's from its text, an object's from its
// hash.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> item_keys(std::span<const ContentItem> original,
                                                                            std::span<const ContentItem> revised) {
    std::unordered_map<std::string_view, std::uint32_t> texts;
    std::unordered_map<std::uint64_t, std::uint32_t> objects;
    std::uint32_t next = 0;
    const auto keys_of = [&](std::span<const ContentItem> items) {
        std::vector<std::uint32_t> keys;
        keys.reserve(items.size());
        for (const ContentItem& item : items) {
            const std::uint32_t key = item.has_text() ? texts.try_emplace(item.text(), next).first->second
                                                      : objects.try_emplace(item.object_hash(), next).first->second;
            if (key == next) ++next;
            keys.push_back(key);
        }
        return keys;
    };
    std::vector<std::uint32_t> original_keys = keys_of(original);
    return {std::move(original_keys), keys_of(revised)};
}

// Items of a paragraph pair from which its word diff compares keys.
constexpr std::size_t kKeyedItems = 4096;

std::size_t edit_count(const DiffScript& script) {
    std::size_t edits = 0;
    for (const DiffRun& run : script.runs)
        if (run.op != DiffOp::Equal) edits += run.length;
    return edits;
}

}  // namespace

std::string paragraph_opening(std::span<const ContentItem> items) {
    constexpr std::size_t kShown = 60;
    std::string text;
    for (const ContentItem& item : items) {
        if (!item.has_text()) continue;
        text += item.text();
        if (text.size() > 4 * kShown) break;
    }
    text = collapse_whitespace(text);
    if (text.empty()) return "(an empty paragraph)";
    const std::size_t kept = utf8_prefix_bytes(text, kShown);
    if (kept == text.size()) return text;
    // At a word's end where there is one near.
    const bool at_word_end = text[kept] == ' ';
    text.resize(kept);
    if (const std::size_t blank = text.rfind(' '); !at_word_end && blank != std::string::npos && blank > kShown / 2)
        text.resize(blank);
    return text + "\u2026";
}

std::vector<ContentStep> paragraph_word_diff(std::span<const ContentItem> original,
                                             std::span<const ContentItem> revised, bool* shortest,
                                             WordDiffBounds bounds) {
    // A long paragraph is searched on its items' keys, compared as numbers
    // (about 0.8× the time of comparing the items' texts; bench/NOTES.md, "Long
    // paragraphs diffed on keys"). The same equality gives the same script.
    std::optional<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> keys;
    if (original.size() + revised.size() >= kKeyedItems) keys = item_keys(original, revised);
    DiffScript script =
        keys ? diff_script(
                   original.size(), revised.size(),
                   [&](std::size_t i, std::size_t j) { return keys->first[i] == keys->second[j]; }, bounds.first)
             : diff_script(
                   original.size(), revised.size(),
                   [&](std::size_t i, std::size_t j) { return content_items_equal(original[i], revised[j]); },
                   bounds.first);
    // A long paragraph changed in many places: searched once more on its
    // keys, with the items neither side shares set aside and a larger bound
    // (where the first search stops, the 200,000-word pair needs a second
    // or so more). Of two cut scripts the shorter is kept.
    if (!script.shortest) {
        if (!keys) keys = item_keys(original, revised);
        DiffScript keyed = diff_keys(keys->first, keys->second, bounds.keyed);
        if (keyed.shortest || edit_count(keyed) < edit_count(script)) script = std::move(keyed);
    }
    if (shortest) *shortest = script.shortest;
    const std::vector<DiffRun>& runs = script.runs;
    std::vector<ContentStep> steps;
    for (std::size_t number = 0; number < runs.size(); ++number) {
        const DiffRun& run = runs[number];
        if (run.op != DiffOp::Equal) {
            ContentStep& step = push_changed(steps);
            for (std::size_t k = 0; k < run.length; ++k) {
                if (run.op == DiffOp::Delete)
                    step.original.push_back(run.original + k);
                else
                    step.revised.push_back(run.revised + k);
            }
            continue;
        }
        bool all_weak = true;
        for (std::size_t k = 0; all_weak && k < run.length; ++k) all_weak = is_weak(original[run.original + k]);
        const bool is_last = number + 1 == runs.size();
        if (all_weak && !steps.empty() && steps.back().kind == ContentStep::Kind::Changed && !is_last) {
            ContentStep& step = steps.back();
            for (std::size_t k = 0; k < run.length; ++k) {
                step.original.push_back(run.original + k);
                step.revised.push_back(run.revised + k);
            }
            continue;
        }
        ContentStep step;
        step.same.reserve(run.length);
        for (std::size_t k = 0; k < run.length; ++k) step.same.emplace_back(run.original + k, run.revised + k);
        steps.push_back(std::move(step));
    }
    keep_fields_whole(steps, original, revised);
    return steps;
}

namespace {

// Length of the UTF-8 sequence starting at `text[at]`; a byte that starts no
// valid sequence counts as one character.
std::size_t char_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    return length;
}

// Number of characters of a text, counted as char_length steps through it.
std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += char_length(text, at)) ++count;
    return count;
}

// Byte position `characters` characters after byte `at` of the text.
std::size_t advance_chars(std::string_view text, std::size_t at, std::size_t characters) {
    for (; characters > 0 && at < text.size(); --characters) at += char_length(text, at);
    return at;
}

// Whether a w:rFonts hint (which font slot ambiguous characters take) can
// change how the text is drawn: Word draws Basic Latin with the ASCII font
// and the CJK blocks with the East Asian font whatever the hint says. With
// no text (a tab, a break, a drawing) the hint draws nothing.
bool font_hint_matters(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = utf8_next(text, at);
        at += length;
        const bool fixed_slot = c < 0x80 || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
                                (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
                                (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
        if (!fixed_slot) return true;
    }
    return false;
}

// The run key of the properties without the hint of their w:rFonts (the
// w:rFonts left out when the hint was all it held).
std::string key_without_font_hint(const RunFormat& format) {
    if (!format.properties) return format.key;
    XmlElement properties = *format.properties;
    for (auto node = properties.children.begin(); node != properties.children.end(); ++node) {
        XmlElement* fonts = node->as_element();
        if (!fonts || fonts->name != "w:rFonts") continue;
        std::erase_if(fonts->attributes, [](const XmlAttribute& a) { return a.name == "w:hint"; });
        if (fonts->attributes.empty() && fonts->children.empty()) properties.children.erase(node);
        break;
    }
    return run_props_key(&properties);
}

// format_change_props, sharing the new format's properties when the keys are
// equal (the usual case) instead of copying them (copies: about 2.5% more
// instructions; bench/NOTES.md, "Format changes sharing their properties").
// Formats that differ only in a font hint that changes nothing in `text`, or
// that read the same through the documents' styles, are the same formatting to
// a reader.
FormatChange shared_format_change(const RedlineWriter& writer, const RunFormat* new_format, const RunFormat& old_format,
                                  std::string_view text) {
    if (new_format->key == old_format.key) return {SharedElement::of(new_format), new_format->key};
    const bool hint_matters = font_hint_matters(text);
    if (!hint_matters && key_without_font_hint(*new_format) == key_without_font_hint(old_format))
        return {SharedElement::of(new_format), new_format->key};
    if (same_effective_run_format(writer, *new_format, old_format, hint_matters, text_scripts(text)))
        return {SharedElement::of(new_format), new_format->key};
    return format_change_props(*new_format, old_format);
}

// An unchanged stretch of the revised piece's text; its format compared
// with the original piece's, when there is one.
MarkedPiece& push_equal_text(const RedlineWriter& writer, std::vector<MarkedPiece>& out, const RunPiece& piece,
                             std::string_view text, const RunPiece* original, bool starts_piece) {
    MarkedPiece& marked = out.emplace_back();
    marked.source.kind = PieceSourceKind::Text;
    marked.source.text = text;
    if (original) {
        FormatChange change = shared_format_change(writer, piece.run_format, *original->run_format, text);
        marked.run_properties = std::move(change.run_properties);
        marked.run_key = std::move(change.run_key);
    } else {
        marked.run_properties = SharedElement::of(piece.run_format);
        marked.run_key = piece.run_format->key;
    }
    marked.wrappers = piece.wrappers;
    marked.revised = piece.revised;
    marked.page_break_before = starts_piece && piece.revised && piece.page_break_before;
    marked.state = RevisionState::Unchanged;
    return marked;
}

// Equal text whose formatting may differ in part: one sub-piece per stretch
// of characters that come from one piece on each side, so that a formatting
// change covers exactly the characters concerned. Characters are numbered
// across all pieces of an item; a piece without text holds none. Pieces are
// walked by their character ranges, without a per-character list.
void character_split(const RedlineWriter& writer, const ContentItem& x, const ContentItem& y,
                     std::vector<MarkedPiece>& out) {
    std::size_t original_total = 0;
    for (const RunPiece& piece : x.pieces()) original_total += char_count(piece.source.text);

    // The original piece holding character `c`: [op_start, op_end) is its range.
    std::size_t op = 0, op_start = 0, op_end = 0;
    bool op_found = false;
    auto locate_original = [&](std::size_t c) {
        if (op_found && c < op_end) return;
        if (op_found) {
            ++op;
            op_start = op_end;
        }
        for (;; ++op) {
            op_end = op_start + char_count(x.pieces()[op].source.text);
            if (c < op_end) break;
            op_start = op_end;
        }
        op_found = true;
    };

    std::size_t c = 0;  // character number of the revised side
    for (PieceMarkers at(y); at.next();) {
        const RunPiece& piece = at.piece();
        const std::string_view text = piece.source.text;
        // The markers before the piece go before its first stretch (a text
        // piece is never empty).
        std::span<const XmlNode> markers = at.markers();
        const std::size_t piece_end = c + char_count(text);
        std::size_t byte = 0;
        while (c < piece_end) {
            const bool has_op = c < original_total;
            std::size_t e = piece_end;
            if (has_op) {
                locate_original(c);
                // A stretch stops where the original piece changes, unless
                // the original text ends there.
                if (op_end < original_total) e = std::min(e, op_end);
            }
            const bool starts_piece = byte == 0;
            const std::size_t from = byte;
            byte = e == piece_end ? text.size() : advance_chars(text, byte, e - c);

            MarkedPiece& marked = push_equal_text(writer, out, piece, text.substr(from, byte - from),
                                                  has_op ? &x.pieces()[op] : nullptr, starts_piece);
            marked.leading_markers.assign(markers.begin(), markers.end());
            markers = {};
            c = e;
        }
    }
}

bool all_text_pieces(const ContentItem& item) {
    for (const RunPiece& piece : item.pieces())
        if (piece.source.kind != PieceSourceKind::Text) return false;
    return true;
}

// Equal note references tell which notes of the two documents to compare.
void record_note_pair(RedlineWriter& writer, const ContentItem& x, const ContentItem& y) {
    if (x.pieces().size() != 1 || y.pieces().size() != 1) return;
    const RunPiece& xp = x.pieces().front();
    const RunPiece& yp = y.pieces().front();
    NoteKind kind = NoteKind::Footnote;
    if (is_element_piece(xp, "w:footnoteReference") && is_element_piece(yp, "w:footnoteReference"))
        kind = NoteKind::Footnote;
    else if (is_element_piece(xp, "w:endnoteReference") && is_element_piece(yp, "w:endnoteReference"))
        kind = NoteKind::Endnote;
    else
        return;
    const auto original_id = attr(*xp.source.element, "w:id");
    const auto revised_id = attr(*yp.source.element, "w:id");
    if (!original_id || !revised_id) return;
    for (const NotePair& pair : writer.note_pairs)
        if (pair.kind == kind && pair.revised_id == *revised_id) return;
    writer.note_pairs.push_back({std::string(*original_id), kind, std::string(*revised_id)});
}

bool is_drawing(const RunPiece& piece) {
    if (piece.source.kind != PieceSourceKind::RunElement) return false;
    const std::string& name = piece.source.element->name;
    return name == "w:drawing" || name == "w:pict" || name == "mc:AlternateContent";
}

// A drawing that stays the same drawing but was resized or moved: its run
// records a formatting change, listed with what changed ("Width 84.8 →
// 78.5 pt"). An editor has no tracked change of a drawing's size: the
// revised size stays when the change is rejected.
void mark_drawing_change(const RunPiece& original, const RunPiece& revised, MarkedPiece& marked) {
    if (!is_drawing(original) || !is_drawing(revised)) return;
    std::vector<std::string> words = drawing_change_words(*original.source.element, *revised.source.element);
    if (words.empty()) return;
    if (!marked.run_properties || !child(*marked.run_properties, "w:rPrChange")) {
        FormatChange change = format_change_props(*revised.run_format, *original.run_format, true);
        marked.run_properties = std::move(change.run_properties);
        marked.run_key = std::move(change.run_key);
    }
    // Never one run with the pieces beside it.
    marked.run_key += fmt::format("\x01drawing{}", reinterpret_cast<std::uintptr_t>(&marked));
    marked.object_words = std::make_shared<const std::vector<std::string>>(std::move(words));
}

void equal_pair_pieces(RedlineWriter& writer, const ContentItem& x, const ContentItem& y,
                       std::vector<MarkedPiece>& out) {
    record_note_pair(writer, x, y);
    const bool track = writer.options.track_formatting;
    // The item's pieces are appended to `out` directly; `first` is where they start.
    const std::size_t first = out.size();
    if (track && all_text_pieces(x) && all_text_pieces(y)) {
        character_split(writer, x, y, out);
    } else {
        append_item_pieces(y, RevisionState::Unchanged, true, out);
        // Only the first piece is compared: an object item has one piece.
        if (track && !x.pieces().empty() && out.size() > first) {
            const RunPiece& first_piece = y.pieces().front();
            const std::string_view text =
                first_piece.source.kind == PieceSourceKind::Text ? first_piece.source.text : std::string_view();
            FormatChange change =
                shared_format_change(writer, first_piece.run_format, *x.pieces().front().run_format, text);
            out[first].run_properties = std::move(change.run_properties);
            out[first].run_key = std::move(change.run_key);
            mark_drawing_change(x.pieces().front(), first_piece, out[first]);
        }
    }
    if (!writer.comment_ids.empty()) {
        // The original's merged comment ranges, also those inside the word,
        // stand before the word.
        std::vector<XmlNode> markers = comment_range_markers(writer, x.markers());
        if (!markers.empty() && out.size() > first) {
            auto& leading = out[first].leading_markers;
            markers.insert(markers.end(), std::make_move_iterator(leading.begin()),
                           std::make_move_iterator(leading.end()));
            leading = std::move(markers);
        }
    }
    // The original's comment reference stands beside the revised one when
    // its comment was merged into the redline.
    if (x.pieces().size() == 1 && !y.pieces().empty() && is_element_piece(x.pieces().front(), "w:commentReference") &&
        !writer.comment_ids.empty()) {
        const RunPiece& xp = x.pieces().front();
        const auto id = attr(*xp.source.element, "w:id");
        if (id && writer.comment_ids.find(*id) != writer.comment_ids.end()) {
            MarkedPiece carried;
            carried.source.kind = PieceSourceKind::RunElement;
            carried.source.element = xp.source.element;
            carried.run_key = xp.run_format->key;
            carried.run_properties = SharedElement::of(xp.run_format);
            carried.wrappers = y.pieces().front().wrappers;
            carried.revised = false;
            carried.page_break_before = false;
            carried.state = RevisionState::Unchanged;
            out.push_back(std::move(carried));
        }
    }
}

bool only_comment_references(const std::vector<std::size_t>& items, std::span<const ContentItem> content) {
    for (std::size_t i : items) {
        const ContentItem& item = content[i];
        if (item.pieces().size() != 1 || !is_element_piece(item.pieces().front(), "w:commentReference")) return false;
    }
    return true;
}

// The w:p of the revised paragraph holding the written content: its
// attributes, its properties, the content, the original's carried comment
// ranges and its own trailing markers.
XmlElement revised_paragraph(RedlineWriter& writer, const Paragraph& original, const Paragraph& revised,
                             std::optional<XmlElement> properties, std::span<const MarkedPiece> pieces) {
    XmlElement paragraph("w:p");
    paragraph.attributes = revised.attributes;
    std::vector<XmlNode> content = write_inline_content(writer, pieces, 0);
    if (properties) paragraph.children.emplace_back(std::move(*properties));
    for (XmlNode& node : content) paragraph.children.push_back(std::move(node));
    if (!writer.comment_ids.empty()) {
        for (XmlNode& node : comment_range_markers(writer, original.trailing_markers))
            paragraph.children.push_back(std::move(node));
    }
    for (const XmlNode& node : revised.trailing_markers) paragraph.children.push_back(node);
    return paragraph;
}

// Items that are each one text piece, equal on both sides and in the same
// formatting, with no markers before them on the original side: the word diff
// would pair each item with its own and keep the revised pieces as they stand,
// so those pieces are taken without it. Most paragraphs of a revised draft are
// such pairs: on one thread about 9% fewer instructions (bench/NOTES.md, "Equal
// pieces taken without the word diff").
bool plain_items(const Paragraph& original, const Paragraph& revised) {
    // Paragraphs of plain runs, one piece per item, with equal runs have
    // equal items from equal tokens: told from the runs, without the items.
    if (original.one_piece_per_item() && revised.one_piece_per_item() &&
        std::ranges::equal(original.plain_runs(), revised.plain_runs(), [](const PlainRun& a, const PlainRun& b) {
            return a.text == b.text && a.run_format->key == b.run_format->key;
        }))
        return true;
    if (original.content().size() != revised.content().size()) return false;
    for (std::size_t i = 0; i < original.content().size(); ++i) {
        const ContentItem& x = original.content()[i];
        const ContentItem& y = revised.content()[i];
        if (x.pieces().size() != 1 || y.pieces().size() != 1 || !x.markers().empty()) return false;
        const RunPiece& xp = x.pieces().front();
        const RunPiece& yp = y.pieces().front();
        if (xp.source.kind != PieceSourceKind::Text || yp.source.kind != PieceSourceKind::Text) return false;
        if (xp.source.text.empty() || yp.source.text.empty()) return false;
        if (!content_items_equal(x, y) || xp.run_format->key != yp.run_format->key) return false;
    }
    return true;
}

// The pieces of a plain pair: the revised items' own, one each.
std::vector<MarkedPiece> plain_pieces(const Paragraph& revised) {
    std::vector<MarkedPiece> pieces;
    if (revised.one_piece_per_item()) {
        // A piece per run rather than per token: the writer puts the texts
        // of consecutive pieces of one run key into one w:t, so the run's
        // whole text writes as its tokens one after another would.
        pieces.reserve(revised.plain_runs().size());
        for (const PlainRun& run : revised.plain_runs()) {
            MarkedPiece& marked = pieces.emplace_back();
            marked.source.text = run.text;
            marked.run_key = run.run_format->key;
            marked.run_properties = SharedElement::of(run.run_format);
            marked.wrappers = no_wrappers();
            marked.revised = revised.revised;
        }
        return pieces;
    }
    // The room saves about 4% of the instructions (bench/NOTES.md, "Room
    // reserved up front").
    pieces.reserve(revised.content().size());
    for (const ContentItem& item : revised.content()) append_item_pieces(item, RevisionState::Unchanged, true, pieces);
    return pieces;
}

// The characters [from, to) of a white-space item's text pieces, in
// `state`; unchanged ones are compared with the format of `original`.
void append_space_chars(const RedlineWriter& writer, const ContentItem& item, std::size_t from, std::size_t to,
                        RevisionState state, const RunPiece* original, std::vector<MarkedPiece>& out) {
    std::size_t c = 0;  // characters before the piece
    for (const RunPiece& piece : item.pieces()) {
        const std::string_view text = piece.source.text;
        const std::size_t count = char_count(text);
        const std::size_t start = std::max(from, c);
        const std::size_t end = std::min(to, c + count);
        if (start < end) {
            const std::size_t begin_byte = advance_chars(text, 0, start - c);
            const std::size_t end_byte = advance_chars(text, begin_byte, end - start);
            const std::string_view part = text.substr(begin_byte, end_byte - begin_byte);
            MarkedPiece& marked = push_equal_text(writer, out, piece, part, original, start == c);
            if (state != RevisionState::Unchanged) {
                marked.run_properties = SharedElement::of(piece.run_format);
                marked.run_key = piece.run_format->key;
                if (is_deleting_state(state)) marked.page_break_before = false;
            }
            marked.state = state;
        }
        c += count;
    }
}

// A run of white space that only grew or shrank (two spaces where one
// was): the white space both sides have stays, and only the difference is
// inserted or deleted, so that a space taken out reads as one space
// deleted, not as a new blank for an old one. False for any other change.
bool append_space_length_change(const RedlineWriter& writer, const ContentItem& x, const ContentItem& y,
                                std::vector<MarkedPiece>& out) {
    if (x.kind != TokenKind::Space || y.kind != TokenKind::Space || !x.markers().empty() || !y.markers().empty() ||
        !all_text_pieces(x) || !all_text_pieces(y) || x.pieces().empty())
        return false;
    // A white-space item's text is one U+0020 per character.
    const std::size_t n = x.text().size();
    const std::size_t m = y.text().size();
    const std::size_t common = std::min(n, m);
    append_space_chars(writer, y, 0, common, RevisionState::Unchanged, &x.pieces().front(), out);
    if (m > n)
        append_space_chars(writer, y, common, m, RevisionState::Inserted, nullptr, out);
    else
        append_space_chars(writer, x, common, n, RevisionState::Deleted, nullptr, out);
    return true;
}

// The w:txbxContent elements of an element, in document order (a box inside
// a box is the outer one's content).
template <class Element>
std::vector<Element*> text_box_contents(Element& element) {
    std::vector<Element*> contents;
    walk(element, [&](Element& item) {
        if (item.name != "w:txbxContent") return WalkStep::Into;
        contents.push_back(&item);
        return WalkStep::Skip;
    });
    return contents;
}

// The element with its text boxes emptied.
XmlElement text_box_shell(const XmlElement& element) {
    XmlElement shell = element;
    for (XmlElement* content : text_box_contents(shell)) content->children.clear();
    return shell;
}

// Two drawings (a text box, with its VML copy beside it) that differ only in
// the text of their boxes: the rest equal as XML.
bool only_text_boxes_differ(const XmlElement& original, const XmlElement& revised) {
    const std::size_t boxes = text_box_contents(original).size();
    if (boxes == 0 || boxes != text_box_contents(revised).size()) return false;
    // Compared as the model compares drawings: a box resized or moved, or
    // renamed, is the same box (its new size is listed with its words).
    static const RelationshipKeys no_keys;
    std::string old_key;
    std::string new_key;
    canonical_xml(text_box_shell(original), no_keys, old_key);
    canonical_xml(text_box_shell(revised), no_keys, new_key);
    return old_key == new_key;
}

// The one object of a change's items, when it has exactly one.
std::optional<std::size_t> only_object(const std::vector<std::size_t>& items, std::span<const ContentItem> content) {
    std::optional<std::size_t> found;
    for (std::size_t i : items) {
        if (content[i].kind != TokenKind::Object) continue;
        if (found) return std::nullopt;
        found = i;
    }
    return found;
}

// A changed item of a change: the new items inserted, then the old deleted.
void append_change_pieces(RedlineWriter& writer, std::span<const std::size_t> old_items,
                          std::span<const std::size_t> new_items, std::span<const ContentItem> o,
                          std::span<const ContentItem> r, std::vector<MarkedPiece>& pieces) {
    for (std::size_t j : new_items) append_item_pieces(r[j], RevisionState::Inserted, true, pieces);
    // A change whose old side is only comment references deletes nothing;
    // the run writer keeps those whose comment was merged.
    const std::vector<std::size_t> old_list(old_items.begin(), old_items.end());
    const RevisionState old_state =
        only_comment_references(old_list, o) ? RevisionState::Unchanged : RevisionState::Deleted;
    for (std::size_t i : old_items) append_old_item_pieces(writer, o[i], old_state, pieces);
}

// A change holding one text box on each side whose drawings differ only in
// the boxes' text: the words around the box changed as they are, the box
// unchanged, its stories redlined when it is written. False when it holds
// no such pair.
bool append_text_box_change(RedlineWriter& writer, const ContentStep& step, std::span<const ContentItem> o,
                            std::span<const ContentItem> r, std::vector<MarkedPiece>& pieces) {
    const std::optional<std::size_t> x = only_object(step.original, o);
    const std::optional<std::size_t> y = only_object(step.revised, r);
    if (!x || !y || o[*x].pieces().size() != 1 || r[*y].pieces().size() != 1) return false;
    const RunPiece& old_piece = o[*x].pieces().front();
    const RunPiece& new_piece = r[*y].pieces().front();
    if (old_piece.source.kind != PieceSourceKind::RunElement || new_piece.source.kind != PieceSourceKind::RunElement)
        return false;
    if (!only_text_boxes_differ(*old_piece.source.element, *new_piece.source.element)) return false;
    const auto split = [](const std::vector<std::size_t>& items, std::size_t at) {
        const auto middle = std::ranges::find(items, at);
        return std::pair{std::span<const std::size_t>(items.begin(), middle),
                         std::span<const std::size_t>(middle + 1, items.end())};
    };
    const auto [old_before, old_after] = split(step.original, *x);
    const auto [new_before, new_after] = split(step.revised, *y);
    append_change_pieces(writer, old_before, new_before, o, r, pieces);
    const std::size_t first = pieces.size();
    equal_pair_pieces(writer, o[*x], r[*y], pieces);
    for (std::size_t k = first; k < pieces.size(); ++k)
        if (pieces[k].source.element == new_piece.source.element)
            pieces[k].text_box_original = old_piece.source.element;
    append_change_pieces(writer, old_after, new_after, o, r, pieces);
    return true;
}

// The pieces of a paired paragraph's content as its word diff marks them.
std::vector<MarkedPiece> paired_pieces(RedlineWriter& writer, std::span<const ContentItem> o,
                                       std::span<const ContentItem> r) {
    std::vector<MarkedPiece> pieces;
    // Room for every piece of both sides, so that appending never moves them
    // (about 1% fewer instructions; bench/NOTES.md, "Room reserved up front").
    std::size_t piece_count = 0;
    for (const ContentItem& item : o) piece_count += item.pieces().size();
    for (const ContentItem& item : r) piece_count += item.pieces().size() + 1;
    pieces.reserve(piece_count);
    bool shortest = true;
    const std::vector<ContentStep> steps = paragraph_word_diff(o, r, &shortest);
    if (!shortest) writer.summary.coarse_paragraphs.push_back(paragraph_opening(r.empty() ? o : r));
    for (const ContentStep& step : steps) {
        if (step.kind == ContentStep::Kind::Same) {
            for (const auto& [i, j] : step.same) equal_pair_pieces(writer, o[i], r[j], pieces);
            continue;
        }
        if (step.original.size() == 1 && step.revised.size() == 1 &&
            append_space_length_change(writer, o[step.original.front()], r[step.revised.front()], pieces))
            continue;
        if (append_text_box_change(writer, step, o, r, pieces)) continue;
        append_change_pieces(writer, step.original, step.revised, o, r, pieces);
    }
    return pieces;
}

}  // namespace

std::optional<std::vector<MarkedPiece>> moved_paragraph_pieces(RedlineWriter& writer, const Paragraph& moved_from,
                                                               const Paragraph& moved_to, RevisionState state) {
    // The block texts the move was found by (U+FFFC for an item without text).
    const auto block_text = [](const Paragraph& paragraph) {
        std::string text;
        for (const ContentItem& item : paragraph.content())
            text += item.has_text() ? item.text() : std::string_view("\xEF\xBF\xBC");
        return text;
    };
    bool shortest = true;
    const std::vector<ContentStep> steps = paragraph_word_diff(moved_from.content(), moved_to.content(), &shortest);
    const bool changed =
        std::ranges::any_of(steps, [](const ContentStep& step) { return step.kind == ContentStep::Kind::Changed; });
    if (!changed || move_text_key(block_text(moved_from)) == move_text_key(block_text(moved_to))) return std::nullopt;
    // Both copies are written from one diff each: the arriving one tells it.
    if (!shortest && state == RevisionState::MovedTo)
        writer.summary.coarse_paragraphs.push_back(paragraph_opening(moved_to.content()));

    const std::span<const ContentItem> o = moved_from.content();
    const std::span<const ContentItem> r = moved_to.content();
    std::vector<MarkedPiece> pieces;
    for (const ContentStep& step : steps) {
        if (state == RevisionState::MovedTo) {
            if (step.kind == ContentStep::Kind::Same) {
                for (const auto& [i, j] : step.same) append_item_pieces(r[j], RevisionState::MovedTo, true, pieces);
            } else {
                for (std::size_t j : step.revised) append_item_pieces(r[j], RevisionState::Inserted, true, pieces);
            }
            continue;
        }
        if (step.kind == ContentStep::Kind::Same) {
            for (const auto& [i, j] : step.same) append_old_item_pieces(writer, o[i], RevisionState::MovedFrom, pieces);
            continue;
        }
        // Comment references alone delete nothing: they leave with the move.
        const RevisionState old_state =
            only_comment_references(step.original, o) ? RevisionState::MovedFrom : RevisionState::Deleted;
        for (std::size_t i : step.original) append_old_item_pieces(writer, o[i], old_state, pieces);
    }
    return pieces;
}

namespace {

// What revised_paragraph writes for a paragraph of plain runs, one piece per
// item, with no comment ranges: write_run_group's runs of its pieces, which
// start a run where the run key changes and put the texts of one run into one
// w:t. The writer's change stretch, which that would also follow, ends with the
// paragraph and lists nothing for unchanged text. Written through the pieces:
// about 2% more instructions (bench/NOTES.md, "Plain runs written without
// pieces").
XmlElement plain_runs_paragraph(const Paragraph& revised) {
    const std::span<const PlainRun> runs = revised.plain_runs();
    // Each child list is made at its size rather than grown: about a tenth
    // fewer instructions here (bench/NOTES.md, "Unchanged paragraphs' lists
    // made at their size").
    std::size_t written_runs = 0;
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (k == 0 || runs[k - 1].run_format->key != runs[k].run_format->key) ++written_runs;
    XmlElement paragraph("w:p");
    paragraph.attributes = revised.attributes;
    paragraph.children.reserve(written_runs + (revised.properties ? 1 : 0));
    if (revised.properties) paragraph.children.emplace_back(*revised.properties);
    const RunFormat* format = nullptr;
    for (const PlainRun& run : runs) {
        if (format && format->key == run.run_format->key) {
            XmlElement& open = paragraph.children.back().element();
            append_text(open.children.back().element(), run.text);
            continue;
        }
        format = run.run_format;
        XmlElement written("w:r");
        written.children.reserve(format->properties ? 2 : 1);
        if (format->properties) written.children.emplace_back(*format->properties);
        XmlElement& text = written.children.emplace_back(XmlElement("w:t")).element();
        text.attributes.push_back({"xml:space", "preserve"});
        text.children.emplace_back(std::string(run.text));
        paragraph.children.emplace_back(std::move(written));
    }
    return paragraph;
}

// Whether the pair's paragraph properties are written as a change.
bool properties_changed(const RedlineWriter& writer, const Paragraph& original, const Paragraph& revised) {
    // Equal properties have equal keys: the keys are only made for differing
    // ones (made for every pair, about 5% more instructions on the calling
    // thread; bench/NOTES.md, "Keys made for differing properties only").
    return writer.options.track_formatting && !same_paragraph_properties(original, revised) &&
           paragraph_props_key(original.properties) != paragraph_props_key(revised.properties) &&
           !same_effective_paragraph_format(writer, original, revised);
}

// All of the original's content deleted and all of the revised's inserted,
// with no word diff: for two unrelated paragraphs paired for their place.
std::vector<MarkedPiece> whole_pieces(RedlineWriter& writer, std::span<const ContentItem> o,
                                      std::span<const ContentItem> r) {
    std::vector<std::size_t> old_items(o.size());
    std::vector<std::size_t> new_items(r.size());
    for (std::size_t i = 0; i < o.size(); ++i) old_items[i] = i;
    for (std::size_t j = 0; j < r.size(); ++j) new_items[j] = j;
    std::vector<MarkedPiece> pieces;
    append_change_pieces(writer, old_items, new_items, o, r, pieces);
    return pieces;
}

// `unrelated`: the two paragraphs share too little to be one paragraph
// edited; they are written as one deleted and one inserted, and their
// properties' change, which only keeps the marks exact, is not listed as a
// change of its own.
XmlElement paragraph_pair(RedlineWriter& writer, const Paragraph& original, const Paragraph& revised,
                          bool unrelated = false) {
    const ParagraphPairScope styles_of(writer, original, revised);
    // An equal pair of paragraphs of plain runs with nothing to mark: the
    // pieces would end the writer's change stretch and list nothing.
    const bool plain = !unrelated && plain_items(original, revised);
    if (plain && revised.one_piece_per_item() && revised.trailing_markers.empty() &&
        original.trailing_markers.empty() && !properties_changed(writer, original, revised)) {
        end_change_stretch(writer.stretch);
        return plain_runs_paragraph(revised);
    }
    const std::vector<MarkedPiece> pieces = plain       ? plain_pieces(revised)
                                            : unrelated ? whole_pieces(writer, original.content(), revised.content())
                                                        : paired_pieces(writer, original.content(), revised.content());

    std::optional<XmlElement> properties = paragraph_properties_copy(revised);
    // A property change is listed before the changes of the paragraph's runs,
    // once the paragraph's text is written.
    std::optional<RedlineChange> property_change;
    const std::size_t property_change_position = writer.summary.changes.size();
    if (properties_changed(writer, original, revised)) {
        XmlElement change = new_revision_element(writer, "w:pPrChange");
        property_change = RedlineChange{{}, revision_id_number(*attr(change, "w:id")), ChangeKind::Formatting};
        change.children.emplace_back(paragraph_props_without_changes(original.properties));
        if (const XmlElement* before = change.children.back().as_element())
            property_change->format_words = direct_paragraph_change_words(before, properties ? &*properties : nullptr);
        if (!properties) properties.emplace("w:pPr");
        remove_children_named(properties->children, "w:pPrChange");
        properties->children.emplace_back(std::move(change));
    }
    XmlElement paragraph = revised_paragraph(writer, original, revised, std::move(properties), pieces);
    if (property_change && !unrelated) {
        // The text that now carries the new properties: not the words
        // deleted; of a paragraph without text, what it holds.
        property_change->text = accepted_visible_text(paragraph);
        if (is_blank_text(property_change->text)) {
            std::string names = object_names(paragraph);
            property_change->text = names.empty() ? std::string(kParagraphFormattingText) : std::move(names);
        }
        record_change(writer.summary, std::move(*property_change), property_change_position);
    }
    return paragraph;
}

// The w:pPr of a written paragraph, made its first child when it has none.
XmlElement& properties_of(XmlElement& paragraph) {
    if (XmlElement* properties = child(paragraph, "w:pPr")) return *properties;
    paragraph.children.insert(paragraph.children.begin(), XmlNode(XmlElement("w:pPr")));
    return paragraph.children.front().element();
}

// A part of a paragraph: its items from `from` to `to`, the trailing
// markers only with its end.
Paragraph paragraph_part(const Paragraph& paragraph, std::size_t from, std::size_t to) {
    Paragraph part = paragraph;
    part.set_content(paragraph.content().subspan(from, to - from));
    if (to != paragraph.content().size()) part.trailing_markers.clear();
    return part;
}

// A paired cell: its blocks as a story of their own.
XmlElement cell_pair(RedlineWriter& writer, const Cell& original, const Cell& revised) {
    XmlElement cell = revised.shell;
    ++writer.cell_depth;
    std::vector<XmlNode> nodes = redline_story(writer, original.blocks, revised.blocks);
    --writer.cell_depth;
    ensure_paragraph(nodes);
    if (!revised.trailing_markers.empty()) append_copies(last_paragraph(nodes)->children, revised.trailing_markers);
    for (XmlNode& node : nodes) cell.children.push_back(std::move(node));
    return cell;
}

// Cells are paired by position; the extra cells of the longer row are
// inserted or deleted cells.
XmlElement row_pair(RedlineWriter& writer, const Row& old_row, const Row& new_row) {
    XmlElement row = new_row.shell;
    const std::size_t paired = std::min(old_row.cells.size(), new_row.cells.size());
    WrapperPartners partners;
    for (std::size_t k = 0; k < paired; ++k) partners.pair(old_row.cells[k].wrappers, new_row.cells[k].wrappers);
    {
        StructureNesting cells(writer, row.children);
        const std::size_t count = std::max(old_row.cells.size(), new_row.cells.size());
        for (std::size_t k = 0; k < count; ++k) {
            if (k < new_row.cells.size()) {
                const Cell& b = new_row.cells[k];
                cells.leave_others(b.wrappers);
                cells.add_copies(b.leading_markers);
                cells.enter(b.wrappers);
                cells.add(k < paired ? cell_pair(writer, old_row.cells[k], b)
                                     : mark_cell(writer, b, RevisionState::Inserted, true));
            } else {
                const Cell& a = old_row.cells[k];
                const StructureWrappers wrappers = partners.translate(a.wrappers);
                cells.leave_others(wrappers);
                cells.enter(wrappers);
                cells.add(mark_cell(writer, a, RevisionState::Deleted, true));
            }
        }
    }
    append_copies(row.children, new_row.trailing_markers);
    return row;
}

XmlElement table_pair(RedlineWriter& writer, const Table& original, const Table& revised) {
    const TableStyleScope table_styles(writer, original, revised);
    XmlElement table = revised.shell;
    const std::vector<AlignStep> steps = align_item_lists(writer, original.rows, revised.rows);
    WrapperPartners partners;
    for (const AlignStep& step : steps) {
        if (step.tag == AlignTag::Paired)
            partners.pair(original.rows[step.original].wrappers, revised.rows[step.revised].wrappers);
    }
    {
        StructureNesting rows(writer, table.children);
        for (const AlignStep& step : steps) {
            switch (step.tag) {
            case AlignTag::Paired: {
                const Row& new_row = revised.rows[step.revised];
                rows.leave_others(new_row.wrappers);
                rows.add_copies(new_row.leading_markers);
                rows.enter(new_row.wrappers);
                rows.add(row_pair(writer, original.rows[step.original], new_row));
                break;
            }
            case AlignTag::OriginalOnly: {
                const Row& old_row = original.rows[step.original];
                const StructureWrappers wrappers = partners.translate(old_row.wrappers);
                rows.leave_others(wrappers);
                rows.enter(wrappers);
                rows.add(mark_row_element(writer, old_row, RevisionState::Deleted));
                break;
            }
            case AlignTag::RevisedOnly: {
                const Row& new_row = revised.rows[step.revised];
                rows.leave_others(new_row.wrappers);
                rows.add_copies(new_row.leading_markers);
                rows.enter(new_row.wrappers);
                rows.add(mark_row_element(writer, new_row, RevisionState::Inserted));
                break;
            }
            }
        }
    }
    append_copies(table.children, revised.trailing_markers);
    return table;
}

XmlElement container_pair(RedlineWriter& writer, const Container& original, const Container& revised) {
    XmlElement shell = revised.shell;
    std::vector<XmlNode> nodes = redline_story(writer, original.blocks, revised.blocks);
    append_copies(nodes, revised.trailing_markers);
    fill_wrapper_shell(shell, revised.content_control, std::move(nodes));
    return shell;
}

// Any other pair: the revised block as it is; nothing of the original.
XmlNode revised_unchanged(RedlineWriter& writer, const Block& revised) {
    if (const Paragraph* paragraph = revised.as_paragraph())
        return wrap_revision(writer, *paragraph, RevisionState::Unchanged, false);
    if (const Table* table = revised.as_table()) return mark_table_whole(writer, *table, RevisionState::Unchanged);
    if (const Container* container = revised.as_container())
        return mark_container_whole(writer, *container, RevisionState::Unchanged);
    return *revised.as_other();
}

}  // namespace

bool is_plain_pair(const CompareOptions& options, const Block& original, const Block& revised) {
    const Paragraph* o = original.as_paragraph();
    const Paragraph* r = revised.as_paragraph();
    if (!o || !r || !plain_items(*o, *r)) return false;
    if (options.track_formatting && !same_paragraph_properties(*o, *r)) return false;
    return std::ranges::none_of(o->trailing_markers, [](const XmlNode& node) {
        const XmlElement* element = node.as_element();
        return element && (element->name == "w:commentRangeStart" || element->name == "w:commentRangeEnd");
    });
}

UnchangedParagraphWriter::UnchangedParagraphWriter(const CompareOptions& options)
    : writer_(new_redline_writer(options, importer_, 0)) {}

XmlElement UnchangedParagraphWriter::write(const Paragraph& revised) {
    if (revised.one_piece_per_item() && revised.trailing_markers.empty()) return plain_runs_paragraph(revised);
    return revised_paragraph(writer_, Paragraph{}, revised, paragraph_properties_copy(revised), plain_pieces(revised));
}

XmlNode redline_paragraph_blocks(RedlineWriter& writer, const Block& original, const Block& revised, bool unrelated) {
    const Paragraph* op = original.as_paragraph();
    const Paragraph* rp = revised.as_paragraph();
    if (op && rp) return paragraph_pair(writer, *op, *rp, unrelated);
    const Table* ot = original.as_table();
    const Table* rt = revised.as_table();
    if (ot && rt) return table_pair(writer, *ot, *rt);
    const Container* oc = original.as_container();
    const Container* rc = revised.as_container();
    if (oc && rc) return container_pair(writer, *oc, *rc);
    return revised_unchanged(writer, revised);
}

XmlElement redlined_text_box(RedlineWriter& writer, const XmlElement& original, const XmlElement& revised) {
    const std::vector<const XmlElement*> old_boxes = text_box_contents(original);
    XmlElement written = revised;
    const std::vector<XmlElement*> new_boxes = text_box_contents(written);
    // The boxes' content is read without the part's relationship keys: a
    // picture in a box compares by its relationship id.
    static const RelationshipKeys no_keys;
    std::uint64_t wrappers = 0;
    // The stretch of changed text of the paragraph that holds the box goes
    // on after it as it stood.
    const ChangeStretch around = writer.stretch;
    for (std::size_t k = 0; k < new_boxes.size() && k < old_boxes.size(); ++k) {
        BlockList& old_story = writer.text_box_stories.emplace_back(
            blocks_from_xml(ParseContext{no_keys, wrappers, false}, old_boxes[k]->children));
        std::uint64_t revised_wrappers = wrappers + (std::uint64_t{1} << 48);
        BlockList& new_story = writer.text_box_stories.emplace_back(
            blocks_from_xml(ParseContext{no_keys, revised_wrappers, true}, new_boxes[k]->children));
        // The copies after the first show the same edits: only the first lists them.
        std::optional<RedlineSummary> listed;
        if (k > 0) listed = writer.summary;
        // A story inside the paragraph being written: no moves of its own.
        ++writer.story_depth;
        std::vector<XmlNode> nodes = redline_story(writer, old_story.blocks, new_story.blocks);
        --writer.story_depth;
        if (listed) writer.summary = std::move(*listed);
        ensure_paragraph(nodes);
        nodes.insert(nodes.end(), new_story.trailing_markers.begin(), new_story.trailing_markers.end());
        new_boxes[k]->children = std::move(nodes);
    }
    writer.stretch = around;
    return written;
}

std::optional<std::size_t> paragraph_join_point(std::span<const ContentItem> first, std::span<const ContentItem> second,
                                                std::span<const ContentItem> one, bool space_with_second) {
    const auto two = [&](std::size_t t) -> const ContentItem& {
        return t < first.size() ? first[t] : second[t - first.size()];
    };
    const std::vector<DiffRun> runs =
        diff_indices(first.size() + second.size(), one.size(),
                     [&](std::size_t t, std::size_t u) { return content_items_equal(two(t), one[u]); });
    const auto words = [](std::span<const ContentItem> items) {
        return static_cast<std::size_t>(
            std::ranges::count_if(items, [](const ContentItem& item) { return !is_weak(item); }));
    };
    std::size_t first_kept = 0;
    std::size_t second_kept = 0;
    std::optional<std::size_t> point;
    for (const DiffRun& run : runs) {
        if (run.op != DiffOp::Equal) continue;
        for (std::size_t k = 0; k < run.length; ++k) {
            const std::size_t t = run.original + k;
            if (t >= first.size() && !point) point = run.revised + k;
            if (is_weak(two(t))) continue;
            ++(t < first.size() ? first_kept : second_kept);
        }
    }
    const auto enough = [](std::size_t kept, std::size_t all) { return kept >= 1 && 2 * kept >= all; };
    if (!point || !enough(first_kept, words(first)) || !enough(second_kept, words(second))) return std::nullopt;
    if (!space_with_second) return point;
    std::vector<bool> kept(one.size(), false);
    for (const DiffRun& run : runs)
        if (run.op == DiffOp::Equal)
            for (std::size_t k = 0; k < run.length; ++k) kept[run.revised + k] = true;
    while (*point > 0 && !kept[*point - 1] && one[*point - 1].kind == TokenKind::Space) --*point;
    return point;
}

namespace {

// Lists a join (the mark deleted) or a split (inserted) one way, whatever
// the words beside it: one change "Paragraphs joined" or "Paragraph split"
// for the mark, at `position`, holding the white space put in its place (or
// taken out): the last change listed for the first paragraph (those from
// `position` on) or, in a table cell, the first listed for the second (at
// `second`), when that is such white space.
void list_rejoined_mark(RedlineWriter& writer, std::size_t position, std::size_t second, const XmlElement& mark,
                        bool split) {
    const ChangeKind kind = split ? ChangeKind::Insertion : ChangeKind::Deletion;
    const ChangeKind space_kind = split ? ChangeKind::Deletion : ChangeKind::Insertion;
    const std::string_view verb = split ? " deleted" : " inserted";
    std::vector<RedlineChange>& changes = writer.summary.changes;
    const auto is_space = [&](std::size_t k) {
        const RedlineChange& change = changes[k];
        return change.kind == space_kind && change.text.ends_with(verb) &&
               (change.text.starts_with("space ") || change.text.starts_with("tab "));
    };
    std::optional<std::size_t> space;
    if (writer.cell_depth > 0 && second < changes.size() && is_space(second))
        space = second;
    else if (writer.cell_depth == 0 && second > position && is_space(second - 1))
        space = second - 1;
    if (space) {
        changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(*space));
        --(split ? writer.summary.deletions : writer.summary.insertions);
        if (*space < second) position = *space;
    }
    record_change(
        writer.summary,
        {std::string(split ? "Paragraph split" : "Paragraphs joined"), revision_id_number(*attr(mark, "w:id")), kind},
        position);
}

// Where the second paragraph's part of one paragraph begins. In a table
// cell the white space between the two goes with the second: LibreOffice
// drops white space changed at the end of a cell's paragraph whose mark is
// joined or split, and keeps it at the start of the next.
std::size_t second_part_start(const RedlineWriter& writer, std::span<const ContentItem> items, std::size_t point) {
    if (writer.cell_depth == 0) return point;
    while (point > 1 && items[point - 1].kind == TokenKind::Space) --point;
    return point;
}

}  // namespace

void write_joined_paragraphs(RedlineWriter& writer, std::vector<XmlNode>& out, const Paragraph& first,
                             const Paragraph& second, const Paragraph& joined, std::size_t point) {
    // The first keeps its own properties and ids of none: accepted, it is
    // joined into the paragraph after it and takes that one's properties.
    point = second_part_start(writer, joined.content(), point);
    Paragraph first_words = paragraph_part(joined, 0, point);
    first_words.attributes = first.attributes;
    remove_paragraph_ids(first_words.attributes);
    first_words.properties = first.properties;
    const std::size_t listed = writer.summary.changes.size();
    XmlElement head = paragraph_pair(writer, first, first_words);
    XmlElement mark = new_revision_element(writer, "w:del");
    const std::size_t second_listed = writer.summary.changes.size();
    set_paragraph_mark_revision(properties_of(head), mark);
    out.emplace_back(std::move(head));
    out.emplace_back(paragraph_pair(writer, second, paragraph_part(joined, point, joined.content().size())));
    list_rejoined_mark(writer, listed, second_listed, mark, false);
}

void write_split_paragraph(RedlineWriter& writer, std::vector<XmlNode>& out, const Paragraph& whole,
                           const Paragraph& first, const Paragraph& second, std::size_t point,
                           std::span<const XmlNode> second_markers) {
    // Rejected, the first's mark goes: its words join the second, whose
    // properties go back to the whole's.
    point = second_part_start(writer, whole.content(), point);
    const std::size_t listed = writer.summary.changes.size();
    XmlElement head = paragraph_pair(writer, paragraph_part(whole, 0, point), first);
    XmlElement mark = new_revision_element(writer, "w:ins");
    const std::size_t second_listed = writer.summary.changes.size();
    set_paragraph_mark_revision(properties_of(head), mark);
    out.emplace_back(std::move(head));
    out.insert(out.end(), second_markers.begin(), second_markers.end());
    out.emplace_back(paragraph_pair(writer, paragraph_part(whole, point, whole.content().size()), second));
    list_rejoined_mark(writer, listed, second_listed, mark, true);
}

}  // namespace vantorel
