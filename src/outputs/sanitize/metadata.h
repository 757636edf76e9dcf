#pragma once
// Properties, custom XML and the settings part; the tree operations and
// property names the other steps share.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "office/package/package.h"
#include "outputs/sanitize/run.h"
#include "outputs/sanitize/sanitize.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// Root names of the parts whose tracked changes are counted and accepted.
inline constexpr std::array<std::string_view, 7> kStoryRoots = {
    "w:document", "w:hdr", "w:ftr", "w:footnotes", "w:endnotes", "w:comments", "w:glossaryDocument"};

bool is_story_root(std::string_view name);

// A property by its element's local name, and the name it is reported under.
struct PropertyLabel {
    std::string_view local;
    std::string_view label;
};

// The core properties the sanitizer removes; the final check names what
// remains of them by the same names.
inline constexpr std::array<PropertyLabel, 13> kCoreProperties = {{
    {"creator", "Author"},
    {"lastModifiedBy", "Last modified by"},
    {"description", "Comments"},
    {"keywords", "Tags"},
    {"subject", "Subject"},
    {"category", "Category"},
    {"contentStatus", "Status"},
    {"identifier", "Identifier"},
    {"language", "Language"},
    {"version", "Version"},
    {"created", "Created"},
    {"modified", "Modified"},
    {"lastPrinted", "Last printed"},
}};

// ---- Tree operations ----

// Elements of the subtree, the element itself included, bearing one of the names.
std::uint64_t count_named(std::span<const std::string_view> names, const XmlElement& element);

// Calls the visitor on the element and every descendant element, in document order.
void visit_elements(const XmlElement& root, const std::function<void(const XmlElement&)>& visitor);

// Removes every element below `element` (at any depth) for which the test
// holds, with its subtree; the element itself stays.
void remove_elements_if(XmlElement& element, const std::function<bool(const XmlElement&)>& removed);

// Removes every element below `element` (at any depth) whose name is in the
// list, with its subtree; the element itself stays.
void remove_elements_named(XmlElement& element, std::span<const std::string_view> names);

// Stores the root as the part's data (declaration and serialised tree) when
// it no longer equals the copy taken after parsing; an unchanged part keeps
// its bytes. True when the part was written.
bool write_back(Package& package, std::string_view part_name, const XmlElement& root, const XmlElement& before);

// Removes the parts whose names satisfy the predicate, the internal
// relationships pointing at them and their content-type overrides.
Status remove_parts_with_links(Package& package, const std::function<bool(std::string_view)>& removed);

// Every "property" child of the custom properties root: name and trimmed value.
std::vector<RemovedProperty> read_custom_properties(const XmlElement& root);

// The "w:name" of each "w:docVar", "(unnamed)" when it has none.
std::vector<std::string> document_variable_names(std::span<const XmlElement* const> variables);

// The source part of a relationship part: "word/_rels/document.xml.rels"
// gives "word/document.xml", "_rels/.rels" the package root ("").
std::string relationship_source(std::string_view rels_name);

// The core properties that stay: the title and the revision number.
bool is_kept_core_property(std::string_view local);

// The name a core (or extended) property is reported under when the
// sanitizer removes it; none for one it keeps.
std::optional<std::string> removed_property_name(std::string_view local, bool core);

// The name under which a property outside the tables is reported:
// "contributor" gives "Contributor", "dateSubmitted" "Date submitted".
std::string property_display_name(std::string_view local);

// ---- Metadata steps, in the order sanitize_package calls them ----

Status remove_custom_xml(SanitizeRun& run);
Status remove_custom_properties(SanitizeRun& run);
Status clean_core_properties(SanitizeRun& run);
Status clean_extended_properties(SanitizeRun& run);
// For a part whose root is "w:settings"; the part itself is written back by the caller.
Status clean_settings(SanitizeRun& run, XmlElement& root, std::string_view part_name);

// True when the name is one of the names.
bool contains_name(std::span<const std::string_view> names, std::string_view name);

}  // namespace vantorel
