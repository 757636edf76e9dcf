#pragma once
// Makes content of one part of a source package usable inside one part of a
// target package: relationship references are rewritten to relationships of
// the target part, the parts they point to are copied (renamed when the name
// is taken), their content types recorded and drawing ids renumbered. Nothing
// reaches the target package before commit_relationships.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "support/base/result.h"
#include "support/base/string_hash.h"
#include "support/xml/xml.h"

namespace vantorel {

using StringSet = std::unordered_set<std::string, TransparentStringHash, std::equal_to<>>;
using StringMap = std::unordered_map<std::string, std::string, TransparentStringHash, std::equal_to<>>;

// One per (source part, target part) pair, owned by the caller for one
// part's redline. Open, optionally set next_drawing_id, import, commit once.
struct PartImporter {
    // When set, every imported "wp:docPr" takes its "id" from here (then +1).
    // Choosing a start above every drawing id of the target is the caller's task.
    std::optional<std::uint64_t> next_drawing_id;
    std::string source_part_name;
    std::string target_part_name;
    std::vector<Relationship> source_relationships;
    // The target part's relationships when opened, then every one added, in order.
    std::vector<Relationship> target_relationships;
    // The parts copied from the source package under their new names, in
    // the order copied; a part that stays in its file is copied as it is
    // stored.
    std::vector<Part> copied_parts;
    // "Default" or "Override" elements to merge into the target's "[Content_Types].xml".
    std::vector<XmlElement> content_type_entries;
    // The source package's content types (read_content_types); absent when unreadable.
    std::optional<XmlElement> source_content_types;
    // Read only; must outlive the importer.
    const Package* source_package = nullptr;
    // Every part name of the target when opened, plus every name chosen since.
    StringSet taken_names;
    // Source relationship id -> target relationship id, for ids already imported.
    StringMap id_map;
    std::uint64_t next_relationship_number = 1;
    bool relationships_changed = false;
};

// Errors: those of read_relationships for the target part (in the target
// package) or the source part (in the source package). An unreadable source
// "[Content_Types].xml" is not a failure.
Result<PartImporter> open_part_importer(const Package& source, const Package& target, std::string_view source_part_name,
                                        std::string_view target_part_name);
// The same with both parts' relationships already read.
PartImporter open_part_importer(const Package& source, const Package& target, std::string_view source_part_name,
                                std::vector<Relationship> source_relationships, std::string_view target_part_name,
                                std::vector<Relationship> target_relationships);

// Pre-order over the element and its descendants: renumbers "wp:docPr" ids
// (when next_drawing_id is set) and replaces every "r:" attribute's value by
// import_part of it. Iterative, so deep trees are safe.
void import_relationships(PartImporter& importer, XmlElement& element);

// The target relationship id to use in place of a source relationship id;
// copies the related part when needed. An id the source part does not define,
// or whose target part the source package lacks, comes back unchanged.
std::string import_part(PartImporter& importer, std::string_view source_id);

// The id of a target relationship with exactly these values, existing or added now.
std::string add_relationship(PartImporter& importer, std::string_view relationship_type, std::string_view target,
                             bool external);

// Stores the copied parts, the target part's relationships (when changed)
// and the content-type entries in the target package (a target without
// "[Content_Types].xml" is given it, from read_content_types). Fails only
// when there are content-type entries and the target's "[Content_Types].xml"
// is unreadable (the parts and relationships stay stored).
Status commit_relationships(PartImporter&& importer, Package& target);

}  // namespace vantorel
