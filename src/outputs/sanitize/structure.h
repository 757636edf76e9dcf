#pragma once
// Known elements whose values no reader sees but that name their maker,
// cleaned in one part; and those a reader sees, named.

#include <string_view>

#include "support/xml/xml.h"

namespace vantorel {

struct SanitizeRun;

void clean_structure(XmlElement& root, std::string_view part_name, SanitizeRun& run);

}  // namespace vantorel
