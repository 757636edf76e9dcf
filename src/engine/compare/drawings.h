#pragma once
// Text boxes inside tracked changes, written as editors resolve them.

#include <vector>

#include "xml/xml.h"

namespace vantorel {

// Writes every DrawingML drawing that holds a text box, where a tracked
// change (an insertion, a deletion or a move) holds it, as the VML fallback
// it carries; the change around it is kept. LibreOffice ends while it loads
// a header whose change holds a group of such boxes, and in any story it
// keeps an empty paragraph where a paragraph holding one was inserted and
// rejected or deleted and accepted; it resolves the VML form rightly, and
// Word draws both alike. A drawing without a fallback is left as it is, and
// so is one in a row inserted or deleted whole.
void write_tracked_text_boxes_as_fallback(std::vector<XmlNode>& nodes);

}  // namespace vantorel
