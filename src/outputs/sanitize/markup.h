#pragma once
// A part's markup judged by namespace: what belongs to no namespace the
// sanitizer knows, the alternatives of markup compatibility, and text or
// attributes where WordprocessingML has none.

#include <string_view>

#include "support/xml/xml.h"

namespace vantorel {

struct SanitizeRun;

// On a part's tree as written (its own prefixes, before its names are read
// under the sanitizer's): keeps of each mc:AlternateContent the branches a
// reader shows; removes elements of unknown namespaces that hold nothing of
// a known one, attributes of unknown namespaces, unqualified attributes and
// stray text of WordprocessingML's elements, and the declarations of
// unknown namespaces nothing uses any more; names in the report the unknown
// elements that hold the document's content. True when the tree changed.
// A part whose root is of no known namespace is left to the part-level
// judgement. `has_alternates`: whether the part may hold alternate content
// (its bytes name it), which spares looking for it in most parts.
bool clean_markup(XmlElement& root, std::string_view part_name, bool has_alternates, SanitizeRun& run);

}  // namespace vantorel
