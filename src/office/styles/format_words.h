#pragma once
// What a formatting change did, in the words a reader uses: "Bold added",
// "Size 11 → 12 pt", "Style Heading 2 → Heading 3". The redline records the
// properties before the change (w:rPrChange, w:pPrChange) beside the ones
// after; these name the differences, one phrase each, in a fixed order.

#include <string>
#include <vector>

#include "office/styles/format.h"
#include "support/xml/xml.h"

namespace vantorel {

// The differences between two effective run formattings.
std::vector<std::string> run_change_words(const RunStyle& before, const RunStyle& after);

// The differences between two effective paragraph formattings (the style by
// its display name).
std::vector<std::string> paragraph_change_words(const ParagraphFormat& before, const ParagraphFormat& after);

// The same from two w:rPr or w:pPr elements alone (either may be absent),
// without the styles they sit on: a value written on one side only is named
// with that side's value ("Size 12 pt"), a style by its id.
std::vector<std::string> direct_run_change_words(const XmlElement* before, const XmlElement* after);
std::vector<std::string> direct_paragraph_change_words(const XmlElement* before, const XmlElement* after);

// The differences a reader sees between two copies of one drawing (a
// w:drawing, w:pict or mc:AlternateContent run child): "Width 84.8 → 78.5
// pt", "Height 20 → 24 pt", "Position changed". Distances from the text,
// names and ids are none.
std::vector<std::string> drawing_change_words(const XmlElement& before, const XmlElement& after);

// What a paragraph's own w:numPr did between two w:pPr (either may be
// absent), which its formatting does not tell: "Numbering added", "Numbering
// removed", "Numbering changed" (another list), "List level 1 → 2".
void numbering_change_words(const XmlElement* before, const XmlElement* after, std::vector<std::string>& words);

// The property a phrase names ("Size" of "Size 11 → 12 pt"), so that a change
// of several runs names each property once; the phrase itself when it names
// none of this file's properties.
std::string_view change_word_property(std::string_view word);

// The phrases joined for one line: "Bold added; Size 11 → 12 pt".
std::string join_change_words(const std::vector<std::string>& words);

}  // namespace vantorel
