#pragma once
// What runs on from one story of a Word redline to the next (the options,
// the running summary and the three id counters), and the two operations
// every story builder applies to the parts it reads: making an original
// part's namespace declarations available in the redline part that receives
// its content, and keying relationships by what they point to.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "office/rels/rels.h"
#include "office/styles/styles.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// One per build_redline call, handed by reference to every story builder.
struct RedlineContext {
    CompareOptions options;
    RedlineSummary summary;
    const Package& original;
    const Package& revised;
    std::uint64_t next_revision_id = 1;
    std::uint64_t next_drawing_id = 1;
    std::uint64_t wrapper_counter = 0;
    bool merge_comments = false;
    // The main parts and their relationships, read once; the redline is a
    // copy of the revised package and shares its main part.
    PackageInfo original_info;
    PackageInfo revised_info;
    // The documents' styles, for telling formatting that reads the same
    // through them (null: direct formatting is compared alone).
    const StyleSheet* original_styles = nullptr;
    const StyleSheet* revised_styles = nullptr;
    // The readings of run formatting through them, shared by the stories.
    EffectiveFormatMemo* effective_formats = nullptr;
};

// A writer for one story of the comparison, knowing the documents' styles.
RedlineWriter new_story_writer(const RedlineContext& context, PartImporter& importer);

// The ECMA-376 Markup Compatibility namespace (markup-compatibility/2006).
inline constexpr std::string_view markup_compatibility_namespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Declares every prefix of the source root on the target root with the same
// URI (under a numbered prefix when the target uses the name for another
// URI, the source tree then renamed to match) and merges "mc:Ignorable".
void merge_namespaces(XmlElement& target, XmlElement& source);
// The same for the source root's own name and attributes only: the prefix
// renames that the rest of the source tree needs are returned, for
// rename_prefixes (empty when none).
PrefixMap merge_namespace_declarations(XmlElement& target, XmlElement& source);
// The element's name and its attributes' names, and those of every element
// below it, renamed by the map (map_prefix).
void rename_prefixes(XmlElement& element, const PrefixMap& renames);

// Relationship id -> "ext:{target}", "part:{16 hex digits of hash_bytes}" or
// "missing:{part name}", for the relationships of one part. Errors: those of
// read_relationships.
Result<RelationshipKeys> relationship_content_keys(const Package& package, std::string_view part_name);
// The same for relationships of that part already read.
RelationshipKeys relationship_content_keys(const Package& package, std::string_view part_name,
                                           std::span<const Relationship> relationships);

// An unsigned 64-bit decimal: one optional leading "+", then digits only.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text);

}  // namespace vantorel
