#include "document/view/walks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/display/tables.h"
#include "office/revisions/revisions.h"
#include "office/styles/styles.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

// Where in the block structure a walk stands; the same elements are read at
// each level as the preview reader reads them there, so indexes agree even
// on oddly nested XML.
enum class Level : std::uint8_t { Blocks, Rows, Cells };

// Where the walk stands in each element it went into.
struct Open {
    std::uint32_t depth = 0;  // enclosing tables and block-level content controls
    Level level = Level::Blocks;
    bool content_control = false;  // looked into through its w:sdtContent alone
};

// Walks the blocks below the container without recursion. `on_paragraph` is
// called with each w:p at block level and its depth; `on_row`, when given,
// with each w:tr of a top-level table (the walk then stays out of its cells).
template <typename OnParagraph>
void walk_blocks(XmlElement& container, OnParagraph on_paragraph,
                 const std::function<void(XmlElement&, std::uint32_t)>* on_row) {
    const auto enter = [&](XmlElement& item, const Open& at) -> WalkEntry<Open, XmlElement> {
        // A content control's w:sdtContent, the one element named for it.
        if (at.content_control) return {WalkStep::Into, Open{at.depth, at.level, false}};
        if (item.name == "w:sdt" || item.name == "w:customXml") {
            const bool content_control = item.name == "w:sdt";
            XmlElement* content = content_control ? child(item, "w:sdtContent") : nullptr;
            if (content_control && !content) return {WalkStep::Skip};
            std::optional<std::vector<XmlElement*>> through;
            if (content) through.emplace(1, content);
            if (at.level != Level::Blocks) return {WalkStep::Into, Open{at.depth, at.level, content_control}, through};
            if (at.depth >= max_block_depth) return {WalkStep::Skip};
            return {WalkStep::Into, Open{at.depth + 1, Level::Blocks, content_control}, through};
        }
        switch (at.level) {
        case Level::Blocks:
            if (item.name == "w:p") {
                on_paragraph(item, at.depth);
            } else if (item.name == "w:tbl" && at.depth < max_block_depth) {
                return {WalkStep::Into, Open{at.depth + 1, Level::Rows, false}};
            }
            break;
        case Level::Rows:
            if (item.name != "w:tr") break;
            if (on_row) {
                (*on_row)(item, at.depth);
                break;
            }
            return {WalkStep::Into, Open{at.depth, Level::Cells, false}};
        case Level::Cells:
            if (item.name != "w:tc") break;
            return {WalkStep::Into, Open{at.depth, Level::Blocks, false}};
        }
        return {WalkStep::Skip};
    };
    walk_with_states(container, Open{}, enter);
}

// Lists and parses the stories and hands each container (with a fresh
// context and the index its story will have among the results) to
// `visit`, which returns whether it changed something.
template <typename Visit>
Result<std::vector<StoryXml>> walk_stories(const Package& package, Visit visit) {
    auto sources = document_stories(package);
    if (!sources) return std::unexpected(std::move(sources.error()));
    // Note markers read as the preview reads them: numbered as the document
    // numbers its footnotes and endnotes. The sheet carries nothing else.
    const StyleSheet document_styles = read_document_styles(package);
    auto notes_sheet = std::make_shared<StyleSheet>(empty_style_sheet());
    notes_sheet->footnote_format = document_styles.footnote_format;
    notes_sheet->endnote_format = document_styles.endnote_format;
    auto story_context = [&notes_sheet] {
        StoryContext context = new_story_context();
        context.style_sheet = notes_sheet;
        return context;
    };
    std::vector<StoryXml> stories;
    for (StorySource& source : *sources) {
        auto root = read_xml_part(package, source.part);
        if (!root) continue;  // left out, as the preview reader leaves it out
        StoryXml story{std::move(source), std::move(*root), false};
        if (story.source.container == StoryContainer::Root) {
            XmlElement* container = nullptr;
            if (story.source.kind == StoryKind::Body) container = child(story.root, "w:body");
            if (!container) container = &story.root;
            story.modified = visit(*container, story_context(), stories.size()) || story.modified;
        } else {
            std::string_view note = story.source.container == StoryContainer::FootnoteList ? "w:footnote" : "w:endnote";
            for (XmlNode& node : story.root.children) {
                XmlElement* element = node.as_element();
                if (!element || element->name != note || attr(*element, "w:type")) continue;
                StoryContext context = story_context();
                if (auto id = attr(*element, "w:id")) context.note_id = std::string(*id);
                context.endnote = story.source.container == StoryContainer::EndnoteList;
                story.modified = visit(*element, context, stories.size()) || story.modified;
            }
        }
        stories.push_back(std::move(story));
    }
    return stories;
}

template <typename Element, typename Visitor>
void walk_revision_elements_of(Element& element, const Visitor& visitor) {
    walk(element, [&](Element& node) {
        if (&node != &element && revision_element_kind(node.name)) visitor(node);
        return WalkStep::Into;
    });
}

std::size_t first_part_where(const std::vector<ChangePart>& parts, bool ChangePart::*flag) {
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (parts[k].*flag) return k;
    return parts.size();
}

struct PartBytes {
    std::size_t part = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// The part of a revision element whose text is [v, w).
std::size_t part_for_range(const std::vector<PartBytes>& triples, std::size_t v, std::size_t w) {
    if (triples.empty()) return 0;
    for (const PartBytes& t : triples) {
        if (v < w ? (v < t.end && t.start < w) : (t.start <= v && v <= t.end)) return t.part;
    }
    std::size_t best = triples.front().part;
    std::size_t best_distance = static_cast<std::size_t>(-1);
    for (const PartBytes& t : triples) {
        std::size_t distance = 0;
        if (t.start >= w)
            distance = t.start - w;
        else if (v >= t.end)
            distance = v - t.end;
        if (distance < best_distance) {
            best_distance = distance;
            best = t.part;
        }
    }
    return best;
}

}  // namespace

void walk_revision_elements(const XmlElement& element, const std::function<void(const XmlElement&)>& visitor) {
    walk_revision_elements_of(element, visitor);
}

void walk_revision_elements(XmlElement& element, const std::function<void(XmlElement&)>& visitor) {
    walk_revision_elements_of(element, visitor);
}

Result<std::vector<StoryXml>> comment_story_blocks(const Package& package, const ParagraphEditor& editor) {
    std::size_t counter = 0;
    return walk_stories(package, [&](XmlElement& container, const StoryContext& context, std::size_t) {
        bool modified = false;
        walk_blocks(
            container,
            [&](XmlElement& paragraph, std::uint32_t) {
                modified = editor(counter, paragraph, context) || modified;
                ++counter;
            },
            nullptr);
        return modified;
    });
}

Result<ChangeWalk> story_blocks_with_notes(const Package& package, const ChangeEditor& editor) {
    // A story's paragraph mark carried for the paragraphs that end it is
    // known once its last paragraph is read: its changed blocks are
    // gathered first and numbered when all stories are read. The editor
    // only changes the elements it is handed, so the others stay in place.
    struct Changed {
        std::size_t story = 0;
        XmlElement* element = nullptr;
        bool row = false;
        DisplayParagraph paragraph;  // of a paragraph
        std::optional<ParagraphChanges> changes;
    };
    std::vector<Changed> blocks;
    // Per story, its top-level blocks as carried_marks reads them:
    // the index of a paragraph's entry in `blocks`, or none for a row.
    std::vector<std::vector<std::optional<std::size_t>>> story_blocks;
    auto stories = walk_stories(package, [&](XmlElement& container, const StoryContext& context, std::size_t story) {
        if (story_blocks.size() <= story) story_blocks.resize(story + 1);
        const std::function<void(XmlElement&, std::uint32_t)> on_row = [&](XmlElement& tr, std::uint32_t depth) {
            StoryContext row_context = context;
            row_context.depth = depth;
            story_blocks[story].emplace_back();
            if (!block_has_changes(read_table_row(row_context, tr))) return;
            blocks.push_back(Changed{story, &tr, true, {}, std::nullopt});
        };
        walk_blocks(
            container,
            [&](XmlElement& p, std::uint32_t) {
                Changed entry{story, &p, false, read_paragraph_block(context, p), std::nullopt};
                if (changed_run_ranges(entry.paragraph).size() >= 2)
                    entry.changes = read_paragraph_with_changes(context, p);
                story_blocks[story].emplace_back(blocks.size());
                blocks.push_back(std::move(entry));
            },
            &on_row);
        return false;
    });
    if (!stories) return std::unexpected(std::move(stories.error()));

    std::vector<MarkCarry> carried(blocks.size(), MarkCarry::None);
    for (const std::vector<std::optional<std::size_t>>& story : story_blocks) {
        std::vector<const DisplayParagraph*> paragraphs;
        for (const std::optional<std::size_t>& entry : story)
            paragraphs.push_back(entry ? &blocks[*entry].paragraph : nullptr);
        const std::vector<MarkCarry> flags = carried_marks(paragraphs);
        for (std::size_t k = 0; k < story.size(); ++k)
            if (flags[k] != MarkCarry::None) carried[*story[k]] = flags[k];
    }

    std::size_t counter = 0;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        Changed& entry = blocks[k];
        bool& modified = (*stories)[entry.story].modified;
        if (entry.row) {
            modified = editor(ChangeVisit{std::nullopt, counter}, *entry.element) || modified;
            ++counter;
            continue;
        }
        if (!is_changed_paragraph(entry.paragraph)) continue;
        // A mark carried with the change before it takes that one's (last) number.
        const bool with_previous = carried[k] == MarkCarry::WithPrevious && counter > 0;
        ChangeVisit visit{std::move(entry.changes), with_previous ? counter - 1 : counter,
                          carried[k] != MarkCarry::None, with_previous};
        modified = editor(visit, *entry.element) || modified;
        if (carried[k] == MarkCarry::None) counter += visit.changes ? visit.changes->parts.size() : 1;
    }
    return ChangeWalk{std::move(*stories), counter};
}

ParagraphChanges read_paragraph_with_changes(const StoryContext& context, const XmlElement& p) {
    ParagraphChanges result;
    const DisplayParagraph paragraph = read_paragraph_block(context, p);
    result.parts = changed_run_ranges(paragraph);

    ParagraphContent content;
    content.element_ranges.emplace();
    read_paragraph_runs(context, p, RunState{}, content);
    const ElementRanges& ranges = *content.element_ranges;

    for (const XmlNode& node : p.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        auto found = ranges.find(element);
        result.child_ranges.push_back(found == ranges.end() ? std::nullopt : std::optional<ByteRange>(found->second));
    }

    // Byte offset of run k: the text of the runs before it.
    std::vector<std::size_t> run_offsets{0};
    for (const DisplayRun& run : paragraph.runs) run_offsets.push_back(run_offsets.back() + run.text.size());
    auto offset_of = [&](std::size_t k) { return run_offsets[std::min(k, paragraph.runs.size())]; };

    std::vector<PartBytes> triples;
    for (std::size_t k = 0; k < result.parts.size(); ++k) {
        const ChangePart& part = result.parts[k];
        if (part.start < part.end) triples.push_back({k, offset_of(part.start), offset_of(part.end)});
        result.part_offsets.emplace_back(offset_of(part.start), offset_of(part.end));
    }

    const std::size_t mark_part = first_part_where(result.parts, &ChangePart::includes_mark);
    const std::size_t properties_part = first_part_where(result.parts, &ChangePart::includes_properties);
    const std::size_t none = result.parts.size();
    auto first_of = [&](std::size_t a, std::size_t b) { return a != none ? a : b != none ? b : 0; };

    // Pre-order over the subtree with the path of ancestors from the w:p down.
    walk(p, [&](const XmlElement& q, std::span<const XmlElement* const> path) {
        if (path.empty() || !revision_element_kind(q.name)) return WalkStep::Into;
        const bool in_properties = path.size() >= 2 ? path[1]->name == "w:pPr" : q.name == "w:pPr";
        if (in_properties) {
            const std::string& name = q.name;
            const bool mark_change =
                (name == "w:ins" || name == "w:del" || name == "w:moveFrom" || name == "w:moveTo") &&
                path.back()->name == "w:rPr";
            result.element_parts.push_back(mark_change ? first_of(mark_part, properties_part)
                                                       : first_of(properties_part, mark_part));
        } else {
            std::optional<ByteRange> range;
            if (auto found = ranges.find(&q); found != ranges.end()) range = found->second;
            for (std::size_t k = path.size(); !range && k-- > 0;)
                if (auto found = ranges.find(path[k]); found != ranges.end()) range = found->second;
            result.element_parts.push_back(range ? part_for_range(triples, range->start, range->end) : 0);
        }
        return WalkStep::Into;
    });
    return result;
}

}  // namespace vantorel
