/*
 * Looks through an office package for data that could identify people and refuses the result if
 * any is left. Findings are collected as readable lines from the property parts, the custom XML
 * and signature parts, and the markup of each document part. The last step serializes the package,
 * reads those bytes back and searches that copy, so the verdict is about what would be written and
 * not about the tree in memory.
 */
#include "outputs/sanitize/check.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/names.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/places.h"
#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

using sanitize_text::local_name;

// For the extended properties this list is the whole test: an element missing from it is passed
// over.
constexpr std::array<PropertyLabel, 9> kExtendedLabels = {{
    {"Company", "Company"},
    {"Manager", "Manager"},
    {"Template", "Template"},
    {"HyperlinkBase", "Hyperlink base"},
    {"TotalTime", "Total editing time (minutes)"},
    {"HLinks", "Hyperlinks"},
    {"TitlesOfParts", "Titles of parts"},
    {"Application", "Application"},
    {"AppVersion", "Application version"},
}};

struct NamedFinding {
    std::string_view name;
    std::string_view finding;
};

// Names are compared whole, prefix included, which relies on the part having been read with its
// names normalized by namespace. Rows may share a finding; the set they go into keeps it once.
constexpr std::array<NamedFinding, 8> kElementFindings = {{
    {"w:rsids", "editing-session ids (rsid)"},
    {"w:rsid", "editing-session ids (rsid)"},
    {"w:docVar", "document variables"},
    {"w:docVars", "document variables"},
    {"w14:docId", "document ids"},
    {"w15:docId", "document ids"},
    {"w15:presenceInfo", "account ids in the people list"},
    {"w:attachedTemplate", "the attached template"},
}};

constexpr std::string_view kTimestamps = "change or comment timestamps";

// With `others`, every element outside the labels but the kept core
// properties is a finding too, under its own name.
Status check_properties(const Package& package, std::string_view part_name, std::span<const PropertyLabel> labels,
                        bool others, std::vector<std::string>& out) {
    VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, part_name));
    for (const XmlNode& node : root.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        // Compared without the prefix, so whichever prefix the part binds to the namespace, the
        // label is found.
        const std::string_view local = local_name(element->name);
        const auto row =
            std::find_if(labels.begin(), labels.end(), [&](const PropertyLabel& l) { return l.local == local; });
        // An unlisted element is skipped when others is false. When it is true, only the kept core
        // properties are, and the rest are reported under a name made from their own.
        if (row == labels.end() && (!others || is_kept_core_property(local))) continue;
        const std::string label = row == labels.end() ? property_display_name(local) : std::string(row->label);
        // An element left in place but emptied is no finding; only text that isn't blank counts.
        if (!is_blank_text(element_text(*element))) out.push_back(fmt::format("document property {}", label));
    }
    return {};
}

}  // namespace

// Adds to the set without clearing it, so markup that repeats a thousand times still gives one
// line.
void find_identifying_markup(const XmlElement& element, const SanitizeOptions& options,
                             std::set<std::string>& findings) {
    walk(element, [&](const XmlElement& current) {
        // Looked up before the loop, because the author may come after the date among the
        // attributes.
        const bool has_author = attr(current, "w:author").has_value();
        for (const XmlAttribute& attribute : current.attributes) {
            const std::string_view name = attribute.name;
            // The replacement author from the options is the one name let through; each other
            // value becomes a finding of its own.
            if (is_author_attribute(name) && attribute.value != options.author)
                findings.insert("author name " + quoted_text(attribute.value, true));
            if (name.starts_with("w:rsid")) findings.insert("editing-session ids (rsid)");
            // A w:date counts only beside a w:author, as on a tracked insertion, while a dateUtc
            // under any prefix counts by itself.
            if ((name == "w:date" && has_author) || name.ends_with(":dateUtc"))
                findings.insert(std::string(kTimestamps));
        }
        for (const NamedFinding& row : kElementFindings)
            if (current.name == row.name) findings.insert(std::string(row.finding));
        return WalkStep::Into;
    });
}

// An error while reading a part ends the search with that error, so an unreadable part can't pass
// as one without findings.
Result<std::vector<std::string>> remaining_identifying_data(const Package& package, const SanitizeOptions& options) {
    std::vector<std::string> out;
    // The presence of such a part is enough here; its contents aren't looked at.
    for (const std::string& name : parts_of_kind(package, kCustomPropertiesKind))
        out.push_back(fmt::format("custom document properties ({})", name));
    if (std::any_of(package.parts.begin(), package.parts.end(),
                    [](const Part& part) { return starts_with_ignoring_case(part.name, "customXml/"); }))
        out.emplace_back("custom XML parts (customXml/)");
    if (!signature_parts(package).empty()) out.emplace_back("a digital signature (_xmlsignatures/)");
    for (const std::string& name : parts_of_kind(package, kCorePropertiesKind))
        VANTOREL_TRY(check_properties(package, name, kCoreProperties, true, out));
    for (const std::string& name : parts_of_kind(package, kExtendedPropertiesKind))
        VANTOREL_TRY(check_properties(package, name, kExtendedLabels, false, out));

    constexpr std::array<std::string_view, 1> comment_names = {"w:comment"};
    for (const std::string& name : document_xml_parts(package)) {
        // Names are read by namespace, so that no prefix hides them.
        VANTOREL_ASSIGN_OR_RETURN(auto named, read_named_part(package, name, NameSet::Word));
        const XmlElement* root = &named.root;
        // A new set for each part, so the same finding is listed once per part, in sorted order,
        // with the part's name after it.
        std::set<std::string> findings;
        find_identifying_markup(*root, options, findings);
        // Revisions and comments are findings only if the options asked for their removal;
        // otherwise they are expected to remain.
        if (options.accept_changes && is_story_root(root->name) && count_named(kRevisionNames, *root) != 0)
            findings.insert("tracked changes");
        if (options.remove_comments && count_named(comment_names, *root) != 0) findings.insert("comments");
        for (const std::string& finding : findings) out.push_back(fmt::format("{} in {}", finding, name));
    }
    return out;
}

Status check_read_back(const Package& read_back, const SanitizeOptions& options) {
    VANTOREL_ASSIGN_OR_RETURN(auto remaining, remaining_identifying_data(read_back, options));
    if (remaining.empty()) return {};
    std::string list;
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        // The message already holds the dash for the first item, so the separator starts with the
        // second.
        if (i) list += "\n  - ";
        list += (remaining)[i];
    }
    return fail(
        fmt::format("the sanitized document still contains identifying data, so nothing was written:\n  - {}", list));
}

// The package returned is the one read back, together with the very bytes it was read from, so the
// caller can write them without serializing again.
Result<SanitizedPackage> final_check(const Package& package, SanitizeReport report, const SanitizeOptions& options) {
    // No part has a time of its own: each gets the earliest time ZIP holds.
    auto bytes = package_bytes(package, PartTimes{});
    if (!bytes) return fail(std::move(bytes.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto read_back, read_package(*bytes));
    mark_built_here(read_back);
    VANTOREL_TRY(check_read_back(read_back, options));
    return SanitizedPackage{std::move(read_back), std::move(report), std::move(*bytes)};
}

}  // namespace vantorel
