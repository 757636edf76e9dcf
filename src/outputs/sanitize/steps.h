#pragma once
// What the files of one sanitizing run share: the run's state,
// the element-name tables, the tree operations and the metadata steps.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "package/package.h"
#include "rels/rels.h"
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
    bool custom_xml_present = false;  // the input had custom XML parts
    // Image parts with bytes past their last picture that were not examined.
    std::vector<std::pair<std::string, std::size_t>> unexamined_images{};  // name, byte count
    bool signature_removed = false;
    std::vector<std::string> printer_settings{};      // the removed parts
    std::vector<std::string> picture_warnings{};      // pictures whose metadata stays
    std::vector<std::string> field_warnings{};        // fields that show removed properties
    std::uint64_t permissions_removed = 0;            // editing permissions that named a user
    std::uint64_t add_in_settings_removed = 0;        // web extension parts whose settings went
    std::vector<std::string> thumbnails{};            // the removed parts
    std::vector<std::string> labels{};                // the removed sensitivity-label parts
    std::vector<std::string> unreferenced{};          // the removed parts no relationship reached
    std::vector<std::string> comment_warnings{};      // parts whose XML comments went, or could not
    std::vector<std::string> binding_warnings{};      // content controls that show removed data
    std::set<std::string> shown_properties{};         // removed properties whose value a control or field shows
    std::set<std::string> shown_custom_properties{};  // the same of custom properties, lower-cased
    std::vector<std::string> description_warnings{};  // picture descriptions and titles kept
    std::uint64_t vml_removed = 0;                    // VML titles and stored drawing copies
    std::uint64_t drawing_names_replaced = 0;         // drawings' own names that were not Word's kind
    bool mail_merge = false;                          // a settings part has mail-merge settings
    std::string part_name{};                          // the part being passed over
    // Old id to new, by kind: paragraph, text, durable (comments and
    // lists) and drawing ids; shared by all parts so that references across
    // them still meet.
    std::map<std::string, std::string> paragraph_ids{}, text_ids{}, durable_ids{}, drawing_ids{};
    std::uint64_t ids_renumbered = 0;  // id attributes whose value changed
    // Found before the part pass: fonts that runs and the theme use, styles
    // that hide their text, and the new names of bookmarks, building
    // blocks and styles that no field or link uses.
    std::set<std::string> used_fonts{}, known_styles{}, kept_bookmarks{};
    std::map<std::string, bool> style_vanish{};  // the styles whose chain writes the switch: on or off
    std::string default_paragraph_style{};
    bool defaults_hidden = false;  // the document's default run properties hide text
    std::map<std::string, std::string> bookmark_names{}, block_names{}, style_ids{}, style_names{};
    std::vector<std::pair<std::string, std::uint64_t>> names_cleaned{};  // kind, count; in the order first met
    std::uint64_t help_texts_removed = 0;                                // link tooltips, form-field help
    std::uint64_t picture_sources_removed = 0;                           // VML o:href paths
    std::uint64_t customer_data_removed = 0;                             // customer data items
    std::vector<std::pair<std::string, std::string>> renamed_media{};    // old part name, new
    std::vector<std::string> hidden_text_warnings{}, link_warnings{}, place_warnings{};
};

// "w:author" and "w15:author", wherever they stand: the scrubber replaces
// them and the final check refuses any other value.
bool is_author_attribute(std::string_view name);

// Counts what the run removed or renamed of a kind no reader sees, told in
// one warning.
void count_cleaned(SanitizeRun& run, std::string_view what, std::uint64_t count = 1);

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

// Removes the comment ranges and references below the element; a run that
// holds only a reference (and its properties) goes whole.
void remove_comment_references(XmlElement& element);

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

// ---- Names by namespace ----

// The namespace declarations in scope at an element, outermost first.
struct NamespaceDeclaration {
    std::string_view prefix;  // empty: the default namespace
    std::string_view uri;
};
using NamespaceScope = std::vector<NamespaceDeclaration>;

// The namespace the prefix stands for where the scope ends; none when unbound.
std::optional<std::string_view> namespace_of(const NamespaceScope& scope, std::string_view prefix);

// Calls the visitor on every element in document order with the
// declarations in scope there, its own included. The scope looks into the
// declarations themselves: the visitor may rename the element and its other
// attributes, but must not add or remove attributes or children.
void walk_in_scope(XmlElement& root, const std::function<void(XmlElement&, const NamespaceScope&)>& visitor);

// The prefix of a qualified name; empty when it has none.
std::string_view prefix_of(std::string_view name);

enum class NameSet { Word, Relationships };

// A part's tree with the names of the namespaces the sanitizer reads written
// under the prefixes it matches ("w:author"; no prefix for relationships),
// whatever prefixes the part itself declares for them; names of other
// namespaces that the part writes with one of those prefixes are set aside
// (they match nothing) until the tree is written back.
struct NamedPart {
    XmlElement root;
    NameSet set = NameSet::Word;
    // Each prefix read, with the namespace it stands for in this part.
    std::vector<std::pair<std::string, std::string>> namespaces{};
    // Why the cleaned tree cannot be written back (two namespaces read as
    // one); empty when it can.
    std::string problem{};
};

NamedPart read_names(XmlElement root, std::string_view part_name, NameSet set);
// Gives a tree read by read_names prefixes of its own back, or fails where a
// name would lose its namespace.
Status restore_names(XmlElement& root, const NamedPart& named);
// read_xml_part, then read_names.
Result<NamedPart> read_named_part(const Package& package, std::string_view part_name, NameSet set);

// ---- Parts found by what they are ----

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

// ---- Steps added to the ones above ----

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
// Removes the metadata of SVG pictures: editors' elements and attributes of
// other namespaces, RDF metadata and comments.
void clean_svg_pictures(SanitizeRun& run);

// Reads every part of the document once before the part pass: the names
// fields and links use, the fonts in use, the styles that hide text, and
// so the new names of bookmarks, building blocks and styles.
Status survey_parts(SanitizeRun& run);
// One part's names that no reader sees, its stale text-box copies, and the
// hidden text and kept content it tells (with the survey's findings).
void clean_places(XmlElement& root, std::string_view part_name, SanitizeRun& run);
// Links that may name a person (mail, a user's page, an intranet server).
void tell_personal_links(SanitizeRun& run, std::string_view source, const std::vector<Relationship>& relationships);
// Pictures whose part names are not Word's "imageN" get one, with every
// relationship and content type that names them.
Status rename_media_parts(SanitizeRun& run);
// Customer data (word/customData/) that add-ins keep about the document.
Status remove_customer_data(SanitizeRun& run);

// Existing parts that internal relationships of any part reach by a type
// ending with one of the suffixes, in package order.
std::vector<std::string> targets_of_types(const Package& package, std::span<const std::string_view> suffixes);

// One warning for each part that is a document of its own and keeps its
// metadata: macros, ActiveX control data, embedded files and
// alternative-format chunks, by part name.
std::vector<std::string> kept_document_warnings(const Package& package);

// Whether the part holds XML, by its name or its content type.
bool is_xml_part(const ContentTypes& types, std::string_view name);

// A field of a story part: its instruction and the result it shows.
struct FieldSeen {
    std::string instruction;
    std::string result;
};
std::vector<FieldSeen> fields_of(const XmlElement& root);
// The arguments of an instruction, quoted ones unquoted; the first is the field's kind.
std::vector<std::string> field_words(std::string_view instruction);

// True when the name is one of the names.
bool contains_name(std::span<const std::string_view> names, std::string_view name);

}  // namespace vantorel
