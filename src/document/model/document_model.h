#pragma once
// The comparison's reading of one WordprocessingML story (the body, a note,
// a header or footer): a list of blocks, each with its plain text, sorted
// token ids, word count and text hash, and everything the redline writer
// needs to write it back unchanged or marked up. Built once, then only read,
// but for what a paragraph of plain runs makes on first use (its items, its
// block's text and token ids): that is built once, under the model's lock.
//
// The texts, items, pieces and shared records of paragraph content live in
// the ModelArena of the BlockList or DocumentModel they were read into, and
// the model refers to them by plain pointers, spans and string views: they
// stay valid while that list or model lives (moving it keeps them), and not
// a moment longer. Nothing counts references, so once read a model may be
// read by any number of threads at once (what is made on first use goes into
// the same arena, through the model's DeferredBuilder and under its lock).
//
// Element names are matched exactly as written, prefix included. Every
// element held here is a deep copy; reading never changes the parsed tree,
// and the model does not depend on the tree once read.
// The readers never fail (only a document without w:body does).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "document/model/arena.h"
#include "document/model/tokens.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// What a story reader is handed; passed down unchanged.
struct ParseContext {
    // Relationship id -> content key of its target, for this part (built by
    // relationship_content_keys); handed to canonical_xml wherever an element
    // is hashed, so references compare by target.
    const RelationshipKeys& relationship_keys;
    // Owned by the caller; each InlineWrapper takes its value as id and
    // increments it. The ids of one comparison must all differ: readers that
    // run at the same time count in ranges of their own.
    std::uint64_t& wrapper_counter;
    // The story belongs to the revised document.
    bool revised = false;
};

// True for the 14 range-marker names (w:bookmarkStart, w:commentRangeEnd, ...).
bool is_range_marker(std::string_view name);

// ---- Paragraph content ----

// Shared by all pieces read from one run. Runs of one reading whose w:rPr
// are equal may share one record (their copies and keys would be equal).
struct RunFormat {
    std::string key;                       // run_props_key of properties; empty without w:rPr
    std::optional<XmlElement> properties;  // first w:rPr, without w:ins, w:del, w:rPrChange
};

// One paragraph-level wrapper: w:hyperlink, w:fldSimple, w:customXml,
// w:smartTag, w:sdt, w:dir or w:bdo.
struct InlineWrapper {
    XmlElement shell;              // wrapper_shell of the element
    std::uint64_t id = 0;          // from the wrapper counter; unique within one comparison
    bool content_control = false;  // the element is w:sdt
    bool revised = false;
};

// Outermost first. One list is shared by every piece read at the same nesting.
using WrapperList = std::span<const InlineWrapper* const>;

enum class PieceSourceKind : std::uint8_t {
    Text,           // the token's text exactly as written in its w:t
    RunElement,     // a child of a w:r copied whole (w:tab, w:br, w:instrText, a drawing, ...)
    InlineElement,  // an element directly in the paragraph content that is no run, wrapper or marker
};

struct PieceSource {
    std::string_view text;                // kind Text
    const XmlElement* element = nullptr;  // kinds RunElement and InlineElement
    PieceSourceKind kind = PieceSourceKind::Text;
};

// The part of a content item that came from one run or one element. The
// flags and the marker count sit in the source's tail padding (48 bytes,
// not 56): a document has hundreds of thousands of pieces (see ContentItem
// for what the two sizes save).
// What the text of a field instruction's item starts with.
inline constexpr std::string_view kInstructionPrefix = "\x01instr:";

struct RunPiece {
    [[no_unique_address]] PieceSource source;
    bool revised = false;
    bool page_break_before = false;  // a w:lastRenderedPageBreak stood before it in its run
    // How many of the item's markers stand directly before this piece: the
    // first piece's are the item's leading markers, a later piece's stood
    // inside the word (a bookmark between two runs of one word).
    std::uint32_t marker_count = 0;
    const RunFormat* run_format = nullptr;  // never null once read
    const WrapperList* wrappers = nullptr;  // never null once read; empty for content directly in the paragraph
};
static_assert(sizeof(void*) != 8 || sizeof(RunPiece) == 48, "RunPiece keeps its flags in the source's padding");

// What a content item holds beside its pieces when it has both range
// markers and a text of its own or an object's hash (rare), and what the
// item an ItemBuilder is still growing refers to.
struct ItemExtra {
    std::string_view text;             // null when the item has none
    std::uint64_t object_hash = 0;     // without a text
    const XmlNode* markers = nullptr;  // null when the item has none
};

// One entry of a paragraph's flat content, 24 bytes: a document has hundreds of
// thousands of them (about 850,000 a side on the four-times pair). Its spans
// and text are packed behind accessors: the pieces' count beside the kinds, the
// markers' count read from the pieces, the text most words have, their only
// piece's, not held twice, and in one word the own text, the object's hash or
// the markers, with the rare rest in an ItemExtra. Against items of 64 bytes:
// about 0.66× the peak memory, 0.86× the processor time (bench/NOTES.md, "Items
// of 24 bytes").
struct ContentItem {
    // One or more, in document order.
    std::span<const RunPiece> pieces() const { return {piece_data_, piece_count_}; }
    // The range markers before each piece, piece after piece (each piece's
    // marker_count says how many are its own): those before the item first,
    // then any that stood inside it. A marker inside a word does not split
    // the word, so an unchanged word stays equal whether or not a bookmark
    // (Word's hidden _GoBack, say) was put into it.
    std::span<const XmlNode> markers() const {
        const XmlNode* first = layout_ == Layout::Extra     ? slot_.extra->markers
                               : layout_ == Layout::Markers ? slot_.markers
                                                            : nullptr;
        if (!first) return {};
        std::size_t count = 0;
        for (const RunPiece& piece : pieces()) count += piece.marker_count;
        return {first, count};
    }
    // Word, Punctuation: the token text; Space: one U+0020 per character;
    // Tab: U+0009; field instruction: kInstructionPrefix and the key of the
    // instruction (field_instruction_key) of all its pieces.
    // Absent, a null view, for breaks, references and other objects; a
    // present text is never null, even when empty.
    std::string_view text() const {
        switch (text_kind_) {
        case TextKind::None: return {};
        case TextKind::FirstPiece: return piece_data_[0].source.text;
        case TextKind::Kept: return layout_ == Layout::Extra ? slot_.extra->text : *slot_.text;
        }
        return {};
    }
    bool has_text() const { return text_kind_ != TextKind::None; }
    // Meaningful exactly when the text is absent.
    std::uint64_t object_hash() const {
        if (text_kind_ != TextKind::None) return 0;
        return layout_ == Layout::Extra ? slot_.extra->object_hash : slot_.hash;
    }
    // The markers that stood before the item.
    std::span<const XmlNode> leading_markers() const {
        const std::span<const XmlNode> all = markers();
        return piece_count_ == 0 ? all : all.first(std::min<std::size_t>(piece_data_[0].marker_count, all.size()));
    }

    // Everything set here lives as long as the item is read; the markers
    // are as many as the pieces' marker counts add up to.
    void set_pieces(std::span<const RunPiece> pieces) {
        piece_data_ = pieces.data();
        piece_count_ = static_cast<std::uint32_t>(pieces.size());
    }
    // No markers; the text is `*text`.
    void set_text(const std::string_view* text) {
        text_kind_ = TextKind::Kept;
        layout_ = Layout::Plain;
        slot_.text = text;
    }
    // The text is the only piece's source text; the markers may be null.
    void set_text_from_first_piece(const XmlNode* markers) {
        text_kind_ = TextKind::FirstPiece;
        layout_ = markers ? Layout::Markers : Layout::Plain;
        slot_.markers = markers;
    }
    // No markers, no text; the object's hash.
    void set_object_hash(std::uint64_t hash) {
        text_kind_ = TextKind::None;
        layout_ = Layout::Plain;
        slot_.hash = hash;
    }
    // Text (or hash) and markers read from `*extra`, each time they are read.
    void set_extra(const ItemExtra* extra) {
        text_kind_ = extra->text.data() ? TextKind::Kept : TextKind::None;
        layout_ = Layout::Extra;
        slot_.extra = extra;
    }

private:
    enum class TextKind : std::uint8_t { None, FirstPiece, Kept };
    // What the slot holds beside the text kind: Plain the hash (no text),
    // nothing (the first piece's text) or the kept text; Markers the
    // markers (the first piece's text); Extra an ItemExtra.
    enum class Layout : std::uint8_t { Plain, Markers, Extra };
    union Slot {
        std::uint64_t hash = 0;
        const std::string_view* text;
        const XmlNode* markers;
        const ItemExtra* extra;
    };
    const RunPiece* piece_data_ = nullptr;
    Slot slot_;
    std::uint32_t piece_count_ = 0;
    TextKind text_kind_ = TextKind::None;
    Layout layout_ = Layout::Plain;

public:
    TokenKind kind = TokenKind::Word;
};
static_assert(sizeof(void*) != 8 || sizeof(ContentItem) == 24, "ContentItem stays packed");
static_assert(std::is_trivially_copyable_v<ContentItem>, "items are copied into the arena as bytes");

// Walks an item's pieces with the markers that stand before each.
// for (PieceMarkers at(item); at.next();) { at.piece(), at.markers() }
class PieceMarkers {
public:
    explicit PieceMarkers(const ContentItem& item) : pieces_(item.pieces()), markers_(item.markers()) {}
    bool next() {
        if (started_) {
            offset_ += count_;
            ++index_;
        }
        started_ = true;
        if (index_ >= pieces_.size()) return false;
        count_ = std::min<std::size_t>(pieces_[index_].marker_count, markers_.size() - offset_);
        return true;
    }
    std::size_t index() const { return index_; }
    const RunPiece& piece() const { return pieces_[index_]; }
    std::span<const XmlNode> markers() const { return markers_.subspan(offset_, count_); }

private:
    std::span<const RunPiece> pieces_;
    std::span<const XmlNode> markers_;
    std::size_t index_ = 0;
    std::size_t offset_ = 0;
    std::size_t count_ = 0;
    bool started_ = false;
};

// One w:t of a paragraph made of runs of plain text only: the run's format
// and the text as Word shows it, kept in the model's arena.
struct PlainRun {
    const RunFormat* run_format = nullptr;
    std::string_view text;
};

// A paragraph whose items are built only when first asked for (see
// Paragraph::content). Kept in the model's arena.
struct DeferredContent;

// One w:p.
struct Paragraph {
    std::vector<XmlAttribute> attributes;  // the w:p element's own attributes
    std::vector<XmlNode> trailing_markers;
    // The first w:pPr, or null. It lives in the arena the paragraph was read
    // into, and paragraphs of one reading whose w:pPr are equal share it.
    const XmlElement* properties = nullptr;
    bool revised = false;

    // The paragraph's flat content. A paragraph read as plain runs builds
    // it on the first call, from those runs, exactly as the reader would
    // have; safe to call from several threads at once.
    std::span<const ContentItem> content() const;
    void set_content(std::span<const ContentItem> items) {
        content_ = items;
        deferred_ = nullptr;
    }
    // The runs of a paragraph read as plain runs; empty for any other.
    std::span<const PlainRun> plain_runs() const;
    // Read as plain runs, with no word or white space running on from one
    // run into the next: every item is then one piece, one run's token.
    bool one_piece_per_item() const;
    // For a paragraph read as plain runs, its block's token ids, made on
    // the first call (as content() is); none for any other paragraph.
    std::optional<std::span<const std::uint64_t>> plain_token_ids() const;
    // For a paragraph read as plain runs, its block's text, made with the
    // token ids; none for any other paragraph.
    std::optional<std::string_view> plain_text() const;
    void set_deferred(const DeferredContent* deferred) { deferred_ = deferred; }

private:
    std::span<const ContentItem> content_;
    const DeferredContent* deferred_ = nullptr;
};

// A copy of the paragraph's properties, when it has some.
std::optional<XmlElement> paragraph_properties_copy(const Paragraph& paragraph);
// Both paragraphs without properties, or with equal ones.
bool same_paragraph_properties(const Paragraph& a, const Paragraph& b);

// ---- Blocks ----

struct Block;

// A w:sdt or w:customXml around rows of a table or cells of a row. One
// record per element read, kept in the model's arena: every row (cell) read
// from inside the element points to it, so that the writer can put them
// back into one copy of it, as a repeating section holds its items.
struct StructureWrapper {
    XmlElement shell;      // wrapper_shell of the element
    bool revised = false;  // read from the revised document
};

// The wrappers around a row or cell, outermost first (a repeating section,
// then its item); empty for one that stood directly in its table or row.
using StructureWrappers = std::vector<const StructureWrapper*>;

// One w:tc.
struct Cell {
    XmlElement shell;  // w:tc with its attributes and its w:tcPr children
    std::vector<XmlNode> leading_markers;
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;
    StructureWrappers wrappers;
};

// One w:tr.
struct Row {
    XmlElement shell;  // w:tr with its attributes and its non-cell children (w:trPr, ...)
    std::vector<XmlNode> leading_markers;
    std::vector<Cell> cells;
    std::vector<XmlNode> trailing_markers;
    std::vector<std::uint64_t> token_ids;  // all cells' ids, sorted
    std::string text;                      // per cell: its container_signature text, then U+001F
    StructureWrappers wrappers;
    std::size_t word_count = 0;
};

// One w:tbl.
struct Table {
    XmlElement shell;  // w:tbl with its attributes and non-row children (w:tblPr, w:tblGrid, ...)
    std::vector<Row> rows;
    std::vector<XmlNode> trailing_markers;
};

// A w:sdt or w:customXml at block level.
struct Container {
    XmlElement shell;  // wrapper_shell of the element
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;
    bool content_control = false;  // w:sdt
};

// One unit of a block list. The Other variant is an element copied whole.
struct Block {
    std::vector<XmlNode> leading_markers;
    std::variant<Paragraph, Table, Container, XmlElement> value;
    std::size_t word_count = 0;
    std::uint64_t text_hash = 0;

    // Sorted ascending, duplicates kept. A paragraph read as plain runs
    // makes them on the first call: most paragraphs are equal to their
    // partner and aligned by their text hash alone. Safe to call from
    // several threads at once.
    std::span<const std::uint64_t> token_ids() const {
        if (const Paragraph* paragraph = as_paragraph())
            if (const auto ids = paragraph->plain_token_ids()) return *ids;
        return token_ids_;
    }
    void set_token_ids(std::vector<std::uint64_t> ids) { token_ids_ = std::move(ids); }
    // The items' texts (an object without one as U+FFFC), made on first
    // use as the token ids are.
    std::string_view text() const {
        if (const Paragraph* paragraph = as_paragraph())
            if (const auto text = paragraph->plain_text()) return *text;
        return text_;
    }
    void set_text(std::string text) { text_ = std::move(text); }

    const Paragraph* as_paragraph() const { return std::get_if<Paragraph>(&value); }
    const Table* as_table() const { return std::get_if<Table>(&value); }
    const Container* as_container() const { return std::get_if<Container>(&value); }
    const XmlElement* as_other() const { return std::get_if<XmlElement>(&value); }

private:
    std::vector<std::uint64_t> token_ids_;
    std::string text_;
};

// What builds the deferred content of a model's paragraphs into its arena,
// one paragraph at a time under its own lock.
class DeferredBuilder;
struct DeferredBuilderDeleter {
    void operator()(DeferredBuilder* builder) const;
};
using DeferredBuilderPtr = std::unique_ptr<DeferredBuilder, DeferredBuilderDeleter>;

// What one block list reads into.
struct BlockList {
    std::unique_ptr<ModelArena> arena;  // what the blocks' paragraph content points into
    DeferredBuilderPtr deferred;        // builds into `arena`: declared after it, destroyed first
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;         // markers after the last block
    std::optional<XmlElement> section_properties;  // the list's last direct w:sectPr
};

// The body of word/document.xml.
struct DocumentModel {
    std::unique_ptr<ModelArena> arena;  // what the blocks' paragraph content points into
    DeferredBuilderPtr deferred;        // builds into `arena`: declared after it, destroyed first
    XmlElement root;                    // copy of w:document whose w:body has no children left
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;
    std::optional<XmlElement> section_properties;
    std::size_t body_index = 0;  // position of w:body among the root's child nodes (texts count)
};

// A plain text piece in the arena that later items may share, with what tells
// it apart (its text, up to `text_room` bytes of it, and its run's records)
// kept beside it: a lookup reads the piece itself (a cache miss) only for a
// longer text (about 0.95× the processor time; bench/NOTES.md, "Shared pieces
// told apart beside them").
struct SharedPieceSlot {
    static constexpr std::size_t text_room = 14;
    const RunPiece* piece = nullptr;  // null for an empty slot
    const RunFormat* run_format = nullptr;
    const WrapperList* wrappers = nullptr;
    bool revised = false;
    std::uint8_t text_size = 0;  // up to text_room; longer texts are read from the piece
    char text[text_room] = {};
};

// State while one paragraph's content is read into the arena. Every item
// but the last is final. The last one may still grow (a word continued in
// the next run): until the next item starts or finish_items is called, its
// text and pieces are views of `open_text` and `open_pieces`.
struct ItemBuilder {
    explicit ItemBuilder(ModelArena& model_arena) : arena(model_arena) {}
    // The open item refers to this builder's open_extra.
    ItemBuilder(const ItemBuilder&) = delete;
    ItemBuilder& operator=(const ItemBuilder&) = delete;

    ModelArena& arena;
    std::vector<ContentItem> items;
    std::vector<XmlNode> pending_markers;
    std::optional<char32_t> previous_char;
    bool text_continues = false;
    bool page_break_pending = false;
    bool revised = false;
    bool last_open = false;  // the last item's text and pieces are held here
    // Whether the open item's text was made equal to its only piece's text
    // when that piece was read, and neither has changed since.
    bool open_text_is_piece = false;
    std::string open_text;
    ItemExtra open_extra;  // what the open item refers to: a view of open_text, its hash, its markers
    std::vector<RunPiece> open_pieces;
    // Pieces already in the arena that a closed item of one plain text
    // piece may share (pieces are never changed once read): most spaces
    // and many words repeat one of them. Empty until first used.
    std::vector<SharedPieceSlot> shared_pieces;
};

struct ContainerSignature {
    std::vector<std::uint64_t> token_ids;  // all blocks' ids, sorted
    std::string text;                      // each block's text, then U+001D
    std::size_t word_count = 0;
};

// ---- Readers ----

// Error: "word/document.xml has no w:body".
Result<DocumentModel> parse_document_body(const XmlElement& root, const ParseContext& context);
// The same, releasing the tree while it is read: each child of the body as
// soon as the model holds it, and then the rest. The tree is left empty.
Result<DocumentModel> parse_document_body(XmlElement&& root, const ParseContext& context);

// A body read as parse_document_body reads it, one child node at a time:
// each child of the w:body as soon as it is parsed (parse_xml_streaming
// hands them out), so that the body's tree is never whole.
class BodyReader {
public:
    // The context is copied; what it refers to must outlive the reader.
    explicit BodyReader(const ParseContext& context);
    BodyReader(const BodyReader&) = delete;
    BodyReader& operator=(const BodyReader&) = delete;
    ~BodyReader();

    // Room for this many blocks, when the count is known.
    void reserve(std::size_t blocks);
    // The body's next child node.
    void add(const XmlNode& node);
    // The model of the children added; `root` is the document's root, whose
    // w:body's own children are not read. The reader is then spent. Errors:
    // those of parse_document_body.
    Result<DocumentModel> finish(const XmlElement& root);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The child nodes of a body, note, header, footer, cell or content control.
BlockList blocks_from_xml(const ParseContext& context, std::span<const XmlNode> nodes);

// A paragraph of a story, read into an arena the caller keeps alive as long
// as the result.
Paragraph paragraph_from_xml(ModelArena& arena, const ParseContext& context, const XmlElement& paragraph);

// The empty wrapper list of content directly in a paragraph.
const WrapperList* no_wrappers();

// Append items to the builder; `wrappers` lives in the builder's arena (or
// is no_wrappers()).
void paragraph_content_from_xml(const ParseContext& context, std::span<const XmlNode> nodes,
                                const WrapperList* wrappers, ItemBuilder& builder);
void run_content_from_xml(const RelationshipKeys& relationship_keys, std::span<const XmlNode> run_children,
                          const WrapperList* wrappers, ItemBuilder& builder);

// Appends one non-token item with one piece; takes the pending markers and the
// pending page break, and ends any word in progress. The source's text or
// element, the format and the wrappers live in the builder's arena.
void push_content_item(ItemBuilder& builder, TokenKind kind, std::variant<std::string, std::uint64_t> text_or_hash,
                       PieceSource source, const RunFormat* run_format, const WrapperList* wrappers);

// Makes the last item final and returns all items, kept in the arena; the
// builder is then empty.
std::span<const ContentItem> finish_items(ItemBuilder& builder);

// ---- Helpers ----

// The element's name and attributes with copies of its wrapper-property
// children (is_wrapper_property); no text nodes.
XmlElement wrapper_shell(const XmlElement& element);
// w:customXmlPr under w:customXml, w:smartTagPr under w:smartTag, w:sdtPr and
// w:sdtEndPr under w:sdt.
bool is_wrapper_property(std::string_view wrapper_name, std::string_view child_name);
// Copies of the child nodes, text included, without the wrapper properties.
std::vector<XmlNode> collect_children(const XmlElement& element);

ContainerSignature container_signature(std::span<const Block> blocks);
// hash_text of every Word item's text and object_hash of every Object item
// without text, in item order.
std::vector<std::uint64_t> item_token_ids(std::span<const ContentItem> items);
// Removes the child elements w:ins, w:del and w:rPrChange, keeping order.
void remove_change_children(std::vector<XmlNode>& nodes);

// hash_text of the element's canonical_xml with these relationship keys; the
// id of objects, breaks, inline elements and Other blocks.
std::uint64_t element_hash(const XmlElement& element, const RelationshipKeys& relationship_keys);

}  // namespace vantorel
