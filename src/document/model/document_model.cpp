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
    // The text's exact room: about 0.5% fewer instructions (bench/NOTES.md,
    // "Room reserved up front").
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

}  // namespace model_detail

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
    // blocks up front they gather in pieces of a fixed size and move into one
    // list of their exact number at the end, rather than into a list that
    // doubles (whose old copies are each mapped afresh and faulted in): about
    // 7% fewer page faults (bench/NOTES.md, "Blocks gathered in pieces").
    std::vector<std::vector<Block>> pieces;
    bool counted = false;        // the list has room for every block
    std::size_t paragraphs = 0;  // in the children added, at any depth
    std::vector<const XmlElement*> paragraph_scratch;
};

namespace model_detail {

constexpr std::size_t kBlockPiece = 256;

}  // namespace model_detail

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

namespace model_detail {

// The body read into a model; with `release` (the same root, writable) each
// of the body's children is released as soon as it is read.
Result<DocumentModel> read_document_body(const XmlElement& root, XmlElement* release, const ParseContext& context) {
    BodyReader reader(context);
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        const XmlElement* body = root.children[i].as_element();
        if (!body || body->name != "w:body") continue;
        // At most one block per child but for the content of w:ins and w:moveTo
        // (with the redline's text room taken up front, about 12% fewer page
        // faults; bench/NOTES.md, "Block and text room up front").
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

}  // namespace model_detail

Result<DocumentModel> parse_document_body(const XmlElement& root, const ParseContext& context) {
    return read_document_body(root, nullptr, context);
}

Result<DocumentModel> parse_document_body(XmlElement&& root, const ParseContext& context) {
    Result<DocumentModel> model = read_document_body(root, &root, context);
    root = XmlElement();
    return model;
}

}  // namespace vantorel
