#pragma once
// Text boxes inside tracked changes, written as editors resolve them.

#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// Which tracked text boxes are written as their fallback.
enum class TrackedTextBoxes {
    // Every DrawingML drawing that holds a text box: LibreOffice keeps an
    // empty paragraph where a paragraph holding one was inserted and
    // rejected, or deleted and accepted.
    All,
    // Only a group of two or more text boxes, in tracked rows too:
    // LibreOffice ends while it loads a header or footer whose change holds
    // one. A single tracked box there stays DrawingML: written as VML,
    // LibreOffice showed more boxes after Reject All than the original has.
    Groups,
};

// Writes those DrawingML drawings, where a tracked change (an insertion, a
// deletion or a move) holds them, as the VML fallback they carry; the change
// around them is kept. LibreOffice resolves the VML form rightly, and Word
// draws both alike. A drawing without a fallback is left as it is, and so,
// for All, is one in a row inserted or deleted whole.
void write_tracked_text_boxes_as_fallback(std::vector<XmlNode>& nodes, TrackedTextBoxes which);

}  // namespace vantorel
