#include "model/model.h"

#include "base/siphash.h"
#include "base/utf8.h"
#include "model/tokens_internal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <utility>

#include <fmt/format.h>

namespace vantorel {

using tokenizer_detail::joins_across_texts;
using tokenizer_detail::next_char;
using tokenizer_detail::runs_on_across_texts;

namespace {

// Block-level containers, tables and paragraph-level wrappers nest by
// recursion here. Deeper than this, a nesting element is taken whole (an
// Other block or an Object item) so that hostile documents cannot exhaust the
// stack; real documents stay far below it.
constexpr int kMaxNesting = 96;

// Budget of paragraphs in one body: each costs a few kilobytes by the time
// it is aligned, diffed, written back and reported, and an empty one takes
// six bytes of XML. A 1,000-page contract has some tens of thousands.
constexpr std::size_t kParagraphLimit = 200'000;

constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC
constexpr std::string_view kCellEnd = "\x1D";                    // after each block of a container
constexpr std::string_view kRowCellEnd = "\x1F";                 // after each cell of a row
constexpr std::string_view kTableRowEnd = "\x1E";                // after each row of a table

constexpr std::array<std::string_view, 14> kRangeMarkers{
    "w:permStart",
    "w:permEnd",
    "w:bookmarkStart",
    "w:bookmarkEnd",
    "w:commentRangeStart",
    "w:commentRangeEnd",
    "w:moveFromRangeStart",
    "w:moveFromRangeEnd",
    "w:moveToRangeStart",
    "w:moveToRangeEnd",
    "w:customXmlInsRangeStart",
    "w:customXmlInsRangeEnd",
    "w:customXmlDelRangeStart",
    "w:customXmlDelRangeEnd",
};

// The children to read inside a container or wrapper: w:sdt gives the
// children of its first w:sdtContent, every other element its own children
// without its wrapper properties (collect_children without the copies).
struct Inner {
    std::span<const XmlNode> nodes;
    std::string_view skip_properties_of;  // empty: keep everything

    bool skipped(const XmlNode& node) const {
        if (skip_properties_of.empty()) return false;
        const XmlElement* e = node.as_element();
        return e && is_wrapper_property(skip_properties_of, e->name);
    }
};

Inner inner_content(const XmlElement& element) {
    if (element.name == "w:sdt") {
        const XmlElement* content = child(element, "w:sdtContent");
        if (!content) return {};
        return {content->children, {}};
    }
    return {element.children, element.name};
}

// The last character of a non-empty text as a walk with utf8_next reads
// it (the tokenizer's reading): the sequence that starts at most three
// continuation bytes before the end and ends there, else U+FFFD.
char32_t last_code_point(std::string_view text) {
    std::size_t start = text.size() - 1;
    for (int back = 0; back < 3 && start > 0 && is_utf8_continuation(text[start]); ++back) --start;
    const Utf8Char c = utf8_char_at(text, start);
    return c.length == text.size() - start ? c.code_point : kReplacementCharacter;
}

std::vector<XmlNode> take(std::vector<XmlNode>& markers) {
    std::vector<XmlNode> out = std::move(markers);
    markers.clear();
    return out;
}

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
// only piece's (most words) shares that piece's bytes: copies would raise
// the large pair's peak memory by 3.7 MB (bench_redline BM_BuildRedline,
// 78 MB against 74 read one after the other).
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

// The arena's copy of the only piece of an item about to close: a shared
// one equal to it, or a new copy that later items may share. On the
// four-times pair `vantorel compare` peaked at 194 MB against 267 without
// it, in the same processor time (medians of 7, alternating).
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
    // read; comparing the bytes of each took `vantorel compare` on the
    // four-times pair 3,314 million instructions against 3,232, on the
    // large pair 824 against 804 (callgrind).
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

// ---- Block summaries ----

// The block's text, its hash and its token ids (sorted).
void set_words(Block& block, std::string text, std::vector<std::uint64_t> ids) {
    block.text_hash = hash_text(text);
    block.set_text(std::move(text));
    block.set_token_ids(std::move(ids));
}

Block paragraph_block(Paragraph paragraph, std::vector<XmlNode> leading) {
    Block block;
    block.leading_markers = std::move(leading);
    // The text's exact room: without it bench_redline runs 0.5% more
    // instructions on BM_BuildRedline, 0.8% on BM_GeneratedRedline/4.
    std::size_t size = 0;
    const std::span<const ContentItem> content = paragraph.content();
    for (const ContentItem& item : content) size += item.has_text() ? item.text().size() : kObjectReplacement.size();
    std::string text;
    text.reserve(size);
    for (const ContentItem& item : content) {
        if (item.has_text())
            text += item.text();
        else
            text += kObjectReplacement;
        if (item.kind == TokenKind::Word || item.kind == TokenKind::Object) ++block.word_count;
    }
    std::vector<std::uint64_t> ids = item_token_ids(content);
    std::sort(ids.begin(), ids.end());
    set_words(block, std::move(text), std::move(ids));
    block.value = std::move(paragraph);
    return block;
}

Block table_block(Table table, std::vector<XmlNode> leading) {
    Block block;
    block.leading_markers = std::move(leading);
    std::vector<std::uint64_t> ids;
    std::string text;
    for (const Row& row : table.rows) {
        text += row.text;
        text += kTableRowEnd;
        ids.insert(ids.end(), row.token_ids.begin(), row.token_ids.end());
        block.word_count += row.word_count;
    }
    std::sort(ids.begin(), ids.end());
    set_words(block, std::move(text), std::move(ids));
    block.value = std::move(table);
    return block;
}

Block container_block(Container container, std::vector<XmlNode> leading) {
    Block block;
    block.leading_markers = std::move(leading);
    ContainerSignature signature = container_signature(container.blocks);
    block.word_count = signature.word_count;
    set_words(block, std::move(signature.text), std::move(signature.token_ids));
    block.value = std::move(container);
    return block;
}

Block other_block(const XmlElement& element, std::vector<XmlNode> leading, const RelationshipKeys& keys) {
    Block block;
    block.leading_markers = std::move(leading);
    block.text_hash = element_hash(element, keys);
    block.value = element;
    return block;
}

// ---- Readers (with the nesting depth) ----

bool is_change_child(const XmlNode& node) {
    const XmlElement* e = node.as_element();
    return e && (e->name == "w:ins" || e->name == "w:del" || e->name == "w:rPrChange");
}

// The run properties read as `kept` (a RunFormat's copy, without change children) would be.
bool same_run_properties(const XmlElement& source, const XmlElement& kept) {
    if (source.name != kept.name || source.attributes != kept.attributes) return false;
    std::size_t at = 0;
    for (const XmlNode& node : source.children) {
        if (is_change_child(node)) continue;
        if (at == kept.children.size() || !(node == kept.children[at])) return false;
        ++at;
    }
    return at == kept.children.size();
}

}  // namespace

// The state of a reading: outside the anonymous namespace, as the state of a
// BodyReader holds it.

// The last records a memo made, the oldest replaced first once there are
// kEntries of them.
template <class Record>
class RecentRecords {
public:
    template <class Match>
    const Record* find(Match match) const {
        for (const Record* record : records_)
            if (match(*record)) return record;
        return nullptr;
    }
    void add(const Record* record) {
        if (records_.size() < kEntries) {
            records_.push_back(record);
        } else {
            records_[next_] = record;
            next_ = (next_ + 1) % kEntries;
        }
    }

private:
    static constexpr std::size_t kEntries = 16;
    std::vector<const Record*> records_;
    std::size_t next_ = 0;
};

// Runs with equal w:rPr get one shared RunFormat: the copy and the key are
// made once per distinct formatting of a story rather than once per run.
// Without it bench_redline BM_GeneratedRedline/4 runs 3% more instructions
// (565 million against 548) and the large pair's peak memory is 2.2 MB
// higher (BM_BuildRedline, 76 MB against 74 read one after the other).
// Entries are matched against the records' own copies, never the tree: a
// body's tree is released block by block while it is read.
class RunFormatMemo {
public:
    const RunFormat* find(const XmlElement& run_properties) const {
        return entries_.find(
            [&](const RunFormat& format) { return same_run_properties(run_properties, *format.properties); });
    }
    void add(const RunFormat* format) { entries_.add(format); }

    // The one record of runs and elements without run properties.
    const RunFormat* empty_format(ModelArena& arena) {
        if (!empty_) empty_ = arena.make<RunFormat>();
        return empty_;
    }

private:
    RecentRecords<RunFormat> entries_;  // each with properties
    const RunFormat* empty_ = nullptr;
};

// Paragraphs with equal w:pPr share one copy, as runs share their
// RunFormat. With a copy per paragraph the four-times pair's peak memory
// was 124.6 MB against 117.3 and its page faults 19,102 against 17,259, the
// large pair's peak 41.0 MB against 39.2 (`vantorel compare`, medians of 9).
class ParagraphPropertiesMemo {
public:
    const XmlElement* kept(ModelArena& arena, const XmlElement& properties) {
        if (const XmlElement* known = entries_.find([&](const XmlElement& entry) { return entry == properties; }))
            return known;
        const XmlElement* copy = arena.make<XmlElement>(properties);
        entries_.add(copy);
        return copy;
    }

private:
    RecentRecords<XmlElement> entries_;
};

struct Reading {
    Reading(const ParseContext& parse_context, ModelArena& model_arena)
        : context(parse_context), arena(model_arena), builder(model_arena) {}

    const ParseContext& context;
    ModelArena& arena;
    RunFormatMemo memo;
    ParagraphPropertiesMemo paragraph_properties;
    // Paragraphs do not nest: one builder serves them all, one after another.
    ItemBuilder builder;
    // Where paragraphs of plain runs defer their items to; null: none is
    // deferred (a paragraph read on its own into the caller's arena).
    DeferredBuilder* deferred = nullptr;
    std::vector<PlainRun> plain_runs;  // scratch of the paragraph being read
};

// A paragraph read as plain runs: its items are built from the runs on
// first use (Paragraph::content), under the builder's lock, and published
// by `built`; once built they are only read.
struct DeferredContent {
    std::span<const PlainRun> runs;
    DeferredBuilder* builder = nullptr;
    bool revised = false;
    bool one_piece = false;  // no word or white space runs on from one run into the next
    mutable std::atomic<bool> built{false};
    mutable std::span<const ContentItem> items;  // written before `built`
    // The block's text and token ids, made together on first use.
    mutable std::atomic<bool> words_built{false};
    mutable std::string_view text;               // written before `words_built`
    mutable std::span<const std::uint64_t> ids;  // written before `words_built`
};
static_assert(std::is_trivially_destructible_v<DeferredContent>, "the arena keeps no cleanup per paragraph");

// Builds deferred items one paragraph at a time into the model's arena.
// The lock keeps the arena and the builder to one writer; readers of items
// built before never touch either.
class DeferredBuilder {
public:
    explicit DeferredBuilder(ModelArena& arena) : builder_(arena) {}

    std::span<const ContentItem> build(const DeferredContent& content);
    void build_words(const DeferredContent& content);

private:
    std::mutex mutex_;
    ItemBuilder builder_;
};

void DeferredBuilderDeleter::operator()(DeferredBuilder* builder) const { delete builder; }

struct ListState {
    std::vector<Block> blocks;
    std::vector<XmlNode> pending;
    std::optional<XmlElement> section_properties;
};

namespace {

void run_content(RunFormatMemo* memo, const RelationshipKeys& relationship_keys, std::span<const XmlNode> run_children,
                 const WrapperList* wrappers, ItemBuilder& builder);

void read_blocks(Reading& reading, const Inner& inner, ListState& state, bool direct, int depth);
void read_kept_text(std::string_view kept, const RunFormat* format, const WrapperList* wrappers, ItemBuilder& builder);
bool plain_paragraph_shape(const XmlElement& paragraph);
Block plain_paragraph_block(Reading& reading, const XmlElement& paragraph, std::vector<XmlNode> leading);
Table read_table(Reading& reading, const XmlElement& table, int depth);
Paragraph read_paragraph(Reading& reading, const XmlElement& paragraph, int depth);
void read_paragraph_content(Reading& reading, const Inner& inner, const WrapperList* wrappers, ItemBuilder& builder,
                            int depth);

ListState read_block_list(Reading& reading, const Inner& inner, int depth) {
    ListState state;
    read_blocks(reading, inner, state, true, depth);
    return state;
}

Container read_container(Reading& reading, const XmlElement& element, int depth) {
    Container container;
    container.shell = wrapper_shell(element);
    container.content_control = element.name == "w:sdt";
    ListState list = read_block_list(reading, inner_content(element), depth + 1);
    container.blocks = std::move(list.blocks);
    container.trailing_markers = std::move(list.pending);
    return container;
}

bool nests(std::string_view name) {
    return name == "w:tbl" || name == "w:sdt" || name == "w:customXml" || name == "w:ins" || name == "w:moveTo";
}

// Reads nodes into the list being built. `direct` is false for the content of
// w:ins and w:moveTo, which is read in place: its blocks join this list, the
// markers before it go to its first block, and its w:sectPr is discarded.
void read_blocks(Reading& reading, const Inner& inner, ListState& state, bool direct, int depth) {
    const ParseContext& context = reading.context;
    for (const XmlNode& node : inner.nodes) {
        const XmlElement* e = node.as_element();
        if (!e || inner.skipped(node)) continue;
        const std::string& name = e->name;
        if (depth >= kMaxNesting && nests(name)) {
            state.blocks.push_back(other_block(*e, take(state.pending), context.relationship_keys));
        } else if (name == "w:p") {
            if (reading.deferred && plain_paragraph_shape(*e))
                state.blocks.push_back(plain_paragraph_block(reading, *e, take(state.pending)));
            else
                state.blocks.push_back(paragraph_block(read_paragraph(reading, *e, depth), take(state.pending)));
        } else if (name == "w:tbl") {
            state.blocks.push_back(table_block(read_table(reading, *e, depth), take(state.pending)));
        } else if (name == "w:sdt" || name == "w:customXml") {
            state.blocks.push_back(container_block(read_container(reading, *e, depth), take(state.pending)));
        } else if (name == "w:ins" || name == "w:moveTo") {
            read_blocks(reading, Inner{e->children, {}}, state, false, depth + 1);
        } else if (name == "w:del" || name == "w:moveFrom" || name == "w:proofErr") {
            // deleted content and proofing marks are not part of the story
        } else if (name == "w:sectPr") {
            if (direct) state.section_properties = *e;
        } else if (is_range_marker(name)) {
            state.pending.push_back(node);
        } else {
            state.blocks.push_back(other_block(*e, take(state.pending), context.relationship_keys));
        }
    }
}

// The rows of a table (cells of a row) inside a w:sdt or w:customXml, read
// with `read_item`(element, wrappers, depth) at any depth of such wrappers,
// and inside w:ins and w:moveTo there. Everything else inside is dropped:
// deleted rows (cells), range markers, proofing marks. Each wrapper counts
// as one level of nesting; past the limit a wrapper is dropped whole.
template <class ReadItem>
void read_structure_wrapper(Reading& reading, const XmlElement& element, std::string_view item_name,
                            StructureWrappers& wrappers, int depth, const ReadItem& read_item);

template <class ReadItem>
void read_wrapped_items(Reading& reading, const Inner& inner, std::string_view item_name, StructureWrappers& wrappers,
                        int depth, const ReadItem& read_item) {
    for (const XmlNode& node : inner.nodes) {
        const XmlElement* e = node.as_element();
        if (!e || inner.skipped(node)) continue;
        if (e->name == item_name) {
            read_item(*e, wrappers, depth);
        } else if (depth + 1 >= kMaxNesting) {
            continue;
        } else if (e->name == "w:ins" || e->name == "w:moveTo") {
            read_wrapped_items(reading, Inner{e->children, {}}, item_name, wrappers, depth + 1, read_item);
        } else if (e->name == "w:sdt" || e->name == "w:customXml") {
            read_structure_wrapper(reading, *e, item_name, wrappers, depth + 1, read_item);
        }
    }
}

template <class ReadItem>
void read_structure_wrapper(Reading& reading, const XmlElement& element, std::string_view item_name,
                            StructureWrappers& wrappers, int depth, const ReadItem& read_item) {
    StructureWrapper* wrapper = reading.arena.make<StructureWrapper>();
    wrapper->shell = wrapper_shell(element);
    wrapper->revised = reading.context.revised;
    wrappers.push_back(wrapper);
    read_wrapped_items(reading, inner_content(element), item_name, wrappers, depth, read_item);
    wrappers.pop_back();
}

Cell read_cell(Reading& reading, const XmlElement& cell, StructureWrappers wrappers, std::vector<XmlNode> leading,
               int depth) {
    Cell result;
    result.shell = XmlElement(cell.name);
    result.shell.attributes = cell.attributes;
    result.leading_markers = std::move(leading);
    result.wrappers = std::move(wrappers);
    ListState state;
    for (const XmlNode& node : cell.children) {
        const XmlElement* e = node.as_element();
        if (e && e->name == "w:tcPr") {
            result.shell.children.push_back(node);
            continue;
        }
        read_blocks(reading, Inner{std::span<const XmlNode>(&node, 1), {}}, state, false, depth + 1);
    }
    result.blocks = std::move(state.blocks);
    result.trailing_markers = std::move(state.pending);
    return result;
}

Row read_row(Reading& reading, const XmlElement& row, StructureWrappers wrappers, std::vector<XmlNode> leading,
             int depth) {
    Row result;
    result.shell = XmlElement(row.name);
    result.shell.attributes = row.attributes;
    result.leading_markers = std::move(leading);
    result.wrappers = std::move(wrappers);
    std::vector<XmlNode> pending;
    for (const XmlNode& node : row.children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        if (e->name == "w:tc") {
            result.cells.push_back(read_cell(reading, *e, {}, take(pending), depth));
        } else if (e->name == "w:sdt" || e->name == "w:customXml") {
            StructureWrappers around;
            read_structure_wrapper(reading, *e, "w:tc", around, depth,
                                   [&](const XmlElement& cell, const StructureWrappers& chain, int at) {
                                       result.cells.push_back(read_cell(reading, cell, chain, take(pending), at));
                                   });
        } else if (is_range_marker(e->name)) {
            pending.push_back(node);
        } else {
            result.shell.children.push_back(node);
        }
    }
    result.trailing_markers = std::move(pending);
    for (const Cell& cell : result.cells) {
        ContainerSignature signature = container_signature(cell.blocks);
        result.token_ids.insert(result.token_ids.end(), signature.token_ids.begin(), signature.token_ids.end());
        result.text += signature.text;
        result.text += kRowCellEnd;
        result.word_count += signature.word_count;
    }
    std::sort(result.token_ids.begin(), result.token_ids.end());
    return result;
}

Table read_table(Reading& reading, const XmlElement& table, int depth) {
    Table result;
    result.shell = XmlElement(table.name);
    result.shell.attributes = table.attributes;
    std::vector<XmlNode> pending;
    for (const XmlNode& node : table.children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        const std::string& name = e->name;
        if (name == "w:tr") {
            result.rows.push_back(read_row(reading, *e, {}, take(pending), depth));
        } else if (name == "w:ins" || name == "w:moveTo") {
            for (const XmlNode& inner_node : e->children) {
                const XmlElement* r = inner_node.as_element();
                if (r && r->name == "w:tr") {
                    result.rows.push_back(read_row(reading, *r, {}, take(pending), depth));
                }
            }
        } else if (name == "w:del" || name == "w:moveFrom") {
            // deleted rows are not part of the story
        } else if (name == "w:sdt" || name == "w:customXml") {
            StructureWrappers around;
            read_structure_wrapper(reading, *e, "w:tr", around, depth,
                                   [&](const XmlElement& row, const StructureWrappers& chain, int at) {
                                       result.rows.push_back(read_row(reading, row, chain, take(pending), at));
                                   });
        } else if (is_range_marker(name)) {
            pending.push_back(node);
        } else {
            result.shell.children.push_back(node);
        }
    }
    result.trailing_markers = std::move(pending);
    return result;
}

Paragraph read_paragraph(Reading& reading, const XmlElement& paragraph, int depth) {
    const ParseContext& context = reading.context;
    ItemBuilder& builder = reading.builder;
    builder.previous_char.reset();
    builder.text_continues = false;
    builder.page_break_pending = false;
    builder.revised = context.revised;
    read_paragraph_content(reading, Inner{paragraph.children, {}}, no_wrappers(), builder, depth);
    Paragraph result;
    if (const XmlElement* properties = child(paragraph, "w:pPr"))
        result.properties = reading.paragraph_properties.kept(reading.arena, *properties);
    result.attributes = paragraph.attributes;
    result.set_content(finish_items(builder));
    result.trailing_markers = std::move(builder.pending_markers);
    builder.pending_markers.clear();
    result.revised = context.revised;
    return result;
}

bool is_inline_wrapper(std::string_view name) {
    return name == "w:hyperlink" || name == "w:fldSimple" || name == "w:smartTag" || name == "w:customXml" ||
           name == "w:dir" || name == "w:bdo" || name == "w:sdt";
}

void push_inline_element(Reading& reading, const XmlElement& element, const WrapperList* wrappers,
                         ItemBuilder& builder) {
    const ParseContext& context = reading.context;
    PieceSource source{{}, reading.arena.make<XmlElement>(element), PieceSourceKind::InlineElement};
    push_content_item(builder, TokenKind::Object, element_hash(element, context.relationship_keys), source,
                      reading.memo.empty_format(reading.arena), wrappers);
}

void read_paragraph_content(Reading& reading, const Inner& inner, const WrapperList* wrappers, ItemBuilder& builder,
                            int depth) {
    const ParseContext& context = reading.context;
    for (const XmlNode& node : inner.nodes) {
        const XmlElement* e = node.as_element();
        if (!e || inner.skipped(node)) continue;
        const std::string& name = e->name;
        if (name == "w:r") {
            run_content(&reading.memo, context.relationship_keys, e->children, wrappers, builder);
        } else if (name == "w:pPr") {
            // read by the paragraph
        } else if (name == "w:del" || name == "w:moveFrom" || name == "w:proofErr") {
            // deleted content and proofing marks are not part of the story
        } else if (is_range_marker(name)) {
            builder.pending_markers.push_back(node);
        } else if ((name == "w:ins" || name == "w:moveTo" || is_inline_wrapper(name)) && depth >= kMaxNesting) {
            push_inline_element(reading, *e, wrappers, builder);
        } else if (name == "w:ins" || name == "w:moveTo") {
            read_paragraph_content(reading, Inner{e->children, {}}, wrappers, builder, depth + 1);
        } else if (is_inline_wrapper(name)) {
            InlineWrapper* wrapper = reading.arena.make<InlineWrapper>();
            wrapper->shell = wrapper_shell(*e);
            wrapper->id = context.wrapper_counter++;
            wrapper->content_control = name == "w:sdt";
            wrapper->revised = context.revised;
            std::vector<const InlineWrapper*> nested(wrappers->begin(), wrappers->end());
            nested.push_back(wrapper);
            const WrapperList* list = reading.arena.make<WrapperList>(reading.arena.copy(WrapperList(nested)));
            read_paragraph_content(reading, inner_content(*e), list, builder, depth + 1);
        } else {
            push_inline_element(reading, *e, wrappers, builder);
        }
    }
}

bool is_note_or_comment_reference(std::string_view name) {
    return name == "w:footnoteReference" || name == "w:endnoteReference" || name == "w:commentReference";
}

void read_text(std::string_view text, const RunFormat* format, const WrapperList* wrappers, ItemBuilder& builder) {
    if (text.empty()) return;
    // The pieces' texts are slices of one copy of the whole text.
    read_kept_text(builder.arena.text(text), format, wrappers, builder);
}

void read_kept_text(std::string_view kept, const RunFormat* format, const WrapperList* wrappers, ItemBuilder& builder) {
    // Kept per thread and reused: a list per text takes bench_redline 3%
    // more instructions (BM_BuildRedline 709 million against 691,
    // BM_GeneratedRedline/4 567 against 548).
    thread_local std::vector<TokenSpan> tokens;
    tokenize_spans(kept, builder.previous_char, tokens);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const TokenSpan& token = tokens[t];
        // Range markers met since the last text do not end the word: they
        // go inside the item, before the piece that follows them. A word
        // split across runs is one word whatever the split: right after a
        // joiner ("2," and "000") too, but never between two ideographs.
        bool merge = false;
        if (t == 0 && builder.text_continues && builder.previous_char) {
            const char32_t first = next_char(token.text, 0).code_point;
            if (token.kind == TokenKind::Word && ends_in_joiner_after_word(builder, first)) {
                fold_joiner_into_word(builder);
                merge = true;
            } else {
                merge = (token.kind == TokenKind::Word || token.kind == TokenKind::Space) && !builder.items.empty() &&
                        builder.items.back().kind == token.kind &&
                        runs_on_across_texts(token.kind, *builder.previous_char, first);
            }
        }
        const auto marker_count = static_cast<std::uint32_t>(builder.pending_markers.size());
        if (merge) {
            reopen_last_item(builder);
            builder.open_text_is_piece = false;
            if (marker_count != 0) add_inner_markers(builder);
            if (token.kind == TokenKind::Space)
                builder.open_text.append(token.characters, ' ');
            else
                builder.open_text.append(token.text);
        } else {
            open_item(builder, token.kind, true);
            if (marker_count != 0)
                builder.open_extra.markers = builder.arena.nodes(take(builder.pending_markers)).data();
            if (token.kind == TokenKind::Space) {
                builder.open_text.assign(token.characters, ' ');
                builder.open_text_is_piece = token.text.size() == token.characters &&
                                             token.text.find_first_not_of(' ') == std::string_view::npos;
            } else {
                builder.open_text.assign(token.text);
                builder.open_text_is_piece = true;
            }
        }
        RunPiece& piece = builder.open_pieces.emplace_back();
        piece.marker_count = marker_count;
        piece.source.kind = PieceSourceKind::Text;
        piece.source.text = token.text;
        piece.run_format = format;
        piece.wrappers = wrappers;
        piece.revised = builder.revised;
        piece.page_break_before = builder.page_break_pending;
        builder.page_break_pending = false;
        show_open_item(builder);
    }
    builder.previous_char = last_code_point(kept);
    builder.text_continues = true;
}

}  // namespace

// ---- Public interface ----

bool is_range_marker(std::string_view name) {
    if (!name.starts_with("w:")) return false;
    return std::find(kRangeMarkers.begin(), kRangeMarkers.end(), name) != kRangeMarkers.end();
}

bool is_wrapper_property(std::string_view wrapper_name, std::string_view child_name) {
    if (wrapper_name == "w:customXml") return child_name == "w:customXmlPr";
    if (wrapper_name == "w:smartTag") return child_name == "w:smartTagPr";
    if (wrapper_name == "w:sdt") return child_name == "w:sdtPr" || child_name == "w:sdtEndPr";
    return false;
}

XmlElement wrapper_shell(const XmlElement& element) {
    XmlElement shell(element.name);
    shell.attributes = element.attributes;
    for (const XmlNode& node : element.children) {
        const XmlElement* e = node.as_element();
        if (e && is_wrapper_property(element.name, e->name)) shell.children.push_back(node);
    }
    return shell;
}

std::vector<XmlNode> collect_children(const XmlElement& element) {
    std::vector<XmlNode> out;
    for (const XmlNode& node : element.children) {
        const XmlElement* e = node.as_element();
        if (e && is_wrapper_property(element.name, e->name)) continue;
        out.push_back(node);
    }
    return out;
}

void remove_change_children(std::vector<XmlNode>& nodes) { std::erase_if(nodes, is_change_child); }

std::optional<XmlElement> paragraph_properties_copy(const Paragraph& paragraph) {
    if (!paragraph.properties) return std::nullopt;
    return *paragraph.properties;
}

bool same_paragraph_properties(const Paragraph& a, const Paragraph& b) {
    if (!a.properties || !b.properties) return !a.properties && !b.properties;
    return a.properties == b.properties || *a.properties == *b.properties;
}

std::uint64_t element_hash(const XmlElement& element, const RelationshipKeys& relationship_keys) {
    std::string text;
    canonical_xml(element, relationship_keys, text);
    return hash_text(text);
}

ContainerSignature container_signature(std::span<const Block> blocks) {
    ContainerSignature signature;
    for (const Block& block : blocks) {
        const std::span<const std::uint64_t> ids = block.token_ids();
        signature.token_ids.insert(signature.token_ids.end(), ids.begin(), ids.end());
        signature.text += block.text();
        signature.text += kCellEnd;
        signature.word_count += block.word_count;
    }
    std::sort(signature.token_ids.begin(), signature.token_ids.end());
    return signature;
}

std::vector<std::uint64_t> item_token_ids(std::span<const ContentItem> items) {
    std::vector<std::uint64_t> ids;
    // About every other item is a word. Without this room bench_redline runs
    // 0.8% more instructions on BM_BuildRedline, 1% on BM_GeneratedRedline/4.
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

namespace {

const RunFormat* run_format_of(ModelArena& arena, RunFormatMemo* memo, std::span<const XmlNode> run_children) {
    const XmlElement* run_properties = nullptr;
    for (const XmlNode& node : run_children) {
        const XmlElement* e = node.as_element();
        if (e && e->name == "w:rPr") {
            run_properties = e;
            break;
        }
    }
    if (!run_properties) return memo ? memo->empty_format(arena) : arena.make<RunFormat>();
    if (memo) {
        if (const RunFormat* known = memo->find(*run_properties)) return known;
    }
    RunFormat* format = arena.make<RunFormat>();
    format->properties = *run_properties;
    remove_change_children(format->properties->children);
    format->key = run_props_key(&*format->properties);
    if (memo) memo->add(format);
    return format;
}

void run_content(RunFormatMemo* memo, const RelationshipKeys& relationship_keys, std::span<const XmlNode> run_children,
                 const WrapperList* wrappers, ItemBuilder& builder) {
    const RunFormat* shared_format = run_format_of(builder.arena, memo, run_children);

    auto push = [&](TokenKind kind, std::variant<std::string, std::uint64_t> text_or_hash, const XmlElement& e) {
        const PieceSource source{{}, builder.arena.make<XmlElement>(e), PieceSourceKind::RunElement};
        push_content_item(builder, kind, std::move(text_or_hash), source, shared_format, wrappers);
    };

    std::string text;
    for (const XmlNode& node : run_children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        const std::string& name = e->name;
        if (name == "w:rPr") {
            continue;
        } else if (name == "w:t") {
            // As Word reads it: without xml:space="preserve" its edges go.
            read_text(shown_text_view(*e, text), shared_format, wrappers, builder);
        } else if (name == "w:tab") {
            push(TokenKind::Tab, std::string("\t"), *e);
        } else if (name == "w:br" || name == "w:cr") {
            push(TokenKind::Break, element_hash(*e, relationship_keys), *e);
        } else if (name == "w:instrText" || name == "w:delInstrText") {
            std::string text = "\x01instr:";
            text_content(*e, text);
            push(TokenKind::Object, std::move(text), *e);
        } else if (is_note_or_comment_reference(name)) {
            // The name alone: references that differ only in their ids compare equal.
            push(TokenKind::Object, hash_text(name), *e);
        } else if (name == "w:lastRenderedPageBreak") {
            builder.page_break_pending = true;
        } else {
            push(TokenKind::Object, element_hash(*e, relationship_keys), *e);
        }
    }
    builder.page_break_pending = false;
}

}  // namespace

namespace {

// A paragraph of runs of plain text only: no markers, wrappers, fields,
// tabs, breaks or objects, nothing but w:pPr, w:r, w:rPr and w:t. Its
// items are the tokens of its runs' texts, so the block's text, hash,
// word count and token ids are taken from the tokens directly and the
// items are built only when something reads them: in a revised draft most
// paragraphs are equal to their partner and are written from their runs.
// Read this way, `vantorel compare` on the large pair ran 733 million
// instructions against 975 (callgrind) and took 118 ms of processor time
// against 149, at a peak of 38.0 MB against 40.2 (medians of 11,
// alternating).
bool plain_paragraph_shape(const XmlElement& paragraph) {
    for (const XmlNode& node : paragraph.children) {
        const XmlElement* e = node.as_element();
        if (!e || e->name == "w:pPr") continue;
        if (e->name != "w:r") return false;
        for (const XmlNode& run_node : e->children) {
            const XmlElement* r = run_node.as_element();
            if (r && r->name != "w:rPr" && r->name != "w:t") return false;
        }
    }
    return true;
}

// The tokens of a paragraph's runs as read_kept_text makes items of them:
// `on_token(token, merged)` for each, `merged` when it runs on from the
// item before (a word or white space continued from the run before), after
// `on_run(run)` for the run they are taken from. Gives whether none ran on
// (every item one piece).
template <class OnRun, class OnToken>
bool walk_plain_tokens(std::span<const PlainRun> runs, OnRun&& on_run, OnToken&& on_token) {
    // Each token is handed on as it is cut, not listed first:
    // `vantorel compare` on the four-times pair runs 1,925 million
    // instructions against 1,964 (callgrind).
    std::optional<char32_t> previous_char;
    bool continues = false;
    bool one_piece = true;
    std::optional<TokenKind> last_kind;
    // A joiner alone after a word at the end of a run waits for the next
    // run's first character, which tells whether it joins the word to the
    // next run's text (as ends_in_joiner_after_word).
    std::optional<TokenSpan> held;
    char32_t before_held = 0;
    for (const PlainRun& run : runs) {
        const char32_t first_char = next_char(run.text, 0).code_point;
        if (held) {
            const bool joins = joins_across_texts(before_held, next_char(held->text, 0).code_point, first_char);
            if (joins) one_piece = false;
            last_kind = joins ? TokenKind::Word : TokenKind::Punctuation;
            on_token(*held, joins);
            held.reset();
        }
        on_run(run);
        bool first = true;
        each_token_span(run.text, previous_char, [&](const TokenSpan& token) {
            const bool merge = first && continues &&
                               (token.kind == TokenKind::Word || token.kind == TokenKind::Space) &&
                               last_kind == token.kind && previous_char &&
                               runs_on_across_texts(token.kind, *previous_char, first_char);
            const std::size_t offset = static_cast<std::size_t>(token.text.data() - run.text.data());
            if (token.kind == TokenKind::Punctuation && last_kind == TokenKind::Word &&
                offset + token.text.size() == run.text.size() && next_char(token.text, 0).length == token.text.size()) {
                held = token;
                before_held = offset == 0 ? *previous_char : last_code_point(run.text.substr(0, offset));
                first = false;
                return;
            }
            first = false;
            if (merge) one_piece = false;
            last_kind = token.kind;
            on_token(token, merge);
        });
        previous_char = last_code_point(run.text);
        continues = true;
    }
    if (held) on_token(*held, false);
    return one_piece;
}

// What paragraph_block takes from the items but the text and the token
// ids: the text's hash (of the item texts, white space as one U+0020 per
// character, hashed as hash_text hashes) and the count of Word items.
struct PlainSummary {
    std::uint64_t text_hash = 0;
    std::size_t word_count = 0;
    bool one_piece = true;
};

PlainSummary plain_summary(std::span<const PlainRun> runs) {
    // The text is made in one buffer per thread and hashed whole: hashed
    // token by token instead, `vantorel compare` on the large pair ran 672
    // million instructions against 660 (callgrind).
    thread_local std::string text;
    text.clear();
    // Each run's text is copied whole and its white space then set to
    // spaces where it lies, the text after white space of more bytes than
    // characters moved up behind it: one copy per run rather than one per
    // token. `vantorel compare` on the large pair ran 550 million
    // instructions against 557 copied token by token (callgrind).
    std::size_t run_start = 0;  // where the run's copy starts in `text`
    const char* run_data = nullptr;
    std::size_t written = 0;  // the end of the text made so far
    PlainSummary summary;
    const auto on_run = [&](const PlainRun& run) {
        text.resize(written);
        run_start = written;
        run_data = run.text.data();
        text.append(run.text);
    };
    summary.one_piece = walk_plain_tokens(runs, on_run, [&](const TokenSpan& token, bool merged) {
        if (!merged && token.kind == TokenKind::Word) ++summary.word_count;
        if (token.kind == TokenKind::Space) {
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(written), token.characters, ' ');
            written += token.characters;
            return;
        }
        const std::size_t from = run_start + static_cast<std::size_t>(token.text.data() - run_data);
        if (from != written)
            std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(from), token.text.size(),
                        text.begin() + static_cast<std::ptrdiff_t>(written));
        written += token.text.size();
    });
    text.resize(written);
    summary.text_hash = hash_text(text);
    return summary;
}

// The block's text and its sorted token ids, as paragraph_block makes them.
void plain_text_and_ids(std::span<const PlainRun> runs, std::string& text, std::vector<std::uint64_t>& ids) {
    std::size_t size = 0;
    for (const PlainRun& run : runs) size += run.text.size();
    text.reserve(size);
    std::size_t word_start = 0;
    bool in_word = false;
    const auto close_word = [&] {
        if (in_word) ids.push_back(hash_text(std::string_view(text).substr(word_start)));
    };
    walk_plain_tokens(
        runs, [](const PlainRun&) {},
        [&](const TokenSpan& token, bool merged) {
            if (!merged) {
                close_word();
                in_word = token.kind == TokenKind::Word;
                word_start = text.size();
            }
            if (token.kind == TokenKind::Space)
                text.append(token.characters, ' ');
            else
                text.append(token.text);
        });
    close_word();
    std::sort(ids.begin(), ids.end());
}

Block plain_paragraph_block(Reading& reading, const XmlElement& paragraph, std::vector<XmlNode> leading) {
    std::vector<PlainRun>& runs = reading.plain_runs;
    runs.clear();
    std::string scratch;
    for (const XmlNode& node : paragraph.children) {
        const XmlElement* e = node.as_element();
        if (!e || e->name != "w:r") continue;
        const RunFormat* format = run_format_of(reading.arena, &reading.memo, e->children);
        for (const XmlNode& run_node : e->children) {
            const XmlElement* t = run_node.as_element();
            if (!t || t->name != "w:t") continue;
            // As Word reads it: without xml:space="preserve" its edges go.
            const std::string_view shown = shown_text_view(*t, scratch);
            if (!shown.empty()) runs.push_back({format, reading.arena.text(shown)});
        }
    }
    Block block;
    block.leading_markers = std::move(leading);
    auto* deferred = reading.arena.make<DeferredContent>();
    deferred->runs = reading.arena.copy(std::span<const PlainRun>(runs));
    deferred->builder = reading.deferred;
    deferred->revised = reading.context.revised;
    // The text and the token ids wait for their first reader
    // (Block::text, Block::token_ids): a hash per word, a sort and a copy
    // of the text per paragraph, for paragraphs that mostly need none of
    // them. Made here, the token ids took `vantorel compare` on the large
    // pair to 708 million instructions against 660 (callgrind); the text
    // kept per block took its peak to 36.5 MB against 35.9, and on the
    // four-times pair to 99.1 against 97.5 (medians of 15 and 9).
    const PlainSummary summary = plain_summary(deferred->runs);
    deferred->one_piece = summary.one_piece;
    block.text_hash = summary.text_hash;
    block.word_count = summary.word_count;
    Paragraph result;
    if (const XmlElement* properties = child(paragraph, "w:pPr"))
        result.properties = reading.paragraph_properties.kept(reading.arena, *properties);
    result.attributes = paragraph.attributes;
    result.revised = reading.context.revised;
    result.set_deferred(deferred);
    block.value = std::move(result);
    return block;
}

}  // namespace

std::span<const ContentItem> DeferredBuilder::build(const DeferredContent& content) {
    const std::lock_guard lock(mutex_);
    if (content.built.load(std::memory_order_relaxed)) return content.items;
    // As read_paragraph and run_content read the runs' w:t elements.
    builder_.previous_char.reset();
    builder_.text_continues = false;
    builder_.page_break_pending = false;
    builder_.revised = content.revised;
    for (const PlainRun& run : content.runs) read_kept_text(run.text, run.run_format, no_wrappers(), builder_);
    content.items = finish_items(builder_);
    content.built.store(true, std::memory_order_release);
    return content.items;
}

std::span<const ContentItem> Paragraph::content() const {
    if (!deferred_) return content_;
    if (deferred_->built.load(std::memory_order_acquire)) return deferred_->items;
    return deferred_->builder->build(*deferred_);
}

void DeferredBuilder::build_words(const DeferredContent& content) {
    const std::lock_guard lock(mutex_);
    if (content.words_built.load(std::memory_order_relaxed)) return;
    std::string text;
    std::vector<std::uint64_t> ids;
    plain_text_and_ids(content.runs, text, ids);
    content.text = builder_.arena.text(text);
    content.ids = builder_.arena.copy(std::span<const std::uint64_t>(ids));
    content.words_built.store(true, std::memory_order_release);
}

std::optional<std::span<const std::uint64_t>> Paragraph::plain_token_ids() const {
    if (!deferred_) return std::nullopt;
    if (!deferred_->words_built.load(std::memory_order_acquire)) deferred_->builder->build_words(*deferred_);
    return deferred_->ids;
}

std::optional<std::string_view> Paragraph::plain_text() const {
    if (!deferred_) return std::nullopt;
    if (!deferred_->words_built.load(std::memory_order_acquire)) deferred_->builder->build_words(*deferred_);
    return deferred_->text;
}

std::span<const PlainRun> Paragraph::plain_runs() const {
    return deferred_ ? deferred_->runs : std::span<const PlainRun>{};
}

bool Paragraph::one_piece_per_item() const { return deferred_ && deferred_->one_piece; }

void run_content_from_xml(const RelationshipKeys& relationship_keys, std::span<const XmlNode> run_children,
                          const WrapperList* wrappers, ItemBuilder& builder) {
    run_content(nullptr, relationship_keys, run_children, wrappers, builder);
}

void paragraph_content_from_xml(const ParseContext& context, std::span<const XmlNode> nodes,
                                const WrapperList* wrappers, ItemBuilder& builder) {
    Reading reading(context, builder.arena);
    read_paragraph_content(reading, Inner{nodes, {}}, wrappers, builder, 0);
}

Paragraph paragraph_from_xml(ModelArena& arena, const ParseContext& context, const XmlElement& paragraph) {
    Reading reading(context, arena);
    return read_paragraph(reading, paragraph, 0);
}

BlockList blocks_from_xml(const ParseContext& context, std::span<const XmlNode> nodes) {
    BlockList list;
    list.arena = std::make_unique<ModelArena>();
    list.deferred = DeferredBuilderPtr(new DeferredBuilder(*list.arena));
    Reading reading(context, *list.arena);
    reading.deferred = list.deferred.get();
    ListState state = read_block_list(reading, Inner{nodes, {}}, 0);
    list.blocks = std::move(state.blocks);
    list.trailing_markers = std::move(state.pending);
    list.section_properties = std::move(state.section_properties);
    return list;
}

struct BodyReader::State {
    explicit State(const ParseContext& parse_context)
        : context(parse_context),
          arena(std::make_unique<ModelArena>()),
          deferred(new DeferredBuilder(*arena)),
          reading(context, *arena) {
        reading.deferred = deferred.get();
    }

    const ParseContext context;  // a copy: the reader may outlive the caller's
    std::unique_ptr<ModelArena> arena;
    DeferredBuilderPtr deferred;
    Reading reading;
    ListState list;
    // The blocks read so far, but for those in `list`: without a count of
    // blocks up front they gather in pieces of a fixed size and move into
    // one list of their exact number at the end, rather than into a list
    // that doubles (whose old copies are each mapped afresh and faulted in).
    // On the four-times pair, read as it is parsed, `vantorel compare` had
    // 19,131 page faults against 20,504 with the doubling list (medians of
    // 9, alternating), for the same instruction count.
    std::vector<std::vector<Block>> pieces;
    bool counted = false;        // the list has room for every block
    std::size_t paragraphs = 0;  // in the children added, at any depth
    std::vector<const XmlElement*> paragraph_scratch;
};

namespace {

constexpr std::size_t kBlockPiece = 256;

}  // namespace

BodyReader::BodyReader(const ParseContext& context) : state_(std::make_unique<State>(context)) {}

BodyReader::~BodyReader() = default;

void BodyReader::reserve(std::size_t blocks) {
    state_->list.blocks.reserve(blocks);
    state_->counted = true;
}

void BodyReader::add(const XmlNode& node) {
    State& state = *state_;
    if (const XmlElement* element = node.as_element()) {
        state.paragraph_scratch.clear();
        descendants_named(*element, "w:p", state.paragraph_scratch);
        state.paragraphs += state.paragraph_scratch.size();
    }
    // Past the budget the body is refused (finish): nothing more is read.
    if (state.paragraphs > kParagraphLimit) return;
    if (!state.counted && state.list.blocks.capacity() == 0) state.list.blocks.reserve(kBlockPiece);
    read_blocks(state.reading, Inner{std::span<const XmlNode>(&node, 1), {}}, state.list, true, 0);
    if (!state.counted && state.list.blocks.size() >= kBlockPiece)
        state.pieces.push_back(std::exchange(state.list.blocks, {}));
}

Result<DocumentModel> BodyReader::finish(const XmlElement& root) {
    const std::unique_ptr<State> state = std::move(state_);
    std::size_t body_index = root.children.size();
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        const XmlElement* e = root.children[i].as_element();
        if (e && e->name == "w:body") {
            body_index = i;
            break;
        }
    }
    if (body_index == root.children.size()) return fail("word/document.xml has no w:body");
    if (state->paragraphs > kParagraphLimit)
        return fail(fmt::format("word/document.xml has {} paragraphs, past the limit of {}", state->paragraphs,
                                kParagraphLimit));
    const XmlElement& body = root.children[body_index].element();

    DocumentModel model;
    // The copy of the root is built without the body's content rather than
    // copied whole and emptied: the body is most of the document.
    model.root = XmlElement(root.name);
    model.root.attributes = root.attributes;
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        if (i == body_index) {
            XmlElement empty_body(body.name);
            empty_body.attributes = body.attributes;
            model.root.children.emplace_back(std::move(empty_body));
        } else {
            model.root.children.push_back(root.children[i]);
        }
    }
    model.arena = std::move(state->arena);
    model.deferred = std::move(state->deferred);
    if (state->pieces.empty()) {
        model.blocks = std::move(state->list.blocks);
    } else {
        std::size_t count = state->list.blocks.size();
        for (const std::vector<Block>& piece : state->pieces) count += piece.size();
        model.blocks.reserve(count);
        state->pieces.push_back(std::move(state->list.blocks));
        for (std::vector<Block>& piece : state->pieces) {
            std::move(piece.begin(), piece.end(), std::back_inserter(model.blocks));
            piece = {};
        }
    }
    model.trailing_markers = std::move(state->list.pending);
    model.section_properties = std::move(state->list.section_properties);
    model.body_index = body_index;
    return model;
}

namespace {

// The body read into a model; with `release` (the same root, writable) each
// of the body's children is released as soon as it is read.
Result<DocumentModel> read_document_body(const XmlElement& root, XmlElement* release, const ParseContext& context) {
    BodyReader reader(context);
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        const XmlElement* body = root.children[i].as_element();
        if (!body || body->name != "w:body") continue;
        // At most one block per child but for the content of w:ins and
        // w:moveTo. With this and the redline's text room taken up front,
        // `vantorel compare` on the four-times pair had 19,900 page faults
        // against 22,600 (medians of 9, alternating), in the same processor
        // time.
        reader.reserve(body->children.size());
        std::vector<XmlNode>* released = release ? &release->children[i].element().children : nullptr;
        for (std::size_t k = 0; k < body->children.size(); ++k) {
            reader.add(body->children[k]);
            // The model holds copies of all it needs: a block's subtree goes
            // before the next is read, so that the tree and the model are
            // not both whole at once.
            if (released) (*released)[k] = XmlNode();
        }
        break;
    }
    return reader.finish(root);
}

}  // namespace

Result<DocumentModel> parse_document_body(const XmlElement& root, const ParseContext& context) {
    return read_document_body(root, nullptr, context);
}

Result<DocumentModel> parse_document_body(XmlElement&& root, const ParseContext& context) {
    Result<DocumentModel> model = read_document_body(root, &root, context);
    root = XmlElement();
    return model;
}

}  // namespace vantorel
