#pragma once
// Walks over the parsed story parts of a Word package for code that edits
// the XML in place (writing Word comments into a copy, resolving a redline's
// changes by number). They visit stories, paragraphs and rows in the order
// and with the rules of the preview reader and the change list, so that a
// paragraph index or change number computed on the preview names the same
// element here.

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "document/display/paragraphs.h"
#include "document/display/reader.h"
#include "document/view/changes.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// One story part as a walk hands it back, with whatever the callbacks changed.
struct StoryXml {
    StorySource source;
    XmlElement root;
    bool modified = false;  // some callback reported a change in this story
};

// Where the separate changes of one w:p lie among its XML.
struct ParagraphChanges {
    std::vector<ChangePart> parts;
    // Per part: the byte offsets of its start run and end run in the text.
    std::vector<std::pair<std::size_t, std::size_t>> part_offsets;
    // Per revision element of the w:p, in pre-order: the part it belongs to.
    std::vector<std::size_t> element_parts;
    // Per element child of the w:p: the bytes of text it produced, if recorded.
    std::vector<std::optional<ByteRange>> child_ranges;
};

// One changed paragraph or row as the change walk reports it.
struct ChangeVisit {
    std::optional<ParagraphChanges> changes;  // only for two or more parts
    std::size_t first_change = 0;             // 0-based number of its first change
    // A paragraph mark that is part of a change beside it (carried_marks):
    // no change of its own, it goes with change first_change, the next one
    // or the one before it.
    bool carried = false;
    // A carried mark that goes with the change before it.
    bool with_previous = false;
};

struct ChangeWalk {
    std::vector<StoryXml> stories;
    std::size_t change_count = 0;
};

// Called with the running paragraph index, the w:p (which it may change) and
// the story's context; returns whether it changed something.
using ParagraphEditor = std::function<bool(std::size_t, XmlElement&, const StoryContext&)>;
// Called with the visit and the w:p or w:tr (which it may change); returns
// whether it changed something.
using ChangeEditor = std::function<bool(const ChangeVisit&, XmlElement&)>;

// Calls the visitor with every revision element below the element (not the
// element itself), in pre-order; nested ones after their ancestor. The
// i-th call matches the i-th entry of ParagraphChanges::element_parts.
void walk_revision_elements(const XmlElement& element, const std::function<void(const XmlElement&)>& visitor);
void walk_revision_elements(XmlElement& element, const std::function<void(XmlElement&)>& visitor);

// Every paragraph of every story, numbered from 0 across the stories in the
// order paragraph_blocks lists the preview's paragraphs. Errors: those of
// listing the stories; a story part that cannot be read is skipped.
Result<std::vector<StoryXml>> comment_story_blocks(const Package& package, const ParagraphEditor& editor);

// Every changed paragraph and changed top-level row, each with the number of
// its first change as changed_blocks numbers the preview of the same package
// (a carried paragraph mark with the number of the change it goes with);
// the result carries the number of changes visited. Errors as above.
Result<ChangeWalk> story_blocks_with_notes(const Package& package, const ChangeEditor& editor);

// The caller-data form of both walks: the callback gets the data first.
template <typename Data, typename Callback>
Result<std::vector<StoryXml>> comment_story_blocks(const Package& package, Data& data, Callback callback) {
    return comment_story_blocks(
        package, ParagraphEditor([&](std::size_t index, XmlElement& paragraph, const StoryContext& context) {
            return callback(data, index, paragraph, context);
        }));
}
template <typename Data, typename Callback>
Result<ChangeWalk> story_blocks_with_notes(const Package& package, Data& data, Callback callback) {
    return story_blocks_with_notes(package, ChangeEditor([&](const ChangeVisit& visit, XmlElement& block) {
                                       return callback(data, visit, block);
                                   }));
}

// The parts of the w:p's changes and where they lie among its children and
// revision elements.
ParagraphChanges read_paragraph_with_changes(const StoryContext& context, const XmlElement& paragraph);

}  // namespace vantorel
