#pragma once
// What the files of one sanitizing run share: the run's state,
// the element-name tables, the tree operations and the metadata steps.

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "package/package.h"
#include "sanitize/sanitize.h"
#include "xml/xml.h"

namespace vantorel {

// Root names of the parts whose tracked changes are counted and accepted.
inline constexpr std::array<std::string_view, 7> kStoryRoots = {
    "w:document", "w:hdr", "w:ftr", "w:footnotes", "w:endnotes", "w:comments", "w:glossaryDocument"};

// Tracked-change element names; the final check refuses the same ones.
inline constexpr std::array<std::string_view, 16> kRevisionNames = {
    "w:ins",        "w:del",           "w:moveFrom",        "w:moveTo",        "w:rPrChange",
    "w:pPrChange",  "w:sectPrChange",  "w:tblPrChange",     "w:tblPrExChange", "w:trPrChange",
    "w:tcPrChange", "w:tblGridChange", "w:numberingChange", "w:cellIns",       "w:cellDel",
    "w:cellMerge"};

bool is_story_root(std::string_view name);

// The state of one run, dropped at its end.
struct SanitizeRun {
    const SanitizeOptions& options;
    Package package;  // the working copy
    SanitizeReport report{};
    std::set<std::string> replaced_authors{};
    std::uint64_t hidden_runs = 0;
    std::set<std::string> flagged_targets{};
    std::string initials{};
    bool custom_xml_removed = false;
    // Image parts with bytes past their last picture that were not examined.
    std::vector<std::pair<std::string, std::size_t>> unexamined_images{};  // name, byte count
};

// ---- Tree operations ----

// Elements of the subtree, the element itself included, bearing one of the names.
std::uint64_t count_named(std::span<const std::string_view> names, const XmlElement& element);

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

// Removes the comment ranges and references below the element; a run that
// holds only a reference (and its properties) goes whole.
void remove_comment_references(XmlElement& element);

// ---- Metadata steps, in the order sanitize_package calls them ----

Status remove_custom_xml(SanitizeRun& run);
Status remove_custom_properties(SanitizeRun& run);
Status clean_core_properties(SanitizeRun& run);
Status clean_extended_properties(SanitizeRun& run);
// For a part whose root is "w:settings"; the part itself is written back by the caller.
Status clean_settings(SanitizeRun& run, XmlElement& root, std::string_view part_name);

// ---- Names as written ----

// Refuses a part that writes a namespace whose names the sanitizer matches
// with a prefix other than Word's own or as the default namespace: those
// names would pass through the sanitizer and the final check unseen.
Status require_word_prefixes(const XmlElement& root, std::string_view part_name);
// The same for a relationship part, whose names are read without a prefix.
Status require_relationship_prefixes(const XmlElement& root, std::string_view part_name);

// True when the name is one of the names.
bool contains_name(std::span<const std::string_view> names, std::string_view name);

}  // namespace vantorel
