#pragma once
// Writing paragraph content back as WordprocessingML: revision elements with
// their ids, runs and text, inline wrappers around the pieces they enclosed,
// the revision element around every stretch of changed pieces, and the
// counting and listing of each change. Also the small node-list operations
// that the other writers share.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/state.h"
#include "support/xml/xml.h"

namespace vantorel {

// The state in which content is written.
enum class RevisionState : std::uint8_t { Unchanged = 0, Inserted = 1, Deleted = 2, MovedFrom = 3, MovedTo = 4 };

// "w:ins", "w:del", "w:moveFrom", "w:moveTo"; empty for Unchanged.
std::string_view revision_state_element(RevisionState state);
// Deleted and MovedFrom: content that leaves the document when changes are accepted.
bool is_deleting_state(RevisionState state);

// A read-only element that pieces share instead of each holding a copy: run
// properties are copied once per run written, not once per piece (copied per
// piece, about 12% more instructions; bench/NOTES.md, "Run properties shared by
// pieces").
class SharedElement {
public:
    SharedElement() = default;
    explicit SharedElement(std::shared_ptr<const XmlElement> element)
        : owned_(std::move(element)), element_(owned_.get()) {}
    SharedElement& operator=(XmlElement element) {
        owned_ = std::make_shared<const XmlElement>(std::move(element));
        element_ = owned_.get();
        return *this;
    }
    // The properties of the format itself, not owned: pieces live only while
    // the model they are read from is written. None without properties.
    static SharedElement of(const RunFormat* format) {
        SharedElement shared;
        if (format && format->properties) shared.element_ = &*format->properties;
        return shared;
    }

    explicit operator bool() const { return element_ != nullptr; }
    const XmlElement& operator*() const { return *element_; }
    const XmlElement* operator->() const { return element_; }

private:
    std::shared_ptr<const XmlElement> owned_;  // null when the model owns the element
    const XmlElement* element_ = nullptr;
};

// One run piece as the writer handles it, made from the model just before it
// is written. Its source text or element, its wrapper list and the run
// properties it shares with the model are the model's, read-only; the rest
// it owns.
struct MarkedPiece {
    PieceSource source;                     // the text is a view of the model's (or of text that outlives the piece)
    std::string run_key;                    // pieces with equal keys may share one w:r
    std::vector<XmlNode> leading_markers;   // range markers written before the piece
    SharedElement run_properties;           // the w:rPr of a run this piece opens
    const WrapperList* wrappers = nullptr;  // outermost first; null for none
    bool revised = false;                   // from the revised document
    bool page_break_before = false;
    RevisionState state = RevisionState::Unchanged;
    // A text box of the original whose stories the source's are written
    // redlined against, word by word; null for any other piece.
    const XmlElement* text_box_original = nullptr;
    // What changed of a drawing that stays the same drawing (drawing_change_words):
    // listed with the formatting change its run records. Null for none.
    std::shared_ptr<const std::vector<std::string>> object_words;
};

// An element of this name with exactly w:id (the next revision id), w:author
// and w:date, in this order; advances the writer's id counter.
XmlElement new_revision_element(RedlineWriter& writer, std::string_view name);

// The paragraph-level nodes for the pieces (callers pass depth 0).
std::vector<XmlNode> write_inline_content(RedlineWriter& writer, std::span<const MarkedPiece> pieces,
                                          std::size_t depth = 0);

// Writes a group of consecutive pieces that all have the state of its first
// piece, appends the result to `out` and empties the group. An empty group
// does nothing. With `continues_previous`, a change of the same kind as the
// last listed one extends that entry instead of starting a new one.
void write_run_group(RedlineWriter& writer, std::vector<const MarkedPiece*>& group, std::vector<XmlNode>& out,
                     bool continues_previous);

// Removes every element node with exactly this name, in place, keeping the
// order of the rest; text nodes stay.
void remove_children_named(std::vector<XmlNode>& nodes, std::string_view name);
// Removes every w:r whose element children are all w:rPr or
// w:lastRenderedPageBreak (also one without element children).
void remove_empty_runs(std::vector<XmlNode>& nodes);
// Removes the attributes named "...:paraId" or "...:textId".
void remove_paragraph_ids(std::vector<XmlAttribute>& attributes);
// Appends the text a reader sees: w:t and w:delText contents, "\t" for
// w:tab, "\n" for w:br and w:cr; w:rPr and w:pPr are skipped, and of an
// mc:AlternateContent only the chosen branch is read.
void visible_text(const XmlElement& element, std::string& out);
std::string visible_text(const XmlElement& element);
// The text of a listed change of a paragraph's properties that holds no
// text and no object.
inline constexpr std::string_view kParagraphFormattingText = "(paragraph formatting)";

// The name of the first field whose instruction the element holds ("[field
// REF]"), empty when it holds none.
std::string instruction_name(const XmlElement& element);

// What the objects of the element are, in order, each once where it
// repeats: "[picture]", "[text box]", "[chart]", "[shape]", "[object]",
// "[equation]", "[field PAGE]", "[footnote]", "[symbol]", joined by spaces;
// empty when it holds none.
std::string object_names(const XmlElement& element);
// The text a listed change shows: the visible text, or, where that is blank,
// the names of the objects that changed (object_names), when there are any.
std::string listed_text(const XmlElement& element);
// The visible text a reader sees once the changes are accepted: that of
// visible_text without the content of w:del and w:moveFrom.
std::string accepted_visible_text(const XmlElement& element);
// Makes the revision element the first child of the w:pPr's w:rPr (created
// when missing), replacing any w:ins, w:del, w:moveFrom, w:moveTo there.
void set_paragraph_mark_revision(XmlElement& paragraph_properties, XmlElement revision);
// The w:commentRangeStart / w:commentRangeEnd elements of the list whose
// comment was merged into the redline, each carrying the merged id.
std::vector<XmlNode> comment_range_markers(const RedlineWriter& writer, std::span<const XmlNode> nodes);
// A copy of the marker with its w:id mapped, or none when it has no w:id or
// its comment was not merged.
std::optional<XmlElement> remap_comment_marker(const RedlineWriter& writer, const XmlElement& marker);
// The last w:p of the list in document order, looking into block-level
// content controls (their w:sdtContent) and custom XML but not into tables;
// null when there is none.
XmlElement* last_paragraph(std::vector<XmlNode>& nodes);
// Appends an empty w:p when the list holds no w:p, directly or inside a
// content control or custom XML: a cell whose last block is a content
// control holding its paragraph needs none, one that holds only a table
// does.
void ensure_paragraph(std::vector<XmlNode>& nodes);
// Puts the nodes into the shell: inside a new w:sdtContent for a content
// control, directly otherwise.
void fill_wrapper_shell(XmlElement& shell, bool content_control, std::vector<XmlNode> nodes);
// The node itself without a shell; otherwise a copy of the shell holding it.
XmlNode wrap_in_shell(const std::optional<XmlElement>& shell, XmlNode node);
// A w:id value as an unsigned 32-bit decimal (one leading "+" allowed); 0
// for anything else.
std::uint32_t revision_id_number(std::string_view value);

}  // namespace vantorel
