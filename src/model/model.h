#pragma once
// The comparison's reading of one WordprocessingML story (the body, a note,
// a header or footer): a list of blocks, each with its plain text, sorted
// token ids, word count and text hash, and everything the redline writer
// needs to write it back unchanged or marked up. Built once, then only read.
//
// Element names are matched exactly as written, prefix included. Every
// element held here is a deep copy; reading never changes the parsed tree.
// The readers never fail (only a document without w:body does).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "base/shared_ref.h"
#include "base/small_string.h"
#include "model/tokens.h"
#include "xml/xml.h"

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
    std::string key;                        // run_props_key of properties; empty without w:rPr
    std::optional<XmlElement> properties;   // first w:rPr, without w:ins, w:del, w:rPrChange
};

// One paragraph-level wrapper: w:hyperlink, w:fldSimple, w:customXml,
// w:smartTag, w:sdt, w:dir or w:bdo.
struct InlineWrapper {
    XmlElement shell;  // wrapper_shell of the element
    std::uint64_t id = 0;  // from the wrapper counter; unique within one comparison
    bool content_control = false;  // the element is w:sdt
    bool revised = false;
};

// Outermost first. One list is shared by every piece read at the same nesting.
using WrapperList = std::vector<std::shared_ptr<const InlineWrapper>>;
// Counted without atomics: see base/shared_ref.h.
using WrapperListRef = SharedRef<const WrapperList>;
using RunFormatRef = SharedRef<const RunFormat>;

enum class PieceSourceKind : std::uint8_t {
    Text,           // the token's text exactly as written in its w:t
    RunElement,     // a child of a w:r copied whole (w:tab, w:br, w:instrText, a drawing, ...)
    InlineElement,  // an element directly in the paragraph content that is no run, wrapper or marker
};

struct PieceSource {
    SmallString text;  // kind Text
    // Kinds RunElement and InlineElement; null for text, which is nearly
    // every piece, so the element is held apart and shared by copies.
    SharedRef<const XmlElement> element;
    PieceSourceKind kind = PieceSourceKind::Text;
};

// The part of a content item that came from one run or one element. The
// flags sit in the source's tail padding: a document has hundreds of
// thousands of pieces.
struct RunPiece {
    [[no_unique_address]] PieceSource source;
    bool revised = false;
    bool page_break_before = false;  // a w:lastRenderedPageBreak stood before it in its run
    RunFormatRef run_format;  // never null
    WrapperListRef wrappers;  // never null; empty for content directly in the paragraph
};

// The pieces of one content item, in order. Nearly every item has exactly
// one, so the first is held in place and only longer lists take storage of
// their own: a document has hundreds of thousands of items.
class RunPieceList {
public:
    using value_type = RunPiece;
    using iterator = RunPiece*;
    using const_iterator = const RunPiece*;

    RunPieceList() noexcept {}
    RunPieceList(const RunPieceList& other);
    RunPieceList(RunPieceList&& other) noexcept;
    RunPieceList& operator=(const RunPieceList& other);
    RunPieceList& operator=(RunPieceList&& other) noexcept;
    ~RunPieceList();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    RunPiece* data() { return heap_ ? heap_ : &first_; }
    const RunPiece* data() const { return heap_ ? heap_ : &first_; }
    RunPiece* begin() { return data(); }
    RunPiece* end() { return data() + size_; }
    const RunPiece* begin() const { return data(); }
    const RunPiece* end() const { return data() + size_; }
    RunPiece& operator[](std::size_t i) { return data()[i]; }
    const RunPiece& operator[](std::size_t i) const { return data()[i]; }
    RunPiece& at(std::size_t i) {
        if (i >= size_) throw std::out_of_range("RunPieceList::at");
        return data()[i];
    }
    const RunPiece& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("RunPieceList::at");
        return data()[i];
    }
    RunPiece& front() { return data()[0]; }
    const RunPiece& front() const { return data()[0]; }
    RunPiece& back() { return data()[size_ - 1]; }
    const RunPiece& back() const { return data()[size_ - 1]; }

    void reserve(std::size_t capacity);
    RunPiece& emplace_back() {
        if (size_ == capacity_) reserve(std::size_t{capacity_} * 2);
        RunPiece* piece = ::new (data() + size_) RunPiece;
        ++size_;
        return *piece;
    }
    void push_back(const RunPiece& piece) { emplace_back() = piece; }
    void push_back(RunPiece&& piece) { emplace_back() = std::move(piece); }
    void clear() {
        for (RunPiece& piece : *this) piece.~RunPiece();
        size_ = 0;
    }

private:
    // Destroys the pieces and frees their storage; the list is then empty.
    void release();
    // Moves the other list's pieces (or storage) into this empty list.
    void take(RunPieceList& other) noexcept;

    RunPiece* heap_ = nullptr;  // the pieces when they are not held in place
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
    union {
        RunPiece first_;  // constructed only while held in place and size_ is 1
    };
};

// The range markers standing before a content item: nearly always none, so
// they are held apart and an item without markers pays one pointer.
class MarkerList {
public:
    MarkerList() = default;
    MarkerList(std::vector<XmlNode> nodes) { *this = std::move(nodes); }
    MarkerList(const MarkerList& other)
        : nodes_(other.nodes_ ? std::make_unique<std::vector<XmlNode>>(*other.nodes_) : nullptr) {}
    MarkerList(MarkerList&&) noexcept = default;
    MarkerList& operator=(const MarkerList& other) {
        if (this != &other) *this = MarkerList(other);
        return *this;
    }
    MarkerList& operator=(MarkerList&&) noexcept = default;
    MarkerList& operator=(std::vector<XmlNode> nodes) {
        if (nodes.empty()) nodes_.reset();
        else nodes_ = std::make_unique<std::vector<XmlNode>>(std::move(nodes));
        return *this;
    }

    const std::vector<XmlNode>& nodes() const { return nodes_ ? *nodes_ : no_nodes(); }
    operator const std::vector<XmlNode>&() const { return nodes(); }
    operator std::span<const XmlNode>() const { return nodes(); }
    bool empty() const { return !nodes_ || nodes_->empty(); }
    std::size_t size() const { return nodes_ ? nodes_->size() : 0; }
    auto begin() const { return nodes().begin(); }
    auto end() const { return nodes().end(); }
    const XmlNode& operator[](std::size_t i) const { return (*nodes_)[i]; }

private:
    static const std::vector<XmlNode>& no_nodes() {
        static const std::vector<XmlNode> none;
        return none;
    }
    std::unique_ptr<std::vector<XmlNode>> nodes_;
};

// One entry of a paragraph's flat content.
struct ContentItem {
    // Provided, so that making an item in a list does not first zero it all.
    ContentItem() {}

    RunPieceList pieces;  // one or more, in document order
    MarkerList leading_markers;
    // Word, Punctuation: the token text; Space: one U+0020 per character;
    // Tab: U+0009; field instruction: U+0001 "instr:" and the instruction.
    // Absent for breaks, references and other objects.
    OptionalSmallString text;
    std::optional<std::uint64_t> object_hash;  // present exactly when text is absent
    TokenKind kind = TokenKind::Word;
};

// One w:p.
struct Paragraph {
    std::vector<XmlAttribute> attributes;  // the w:p element's own attributes
    std::vector<ContentItem> content;
    std::vector<XmlNode> trailing_markers;
    std::optional<XmlElement> properties;  // first w:pPr
    bool revised = false;
};

// ---- Blocks ----

struct Block;

// One w:tc.
struct Cell {
    XmlElement shell;  // w:tc with its attributes and its w:tcPr children
    std::vector<XmlNode> leading_markers;
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;
    std::optional<XmlElement> wrapper;  // wrapper_shell of the w:sdt / w:customXml that held it
};

// One w:tr.
struct Row {
    XmlElement shell;  // w:tr with its attributes and its non-cell children (w:trPr, ...)
    std::vector<XmlNode> leading_markers;
    std::vector<Cell> cells;
    std::vector<XmlNode> trailing_markers;
    std::vector<std::uint64_t> token_ids;  // all cells' ids, sorted
    std::string text;  // per cell: its container_signature text, then U+001F
    std::optional<XmlElement> wrapper;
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
    std::vector<std::uint64_t> token_ids;  // sorted ascending, duplicates kept
    std::string text;
    std::variant<Paragraph, Table, Container, XmlElement> value;
    std::size_t word_count = 0;
    std::uint64_t text_hash = 0;

    const Paragraph* as_paragraph() const { return std::get_if<Paragraph>(&value); }
    const Table* as_table() const { return std::get_if<Table>(&value); }
    const Container* as_container() const { return std::get_if<Container>(&value); }
    const XmlElement* as_other() const { return std::get_if<XmlElement>(&value); }
};

// What one block list reads into.
struct BlockList {
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;        // markers after the last block
    std::optional<XmlElement> section_properties; // the list's last direct w:sectPr
};

// The body of word/document.xml.
struct DocumentModel {
    XmlElement root;  // copy of w:document whose w:body has no children left
    std::vector<Block> blocks;
    std::vector<XmlNode> trailing_markers;
    std::optional<XmlElement> section_properties;
    std::size_t body_index = 0;  // position of w:body among the root's child nodes (texts count)
};

// State while one paragraph's content is read.
struct ItemBuilder {
    std::vector<ContentItem> items;
    std::vector<XmlNode> pending_markers;
    std::optional<char32_t> previous_char;
    bool text_continues = false;
    bool page_break_pending = false;
    bool revised = false;
};

struct ContainerSignature {
    std::vector<std::uint64_t> token_ids;  // all blocks' ids, sorted
    std::string text;                      // each block's text, then U+001D
    std::size_t word_count = 0;
};

// ---- Readers ----

// Error: "word/document.xml has no w:body".
Result<DocumentModel> parse_document_body(const XmlElement& root, const ParseContext& context);

// The child nodes of a body, note, header, footer, cell or content control.
BlockList blocks_from_xml(const ParseContext& context, std::span<const XmlNode> nodes);

Paragraph paragraph_from_xml(const ParseContext& context, const XmlElement& paragraph);
Table table_from_xml(const ParseContext& context, const XmlElement& table);
Row row_from_xml(const ParseContext& context, const XmlElement& row, std::optional<XmlElement> wrapper,
                 std::vector<XmlNode> leading_markers);
Cell cell_from_xml(const ParseContext& context, const XmlElement& cell, std::optional<XmlElement> wrapper,
                   std::vector<XmlNode> leading_markers);

// Append items to the builder.
void paragraph_content_from_xml(const ParseContext& context, std::span<const XmlNode> nodes,
                                const WrapperListRef& wrappers, ItemBuilder& builder);
void run_content_from_xml(const RelationshipKeys& relationship_keys, std::span<const XmlNode> run_children,
                          const WrapperListRef& wrappers, ItemBuilder& builder);

// Appends one non-token item with one piece; takes the pending markers and the
// pending page break, and ends any word in progress.
void push_content_item(ItemBuilder& builder, TokenKind kind, std::variant<std::string, std::uint64_t> text_or_hash,
                       PieceSource source, RunFormatRef run_format, WrapperListRef wrappers);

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
