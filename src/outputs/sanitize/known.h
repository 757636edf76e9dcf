#pragma once
// What the sanitizer knows to be a document's content or safe structure:
// the namespaces of markup, the kinds of relationship and the kinds of
// field. Whatever is not listed here is unknown to it, and the steps that
// read these lists remove it where no reader sees it or name it in the
// report.

#include <string_view>
#include <unordered_set>

namespace vantorel {

enum class NamespaceKind {
    Unknown,
    // WordprocessingML and Word's own extensions of it: their attributes
    // are always qualified, and their only text is that of the text
    // elements (w:t, w:instrText and the like).
    WordText,
    // DrawingML, VML, math, markup compatibility, relationships, the
    // package's own and the other Office namespaces.
    Known,
};

NamespaceKind namespace_kind(std::string_view uri);

inline bool known_namespace(std::string_view uri) { return namespace_kind(uri) != NamespaceKind::Unknown; }

inline constexpr std::string_view kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The element names of a namespace, where the sanitizer lists them
// (WordprocessingML's and Word's own extensions); null for a namespace read
// by its name alone.
using ElementNames = std::unordered_set<std::string_view>;
const ElementNames* listed_elements(std::string_view uri);

// Whether an element of the WordprocessingML family, by its local name,
// holds text of its own (the text a reader shows, or a field's code).
bool is_text_element(std::string_view local);

// How the sanitizer treats a relationship of a known type.
enum class RelationshipUse {
    Unknown,
    // Its part (or target) is read by type: styles, settings, notes.
    Implied,
    // Only an id in its source part brings it to a reader (a header, a
    // picture, a link); one nothing refers to shows nothing.
    Referenced,
};

// Relationship types compare without regard to ASCII case, as Word reads
// them.
RelationshipUse relationship_use(std::string_view type);

// What a field's code is to a reader, by its kind (the first word of its
// instruction, upper-cased).
enum class FieldKind {
    // A field the sanitizer does not know.
    Unknown,
    // A field whose code and result are the document's own (PAGE, REF, TOC).
    Known,
    // Code no reader sees and that shows nothing: index, contents and
    // authorities entries, bookmark values, prompts, private data.
    HiddenCode,
    // A prompt whose answer is the result (FILLIN): the result is the text.
    Prompt,
    // Fields whose code matters to what they do and holds names a reader
    // does not see: merge fields, macro and go-to buttons, add-ins, IF.
    NamedCode,
};

FieldKind field_kind(std::string_view kind);

}  // namespace vantorel
