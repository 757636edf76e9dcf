#include "document/model/document_model.h"

#include "support/base/siphash.h"
#include "support/base/utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "document/model/reading.h"

namespace vantorel {

namespace model_detail {

// ---- The builder's last item ----

// Points the last item at the builder's buffers, after every change to them.
void show_open_item(ItemBuilder& builder) {
    ContentItem& item = builder.items.back();
    item.set_pieces(builder.open_pieces);
    if (builder.open_extra.text.data())
        builder.open_extra.text = std::string_view(builder.open_text.c_str(), builder.open_text.size());
    item.set_extra(&builder.open_extra);
}

// Moves the last item's text and pieces into the arena. A text equal to its
// only piece's (most words) shares that piece's bytes: copies would raise the
// large pair's peak memory by about 5% (bench/NOTES.md, "Texts sharing their
// piece's bytes").
// Where a plain text piece is looked for among the shared ones.
constexpr std::size_t kSharedPieceSlots = 4096;

bool plain_text_piece(const RunPiece& piece) {
    return piece.source.kind == PieceSourceKind::Text && piece.marker_count == 0 && !piece.page_break_before;
}

std::size_t shared_piece_slot(const RunPiece& piece) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the text, then the run's records
    for (const char c : piece.source.text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h ^= reinterpret_cast<std::uintptr_t>(piece.run_format) * 31 + reinterpret_cast<std::uintptr_t>(piece.wrappers);
    h ^= h >> 29;
    h = h * 0xbf58476d1ce4e5b9ull + (piece.revised ? 1 : 0);
    return static_cast<std::size_t>(h >> 40) % kSharedPieceSlots;
}

// Whether the slot holds a piece equal to this plain text piece.
bool holds_piece(const SharedPieceSlot& slot, const RunPiece& piece) {
    const std::string_view text = piece.source.text;
    if (!slot.piece || slot.run_format != piece.run_format || slot.wrappers != piece.wrappers ||
        slot.revised != piece.revised)
        return false;
    if (text.size() <= SharedPieceSlot::text_room)
        return slot.text_size == text.size() && std::string_view(slot.text, slot.text_size) == text;
    return slot.text_size > SharedPieceSlot::text_room && slot.piece->source.text == text;
}

// The arena's copy of the only piece of an item about to close: a shared one
// equal to it, or a new copy that later items may share (about 0.73× the peak
// memory on the four-times pair; bench/NOTES.md, "Shared piece copies").
std::span<const RunPiece> single_piece(ItemBuilder& builder) {
    const RunPiece& piece = builder.open_pieces.front();
    const std::span<const RunPiece> open(builder.open_pieces);
    if (!plain_text_piece(piece)) return builder.arena.copy(open);
    if (builder.shared_pieces.empty()) builder.shared_pieces.resize(kSharedPieceSlots);
    SharedPieceSlot& slot = builder.shared_pieces[shared_piece_slot(piece)];
    if (holds_piece(slot, piece)) return {slot.piece, 1};
    const std::span<const RunPiece> copy = builder.arena.copy(open);
    const std::string_view text = piece.source.text;
    slot.piece = copy.data();
    slot.run_format = piece.run_format;
    slot.wrappers = piece.wrappers;
    slot.revised = piece.revised;
    slot.text_size = static_cast<std::uint8_t>(std::min(text.size(), SharedPieceSlot::text_room + 1));
    if (text.size() <= SharedPieceSlot::text_room) std::copy(text.begin(), text.end(), slot.text);
    return copy;
}

void close_last_item(ItemBuilder& builder) {
    if (!builder.last_open) return;
    builder.last_open = false;
    ContentItem& item = builder.items.back();
    const ItemExtra& open = builder.open_extra;
    const std::string_view text = builder.open_text;
    // Told from the builder's own copy of the piece, not the shared one.
    const std::span<const RunPiece> pieces = builder.open_pieces;
    // Most items' texts are known equal to their piece's from how they were
    // read; comparing the bytes of each costs about 2.5% more instructions
    // (bench/NOTES.md, "Texts known equal to their piece's").
    const bool text_of_piece =
        builder.open_text_is_piece || (open.text.data() && pieces.size() == 1 &&
                                       pieces[0].source.kind == PieceSourceKind::Text && pieces[0].source.text == text);
    item.set_pieces(pieces.size() == 1 ? single_piece(builder) : builder.arena.copy(pieces));
    if (!open.text.data()) {
        if (open.markers)
            item.set_extra(builder.arena.make<ItemExtra>(ItemExtra{{}, open.object_hash, open.markers}));
        else
            item.set_object_hash(open.object_hash);
        return;
    }
    if (text_of_piece) {
        item.set_text_from_first_piece(open.markers);
        return;
    }
    const std::string_view kept = builder.arena.text(text);
    if (open.markers)
        item.set_extra(builder.arena.make<ItemExtra>(ItemExtra{kept, 0, open.markers}));
    else
        item.set_text(builder.arena.make<std::string_view>(kept));
}

ContentItem& open_item(ItemBuilder& builder, TokenKind kind, bool has_text) {
    close_last_item(builder);
    ContentItem& item = builder.items.emplace_back();
    item.kind = kind;
    builder.open_text.clear();
    builder.open_extra = ItemExtra{};
    if (has_text) builder.open_extra.text = std::string_view(builder.open_text.c_str(), 0);
    item.set_extra(&builder.open_extra);
    builder.open_pieces.clear();
    builder.last_open = true;
    builder.open_text_is_piece = false;
    return item;
}

// Makes the last item growable again (one that was closed, or put there by
// a caller of the builder).
void reopen_last_item(ItemBuilder& builder) {
    if (builder.last_open) return;
    ContentItem& item = builder.items.back();
    builder.open_text.assign(item.text());
    const std::span<const RunPiece> pieces = item.pieces();
    builder.open_pieces.assign(pieces.begin(), pieces.end());
    builder.open_text_is_piece = false;
    builder.open_extra = ItemExtra{item.has_text() ? std::string_view(builder.open_text) : std::string_view{},
                                   item.object_hash(), item.markers().data()};
    item.set_extra(&builder.open_extra);
    builder.last_open = true;
}

// Appends the pending markers to the last item's markers, for the piece
// about to join it, which is open. Rare (a marker inside a word): the list
// is copied.
void add_inner_markers(ItemBuilder& builder) {
    const std::span<const XmlNode> held = builder.items.back().markers();
    std::vector<XmlNode> markers(held.begin(), held.end());
    for (XmlNode& marker : builder.pending_markers) markers.push_back(std::move(marker));
    builder.pending_markers.clear();
    builder.open_extra.markers = builder.arena.nodes(std::move(markers)).data();
}

// Whether the last item is a joiner (an apostrophe, or a comma or full stop
// after a digit) alone, right after a word, that the text starting with
// `first` continues: the two would be one word in one text.
bool ends_in_joiner_after_word(const ItemBuilder& builder, char32_t first) {
    const std::size_t count = builder.items.size();
    if (count < 2) return false;
    const ContentItem& joiner = builder.items[count - 1];
    const ContentItem& word = builder.items[count - 2];
    if (joiner.kind != TokenKind::Punctuation || word.kind != TokenKind::Word || !joiner.has_text() ||
        !word.has_text() || !joiner.markers().empty() || word.text().empty())
        return false;
    const std::string_view text = joiner.text();
    if (text.empty()) return false;
    const Utf8Char c = next_char(text, 0);
    return c.length == text.size() && joins_across_texts(last_code_point(word.text()), c.code_point, first);
}

// Makes the last item (the joiner) part of the word item before it, which
// is open afterwards.
void fold_joiner_into_word(ItemBuilder& builder) {
    const ContentItem& joiner = builder.items.back();
    const std::span<const RunPiece> held = joiner.pieces();
    const std::vector<RunPiece> pieces(held.begin(), held.end());
    const std::string text(joiner.text());
    builder.items.pop_back();
    builder.last_open = false;
    reopen_last_item(builder);
    builder.open_pieces.insert(builder.open_pieces.end(), pieces.begin(), pieces.end());
    builder.open_text += text;
    show_open_item(builder);
}

}  // namespace model_detail

std::vector<std::uint64_t> item_token_ids(std::span<const ContentItem> items) {
    std::vector<std::uint64_t> ids;
    // About every other item is a word. The room saves about 1% of the
    // instructions (bench/NOTES.md, "Room reserved up front").
    ids.reserve(items.size() / 2 + 1);
    for (const ContentItem& item : items) {
        if (item.kind == TokenKind::Word && item.has_text())
            ids.push_back(hash_text(item.text()));
        else if (item.kind == TokenKind::Object && !item.has_text())
            ids.push_back(item.object_hash());
    }
    return ids;
}

void push_content_item(ItemBuilder& builder, TokenKind kind, std::variant<std::string, std::uint64_t> text_or_hash,
                       PieceSource source, const RunFormat* run_format, const WrapperList* wrappers) {
    auto* text = std::get_if<std::string>(&text_or_hash);
    open_item(builder, kind, text != nullptr);
    RunPiece& piece = builder.open_pieces.emplace_back();
    piece.source = source;
    piece.run_format = run_format;
    piece.wrappers = wrappers;
    piece.revised = builder.revised;
    piece.page_break_before = builder.page_break_pending;
    builder.page_break_pending = false;
    piece.marker_count = static_cast<std::uint32_t>(builder.pending_markers.size());
    if (!builder.pending_markers.empty())
        builder.open_extra.markers = builder.arena.nodes(take(builder.pending_markers)).data();
    if (text)
        builder.open_text = std::move(*text);
    else
        builder.open_extra.object_hash = std::get<std::uint64_t>(text_or_hash);
    show_open_item(builder);
    builder.previous_char.reset();
    builder.text_continues = false;
}

std::span<const ContentItem> finish_items(ItemBuilder& builder) {
    close_last_item(builder);
    const std::span<const ContentItem> items = builder.arena.copy(std::span<const ContentItem>(builder.items));
    builder.items.clear();
    return items;
}

const WrapperList* no_wrappers() {
    static constexpr WrapperList none;
    return &none;
}

}  // namespace vantorel
