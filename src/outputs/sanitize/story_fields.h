#pragma once
// The fields of a story part, as the steps that look for shown properties
// read them.

#include <string>
#include <string_view>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// A field of a story part: its instruction and the result it shows.
struct FieldSeen {
    std::string instruction;
    std::string result;
};
std::vector<FieldSeen> fields_of(const XmlElement& root);
// The arguments of an instruction, quoted ones unquoted; the first is the field's kind.
std::vector<std::string> field_words(std::string_view instruction);

}  // namespace vantorel
