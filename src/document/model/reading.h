#pragma once
// The reading of a story's XML into the model, shared by the files that read
// its paragraphs (paragraphs.cpp), tables (tables.cpp) and block lists and
// bodies (model.cpp), and by the builder of content items (items.cpp): the
// limits and markers, the reading's state and the readers each calls of the
// others. Only the model's own files include it.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/model/document_model.h"
#include "document/model/tokens_internal.h"

namespace vantorel {

using tokenizer_detail::joins_across_texts;
using tokenizer_detail::next_char;
using tokenizer_detail::runs_on_across_texts;

namespace model_detail {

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

Inner inner_content(const XmlElement& element);
char32_t last_code_point(std::string_view text);
std::vector<XmlNode> take(std::vector<XmlNode>& markers);
bool is_change_child(const XmlNode& node);
bool same_run_properties(const XmlElement& source, const XmlElement& kept);

// The builder's last item (items.cpp).
void show_open_item(ItemBuilder& builder);
ContentItem& open_item(ItemBuilder& builder, TokenKind kind, bool has_text);
void reopen_last_item(ItemBuilder& builder);
void add_inner_markers(ItemBuilder& builder);
bool ends_in_joiner_after_word(const ItemBuilder& builder, char32_t first);
void fold_joiner_into_word(ItemBuilder& builder);

// Block summaries (model.cpp).
Block paragraph_block(Paragraph paragraph, std::vector<XmlNode> leading);

}  // namespace model_detail

using namespace model_detail;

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

// Runs with equal w:rPr get one shared RunFormat: the copy and the key are made
// once per distinct formatting of a story rather than once per run (about 3%
// fewer instructions and 3% less peak memory; bench/NOTES.md, "Shared run
// formats").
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

// Paragraphs with equal w:pPr share one copy, as runs share their RunFormat
// (about 6% less peak memory and 10% fewer page faults; bench/NOTES.md, "Shared
// paragraph properties").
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

struct ListState {
    std::vector<Block> blocks;
    std::vector<XmlNode> pending;
    std::optional<XmlElement> section_properties;
};

namespace model_detail {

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

}  // namespace model_detail

}  // namespace vantorel
