#pragma once
// Parts found by what they are (content types, relationships, kinds) and
// the steps that remove whole parts.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/package/package.h"
#include "outputs/sanitize/run.h"
#include "support/base/result.h"

namespace vantorel {

// The content types of the package's parts; a package whose content types
// cannot be read gives none here (the steps that edit them report that).
class ContentTypes {
public:
    explicit ContentTypes(const Package& package);
    // The Override of the part, else the Default of its extension; empty when none.
    std::string_view of(std::string_view part_name) const;

private:
    std::vector<std::pair<std::string, std::string>> overrides_, defaults_;
};

// The part a relationship's target names: the exact name, else the same
// name without regard to ASCII case, or with its %-escapes decoded and
// backslashes read as slashes; null when there is none.
const Part* part_named(const Package& package, std::string_view name);

// The sources and every part that internal relationships reach from them,
// relationship by relationship, in package order. The empty name is the
// package itself ("_rels/.rels"); relationship parts that cannot be read
// reach nothing.
std::vector<std::string> reached_parts(const Package& package, const std::vector<std::string>& sources);

// The XML parts of the document that the part pass cleans and the final
// check examines, in package order: every ".xml" part under "word/", every
// part with a WordprocessingML content type, and every XML part that the
// main part's relationships reach, wherever they are stored.
std::vector<std::string> document_xml_parts(const Package& package);

// A kind of part: its usual name, the end of the type of the package
// relationship that points at it, and its content type.
struct PartKind {
    std::string_view usual_name;
    std::string_view relationship_suffix;
    std::string_view content_type;
};

inline constexpr PartKind kCorePropertiesKind{"docProps/core.xml", "/metadata/core-properties",
                                              "application/vnd.openxmlformats-package.core-properties+xml"};
inline constexpr PartKind kExtendedPropertiesKind{
    "docProps/app.xml", "/extended-properties",
    "application/vnd.openxmlformats-officedocument.extended-properties+xml"};
inline constexpr PartKind kCustomPropertiesKind{"docProps/custom.xml", "/custom-properties",
                                                "application/vnd.openxmlformats-officedocument.custom-properties+xml"};

// The parts of that kind, in package order: the usual name, the targets of
// the package relationships of that type, and every part of that content
// type. Part names compare without regard to ASCII case, as packages do.
std::vector<std::string> parts_of_kind(const Package& package, const PartKind& kind);

// Parts of a digital signature: "_xmlsignatures/", the signature origin the
// package relationship names and what it relates to, and every part of a
// signature content type.
std::vector<std::string> signature_parts(const Package& package);

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

Status remove_signatures(SanitizeRun& run);
Status remove_printer_settings(SanitizeRun& run);
Status remove_thumbnails(SanitizeRun& run);
Status remove_labels(SanitizeRun& run);
// Every part, and relationship part, that no relationship reaches from the
// package; nothing when the package's relationships do not reach its
// main part.
Status remove_unreferenced_parts(SanitizeRun& run);
// Removes the comments of every XML part that still holds any, by writing
// it back from its tree; tells what it removed and what it could not.
Status remove_xml_comments(SanitizeRun& run);

// Existing parts that internal relationships of any part reach by a type
// ending with one of the suffixes, in package order.
std::vector<std::string> targets_of_types(const Package& package, std::span<const std::string_view> suffixes);

// One warning for each part that is a document of its own and keeps its
// metadata: macros, ActiveX control data, embedded files and
// alternative-format chunks, by part name.
std::vector<std::string> kept_document_warnings(const Package& package);

// Whether the part holds XML, by its name or its content type.
bool is_xml_part(const ContentTypes& types, std::string_view name);

}  // namespace vantorel
