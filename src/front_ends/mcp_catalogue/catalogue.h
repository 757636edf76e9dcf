#pragma once
// The tools the MCP server offers, as tools/list describes them: name,
// title, description, input schema, output schema (three tools) and hints,
// every object's keys in the order clients see them.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace vantorel {

// The 22 tool descriptors in their fixed order, built anew on every call.
nlohmann::ordered_json tool_list();

// The "properties" of a comment tool's input schema: the five properties
// that name the document (path, or project, document and version, and
// include_resolved), then the tool's own in the given order. A repeated name
// keeps its first place and takes the later schema.
nlohmann::ordered_json document_ref_properties(std::span<const std::pair<std::string, nlohmann::ordered_json>> extra);

// The text initialize hands the client about how to use the tools.
std::string_view server_instructions();

}  // namespace vantorel
