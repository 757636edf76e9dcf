#pragma once
// Relationships between the parts of an Office package (the ".rels" parts)
// and the package's content types ("[Content_Types].xml"). Relationship
// types and content types are not interpreted here; callers choose them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// Default namespace of every relationships part (ECMA-376, package/2006/relationships).
inline constexpr std::string_view package_relationships_namespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// One relationship of a source part.
struct Relationship {
    std::string id;         // "Id", such as rId7
    std::string rel_type;   // "Type", a relationship-type URI
    std::string target;     // "Target" as written
    bool external = false;  // "TargetMode" is exactly "External"

    bool operator==(const Relationship&) const = default;
};

// The name of the relationships part of a part: "word/document.xml" has
// "word/_rels/document.xml.rels"; a part at the root "a.xml" has "_rels/a.xml.rels".
std::string relationships_part_name(std::string_view part_name);

// The part's relationships in document order; empty when it has no
// relationships part. Fails only with the errors of read_xml_part on an
// existing relationships part (such as "cannot parse {}").
Result<std::vector<Relationship>> read_relationships(const Package& package, std::string_view part_name);

// What the readers of a document need of its package, read once and handed
// to every step: the main part and that part's relationships.
struct PackageInfo {
    MainPart main;
    std::vector<Relationship> relationships;  // of the main part, in document order
};

// Errors: "not a Word document or PowerPoint presentation: missing
// word/document.xml and ppt/presentation.xml" when there is no main part;
// those of read_relationships for the main part.
Result<PackageInfo> read_package_info(const Package& package);

// For readers that never fail: without a main part, "word/document.xml" as a
// Word document; relationships that cannot be read count as none.
PackageInfo lenient_package_info(const Package& package);

// The part the main part relates to by its first internal relationship of
// this type, resolved against the main part; `default_name` when it has none.
// Whether the part exists is not checked.
std::string related_part_name(const PackageInfo& info, std::string_view relationship_type,
                              std::string_view default_name);

// Every child element named exactly "Relationship", in order; missing
// attributes read as empty texts. Nothing is validated.
std::vector<Relationship> parse_relationships(std::span<const XmlNode> children);

// A "Relationship" element with "Id", "Type", "Target" and, when external,
// "TargetMode"="External", in that order.
XmlElement relationship_element(const Relationship& relationship);

// Adds an internal relationship from the source part to the target part and
// rewrites the source part's relationships part; returns the new id
// ("rId" + one more than the largest numeric rId). Never fails: an
// unreadable relationships part is replaced by a new one.
std::string add_part_relationship(Package& package, std::string_view source_part_name,
                                  std::string_view relationship_type, std::string_view target_part_name);

// Adds an "Override" for the part to "[Content_Types].xml" unless one for
// that part exists already (an existing override keeps its content type); a
// package without that part is given it, from read_content_types. Fails
// with the error of read_xml_part when "[Content_Types].xml" is unreadable,
// and then changes nothing.
Status add_content_type_override(Package& package, std::string_view part_name, std::string_view content_type);

// Removes every element named exactly "Relationship"; other nodes keep their order.
void remove_relationship_elements(std::vector<XmlNode>& nodes);

// One more than the largest n among ids "rId{n}" (n decimal digits only;
// "rId", "rIdFoo" and other forms are ignored); 1 when there is none.
std::uint64_t next_relationship_number(std::span<const Relationship> relationships);

// The folder of a part name ("word" for "word/document.xml"); empty for a
// part at the top of the package.
std::string_view folder_of(std::string_view name);

}  // namespace vantorel
