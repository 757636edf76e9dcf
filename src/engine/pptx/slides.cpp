/*
 * Reads a PowerPoint package into slides that can be compared by hash and by token ids.
 * read_presentation follows the slide list and calls read_slide, which walks the shape tree, moves
 * the title to the front and adds the notes. Paragraphs are cut into tokens that carry a text to
 * show, a text to compare and a style key. Hashes and sorted ids are then built upwards from
 * paragraph to shape, row and slide, so a paragraph must be finished before whatever contains it
 * is.
 */
#include "engine/pptx/slides.h"

#include "document/comments/word_comments.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "document/model/tokens.h"
#include "support/xml/canonical.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

// Stands before each canonical element in a properties key, and so also parts one element from the
// next.
constexpr std::string_view k_xml_declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Group prefixes longer than this are folded into a digest, so that shapes
// deep inside pathologically nested groups do not each carry a copy of a
// prefix as long as the nesting (quadratic memory). Equal prefixes still give
// equal keys, which is all the shape pairing needs.
constexpr std::size_t k_prefix_limit = 1024;

// The length test comes first, because the subtraction would wrap around for a text shorter than
// the suffix.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The last Unicode scalar value of a UTF-8 text (bytes that do not decode
// count as U+FFFD).
std::optional<char32_t> last_code_point(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Steps back from the last byte to a lead byte, at most 4 bytes from the end, which is the
    // longest UTF-8 sequence.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && is_utf8_continuation(text[start])) --start;
    const Utf8Char last = utf8_char_at(text, start);
    // The decoded character must end exactly where the text ends. For the bytes C3 A9 the start is
    // C3 and the length 2 fits; for "a" followed by a stray A9 the start is "a", whose length 1
    // does not cover the 2 bytes, so the result is U+FFFD.
    return last.length == text.size() - start ? last.code_point : kReplacementCharacter;
}

// Lists the paragraph hashes in order with commas between them. Order and paragraph breaks
// therefore count in the hash made from it, and the comma keeps 1,23 apart from 12,3.
std::string joined_hashes(std::span<const SlideParagraph* const> paragraphs) {
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) out += ',';
        out += fmt::format("{}", paragraphs[i]->text_hash);
    }
    return out;
}

// Follows the order of `names`, not that of the document, so attribute order makes no difference.
// A missing attribute adds nothing, which keeps it distinct from one written out with its default
// value.
void append_attribute_keys(const XmlElement& element, std::span<const std::string_view> names, std::string& key) {
    for (std::string_view name : names)
        if (auto value = attr(element, name)) key += fmt::format("{}={};", name, *value);
}

// Equal as XML, equal keys: a presentation saved again by another tool
// keys as it did.
void append_element_key(const XmlElement& element, std::string& key) {
    key += k_xml_declaration;
    canonical_xml_form(element, key);
}

// Every paragraph of a shape, table cells row by row and cell by cell.
void shape_paragraphs(const SlideShape& shape, std::vector<const SlideParagraph*>& out) {
    // The pointers lead into the shape's own vectors and hold only as long as these are not
    // changed. Their order decides the shape's text hash.
    if (const auto* paragraphs = shape.content.paragraphs()) {
        for (const SlideParagraph& paragraph : *paragraphs) out.push_back(&paragraph);
    } else if (const auto* rows = shape.content.table()) {
        for (const SlideTableRow& row : *rows)
            for (const SlideCell& cell : row.cells)
                for (const SlideParagraph& paragraph : cell) out.push_back(&paragraph);
    }
}

bool is_title_type(const std::optional<Placeholder>& placeholder) {
    return placeholder && (placeholder->type == "title" || placeholder->type == "ctrTitle");
}

// Appends a shape for text with at least one token. Shapes without a text body and those with
// nothing but empty paragraphs leave no entry, so they take no part in pairing.
void read_text_shape(const XmlElement& shape, std::string_view prefix, std::vector<SlideShape>& out) {
    ShapeProperties properties = read_shape_properties(shape.children, "p:nvSpPr");
    bool is_title = false;
    bool is_body = false;
    if (properties.placeholder) {
        const std::string& type = properties.placeholder->type;
        // These placeholders are dropped, so a changed date or slide number does not show up as a
        // difference.
        if (type == "dt" || type == "hdr" || type == "sldNum" || type == "sldImg") return;
        is_title = type == "title" || type == "ctrTitle";
        is_body = type == "body" || type == "obj";
    }
    const XmlElement* body = child(shape, "p:txBody");
    if (!body) return;
    std::vector<SlideParagraph> paragraphs;
    bool has_tokens = false;
    for (const XmlNode& node : body->children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != "a:p") continue;
        paragraphs.push_back(read_slide_paragraph(*element, is_title, is_body));
        has_tokens = has_tokens || !paragraphs.back().tokens.empty();
    }
    // Tested for the shape as a whole: empty paragraphs are kept as long as another paragraph has
    // tokens.
    if (!has_tokens) return;
    out.push_back(build_slide_shape(prefix, properties.id, properties.name, std::move(properties.placeholder),
                                    ShapeContent{std::move(paragraphs)}));
}

// A picture reads "[image]" on screen but is compared by a key of its content. A key of 255 gives
// the compare text "[image:ff]", so a replaced picture is noticed although both sides look alike.
void read_picture(const XmlElement& picture, std::string_view prefix, const ImageKeyFn& key_of,
                  std::vector<SlideShape>& out) {
    ShapeProperties properties = read_shape_properties(picture.children, "p:nvPicPr");
    std::string compare_text = "[image]";
    if (const XmlElement* blip = find_element(picture, "a:blip")) {
        // An embedded picture goes before a linked one. Without an id, a resolver or a key the
        // compare text stays "[image]", and such pictures compare as equal.
        auto id = attr(*blip, "r:embed");
        if (!id) id = attr(*blip, "r:link");
        if (id && key_of) {
            if (auto key = key_of(*id)) compare_text = fmt::format("[image:{:x}]", *key);
        }
    }
    std::vector<SlideParagraph> paragraphs;
    paragraphs.push_back(object_paragraph("[image]", compare_text));
    out.push_back(build_slide_shape(prefix, properties.id, properties.name, std::move(properties.placeholder),
                                    ShapeContent{std::move(paragraphs)}));
}

// A frame with a table is read row by row. Other frames become one object paragraph with a label
// for their kind.
void read_graphic_frame(const XmlElement& frame, std::string_view prefix, std::vector<SlideShape>& out) {
    ShapeProperties properties = read_shape_properties(frame.children, "p:nvGraphicFramePr");
    if (const XmlElement* table = find_element(frame, "a:tbl")) {
        out.push_back(build_slide_shape(prefix, properties.id, properties.name, std::move(properties.placeholder),
                                        ShapeContent{read_slide_table_rows(table->children)}));
        return;
    }
    // The label is also the compare text, so two charts compare as equal whatever data they show.
    std::string_view label = "[object]";
    if (const XmlElement* data = find_element(frame, "a:graphicData")) {
        if (auto uri = attr(*data, "uri")) {
            if (ends_with(*uri, "/chart"))
                label = "[chart]";
            else if (uri->find("/diagram") != std::string_view::npos)
                label = "[diagram]";
        }
    }
    std::vector<SlideParagraph> paragraphs;
    paragraphs.push_back(object_paragraph(label, label));
    out.push_back(build_slide_shape(prefix, properties.id, properties.name, std::move(properties.placeholder),
                                    ShapeContent{std::move(paragraphs)}));
}

}  // namespace

// Reads id, name and placeholder from the first child called `properties_name`. Without such a
// child the result keeps its defaults and has no placeholder.
ShapeProperties read_shape_properties(std::span<const XmlNode> children, std::string_view properties_name) {
    ShapeProperties result;
    const XmlElement* properties = nullptr;
    for (const XmlNode& node : children)
        if (const XmlElement* element = node.as_element(); element && element->name == properties_name) {
            properties = element;
            break;
        }
    if (!properties) return result;
    for (const XmlNode& node : properties->children) {
        const XmlElement* element = node.as_element();
        // Accepts any namespace prefix, but the colon in the suffix keeps out siblings such as
        // "p:cNvSpPr".
        if (element && element->name.size() >= 6 && ends_with(element->name, ":cNvPr")) {
            if (auto id = attr(*element, "id")) result.id = *id;
            if (auto name = attr(*element, "name")) result.name = *name;
            break;
        }
    }
    if (const XmlElement* nv = child(*properties, "p:nvPr")) {
        // A p:ph without attributes still makes a placeholder, with the defaults of type and idx.
        // Whether one is present at all matters to the pairing.
        if (const XmlElement* ph = child(*nv, "p:ph")) {
            Placeholder placeholder;
            if (auto type = attr(*ph, "type")) placeholder.type = *type;
            if (auto idx = attr(*ph, "idx")) placeholder.idx = *idx;
            result.placeholder = std::move(placeholder);
        }
    }
    return result;
}

// The group prefix goes before both id and name, so equal ids in different groups give different
// keys. The content has to be moved in first, because ids and hash are gathered from the shape
// itself.
SlideShape build_slide_shape(std::string_view prefix, std::string_view id, std::string_view name,
                             std::optional<Placeholder> placeholder, ShapeContent content) {
    SlideShape shape;
    shape.content = std::move(content);
    shape.key = std::string(prefix) + std::string(id);
    shape.name = std::string(prefix) + std::string(name);
    shape.placeholder = std::move(placeholder);
    std::vector<const SlideParagraph*> paragraphs;
    shape_paragraphs(shape, paragraphs);
    for (const SlideParagraph* paragraph : paragraphs)
        shape.token_ids.insert(shape.token_ids.end(), paragraph->token_ids.begin(), paragraph->token_ids.end());
    // Sorted, so the ids no longer depend on word order. The text hash below still does.
    std::sort(shape.token_ids.begin(), shape.token_ids.end());
    shape.text_hash = hash_text(joined_hashes(paragraphs));
    return shape;
}

// Walks the tree and appends shapes in document order. `current` holds the prefix for the group
// the walk is in: it grows on entering a group and is put back on leaving. Connectors and other
// elements not named below are skipped with all they contain.
void read_shape_tree(const XmlElement& parent, std::string_view prefix, const ImageKeyFn& image_key_of,
                     std::vector<SlideShape>& out) {
    // Groups extend the shared prefix; leaving a group restores it: its
    // length before, or the whole prefix when entering folded it.
    struct Open {
        bool group = false;
        bool alternate = false;  // alternate content, looked into through the branch a reader takes
        std::size_t prefix_length = 0;
        std::optional<std::string> prefix;
    };
    std::string current(prefix);
    walk_with_states(
        parent, Open{},
        [&](const XmlElement& element, const Open& at) -> WalkEntry<Open> {
            // This element is the chosen branch itself. Stepping into it lets its children be
            // judged by name like those of a group.
            if (at.alternate) return {WalkStep::Into};
            const std::string& name = element.name;
            if (name == "p:sp") {
                read_text_shape(element, current, out);
            } else if (name == "p:pic") {
                read_picture(element, current, image_key_of, out);
            } else if (name == "p:graphicFrame") {
                read_graphic_frame(element, current, out);
            } else if (name == "p:grpSp") {
                const ShapeProperties group = read_shape_properties(element.children, "p:nvGrpSpPr");
                // The length is taken before the prefix grows. A group named "Group 3" with id 5
                // at the top level turns "" into "Group 3#5/".
                Open saved{true, false, current.size(), std::nullopt};
                std::string next = current + group.name + "#" + group.id + "/";
                // The digest form is 18 characters long, and deeper groups extend it from there
                // until it passes the limit again. The old prefix can be moved away because `next`
                // already holds a copy of it.
                if (next.size() > k_prefix_limit) {
                    saved.prefix = std::move(current);
                    next = fmt::format("~{:016x}/", hash_text(next));
                }
                current = std::move(next);
                return {WalkStep::Into, std::move(saved)};
            } else if (name == "mc:AlternateContent") {
                const XmlElement* branch = chosen_alternative(element);
                // No usable branch: the alternate content adds no shapes.
                if (!branch) return {WalkStep::Skip};
                return {WalkStep::Into, Open{false, true, 0, std::nullopt}, std::vector<const XmlElement*>{branch}};
            }
            return {WalkStep::Skip};
        },
        [&](const XmlElement&, Open& saved) {
            // Entering alternate content did not touch the prefix, so there is nothing to put
            // back.
            if (!saved.group) return;
            // A folded prefix no longer begins with the old one and must be restored whole.
            // Otherwise cutting to the old length is enough, because inner groups have already
            // undone their own changes.
            if (saved.prefix)
                current = std::move(*saved.prefix);
            else
                current.resize(saved.prefix_length);
        });
}

// Reads bullets, the paragraph format key and the tokens, then derives ids and hash. Paragraphs of
// a body start out bulleted and an explicit bullet setting overrides that; a title is never
// bulleted.
SlideParagraph read_slide_paragraph(const XmlElement& paragraph, bool is_title, bool is_body) {
    SlideParagraph result;
    result.is_title = is_title;
    result.bulleted = is_body && !is_title;
    const XmlElement* properties = child(paragraph, "a:pPr");
    if (properties) {
        for (const XmlNode& node : properties->children) {
            const XmlElement* element = node.as_element();
            if (!element) continue;
            const std::string& name = element->name;
            if (name == "a:buAutoNum" || name == "a:buChar" || name == "a:buBlip") {
                // The first bullet element decides, hence the break.
                result.bulleted = !is_title;
                break;
            }
            if (name == "a:buNone") {
                result.bulleted = false;
                break;
            }
        }
    }
    result.properties_key = paragraph_properties_key(properties);

    std::vector<DrawingRunPiece> pieces;
    collect_run_pieces(paragraph, pieces);
    // Pieces are tokenized one by one so that a token has a single style. The last character of
    // the text before is handed on, so that tokenize knows what a piece follows.
    std::optional<char32_t> context;
    for (const DrawingRunPiece& piece : pieces) {
        for (Token& token : tokenize(piece.text, context)) {
            SlideToken slide_token;
            slide_token.style = piece.style;
            if (token.text == "\t") {
                slide_token.kind = SlideTokenKind::Tab;
                slide_token.compare_text = "\t";
            } else if (token.text == "\n" || token.text == "\v") {
                slide_token.kind = SlideTokenKind::LineBreak;
                slide_token.compare_text = token.text;
            } else if (token.kind == TokenKind::Space) {
                slide_token.kind = SlideTokenKind::Space;
                // One plain space per character, so a no-break space compares as a space.
                std::size_t characters = 0;
                // Counts the bytes that begin a character. A no-break space is C2 A0, of which
                // just C2 counts, so it gives one space and not two.
                for (char c : token.text)
                    if (!is_utf8_continuation(c)) ++characters;
                slide_token.compare_text.assign(characters, ' ');
            } else {
                slide_token.kind =
                    token.kind == TokenKind::Punctuation ? SlideTokenKind::Punctuation : SlideTokenKind::Word;
                slide_token.compare_text = token.text;
            }
            // Has to come after compare_text is set, because the move empties token.text.
            slide_token.text = std::move(token.text);
            result.tokens.push_back(std::move(slide_token));
        }
        if (auto last = last_code_point(piece.text)) context = last;
    }
    // Needs the full token list, so it follows the loop.
    finish_slide_paragraph(result);
    return result;
}

// Collects runs, fields and line breaks in document order. The walk enters the paragraph itself
// and the chosen branches of alternate content, and passes over other elements such as paragraph
// properties.
void collect_run_pieces(const XmlElement& element, std::vector<DrawingRunPiece>& out) {
    walk(element, [&](const XmlElement& item, std::span<const XmlElement* const> ancestors) {
        // No ancestors means this is the paragraph that the walk started from.
        if (ancestors.empty()) return WalkStep::Into;
        // mc:AlternateContent may nest inside a chosen branch.
        if (ancestors.size() > 1 && ancestors.back()->name == "mc:AlternateContent")
            return &item == chosen_alternative(*ancestors.back()) ? WalkStep::Into : WalkStep::Skip;
        if (item.name == "a:r" || item.name == "a:fld") {
            DrawingRunPiece piece{drawing_text(item.children), run_properties_key(child(item, "a:rPr"))};
            if (!piece.text.empty()) out.push_back(std::move(piece));
        } else if (item.name == "a:br") {
            // A line break becomes a piece of its own, which the tokenizing step turns into a
            // LineBreak token with the style of the break.
            out.push_back({"\n", run_properties_key(child(item, "a:rPr"))});
        } else if (item.name == "mc:AlternateContent") {
            return WalkStep::Into;
        }
        return WalkStep::Skip;
    });
}

// Takes the first a:t and hands the nodes after it to append_drawing_text. A run without a:t gives
// an empty text, which collect_run_pieces drops.
std::string drawing_text(std::span<const XmlNode> run_children) {
    std::string text;
    for (std::size_t i = 0; i < run_children.size(); ++i) {
        const XmlElement* element = run_children[i].as_element();
        if (element && element->name == "a:t") {
            text_content(*element, text);
            append_drawing_text(run_children.subspan(i + 1), text);
            break;
        }
    }
    return text;
}

// A bold run of size 2400 gives the key text "b=1;sz=2400;", which is then hashed. Attributes not
// listed, such as the language, do not count, and a run with nothing that counts gets 0, the same
// as a run without properties.
std::uint64_t run_properties_key(const XmlElement* run_properties) {
    if (!run_properties) return 0;
    static constexpr std::array<std::string_view, 7> k_attributes{"b", "i", "u", "strike", "sz", "baseline", "cap"};
    std::string key;
    append_attribute_keys(*run_properties, k_attributes, key);
    for (const XmlNode& node : run_properties->children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string& name = element->name;
        if (name == "a:latin" || name == "a:ea" || name == "a:cs" || name == "a:solidFill" || name == "a:highlight")
            append_element_key(*element, key);
    }
    return key.empty() ? 0 : hash_text(key);
}

// Built like the run key: level 1 and centred give "lvl=1;algn=ctr;".
std::uint64_t paragraph_properties_key(const XmlElement* paragraph_properties) {
    if (!paragraph_properties) return 0;
    static constexpr std::array<std::string_view, 5> k_attributes{"lvl", "algn", "indent", "marL", "rtl"};
    std::string key;
    append_attribute_keys(*paragraph_properties, k_attributes, key);
    for (const XmlNode& node : paragraph_properties->children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string& name = element->name;
        // Bullet elements count, apart from percentage size and colour, so recolouring the bullets
        // is no formatting change.
        if (name.starts_with("a:bu") && name != "a:buSzPct" && name != "a:buClr") append_element_key(*element, key);
    }
    // An a:pPr without counted content still differs from no a:pPr.
    return hash_text(key);
}

// Stands for a picture, chart or other object as a paragraph of one token with style 0. `label` is
// what the reader sees, `compare_text` what the hash and the id are made from.
SlideParagraph object_paragraph(std::string_view label, std::string_view compare_text) {
    SlideParagraph paragraph;
    paragraph.tokens.push_back({std::string(label), std::string(compare_text), 0, SlideTokenKind::Object});
    finish_slide_paragraph(paragraph);
    return paragraph;
}

// Derives ids, count and hash from the tokens, and may be run again because it starts from empty
// ids. Words and objects give ids; punctuation and spaces go into the hash alone, so paragraphs
// that differ just in punctuation have different hashes but count as fully similar.
void finish_slide_paragraph(SlideParagraph& paragraph) {
    paragraph.token_ids.clear();
    std::string compare;
    for (const SlideToken& token : paragraph.tokens) {
        if (token.kind == SlideTokenKind::Word || token.kind == SlideTokenKind::Object)
            paragraph.token_ids.push_back(hash_text(token.compare_text));
        compare += token.compare_text;
    }
    std::sort(paragraph.token_ids.begin(), paragraph.token_ids.end());
    paragraph.token_count = paragraph.token_ids.size();
    paragraph.text_hash = hash_text(collapse_whitespace(compare));
}

// Looks at direct children only, so rows of a table nested in a cell would not be mixed in.
std::vector<SlideTableRow> read_slide_table_rows(std::span<const XmlNode> table_children) {
    std::vector<SlideTableRow> rows;
    for (const XmlNode& node : table_children)
        if (const XmlElement* element = node.as_element(); element && element->name == "a:tr")
            rows.push_back(read_slide_table_row(*element));
    return rows;
}

SlideTableRow read_slide_table_row(const XmlElement& row) {
    SlideTableRow result;
    for (const XmlNode& node : row.children) {
        const XmlElement* cell = node.as_element();
        if (!cell || cell->name != "a:tc") continue;
        // Cells covered by a merged neighbour are left out. The position of a cell in the result
        // can therefore be lower than its grid column.
        if (attr(*cell, "hMerge") == "1") continue;
        if (attr(*cell, "vMerge") == "1") continue;
        // A cell without a text body is added with no paragraphs, so the cells after it keep their
        // positions.
        result.cells.push_back(cell_paragraphs(child(*cell, "a:txBody")));
    }
    finish_table_row(result);
    return result;
}

std::vector<SlideParagraph> cell_paragraphs(const XmlElement* text_body) {
    std::vector<SlideParagraph> paragraphs;
    if (!text_body) return paragraphs;
    for (const XmlNode& node : text_body->children)
        if (const XmlElement* element = node.as_element(); element && element->name == "a:p")
            paragraphs.push_back(read_slide_paragraph(*element, false, false));
    return paragraphs;
}

// Joins the display text with a tab between cells and a line feed between paragraphs: cells "Q1"
// and "10" give "Q1\t10". The paragraphs must be finished already, since their ids are copied.
void finish_table_row(SlideTableRow& row) {
    row.token_ids.clear();
    row.text.clear();
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c) row.text += '\t';
        for (std::size_t p = 0; p < row.cells[c].size(); ++p) {
            const SlideParagraph& paragraph = row.cells[c][p];
            if (p) row.text += '\n';
            row.text += paragraph_display_text(paragraph);
            row.token_ids.insert(row.token_ids.end(), paragraph.token_ids.begin(), paragraph.token_ids.end());
        }
    }
    std::sort(row.token_ids.begin(), row.token_ids.end());
    row.token_count = row.token_ids.size();
}

// Identifies a picture by its bytes, so the same picture under another part name keeps its key. A
// linked picture is known by its target alone. An unknown id or a missing part gives no key, while
// bytes that cannot be read still give one.
std::optional<std::uint64_t> image_key(std::span<const Relationship> relationships, const Package& package,
                                       std::string_view part_name, std::string_view relationship_id) {
    for (const Relationship& relationship : relationships) {
        if (relationship.id != relationship_id) continue;
        if (relationship.external) return hash_text(relationship.target);
        const Part* part = find_part(package, resolve_part_target(part_name, relationship.target));
        if (!part) return std::nullopt;
        // A picture that stays in its file is read for its key alone.
        std::string scratch;
        if (Result<std::string_view> bytes = part_bytes(package, *part, scratch)) return hash_bytes(*bytes);
        return unreadable_part_hash(*part->stored);
    }
    return std::nullopt;
}

// Joins what the reader sees, not the compare text: a no-break space stays one here.
std::string paragraph_display_text(const SlideParagraph& paragraph) {
    std::string text;
    for (const SlideToken& token : paragraph.tokens) text += token.text;
    return text;
}

SlidePartMap slide_part_names(const PackageInfo& info) {
    SlidePartMap map;
    for (const Relationship& relationship : info.relationships) {
        // The slash in the suffix keeps out "/notesSlide", and layouts and masters end
        // differently. Matching the end alone accepts the type whatever namespace stands before
        // it.
        if (relationship.external || !ends_with(relationship.rel_type, "/slide")) continue;
        map[relationship.id] = resolve_part_target(info.main.name, relationship.target);
    }
    return map;
}

namespace {

// Shapes first, then notes. As the slide hash follows this list, a change in the notes alone also
// changes the hash of the slide.
void slide_paragraphs(const Slide& slide, std::vector<const SlideParagraph*>& out) {
    for (const SlideShape& shape : slide.shapes) shape_paragraphs(shape, out);
    for (const SlideParagraph& paragraph : slide.notes) out.push_back(&paragraph);
}

// Follows the first internal notes relationship of the slide. Where a step of the way is missing
// the result is empty, so a slide is still read when its notes are not.
std::vector<SlideParagraph> read_notes(const Package& package, std::span<const Relationship> relationships,
                                       std::string_view slide_part) {
    std::vector<SlideParagraph> notes;
    const Relationship* notes_relationship = nullptr;
    for (const Relationship& relationship : relationships)
        if (!relationship.external && ends_with(relationship.rel_type, "/notesSlide")) {
            notes_relationship = &relationship;
            break;
        }
    if (!notes_relationship) return notes;
    auto root = read_xml_part(package, resolve_part_target(slide_part, notes_relationship->target));
    if (!root) return notes;  // unreadable notes: the slide simply has none
    const XmlElement* data = child(*root, "p:cSld");
    const XmlElement* tree = data ? child(*data, "p:spTree") : nullptr;
    if (!tree) return notes;
    std::vector<SlideShape> shapes;
    // Pictures in notes are never resolved: they read "[image]".
    read_shape_tree(*tree, "", ImageKeyFn{}, shapes);
    for (SlideShape& shape : shapes) {
        // Keeps the notes text itself and leaves out other shapes on the notes page, such as a
        // footer.
        if (!shape.placeholder || shape.placeholder->type != "body") continue;
        // Alternative 0 holds paragraphs; for a table the pointer is null and the shape is passed
        // over.
        if (auto* paragraphs = std::get_if<0>(&shape.content.value))
            for (SlideParagraph& paragraph : *paragraphs) notes.push_back(std::move(paragraph));
    }
    return notes;
}

// Unlike unreadable notes, an unreadable slide part or relationship part is an error. A slide
// without a shape tree is merely empty.
Result<Slide> read_slide(const Package& package, const std::string& part_name) {
    auto root = read_xml_part(package, part_name);
    if (!root) return std::unexpected(std::move(root.error()));
    auto relationships = read_relationships(package, part_name);
    if (!relationships) return std::unexpected(std::move(relationships.error()));

    Slide slide;
    if (const XmlElement* data = child(*root, "p:cSld")) {
        if (const XmlElement* tree = child(*data, "p:spTree")) {
            const std::vector<Relationship>& rels = *relationships;
            // Holds references to locals, which is enough because the shape tree is read before
            // they go out of scope.
            ImageKeyFn key_of = [&](std::string_view id) { return image_key(rels, package, part_name, id); };
            read_shape_tree(*tree, "", key_of, slide.shapes);
        }
    }
    auto title_shape = std::find_if(slide.shapes.begin(), slide.shapes.end(),
                                    [](const SlideShape& shape) { return is_title_type(shape.placeholder); });
    if (title_shape != slide.shapes.end()) {
        // Brings the first title to the front and keeps the order of the rest: logo, body, title,
        // chart becomes title, logo, body, chart. This must happen before the hash is made, so
        // that where the title stood among the shapes does not count.
        std::rotate(slide.shapes.begin(), title_shape, title_shape + 1);
        std::vector<const SlideParagraph*> paragraphs;
        shape_paragraphs(slide.shapes.front(), paragraphs);
        std::string joined;
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            if (i) joined += ' ';
            joined += paragraph_display_text(*paragraphs[i]);
        }
        std::string title = collapse_whitespace(joined);
        // A title of nothing but white space leaves the slide without one.
        if (!title.empty()) slide.title = std::move(title);
    }
    slide.notes = read_notes(package, *relationships, part_name);
    // Not part of the text hash, so hiding a slide does not make it a different slide.
    slide.hidden = attr(*root, "show") == "0";

    std::vector<const SlideParagraph*> paragraphs;
    slide_paragraphs(slide, paragraphs);
    for (const SlideParagraph* paragraph : paragraphs)
        slide.token_ids.insert(slide.token_ids.end(), paragraph->token_ids.begin(), paragraph->token_ids.end());
    std::sort(slide.token_ids.begin(), slide.token_ids.end());
    slide.token_count = slide.token_ids.size();
    slide.text_hash = hash_text(joined_hashes(paragraphs));
    return slide;
}

}  // namespace

// Slides come in the order of the presentation's slide list, not in that of part names or
// relationships. The first slide that cannot be read ends the reading with its error.
Result<std::vector<Slide>> read_presentation(const Package& package) {
    const std::optional<MainPart> main = main_part(package);
    if (!main || main->kind != DocumentKind::PowerPoint)
        return fail("not a PowerPoint presentation: missing ppt/presentation.xml");
    auto root = read_xml_part(package, main->name);
    if (!root) return std::unexpected(std::move(root.error()));
    auto relationships = read_relationships(package, main->name);
    if (!relationships) return std::unexpected(std::move(relationships.error()));
    const SlidePartMap parts = slide_part_names(PackageInfo{*main, std::move(*relationships)});

    std::vector<Slide> slides;
    const XmlElement* list = child(*root, "p:sldIdLst");
    // No slide list means a presentation without slides, not an error.
    if (!list) return slides;
    for (const XmlNode& node : list->children) {
        const XmlElement* entry = node.as_element();
        if (!entry || entry->name != "p:sldId") continue;
        auto id = attr(*entry, "r:id");
        if (!id) continue;
        auto found = parts.find(std::string(*id));
        // An entry whose id leads to no internal slide relationship is passed over.
        if (found == parts.end()) continue;
        auto slide = reading_context(read_slide(package, found->second), found->second);
        if (!slide) return std::unexpected(std::move(slide.error()));
        slides.push_back(std::move(*slide));
    }
    return slides;
}

// One list per slide with one entry per paragraph, empty ones included: the title first, then the
// other shapes, then the notes. Objects appear as their labels.
Result<std::vector<std::vector<std::string>>> presentation_text(const Package& package) {
    auto slides = read_presentation(package);
    if (!slides) return std::unexpected(std::move(slides.error()));
    std::vector<std::vector<std::string>> texts;
    for (const Slide& slide : *slides) {
        std::vector<const SlideParagraph*> paragraphs;
        slide_paragraphs(slide, paragraphs);
        std::vector<std::string>& entry = texts.emplace_back();
        for (const SlideParagraph* paragraph : paragraphs) entry.push_back(paragraph_display_text(*paragraph));
    }
    return texts;
}

}  // namespace vantorel
