#pragma once
// The pass over every part of the document (sanitize_package): authors,
// people, ids, fields and comment references.

#include "support/xml/xml.h"

namespace vantorel {

// Removes the comment ranges and references below the element; a run that
// holds only a reference (and its properties) goes whole.
void remove_comment_references(XmlElement& element);

}  // namespace vantorel
