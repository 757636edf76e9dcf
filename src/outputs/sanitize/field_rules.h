#pragma once
// A story part's fields and form fields, judged by kind.

#include <string_view>

#include "support/xml/xml.h"

namespace vantorel {

struct SanitizeRun;

// Removes fields whose code shows nothing and that nothing uses, turns
// fields of unknown kinds and prompts into the text they show, names the
// fields kept with code that holds names, and removes what form fields and
// content controls keep but do not show.
void clean_fields(XmlElement& root, std::string_view part_name, SanitizeRun& run);

}  // namespace vantorel
