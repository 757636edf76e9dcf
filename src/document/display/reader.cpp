#include "document/display/reader.h"

#include <algorithm>
#include <future>
#include <iterator>
#include <memory>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "document/display/tables.h"
#include "office/numbering/numbering.h"
#include "office/rels/rels.h"
#include "office/rels/section_refs.h"
#include "office/styles/styles.h"
#include "support/base/decimal.h"
#include "support/base/run_beside.h"

namespace vantorel {
namespace {

// Block reading that also reports which of the appended blocks are
// paragraphs met directly among the nodes (not inside a content control,
// custom XML or table): only those can carry the section breaks that the
// section list counts. `after(i)` is called once node i is read: nothing
// read after it looks at it again.
template <class After>
void read_blocks_then(const StoryContext& context, std::span<const XmlNode> nodes, std::vector<DisplayBlock>& blocks,
                      std::vector<std::size_t>* direct_paragraphs, After&& after);

void read_blocks(const StoryContext& context, std::span<const XmlNode> nodes, std::vector<DisplayBlock>& blocks,
                 std::vector<std::size_t>* direct_paragraphs) {
    read_blocks_then(context, nodes, blocks, direct_paragraphs, [](std::size_t) {});
}

void read_block(const StoryContext& context, const XmlNode& node, std::vector<DisplayBlock>& blocks,
                std::vector<std::size_t>* direct_paragraphs, std::vector<CommentAnchor>& pending) {
    const XmlElement* element = node.as_element();
    if (!element) return;
    const std::string_view name = element->name;
    if (name == "w:p") {
        DisplayParagraph paragraph = read_paragraph_block(context, *element);
        if (!pending.empty()) {
            paragraph.comment_anchors.insert(paragraph.comment_anchors.begin(), pending.begin(), pending.end());
            pending.clear();
        }
        if (direct_paragraphs) direct_paragraphs->push_back(blocks.size());
        blocks.emplace_back(std::move(paragraph));
    } else if (name == "w:tbl") {
        if (context.depth < max_block_depth) blocks.emplace_back(read_table(context, *element));
    } else if (name == "w:sdt" || name == "w:customXml") {
        if (context.depth >= max_block_depth) return;
        const XmlElement* inner = name == "w:sdt" ? child(*element, "w:sdtContent") : element;
        if (!inner) return;
        StoryContext nested = context;
        nested.depth = context.depth + 1;
        read_blocks(nested, inner->children, blocks, nullptr);
    } else if (name == "w:commentRangeStart") {
        if (auto id = attr(*element, "w:id")) pending.push_back({std::string(*id), 0, CommentAnchorKind::Start});
    } else if (name == "w:commentRangeEnd") {
        auto id = attr(*element, "w:id");
        if (!id || blocks.empty()) return;
        if (DisplayParagraph* last = blocks.back().paragraph()) {
            std::size_t length = 0;
            for (const DisplayRun& run : last->runs) length += run.text.size();
            last->comment_anchors.push_back({std::string(*id), length, CommentAnchorKind::End});
        }
    }
}

template <class After>
void read_blocks_then(const StoryContext& context, std::span<const XmlNode> nodes, std::vector<DisplayBlock>& blocks,
                      std::vector<std::size_t>* direct_paragraphs, After&& after) {
    std::vector<CommentAnchor> pending;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        read_block(context, nodes[i], blocks, direct_paragraphs, pending);
        after(i);
    }
}

std::string story_name(bool is_header, std::string_view type, std::size_t section) {
    std::string_view pages = type == "first" ? "first page" : type == "even" ? "even pages" : "default pages";
    return fmt::format("{} ({}, section {})", is_header ? "Header" : "Footer", pages, section + 1);
}

HeaderFooterType reference_type(std::string_view type) {
    if (type == "first") return HeaderFooterType::First;
    if (type == "even") return HeaderFooterType::Even;
    return HeaderFooterType::Default;
}

std::optional<ImageFormat> picture_format(std::string_view bytes) {
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return ImageFormat::Png;
    if (bytes.size() < 3) return std::nullopt;
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF") return ImageFormat::Jpeg;
    if (bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a"))
        return ImageFormat::Gif;
    return std::nullopt;
}

std::optional<std::pair<std::shared_ptr<const std::string>, ImageFormat>> load_picture(const Package& package,
                                                                                       const std::string& part,
                                                                                       const std::string& id) {
    auto relationships = read_relationships(package, part);
    if (!relationships) return std::nullopt;
    auto found = std::find_if(relationships->begin(), relationships->end(),
                              [&](const Relationship& relationship) { return relationship.id == id; });
    if (found == relationships->end() || found->external) return std::nullopt;
    const Part* target = find_part(package, resolve_part_target(part, found->target));
    if (!target) return std::nullopt;
    // A picture that stays in its file is read now; one that cannot be read
    // is shown as one of no known format.
    std::string scratch;
    Result<std::string_view> bytes = part_bytes(package, *target, scratch);
    if (!bytes) return std::nullopt;
    auto format = picture_format(*bytes);
    if (!format) return std::nullopt;
    if (bytes->data() == scratch.data())
        return std::pair{std::make_shared<const std::string>(std::move(scratch)), *format};
    return std::pair{std::make_shared<const std::string>(*bytes), *format};
}

bool has_revised_text(const DisplayParagraph& paragraph, std::size_t from, std::size_t to) {
    std::size_t offset = 0;
    for (const DisplayRun& run : paragraph.runs) {
        std::size_t end = offset + run.text.size();
        if (on_revised_side(run.mark) && std::max(from, offset) < std::min(to, end)) return true;
        offset = end;
    }
    return false;
}

bool paragraph_on_revised_side(const DisplayParagraph& paragraph) {
    if (paragraph.runs.empty()) return on_revised_side(paragraph.mark);
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                       [](const DisplayRun& run) { return on_revised_side(run.mark); });
}

struct PageWalk {
    const SectionStarts& starts;
    const ColumnStarts& column_starts;
    std::uint32_t page = 1;
    bool empty = true;
    std::size_t index = 0;
    std::size_t next_columns = 0;  // into column_starts
    std::uint8_t columns = 1;
    std::uint8_t column = 0;  // of the current page

    void next_page() {
        ++page;
        column = 0;
    }
    void next_column() {
        if (++column >= columns) next_page();
    }

    void visit(DisplayParagraph& paragraph, bool in_table) {
        std::size_t i = index++;
        while (next_columns < column_starts.size() && column_starts[next_columns].first <= i) {
            columns = std::max<std::uint8_t>(column_starts[next_columns].second, 1);
            column = 0;
            ++next_columns;
        }
        auto start = std::find_if(starts.begin(), starts.end(), [&](const auto& entry) { return entry.first == i; });
        if (start != starts.end()) {
            std::uint32_t before = page;
            next_page();
            if ((start->second == SectionStart::OddPage && before % 2 == 1) ||
                (start->second == SectionStart::EvenPage && before % 2 == 0))
                ++page;
            empty = true;
        }
        if (!in_table && paragraph.format.page_break_before && paragraph_on_revised_side(paragraph)) {
            next_page();
            empty = true;
        }
        bool pending = empty;
        std::size_t after = 0;
        bool assigned = false;
        std::size_t length = 0;
        for (const DisplayRun& run : paragraph.runs) length += run.text.size();
        for (const BreakMark& mark : paragraph.breaks) {
            if (!assigned && !(mark.kind == BreakKind::RenderedPage && mark.offset == 0)) {
                paragraph.page = page;
                paragraph.column = column;
                assigned = true;
            }
            if (!mark.revised) continue;
            if (mark.kind == BreakKind::Page || mark.kind == BreakKind::Column) {
                if (mark.kind == BreakKind::Page)
                    next_page();
                else
                    next_column();
                empty = true;
                pending = true;
                after = mark.offset + 1;
            } else if (mark.kind == BreakKind::RenderedPage) {
                if (!pending || has_revised_text(paragraph, after, mark.offset)) next_column();
                empty = false;
                pending = false;
            }
        }
        if (!assigned) {
            paragraph.page = page;
            paragraph.column = column;
        }
        if (pending && has_revised_text(paragraph, after, length)) empty = false;
    }
};

std::vector<StorySource> stories_from_refs(std::string_view main_part_name, const SectionStoryRefs& refs) {
    std::vector<StorySource> stories;
    stories.push_back({"Document", std::string(main_part_name), {}, StoryContainer::Root, StoryKind::Body});
    stories.push_back({"Footnotes", "word/footnotes.xml", {}, StoryContainer::FootnoteList, StoryKind::Footnotes});
    stories.push_back({"Endnotes", "word/endnotes.xml", {}, StoryContainer::EndnoteList, StoryKind::Endnotes});
    for (const auto& [slot, part] : refs) {
        StoryReference reference{static_cast<std::size_t>(slot.section), slot.is_header, slot.reference_type};
        auto existing = std::find_if(stories.begin() + 3, stories.end(),
                                     [&](const StorySource& story) { return story.part == part; });
        if (existing != stories.end()) {
            existing->references.push_back(std::move(reference));
            continue;
        }
        stories.push_back({story_name(slot.is_header, slot.reference_type, reference.section),
                           part,
                           {std::move(reference)},
                           StoryContainer::Root,
                           slot.is_header ? StoryKind::Header : StoryKind::Footer});
    }
    return stories;
}

// The style sheet and list numbering every story of the document reads with.
struct DocumentStyles {
    std::shared_ptr<const StyleSheet> sheet;
    std::shared_ptr<const Numbering> numbering;
    bool formatted = true;  // StoryContext::formatted
};

StoryContext story_context(const StorySource& source, const DocumentStyles& styles) {
    StoryContext context = new_story_context();
    context.part = std::make_shared<const std::string>(source.part);
    context.style_sheet = styles.sheet;
    context.numbering = styles.numbering;
    context.formatted = styles.formatted;
    return context;
}

// The body story with what only the body yields: its sections, and which of
// its blocks are paragraphs met directly among the body's children (only
// those can end a section).
struct BodyReading {
    Story story;
    std::vector<SectionLayout> sections;
    std::vector<std::size_t> direct_paragraphs;  // indices into the story's blocks, ascending
    bool final_section = false;                  // the body ends with a w:sectPr of its own
};

// Bodies with fewer top-level nodes are read on one thread: below this a
// second one gains next to nothing.
constexpr std::size_t split_body_nodes = 256;

bool is_element(const XmlNode& node, std::string_view name) {
    const XmlElement* element = node.as_element();
    return element && element->name == name;
}

// Where a long body is cut in two halves read apart: the first paragraph
// or table past the middle whose previous element is a paragraph, so that
// no comment range started in the first half waits for a paragraph of the
// second. 0: the body is read whole.
std::size_t body_split(std::span<const XmlNode> nodes) {
    if (nodes.size() < split_body_nodes) return 0;
    const XmlNode* previous = nullptr;  // the element before nodes[i]
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].is_element()) continue;
        if (i >= nodes.size() / 2 && previous && is_element(*previous, "w:p") &&
            (is_element(nodes[i], "w:p") || is_element(nodes[i], "w:tbl")))
            return i;
        previous = &nodes[i];
    }
    return 0;
}

// The second half of a body, read with its list labels set aside.
struct BodyHalf {
    std::vector<DisplayBlock> blocks;
    std::vector<std::size_t> direct_paragraphs;  // indices into `blocks`
    std::shared_ptr<DeferredLabels> deferred = std::make_shared<DeferredLabels>();
    bool read_every_paragraph = false;  // the set-aside labels can be placed
};

// A long body is read in two halves side by side, the second numbered after the
// first: about 0.78× the read-back time on two cores (bench/NOTES.md, "Body
// read in two halves").
// With `release` (the tree is not wanted after), each child of a body read
// in one pass is freed once read.
Result<BodyReading> read_body(const StorySource& source, XmlElement& document_root, const DocumentStyles& styles,
                              bool release) {
    XmlElement* body = child(document_root, "w:body");
    if (!body) return fail("no w:body");
    BodyReading reading{
        Story{source.name, source.kind, {}}, collect_section_layouts(body->children), {}, has_child(*body, "w:sectPr")};
    const StoryContext context = story_context(source, styles);
    std::vector<XmlNode>& nodes = body->children;
    // Room for a block per node, which most are, the second half's included:
    // blocks are large, and a list grown by doubling copies them and holds two
    // lists at once (about 0.82× the peak memory; bench/NOTES.md, "Room for a
    // block per node").
    reading.story.blocks.reserve(nodes.size());
    // Read without formatting, for the counts alone, the body goes in one pass:
    // the halves' thread and their joining cost more than such a reading (about
    // 0.95× the processor time; bench/NOTES.md, "Counts read in one pass").
    const std::size_t split = context.formatted ? body_split(nodes) : 0;
    if (split == 0) {
        // Freed as it is read, the tree's memory takes the blocks read after
        // it (about 0.8× the peak heap; bench/NOTES.md, "The redline's body
        // freed as it is read back").
        if (release)
            read_blocks_then(context, nodes, reading.story.blocks, &reading.direct_paragraphs,
                             [&nodes](std::size_t i) { nodes[i] = XmlNode(); });
        else
            read_blocks(context, nodes, reading.story.blocks, &reading.direct_paragraphs);
        return reading;
    }
    const std::span<XmlNode> head(nodes.data(), split);
    const std::span<XmlNode> tail(nodes.data() + split, nodes.size() - split);
    auto second = run_beside([&context, tail] {
        BodyHalf half;
        half.blocks.reserve(tail.size());
        StoryContext beside = context;
        beside.list_numbering = nullptr;
        beside.deferred_labels = half.deferred;
        read_blocks(beside, tail, half.blocks, &half.direct_paragraphs);
        std::vector<DisplayParagraph*> paragraphs;
        paragraph_blocks(half.blocks, paragraphs);
        half.read_every_paragraph = paragraphs.size() == half.deferred->paragraphs;
        return half;
    });
    read_blocks(context, head, reading.story.blocks, &reading.direct_paragraphs);
    BodyHalf half = second.get();
    std::vector<DisplayParagraph*> paragraphs;
    paragraph_blocks(half.blocks, paragraphs);
    if (half.read_every_paragraph) {
        apply_deferred_labels(context, *half.deferred, paragraphs);
    } else {
        // Some paragraph was read that the blocks do not hold, so the labels
        // set aside cannot be placed: that half is read again, numbered.
        half.blocks.clear();
        half.direct_paragraphs.clear();
        read_blocks(context, tail, half.blocks, &half.direct_paragraphs);
    }
    const std::size_t offset = reading.story.blocks.size();
    for (std::size_t index : half.direct_paragraphs) reading.direct_paragraphs.push_back(offset + index);
    std::move(half.blocks.begin(), half.blocks.end(), std::back_inserter(reading.story.blocks));
    return reading;
}

// A header, footer or notes story; none when its part is missing or
// unreadable, and for a notes part without notes. Separator notes (those
// with a w:type) are left out.
std::optional<Story> read_other_story(const Package& package, const StorySource& source, const DocumentStyles& styles) {
    Result<XmlElement> root = read_xml_part(package, source.part);
    if (!root) return std::nullopt;
    const StoryContext context = story_context(source, styles);
    Story story{source.name, source.kind, {}};
    if (source.container == StoryContainer::Root) {
        read_story_blocks(context, root->children, story.blocks);
        return story;
    }
    const std::string_view note = source.container == StoryContainer::FootnoteList ? "w:footnote" : "w:endnote";
    for (const XmlNode& node : root->children) {
        const XmlElement* element = node.as_element();
        if (!element || element->name != note || attr(*element, "w:type")) continue;
        StoryContext note_context = context;
        if (auto id = attr(*element, "w:id")) note_context.note_id = std::string(*id);
        note_context.endnote = source.container == StoryContainer::EndnoteList;
        read_story_blocks(note_context, element->children, story.blocks);
    }
    if (story.blocks.empty()) return std::nullopt;
    return story;
}

// Lists the story at `story_index` among the headers or footers of each
// section that references it.
void attach_header_footer(std::vector<SectionLayout>& sections, const std::vector<StoryReference>& references,
                          std::size_t story_index) {
    for (const StoryReference& reference : references) {
        if (reference.section >= sections.size()) continue;
        auto& list = reference.is_header ? sections[reference.section].headers : sections[reference.section].footers;
        list.emplace_back(reference_type(reference.type), story_index);
    }
}

// The distinct run font families of the stories, in order of first use.
std::vector<std::string> used_fonts(const std::vector<Story>& stories) {
    std::vector<std::string> fonts;
    auto add_font = [&](const std::string& font) {
        if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
    };
    std::vector<const DisplayParagraph*> paragraphs;
    for (const Story& story : stories) {
        paragraphs.clear();
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* paragraph : paragraphs) {
            for (const StyleSpan& span : paragraph->style_spans) add_font(span.style.font);
            add_font(paragraph->mark_style.font);
        }
    }
    return fonts;
}

// Where the body's sections end, counted in body paragraphs (those inside
// tables included): the direct paragraphs that end a section, in order.
struct SectionEnds {
    std::vector<std::size_t> paragraphs;
    std::size_t paragraph_count = 0;  // of the whole body
};

SectionEnds find_section_ends(const std::vector<DisplayBlock>& blocks,
                              const std::vector<std::size_t>& direct_paragraphs) {
    SectionEnds ends;
    std::size_t next_direct = 0;
    std::vector<const DisplayParagraph*> in_table;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const DisplayBlock& block = blocks[index];
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            while (next_direct < direct_paragraphs.size() && direct_paragraphs[next_direct] < index) ++next_direct;
            const bool direct = next_direct < direct_paragraphs.size() && direct_paragraphs[next_direct] == index;
            if (direct && paragraph->ends_section) ends.paragraphs.push_back(ends.paragraph_count);
            ++ends.paragraph_count;
        } else {
            in_table.clear();
            for (const DisplayRow& row : block.table()->rows)
                for (const DisplayCell& cell : row.cells) paragraph_blocks(cell.blocks, in_table);
            ends.paragraph_count += in_table.size();
        }
    }
    return ends;
}

// Gives each section the body paragraph that ends it. The last section of
// a body that ends with its own w:sectPr ends at the body's last paragraph;
// a section with no paragraph left to end it has none.
void set_last_paragraphs(std::vector<SectionLayout>& sections, const SectionEnds& ends, bool final_section) {
    const std::size_t count = sections.size();
    for (std::size_t index = 0; index < count; ++index) {
        std::optional<std::size_t> last;
        if (final_section && index + 1 == count) {
            if (ends.paragraph_count > 0) last = ends.paragraph_count - 1;
        } else if (index < ends.paragraphs.size()) {
            last = ends.paragraphs[index];
        }
        sections[index].last_paragraph = last;
    }
}

// The first body paragraph of each section after the first that starts a
// page, with how it starts it.
SectionStarts section_starts(const std::vector<SectionLayout>& sections) {
    SectionStarts starts;
    for (std::size_t index = 1; index < sections.size(); ++index) {
        if (sections[index].start == SectionStart::Continuous) continue;
        if (auto previous = sections[index - 1].last_paragraph)
            starts.emplace_back(*previous + 1, sections[index].start);
    }
    return starts;
}

// Where each section's columns begin: the first section at paragraph 0,
// every later one after the last paragraph of the section before it.
ColumnStarts column_starts(const std::vector<SectionLayout>& sections) {
    ColumnStarts starts;
    for (std::size_t index = 0; index < sections.size(); ++index) {
        if (index == 0) {
            starts.emplace_back(0, sections[index].columns);
        } else if (auto previous = sections[index - 1].last_paragraph) {
            starts.emplace_back(*previous + 1, sections[index].columns);
        }
    }
    return starts;
}

}  // namespace

void read_story_blocks(const StoryContext& context, std::span<const XmlNode> nodes, std::vector<DisplayBlock>& blocks) {
    read_blocks(context, nodes, blocks, nullptr);
}

Result<std::vector<StorySource>> document_stories(const Package& package) {
    auto refs = section_story_refs(package);
    if (!refs) return std::unexpected(std::move(refs.error()));
    return stories_from_refs(main_part(package).value_or(MainPart{std::string(word_main_part)}).name, *refs);
}

void resolve_images(std::vector<DisplayBlock>& blocks, const Package& package, ImageCache& cache) {
    std::vector<DisplayParagraph*> paragraphs;
    paragraph_blocks(blocks, paragraphs);
    // The pictures held are read parts of the package: past what a package
    // may hold of them (kZipTotalLimit), the rest are shown as pictures
    // that cannot be read.
    std::uint64_t held = 0;
    for (const auto& [_, picture] : cache)
        if (picture) held += picture->first->size();
    for (DisplayParagraph* paragraph : paragraphs) {
        for (ImageRef& image : paragraph->images) {
            if (!image.part) continue;
            auto key = std::pair{*image.part, image.relationship_id};
            auto found = cache.find(key);
            if (found == cache.end()) {
                auto picture = load_picture(package, key.first, key.second);
                if (picture && picture->first->size() > kZipTotalLimit - std::min(held, kZipTotalLimit))
                    picture.reset();
                if (picture) held += picture->first->size();
                found = cache.emplace(key, std::move(picture)).first;
            }
            if (found->second) {
                image.data = found->second->first;
                image.format = found->second->second;
            } else {
                image.data.reset();
                image.format.reset();
            }
        }
    }
}

std::uint32_t estimate_pages(const SectionStarts& starts, std::vector<DisplayBlock>& blocks) {
    return estimate_pages(starts, ColumnStarts{}, blocks);
}

std::uint32_t estimate_pages(const SectionStarts& starts, const ColumnStarts& columns,
                             std::vector<DisplayBlock>& blocks) {
    PageWalk walk{starts, columns};
    std::vector<DisplayParagraph*> cell_paragraphs;
    for (DisplayBlock& block : blocks) {
        if (DisplayParagraph* paragraph = block.paragraph()) {
            walk.visit(*paragraph, false);
            continue;
        }
        cell_paragraphs.clear();
        for (DisplayRow& row : block.table()->rows)
            for (DisplayCell& cell : row.cells) paragraph_blocks(cell.blocks, cell_paragraphs);
        for (DisplayParagraph* paragraph : cell_paragraphs) walk.visit(*paragraph, true);
    }
    return walk.page;
}

std::optional<std::uint32_t> stated_page_count(const Package& package) {
    constexpr std::string_view part = "docProps/app.xml";
    if (!find_part(package, part)) return std::nullopt;
    auto root = read_xml_part(package, part);
    if (!root) return std::nullopt;
    for (const XmlNode& node : root->children) {
        const XmlElement* element = node.as_element();
        if (!element || (element->name != "Pages" && !element->name.ends_with(":Pages"))) continue;
        std::string text;
        text_content(*element, text);
        auto pages = parse_decimal<std::uint32_t>(text);
        if (pages && *pages > 0) return pages;
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// A main part's tree at hand, given as a parse beside would give it.
struct GivenRoot {
    XmlElement root;
    Result<XmlElement> get() { return std::move(root); }
};

// The preview from the main part's tree: `parsed`(package, info) starts
// getting it, and its get() gives it once the styles and numbering are read.
template <class Parsed>
Result<DisplayDocument> read_preview_with(const Package& package, const Parsed& parsed, DisplayUse use,
                                          TreeFreeing freeing = TreeFreeing::Waited) {
    if (auto ok = require_word_document(package, "Reading tracked changes"); !ok) return std::unexpected(ok.error());
    // The main part and its relationships are read once, for every step.
    Result<PackageInfo> info = read_package_info(package);
    if (!info) return std::unexpected(std::move(info.error()));
    auto root_read = parsed(package, *info);
    DocumentStyles styles;
    // Read for the counts, nothing resolves a style (the runs and paragraphs
    // go unformatted; only a table's layout would look its style up), so the
    // styles and the theme are left out: about 0.3% fewer instructions of a
    // comparison (bench/NOTES.md, "Counts read without the styles").
    styles.sheet = std::make_shared<const StyleSheet>(
        use == DisplayUse::Whole ? read_document_styles(package, *info) : read_document_settings(package, *info));
    if (use == DisplayUse::Whole)
        styles.numbering = std::make_shared<const Numbering>(document_numbering(package, *info, *styles.sheet));
    // Counted without formatting as well: about 4% fewer instructions to read
    // the redline back (bench/NOTES.md, "Counts read without formatting").
    styles.formatted = use == DisplayUse::Whole;
    Result<XmlElement> document_root = root_read.get();
    if (!document_root) return std::unexpected(std::move(document_root.error()));
    auto refs = section_story_refs_of(*document_root, *info);
    if (!refs) return std::unexpected(std::move(refs.error()));
    const std::vector<StorySource> sources = stories_from_refs(info->main.name, *refs);

    // The body is the first source; the sections it holds are complete
    // before the other stories are attached to them.
    Result<BodyReading> body = read_body(sources.front(), *document_root, styles, use == DisplayUse::Counts);
    if (!body) return std::unexpected(std::move(body.error()));
    // The main part's tree is freed on a thread of its own while the rest is
    // read (about 0.94× the read-back time); it is its only owner there. Read
    // for the counts alone, it is freed here: there the frees beside contend
    // with this thread's for the heap (about 0.96× the wall time;
    // bench/NOTES.md, "Tree freed beside the reading").
    std::shared_ptr<XmlElement> tree;
    std::future<void> freed;
    // Freed later, with the styles, nothing waits for it: the window's
    // read-back of the large pair ends about 6 ms sooner (bench/NOTES.md,
    // "The redline's tree freed later").
    if (use == DisplayUse::Counts) {
        *document_root = XmlElement();
    } else if (freeing == TreeFreeing::Later) {
        free_later(std::move(*document_root));
    } else {
        tree = std::make_shared<XmlElement>(std::move(*document_root));
        freed = run_beside([&tree] { tree.reset(); });
    }
    DisplayDocument document;
    document.sections = std::move(body->sections);
    document.stories.push_back(std::move(body->story));
    for (auto source = sources.begin() + 1; source != sources.end(); ++source) {
        std::optional<Story> story = read_other_story(package, *source, styles);
        if (!story) continue;
        attach_header_footer(document.sections, source->references, document.stories.size());
        document.stories.push_back(std::move(*story));
    }

    // Read only for its changes, the preview shows no pictures: a
    // document's pictures, read and held, would cost what they weigh.
    if (use != DisplayUse::Counts) {
        ImageCache cache;
        for (Story& story : document.stories) resolve_images(story.blocks, package, cache);
    }
    document.fonts = used_fonts(document.stories);

    std::vector<DisplayBlock>& body_blocks = document.stories.front().blocks;
    set_last_paragraphs(document.sections, find_section_ends(body_blocks, body->direct_paragraphs),
                        body->final_section);
    document.page_count =
        estimate_pages(section_starts(document.sections), column_starts(document.sections), body_blocks);
    document.stated_page_count = stated_page_count(package);

    document.default_tab_stop = styles.sheet->default_tab_stop;
    document.even_and_odd_headers = styles.sheet->even_and_odd_headers;
    document.paragraph_spaces_added = styles.sheet->paragraph_spaces_added;
    document.no_leading = styles.sheet->no_leading;
    if (freeing == TreeFreeing::Later) free_later(std::move(styles));
    return document;
}

}  // namespace

Result<DisplayDocument> read_preview(const Package& package) {
    // The main part is parsed once, for the story list and the body, beside the
    // styles and the numbering, which need only the package (about 0.84× the
    // read-back time; bench/NOTES.md, "Main part parsed beside the styles").
    return read_preview_with(
        package,
        [](const Package& p, const PackageInfo& info) {
            return run_beside([&p, name = info.main.name] { return read_xml_part(p, name); });
        },
        DisplayUse::Whole);
}

Result<DisplayDocument> read_built_preview(const Package& package, XmlElement main_root, DisplayUse use,
                                           TreeFreeing freeing) {
    return read_preview_with(
        package, [&main_root](const Package&, const PackageInfo&) { return GivenRoot{std::move(main_root)}; }, use,
        freeing);
}

}  // namespace vantorel
