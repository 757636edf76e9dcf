#include "document/model/document_model.h"

#include "support/base/siphash.h"
#include "support/base/utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "document/model/reading.h"

namespace vantorel {

namespace model_detail {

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
    // Kept per thread and reused: a list per text costs about 3% more
    // instructions (bench/NOTES.md, "Lists kept per thread").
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

// The text of an instruction item: its marker, then the key of the whole
// instruction its pieces hold.
std::string instruction_item_text(std::span<const RunPiece> pieces) {
    std::string instruction;
    for (const RunPiece& piece : pieces)
        if (piece.source.element) text_content(*piece.source.element, instruction);
    return std::string(kInstructionPrefix) + field_instruction_key(instruction);
}

// A field instruction is one item however many w:instrText elements (and
// runs) it is written in, so that the same instruction written in one run
// or in three compares equal; only a range marker between two of them keeps
// them apart.
void push_instruction(ItemBuilder& builder, const XmlElement& element, const RunFormat* format,
                      const WrapperList* wrappers) {
    const PieceSource source{{}, builder.arena.make<XmlElement>(element), PieceSourceKind::RunElement};
    const bool continues = !builder.items.empty() && builder.pending_markers.empty() &&
                           builder.items.back().kind == TokenKind::Object && builder.items.back().has_text() &&
                           builder.items.back().text().starts_with(kInstructionPrefix);
    if (!continues) {
        RunPiece piece;
        piece.source = source;
        push_content_item(builder, TokenKind::Object, instruction_item_text({&piece, 1}), source, format, wrappers);
        return;
    }
    reopen_last_item(builder);
    RunPiece& piece = builder.open_pieces.emplace_back();
    piece.source = source;
    piece.run_format = format;
    piece.wrappers = wrappers;
    piece.revised = builder.revised;
    builder.open_text = instruction_item_text(builder.open_pieces);
    builder.open_text_is_piece = false;
    show_open_item(builder);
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
            push_instruction(builder, *e, shared_format, wrappers);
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

// A paragraph of runs of plain text only: no markers, wrappers, fields, tabs,
// breaks or objects, nothing but w:pPr, w:r, w:rPr and w:t. Its items are the
// tokens of its runs' texts, so the block's text, hash, word count and token
// ids are taken from the tokens directly and the items are built only when
// something reads them: in a revised draft most paragraphs are equal to their
// partner and are written from their runs. Read this way: about 0.75× the
// instructions and 0.8× the processor time (bench/NOTES.md, "Plain paragraphs
// read from their tokens").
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
    // Each token is handed on as it is cut, not listed first (about 2% fewer
    // instructions; bench/NOTES.md, "Tokens handed on as they are cut").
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

// plain_summary in one pass over the runs' bytes: the tokens walk_plain_tokens
// cuts, each counted and its text placed where it is found rather than handed
// on, with ASCII read in place. About 4% fewer instructions of a comparison
// (bench/NOTES.md, "Plain paragraphs summed up in one pass").
PlainSummary one_pass_plain_summary(std::span<const PlainRun> runs, std::string& text) {
    using namespace tokenizer_detail;
    enum class Kind : std::uint8_t { None, Word, Space, Punctuation };
    PlainSummary summary;
    Kind last_kind = Kind::None;
    // A punctuation mark after a word that ended the run before waits for
    // this run's first character, as in walk_plain_tokens.
    bool held = false;
    char32_t held_char = 0;
    char32_t before_held = 0;
    char32_t previous = 0;  // the last character of the run before, once `continues`
    bool continues = false;
    for (const PlainRun& run : runs) {
        const std::string_view s = run.text;
        const std::size_t n = s.size();
        const char32_t first_char = next_char(s, 0).code_point;
        if (held) {
            const bool joined = joins_across_texts(before_held, held_char, first_char);
            if (joined) summary.one_piece = false;
            last_kind = joined ? Kind::Word : Kind::Punctuation;
            held = false;
        }
        // The run's bytes, then each white space character set to one space
        // in place and what follows moved up behind it.
        const std::size_t base = text.size();
        text.append(s);
        char* const out = text.data() + base;
        std::size_t shift = 0;
        // As each_token_span's joiner rule.
        const auto is_joiner = [s, n](bool has_before, char32_t before, Utf8Char c, std::size_t at) {
            const bool apostrophe = c.code_point == U'\'' || c.code_point == U'\u2019';
            const bool separator = c.code_point == U',' || c.code_point == U'.';
            if ((!apostrophe && !separator) || !has_before || at + c.length >= n) return false;
            const char32_t after = next_char(s, at + c.length).code_point;
            if (apostrophe) return char_class(before) == CharClass::Word && char_class(after) == CharClass::Word;
            return is_ascii_digit(before) && is_ascii_digit(after);
        };
        bool has_before = continues;
        char32_t before = previous;
        bool first = true;
        std::size_t at = 0;
        while (at < n) {
            const Utf8Char c = next_char(s, at);
            std::size_t end = at + c.length;
            char32_t last = c.code_point;
            Kind kind = Kind::Punctuation;
            const CharClass first_class = char_class(c.code_point);
            if (first_class == CharClass::Space) {
                kind = Kind::Space;
                std::size_t characters = 1;
                for (Utf8Char d; end < n && char_class((d = next_char(s, end)).code_point) == CharClass::Space;) {
                    end += d.length;
                    ++characters;
                    last = d.code_point;
                }
                // Mostly one: set in place rather than through a call.
                if (characters == 1)
                    out[at - shift] = ' ';
                else
                    std::memset(out + at - shift, ' ', characters);
                shift += end - at - characters;
            } else {
                if (first_class == CharClass::Word || is_joiner(has_before, before, c, at)) {
                    kind = Kind::Word;
                    const bool alone = is_ideographic(c.code_point);
                    while (!alone && end < n) {
                        if (ascii_word_byte(s[end])) {
                            while (++end < n && ascii_word_byte(s[end])) {
                            }
                            last = static_cast<unsigned char>(s[end - 1]);
                            continue;
                        }
                        const Utf8Char d = next_char(s, end);
                        const bool word =
                            (char_class(d.code_point) == CharClass::Word && !is_ideographic(d.code_point)) ||
                            is_joiner(true, last, d, end);
                        if (!word) break;
                        end += d.length;
                        last = d.code_point;
                    }
                }
                if (shift != 0) std::memcpy(out + at - shift, s.data() + at, end - at);
            }
            if (kind == Kind::Punctuation && last_kind == Kind::Word && end == n) {
                held = true;
                held_char = c.code_point;
                before_held = at == 0 ? previous : last_code_point(s.substr(0, at));
            } else {
                const bool merge =
                    first && continues && kind != Kind::Punctuation && last_kind == kind &&
                    runs_on_across_texts(kind == Kind::Word ? TokenKind::Word : TokenKind::Space, previous, first_char);
                if (merge) summary.one_piece = false;
                if (!merge && kind == Kind::Word) ++summary.word_count;
                last_kind = kind;
            }
            first = false;
            has_before = true;
            before = last;
            at = end;
        }
        text.resize(base + n - shift);
        previous = last_code_point(s);
        continues = true;
    }
    summary.text_hash = hash_text(text);
    return summary;
}

PlainSummary plain_summary(std::span<const PlainRun> runs) {
    // The text is made in one buffer per thread and hashed whole, not token by
    // token (about 2% fewer instructions; bench/NOTES.md, "Plain paragraph
    // texts").
    thread_local std::string text;
    text.clear();
    return one_pass_plain_summary(runs, text);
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
    // The text and the token ids wait for their first reader (Block::text,
    // Block::token_ids): a hash per word, a sort and a copy of the text per
    // paragraph, for paragraphs that mostly need none of them (made here: about
    // 7% more instructions and 2% more peak memory; bench/NOTES.md, "Block
    // texts made when first read").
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

}  // namespace model_detail

void DeferredBuilderDeleter::operator()(DeferredBuilder* builder) const { delete builder; }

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

}  // namespace vantorel
