#include "document/display/paragraphs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>
#include <utility>

#include <unicode/uchar.h>

#include "document/display/style_chain.h"
#include "document/model/document_model.h"
#include "document/model/form_fields.h"
#include "office/numbering/list_labels.h"
#include "office/styles/format_words.h"
#include "support/base/decimal.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

const StyleSheet& process_empty_sheet() {
    static const StyleSheet sheet = empty_style_sheet();
    return sheet;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool has_element_child(const XmlElement& element) {
    for (const XmlNode& node : element.children)
        if (node.is_element()) return true;
    return false;
}

std::optional<std::int64_t> parse_emu(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return parse_decimal<std::int64_t>(*text);
}

// The first element with this name in pre-order that does not lie inside a
// text box: a picture inside a text box belongs to the box's own paragraphs.
const XmlElement* find_outside_text_boxes(const XmlElement& element, std::string_view name) {
    const XmlElement* found = nullptr;
    walk(element, [&](const XmlElement& item) {
        if (item.name == name) {
            found = &item;
            return WalkStep::Stop;
        }
        return item.name == "w:txbxContent" ? WalkStep::Skip : WalkStep::Into;
    });
    return found;
}

// A DrawingML crop side: thousandths of a percent ("33333" is a third). A
// negative side (a picture shrunk inside its box) is taken as none.
float drawing_crop_side(const XmlElement& rect, std::string_view name) {
    const auto value = attr(rect, name);
    const auto number = value ? parse_decimal<std::int32_t>(*value) : std::nullopt;
    if (!number || *number <= 0) return 0;
    return static_cast<float>(std::min(*number, 100000)) / 100000.0f;
}

// A VML crop side: a fraction ("0.25") or 65536ths of one ("16384f").
float vml_crop_side(const XmlElement& data, std::string_view name) {
    const auto value = attr(data, name);
    if (!value || value->empty()) return 0;
    std::string_view text = *value;
    if (text.back() == 'f') {
        text.remove_suffix(1);
        const auto number = parse_decimal<std::int32_t>(text);
        return number && *number > 0 ? std::min(static_cast<float>(*number) / 65536.0f, 1.0f) : 0;
    }
    double fraction = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fraction);
    if (ec != std::errc{} || end != text.data() + text.size() || !(fraction > 0)) return 0;
    return static_cast<float>(std::min(fraction, 1.0));
}

// A crop that leaves nothing to show is no crop: the whole picture is drawn.
ImageCrop sound_crop(ImageCrop crop) {
    if (crop.left + crop.right >= 0.999f || crop.top + crop.bottom >= 0.999f) return {};
    return crop;
}

// How an anchored DrawingML picture (wp:anchor) has the text go round it.
PictureWrap anchored_wrap(const XmlElement& anchor) {
    for (const XmlNode& node : anchor.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "wp:wrapTopAndBottom") return PictureWrap::AboveAndBelow;
        if (element->name == "wp:wrapSquare" || element->name == "wp:wrapTight" || element->name == "wp:wrapThrough")
            return PictureWrap::Beside;
    }
    return PictureWrap::Over;
}

// The picture description of a w:drawing or w:pict; none when incomplete.
void add_picture(const StoryContext& context, const XmlElement& element, ParagraphContent& content) {
    if (!context.part) return;
    std::optional<std::string_view> id;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    ImageCrop crop;
    PictureWrap wrap = PictureWrap::Inline;
    bool at_right = false;
    if (element.name == "w:drawing") {
        if (const XmlElement* blip = find_outside_text_boxes(element, "a:blip")) id = attr(*blip, "r:embed");
        if (const XmlElement* rect = find_outside_text_boxes(element, "a:srcRect")) {
            crop = {drawing_crop_side(*rect, "l"), drawing_crop_side(*rect, "t"), drawing_crop_side(*rect, "r"),
                    drawing_crop_side(*rect, "b")};
        }
        if (const XmlElement* extent = find_outside_text_boxes(element, "wp:extent")) {
            width = parse_emu(attr(*extent, "cx"));
            height = parse_emu(attr(*extent, "cy"));
        }
        if (const XmlElement* anchor = find_outside_text_boxes(element, "wp:anchor")) {
            wrap = anchored_wrap(*anchor);
            if (const XmlElement* across = child(*anchor, "wp:positionH"))
                if (const XmlElement* align = child(*across, "wp:align")) {
                    const std::string side = element_text(*align);
                    at_right = side == "right" || side == "outside";
                }
        }
    } else {
        if (const XmlElement* data = find_outside_text_boxes(element, "v:imagedata")) {
            id = attr(*data, "r:id");
            crop = {vml_crop_side(*data, "cropleft"), vml_crop_side(*data, "croptop"),
                    vml_crop_side(*data, "cropright"), vml_crop_side(*data, "cropbottom")};
        }
        if (const XmlElement* shape = find_outside_text_boxes(element, "v:shape")) {
            if (auto style = attr(*shape, "style")) {
                width = vml_style_length(*style, "width");
                height = vml_style_length(*style, "height");
                if (style->find("position:absolute") != std::string_view::npos) {
                    const XmlElement* wrapping = find_outside_text_boxes(*shape, "w10:wrap");
                    const std::optional<std::string_view> type = wrapping ? attr(*wrapping, "type") : std::nullopt;
                    wrap = type == "topAndBottom"    ? PictureWrap::AboveAndBelow
                           : type == "none" || !type ? PictureWrap::Over
                                                     : PictureWrap::Beside;
                    at_right = style->find("mso-position-horizontal:right") != std::string_view::npos;
                }
            }
        }
    }
    if (!id || !width || !height || *width < 1 || *height < 1) return;
    ImageRef image;
    image.relationship_id = std::string(*id);
    image.part = context.part;
    image.offset = content.length;
    image.width = *width;
    image.height = *height;
    image.crop = sound_crop(crop);
    image.wrap = wrap;
    image.at_right = at_right;
    content.images.push_back(std::move(image));
}

// A note's marker as the document numbers its footnotes or endnotes (1, 2, 3
// and i, ii, iii unless its settings say otherwise), so that a footnote and
// an endnote of the same number read apart; an id that is no number stays.
std::string note_marker(const StoryContext& context, std::string_view id, bool endnote) {
    const auto number = parse_decimal<std::int32_t>(id);
    if (!number || *number < 1) return std::string(id);
    const StyleSheet& sheet = context_style_sheet(context);
    const std::string_view format = endnote ? sheet.endnote_format : sheet.footnote_format;
    NumberFormat kind = NumberFormat::Decimal;
    if (format == "lowerRoman")
        kind = NumberFormat::LowerRoman;
    else if (format == "upperRoman")
        kind = NumberFormat::UpperRoman;
    else if (format == "lowerLetter")
        kind = NumberFormat::LowerLetter;
    else if (format == "upperLetter")
        kind = NumberFormat::UpperLetter;
    return format_list_number(kind, *number);
}

// Whether the next text would begin a line: nothing yet, or a line feed last.
bool starts_line(const ParagraphContent& content) {
    for (auto it = content.runs.rbegin(); it != content.runs.rend(); ++it)
        if (!it->text.empty()) return it->text.back() == '\n';
    return true;
}

bool is_text_element(std::string_view name) { return name == "w:t" || name == "w:delText"; }

// The paragraphs of the drawing's text boxes (DrawingML wps:txbx and VML
// v:textbox both hold a w:txbxContent), in document order; cells and content
// controls inside a box are read through, and of alternate content only the
// branch the run walk reads. A text box inside a box's paragraph is not
// listed here: the walk meets it when it reads that paragraph.
std::vector<const XmlElement*> text_box_paragraphs(const XmlElement& drawing) {
    std::vector<const XmlElement*> paragraphs;
    walk(drawing, [&](const XmlElement& item, std::span<const XmlElement* const> ancestors) {
        if (!ancestors.empty() && ancestors.back()->name == "mc:AlternateContent" &&
            &item != chosen_alternative(*ancestors.back()))
            return WalkStep::Skip;
        if (item.name != "w:p") return WalkStep::Into;
        paragraphs.push_back(&item);
        return WalkStep::Skip;
    });
    return paragraphs;
}

// Whether a text box paragraph shows any text at all; a box without text
// keeps the drawing's placeholder, so that its change stays visible.
bool has_shown_text(const std::vector<const XmlElement*>& paragraphs) {
    std::string text;
    bool shown = false;
    for (const XmlElement* paragraph : paragraphs) {
        walk(*paragraph, [&](const XmlElement& item) {
            if (!is_text_element(item.name)) return WalkStep::Into;
            text.clear();
            shown_text_content(item, text);
            shown = !text.empty();
            return shown ? WalkStep::Stop : WalkStep::Skip;
        });
        if (shown) return true;
    }
    return false;
}

void end_complex_field(ParagraphContent& content) {
    if (content.open_fields.empty()) return;
    OpenField field = std::move(content.open_fields.back());
    content.open_fields.pop_back();
    if (auto recognised = read_field_instruction(field.instruction)) {
        std::size_t start = field.separated ? field.result_start : content.length;
        content.page_fields.push_back(
            {start, content.length - start, recognised->kind, recognised->format, field.mark});
    }
}

void field_char(const XmlElement& element, RevisionMark mark, ParagraphContent& content) {
    auto type = attr(element, "w:fldCharType");
    if (type == "begin") {
        OpenField field;
        field.mark = mark;
        content.open_fields.push_back(std::move(field));
    } else if (type == "separate") {
        if (!content.open_fields.empty() && !content.open_fields.back().separated) {
            content.open_fields.back().separated = true;
            content.open_fields.back().result_start = content.length;
        }
    } else if (type == "end") {
        end_complex_field(content);
    }
}

RevisionMark wrapper_mark(std::string_view name) {
    if (name == "w:ins") return RevisionMark::Inserted;
    if (name == "w:del") return RevisionMark::Deleted;
    if (name == "w:moveFrom") return RevisionMark::MovedFrom;
    if (name == "w:moveTo") return RevisionMark::MovedTo;
    return RevisionMark::None;
}

// Decodes one UTF-8 character at i (invalid bytes count as one character).
char32_t next_char(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + length > text.size()) length = 1;
    char32_t value = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            length = 1;
            value = c;
            break;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return value;
}

std::vector<std::string_view> white_space_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    std::optional<std::size_t> start;
    while (i < text.size()) {
        std::size_t at = i;
        char32_t c = next_char(text, i);
        bool space = u_isUWhiteSpace(static_cast<UChar32>(c));
        if (space && start) {
            words.push_back(text.substr(*start, at - *start));
            start.reset();
        } else if (!space && !start) {
            start = at;
        }
    }
    if (start) words.push_back(text.substr(*start));
    return words;
}

std::string_view trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// What an open element of the run walk does once its children are read.
enum class After : std::uint8_t { Nothing, SimpleField, BoxParagraph };

// What the walk reads in place of an open element's children: its content,
// a drawing's text box paragraphs, or the chosen branch of alternate content.
enum class Holds : std::uint8_t { Content, BoxParagraphs, Branch };

// The run walk's state in each element it is in.
struct OpenRun {
    RunState state;
    const XmlElement* owner = nullptr;  // whose range is recorded on leaving (none for the root and a branch)
    std::size_t start = 0;              // the offset when the owner was entered
    After after = After::Nothing;
    Holds holds = Holds::Content;
};

// A text box's paragraphs stand on lines of their own: line feeds separate
// them from each other and from the paragraph's text around the box, in the
// original reading, in the revised reading, and in both drawn together (a
// replaced box reads as its old lines and its new lines). The feed after a
// box waits until text follows, so that nothing trails a box at the end of
// the paragraph; a line break of the document's own serves as one.
class BoxLines {
public:
    explicit BoxLines(ParagraphContent& content) : content_(content) { ends_.fill(starts_line(content)); }

    // Every text of the walk enters here.
    void push(const RunState& state, std::string_view text) {
        if (!text.empty() && text.front() != '\n') text_follows(state);
        put(state, text);
    }
    // Before a position that text of this state will follow.
    void text_follows(const RunState& state) {
        std::array<bool, 3> need{};
        for (std::size_t k = 0; k < 3; ++k) need[k] = box_[k] && visible(state.mark, k);
        feed(state, need);
    }
    void box_starts(const RunState& state) {
        std::array<bool, 3> need{};
        for (std::size_t k = 0; k < 3; ++k) need[k] = visible(state.mark, k) && !ends_[k];
        feed(state, need);
    }
    void box_paragraph_ends(RevisionMark mark) {
        for (std::size_t k = 0; k < 3; ++k)
            if (visible(mark, k) && !ends_[k]) box_[k] = true;
    }

private:
    static constexpr std::size_t kOriginal = 0, kRevised = 1;  // 2: both drawn together

    static bool visible(RevisionMark mark, std::size_t reading) {
        return reading == kOriginal ? on_original_side(mark) : reading == kRevised ? on_revised_side(mark) : true;
    }

    // A line feed in the readings that need one, marked so that it stands
    // in no other: a feed only the drawing of both needs goes with the text
    // before it.
    void feed(const RunState& state, const std::array<bool, 3>& need) {
        if (!need[0] && !need[1] && !need[2]) return;
        RunState line = state;
        if (need[kOriginal] && !need[kRevised]) {
            if (on_revised_side(state.mark)) line.mark = RevisionMark::Deleted;
        } else if (need[kRevised] && !need[kOriginal]) {
            if (on_original_side(state.mark)) line.mark = RevisionMark::Inserted;
        } else if (!need[kOriginal] && !need[kRevised]) {
            line.mark = last_mark_ != RevisionMark::None ? last_mark_ : state.mark;
        }
        content_.breaks.push_back({content_.length, BreakKind::Line, !is_removed(line.mark)});
        put(line, "\n");
    }
    void put(const RunState& state, std::string_view text) {
        push_run(content_, state, text);
        if (text.empty()) return;
        for (std::size_t k = 0; k < 3; ++k) {
            if (!visible(state.mark, k)) continue;
            ends_[k] = text.back() == '\n';
            box_[k] = false;
        }
        last_mark_ = state.mark;
    }

    ParagraphContent& content_;
    std::array<bool, 3> ends_{};  // that reading's text is empty or ends with a line feed
    std::array<bool, 3> box_{};   // that reading's text ends with a box's paragraph
    RevisionMark last_mark_ = RevisionMark::None;
};

bool on_side(const DisplayParagraph& paragraph, bool (*side)(RevisionMark)) {
    if (paragraph.runs.empty()) return side(paragraph.mark);
    for (const DisplayRun& run : paragraph.runs)
        if (side(run.mark)) return true;
    return false;
}

bool original_side(RevisionMark mark) { return on_original_side(mark); }
bool revised_side(RevisionMark mark) { return on_revised_side(mark); }

// The label of a paragraph at `ref`, numbered by the story's counters; none
// for an empty label.
std::optional<ListLabel> count_list_label(const StoryContext& context, const NumberingLevel& level, const ListRef& ref,
                                          const RunStyle& base, bool on_original, bool on_revised) {
    std::optional<ParagraphLabelText> label =
        paragraph_list_label(*context.list_numbering, *context.numbering, ref, on_original, on_revised);
    if (!label) return std::nullopt;
    ListLabel list_label;
    list_label.text = std::move(label->text);
    list_label.original_text = std::move(label->original_text);
    list_label.style = base;
    if (level.run_properties)
        read_run_properties(context_style_sheet(context), list_label.style, *level.run_properties);
    list_label.suffix = level.suffix;
    list_label.level = ref.level;
    return list_label;
}

}  // namespace

StoryContext new_story_context() {
    StoryContext context;
    context.list_numbering = std::make_shared<ListNumbering>();
    return context;
}

const StyleSheet& context_style_sheet(const StoryContext& context) {
    return context.style_sheet ? *context.style_sheet : process_empty_sheet();
}

void push_run(ParagraphContent& content, const RunState& state, std::string_view text) {
    content.runs.push_back(DisplayRun{std::string(text), state.formatting_changed, state.mark,
                                      state.format_words ? *state.format_words : std::vector<std::string>{}});
    if (content.spans_kept) content.spans.push_back(StyleSpan{state.style ? *state.style : RunStyle{}, text.size()});
    content.length += text.size();
}

void read_paragraph_runs(const StoryContext& context, const XmlElement& element, const RunState& state,
                         ParagraphContent& content) {
    const StyleSheet& sheet = context_style_sheet(context);
    auto record = [&](const XmlElement* owner, std::size_t start) {
        if (owner && content.element_ranges) (*content.element_ranges)[owner] = ByteRange{start, content.length};
    };
    BoxLines lines(content);
    auto visit = [&](const XmlElement& item, const OpenRun& parent) -> WalkEntry<OpenRun> {
        const RunState& current = parent.state;
        if (parent.holds == Holds::BoxParagraphs) {
            RunState inner = current;
            inner.in_text_box = true;
            return {WalkStep::Into, OpenRun{std::move(inner), &item, content.length, After::BoxParagraph}};
        }
        if (parent.holds == Holds::Branch) return {WalkStep::Into, OpenRun{current, nullptr, content.length}};
        // A view compares lengths first: most names differ in length.
        const std::string_view name = item.name;
        const std::size_t before = content.length;

        if (name == "w:r") {
            RunState inner = current;
            const XmlElement* rpr = child(item, "w:rPr");
            const XmlElement* change = rpr ? child(*rpr, "w:rPrChange") : nullptr;
            inner.formatting_changed = current.formatting_changed || change;
            if (context.formatted) {
                const RunStyle& base = current.base ? *current.base : RunStyle{};
                inner.style = std::make_shared<const RunStyle>(effective_run_style(sheet, base, rpr));
                if (change) {
                    const RunStyle before = effective_run_style(sheet, base, child(*change, "w:rPr"));
                    inner.format_words =
                        std::make_shared<const std::vector<std::string>>(run_change_words(before, *inner.style));
                }
            }
            return {WalkStep::Into, OpenRun{std::move(inner), &item, before}};
        }
        if (is_text_element(name)) {
            std::string text;
            shown_text_content(item, text);
            lines.push(current, text);
        } else if (name == "m:t") {
            std::string text;
            text_content(item, text);
            lines.push(current, text);
        } else if (name == "w:tab" || name == "w:ptab") {
            lines.push(current, "\t");
        } else if (name == "w:br" || name == "w:cr") {
            BreakKind kind = BreakKind::Line;
            // A box's own breaks end lines of the box, never pages or columns of the body.
            if (name == "w:br" && !current.in_text_box) {
                auto type = attr(item, "w:type");
                if (type == "page")
                    kind = BreakKind::Page;
                else if (type == "column")
                    kind = BreakKind::Column;
            }
            content.breaks.push_back({content.length, kind, !is_removed(current.mark)});
            lines.push(current, "\n");  // a line break of the document's own ends a box's line too
        } else if (name == "w:lastRenderedPageBreak") {
            // Word's breaks inside a text box are those of the box's own text.
            if (!current.in_text_box)
                content.breaks.push_back({content.length, BreakKind::RenderedPage, !is_removed(current.mark)});
        } else if (name == "w:noBreakHyphen") {
            lines.push(current, "\xE2\x80\x91");
        } else if (RevisionMark mark = wrapper_mark(name); mark != RevisionMark::None) {
            RunState inner = current;
            inner.mark = mark;
            return {WalkStep::Into, OpenRun{std::move(inner), &item, before}};
        } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
            const bool endnote = name == "w:endnoteReference";
            const std::string marker = "[" + note_marker(context, attr(item, "w:id").value_or("?"), endnote) + "]";
            lines.push(current, marker);
            if (const auto id = attr(item, "w:id"))
                content.note_references.push_back({content.length - marker.size(), std::string(*id), endnote});
        } else if (name == "w:footnoteRef" || name == "w:endnoteRef") {
            if (context.note_id) lines.push(current, note_marker(context, *context.note_id, context.endnote));
        } else if (name == "w:commentRangeStart" || name == "w:commentRangeEnd" || name == "w:commentReference") {
            if (auto id = attr(item, "w:id")) {
                CommentAnchorKind kind = name == "w:commentRangeStart" ? CommentAnchorKind::Start
                                         : name == "w:commentRangeEnd" ? CommentAnchorKind::End
                                                                       : CommentAnchorKind::Reference;
                content.comment_anchors.push_back({std::string(*id), content.length, kind});
            }
        } else if (name == "w:drawing" || name == "w:pict") {
            // The picture's offset is taken after any line feed the text needs.
            std::vector<const XmlElement*> paragraphs = text_box_paragraphs(item);
            if (!has_shown_text(paragraphs)) {
                lines.text_follows(current);
                add_picture(context, item, content);
                lines.push(current, "[image]");
            } else {
                // A text box is shown as its text, in the drawing's mark; a
                // picture beside it keeps its placeholder on the line before.
                lines.box_starts(current);
                const std::size_t pictures = content.images.size();
                add_picture(context, item, content);
                if (content.images.size() > pictures) {
                    lines.push(current, "[image]");
                    lines.box_starts(current);
                }
                return {WalkStep::Into, OpenRun{current, &item, before, After::Nothing, Holds::BoxParagraphs},
                        std::move(paragraphs)};
            }
        } else if (name == "w:object") {
            lines.push(current, "[object]");
        } else if (name == "w:fldChar") {
            // A field's result starts after the line that ends a text box.
            if (attr(item, "w:fldCharType") == "separate") lines.text_follows(current);
            field_char(item, current.mark, content);
            // A check box has no result text: its state is what a reader sees.
            if (const auto box = check_box_text(item)) lines.push(current, *box);
        } else if (name == "w:instrText" || name == "w:delInstrText") {
            if (!content.open_fields.empty() && !content.open_fields.back().separated)
                text_content(item, content.open_fields.back().instruction);
        } else if (name == "w:fldSimple") {
            lines.text_follows(current);
            return {WalkStep::Into, OpenRun{current, &item, content.length, After::SimpleField}};
        } else if (name == "mc:AlternateContent") {
            if (const XmlElement* branch = chosen_alternative(item))
                return {WalkStep::Into, OpenRun{current, &item, before, After::Nothing, Holds::Branch},
                        std::vector<const XmlElement*>{branch}};
        } else if (name == "w:softHyphen" || name == "w:annotationRef" || name == "w:proofErr" ||
                   name == "w:separator" || name == "w:continuationSeparator" || ends_with(name, "Pr") ||
                   is_range_marker(name)) {
            // Contributes nothing.
        } else if (has_element_child(item)) {
            return {WalkStep::Into, OpenRun{current, &item, before}};
        }
        record(&item, before);
        return {WalkStep::Skip};
    };
    auto leave = [&](const XmlElement&, OpenRun& done) {
        if (done.after == After::SimpleField) {
            if (auto instruction = attr(*done.owner, "w:instr")) {
                if (auto recognised = read_field_instruction(*instruction))
                    content.page_fields.push_back({done.start, content.length - done.start, recognised->kind,
                                                   recognised->format, done.state.mark});
            }
        } else if (done.after == After::BoxParagraph) {
            lines.box_paragraph_ends(done.state.mark);
        }
        record(done.owner, done.start);
    };
    walk_with_states(element, OpenRun{state, nullptr, content.length}, visit, leave);
}

std::vector<DisplayRun> merge_runs(std::vector<DisplayRun> runs) {
    std::vector<DisplayRun> out;
    out.reserve(runs.size());
    for (DisplayRun& run : runs) {
        if (run.text.empty()) continue;
        if (!out.empty() && out.back().mark == run.mark && out.back().formatting_changed == run.formatting_changed &&
            out.back().format_words == run.format_words) {
            out.back().text += run.text;
        } else {
            out.push_back(std::move(run));
        }
    }
    return out;
}

std::vector<StyleSpan> merge_style_spans(std::vector<StyleSpan> spans) {
    std::vector<StyleSpan> out;
    out.reserve(spans.size());
    for (StyleSpan& span : spans) {
        if (span.length == 0) continue;
        if (!out.empty() && out.back().style == span.style) {
            out.back().length += span.length;
        } else {
            out.push_back(std::move(span));
        }
    }
    return out;
}

std::optional<PageField> read_field_instruction(std::string_view instruction) {
    auto words = white_space_words(instruction);
    if (words.empty()) return std::nullopt;
    std::string first(words.front());
    for (char& c : first)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    PageField field;
    if (first == "PAGE")
        field.kind = PageFieldKind::Page;
    else if (first == "NUMPAGES")
        field.kind = PageFieldKind::NumPages;
    else if (first == "SECTIONPAGES")
        field.kind = PageFieldKind::SectionPages;
    else
        return std::nullopt;
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "\\*") continue;
        std::string_view value = words[i + 1];
        if (value == "roman")
            field.format = PageNumberFormat::LowerRoman;
        else if (value == "ROMAN")
            field.format = PageNumberFormat::UpperRoman;
        else if (value == "alphabetic")
            field.format = PageNumberFormat::LowerLetter;
        else if (value == "ALPHABETIC")
            field.format = PageNumberFormat::UpperLetter;
    }
    return field;
}

RevisionMark revision_mark_of(const XmlElement* element) {
    if (!element) return RevisionMark::None;
    for (const XmlNode& node : element->children) {
        if (const XmlElement* item = node.as_element()) {
            if (RevisionMark mark = wrapper_mark(item->name); mark != RevisionMark::None) return mark;
        }
    }
    return RevisionMark::None;
}

std::vector<std::uint32_t> collect_revision_ids(const XmlElement& element) {
    std::vector<std::uint32_t> ids;
    walk(element, [&](const XmlElement& item) {
        const std::string_view name = item.name;
        if (name == "w:ins" || name == "w:del" || name == "w:moveTo" || name == "w:moveFrom" || name == "w:rPrChange" ||
            name == "w:pPrChange") {
            if (auto id = attr(item, "w:id"); id) {
                if (auto value = parse_decimal<std::uint32_t>(*id)) ids.push_back(*value);
            }
        }
        return WalkStep::Into;
    });
    return ids;
}

std::optional<std::int64_t> vml_style_length(std::string_view style, std::string_view name) {
    std::size_t from = 0;
    while (from <= style.size()) {
        std::size_t stop = style.find(';', from);
        if (stop == std::string_view::npos) stop = style.size();
        std::string_view declaration = style.substr(from, stop - from);
        from = stop + 1;
        std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        if (trim(declaration.substr(0, colon)) != name) continue;
        std::string_view value = trim(declaration.substr(colon + 1));
        std::size_t number_end = 0;
        while (number_end < value.size() && (value[number_end] == '-' || value[number_end] == '.' ||
                                             (value[number_end] >= '0' && value[number_end] <= '9')))
            ++number_end;
        std::string number(value.substr(0, number_end));
        if (number.empty()) return std::nullopt;
        // A plain decimal reading, independent of the locale.
        double amount = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), amount);
        if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
        std::string_view unit = value.substr(number_end);
        double factor = 0;
        if (unit.empty() || unit == "pt")
            factor = 12700;
        else if (unit == "in")
            factor = 914400;
        else if (unit == "cm")
            factor = 360000;
        else if (unit == "mm")
            factor = 36000;
        else if (unit == "px")
            factor = 9525;
        else
            return std::nullopt;
        double emu = std::round(amount * factor);
        if (std::isnan(emu)) return 0;
        if (emu >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
        if (emu <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(emu);
    }
    return std::nullopt;
}

DisplayParagraph read_paragraph_block(const StoryContext& context, const XmlElement& p) {
    const std::size_t ordinal = context.deferred_labels ? context.deferred_labels->paragraphs++ : 0;
    const XmlElement* ppr = child(p, "w:pPr");
    const StyleSheet& sheet = context_style_sheet(context);

    std::optional<ListRef> list_ref;
    const NumberingLevel* level = nullptr;
    if (context.numbering) {
        list_ref = paragraph_numbering(*context.numbering, ppr, sheet);
        if (list_ref) level = numbering_instance(*context.numbering, *list_ref);
    }
    const XmlElement* level_ppr = level && level->paragraph_properties ? &*level->paragraph_properties : nullptr;
    std::optional<std::string_view> table_style;
    if (context.current_table_style) table_style = *context.current_table_style;
    ResolvedParagraphStyle resolved;
    if (context.formatted) resolved = effective_paragraph_style(sheet, ppr, table_style, level_ppr);

    DisplayParagraph paragraph;
    paragraph.format = std::move(resolved.format);
    const XmlElement* mark_rpr = ppr ? child(*ppr, "w:rPr") : nullptr;
    if (context.formatted) paragraph.mark_style = effective_run_style(sheet, resolved.run_style, mark_rpr);

    // Read unformatted (for the counts alone), a paragraph's runs take no
    // style and make no style spans, which no count reads; only a list label
    // would read the base, and such a read has no numbering: about 1% fewer
    // instructions of a comparison (bench/NOTES.md, "Counts read without
    // style spans").
    const bool styled = context.formatted || context.numbering;
    auto base = styled ? std::make_shared<const RunStyle>(std::move(resolved.run_style)) : nullptr;
    RunState state{base, base, RevisionMark::None, false};
    ParagraphContent content;
    content.spans_kept = context.formatted;
    read_paragraph_runs(context, p, state, content);
    paragraph.runs = merge_runs(std::move(content.runs));
    paragraph.style_spans = merge_style_spans(std::move(content.spans));
    paragraph.comment_anchors = std::move(content.comment_anchors);
    paragraph.breaks = std::move(content.breaks);
    paragraph.images = std::move(content.images);
    paragraph.page_fields = std::move(content.page_fields);
    paragraph.note_references = std::move(content.note_references);
    paragraph.note_id = context.note_id;

    paragraph.mark = revision_mark_of(mark_rpr);
    if (ppr) {
        const XmlElement* change = child(*ppr, "w:pPrChange");
        paragraph.properties_changed = change != nullptr;
        if (change && context.formatted) {
            const ResolvedParagraphStyle before =
                effective_paragraph_style(sheet, child(*change, "w:pPr"), table_style, level_ppr);
            paragraph.property_words = paragraph_change_words(before.format, paragraph.format);
            numbering_change_words(child(*change, "w:pPr"), ppr, paragraph.property_words);
        }
        if (const XmlElement* style = child(*ppr, "w:pStyle")) {
            if (auto value = attr(*style, "w:val")) paragraph.style_id = std::string(*value);
        }
        paragraph.has_numbering = has_child(*ppr, "w:numPr");
        paragraph.ends_section = has_child(*ppr, "w:sectPr");
    }
    paragraph.revision_ids = collect_revision_ids(p);

    if (context.numbering && level && list_ref) {
        const bool original = on_side(paragraph, original_side);
        const bool revised = on_side(paragraph, revised_side);
        if (context.deferred_labels)
            context.deferred_labels->labels.push_back({ordinal, *list_ref, level, original, revised, base});
        else if (context.list_numbering)
            paragraph.list_label = count_list_label(context, *level, *list_ref, *base, original, revised);
    }
    paragraph.page = 0;
    return paragraph;
}

void apply_deferred_labels(const StoryContext& context, const DeferredLabels& deferred,
                           const std::vector<DisplayParagraph*>& paragraphs) {
    if (!context.numbering || !context.list_numbering) return;
    for (const DeferredLabel& label : deferred.labels)
        paragraphs[label.paragraph]->list_label =
            count_list_label(context, *label.level, label.ref, *label.base, label.on_original, label.on_revised);
}

}  // namespace vantorel
