#pragma once
// Office packages (.docx, .pptx, .xlsx): the ZIP archive's entries as named
// parts with their uncompressed bytes, but for the parts of a file that no
// step reads (pictures, media, embedded objects, fonts), which stay in the
// file until they are read or copied as they are stored into what is
// written. Every read and write of a package goes through here; only this
// module touches the ZIP format.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "office/package/zip.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// One entry of a package.
struct Part {
    // The ZIP entry name ("word/document.xml", "[Content_Types].xml"), never
    // with a leading "/"; compared byte-exactly.
    std::string name;
    // The entry's uncompressed bytes (any bytes, not necessarily text); empty
    // while only `stored` holds them (see part_bytes).
    std::string data;
    // The part as a ZIP entry stores it, written as it is: for a part of a
    // file that no step has read, the entry in that file, whose bytes `data`
    // does not hold; for a part compressed before it is written
    // (compressed_parts), the compressed form of `data`. Shared by the copies
    // of the part. Bytes that change drop it: put_part does.
    std::shared_ptr<const StoredEntry> stored{};

    // Same name and same bytes, those of parts that stay in their files read
    // to be compared unless they are the same entry (a part that cannot be
    // read equals only itself).
    bool operator==(const Part& other) const;
};

// The parts in archive order, which is also the order in which they are
// written (after "[Content_Types].xml"). A plain value: copied whole, the
// stored entries of its parts shared.
struct Package {
    std::vector<Part> parts;
    // The file the package was read from, which the errors of its parts
    // name; empty for a package built in memory.
    std::string source{};
    // Whether its XML parts are held to the reader's budgets (bytes of a
    // part, xml_element_limit) when parsed. Those of a file are, so that a
    // small hostile file cannot cost gigabytes. A package we built ourselves,
    // such as a redline read back for its report, is not: it holds only what
    // we wrote from inputs within the budgets, which can be several times
    // what one input may hold, and its memory is spent already.
    bool budgeted = true;

    // Equal parts make equal packages, wherever they came from.
    bool operator==(const Package& other) const { return parts == other.parts; }
};

// Gives a package read without root relationships ("_rels/.rels", its
// main part found by its name) one to its main part: no Office program
// opens a package without. A package with them, or without a main part,
// is left as it is.
void add_missing_root_relationships(Package& package);

// The time stamp of each entry of a ZIP archive, by part name (the first
// entry of a name counts, as in read_package).
using PartTimes = std::map<std::string, DosTime, std::less<>>;

// The package marked as one we built ourselves (see Package::budgeted).
void mark_built_here(Package& package);

enum class DocumentKind { Word, PowerPoint };

// "Word document" or "PowerPoint presentation".
std::string_view document_kind_name(DocumentKind kind);

// The standard names of the main parts.
inline constexpr std::string_view word_main_part = "word/document.xml";
inline constexpr std::string_view powerpoint_main_part = "ppt/presentation.xml";

// The part that holds a package's document, and what kind of document it is.
struct MainPart {
    std::string name;  // "word/document.xml", "ppt/presentation.xml", or another name
    DocumentKind kind = DocumentKind::Word;

    bool operator==(const MainPart&) const = default;
};

// The main part: the existing target of the package's office-document
// relationship ("_rels/.rels"), of the kind its content type gives (or its
// standard name, when the content types say nothing); without such a
// relationship, "word/document.xml" when present, else "ppt/presentation.xml".
// None when the package has neither. Every reader finds the document here.
std::optional<MainPart> main_part(const Package& package);

// The part name a target points to, resolved against the source part's
// folder ("/"-prefixed targets from the package root; an empty source is the
// package root). Used as plain text: no percent-decoding, no fragment
// removal; ".." stops at the root.
std::string resolve_part_target(std::string_view source_part_name, std::string_view target);

// The package of a file, read as read_package reads bytes, but for the
// parts that no step needs to read: any that is no XML by its name (.xml,
// .rels, .vml, .svg) or its content type, nor the main part, nor compressed
// with Zstandard (which no Office program reads) stays in the file as its
// entry stores it (Part::stored), held open, and is neither inflated nor
// counted in the budgets of what is read (kZipTotalLimit, kZipEntryLimit).
// A file larger than a document may be (kDocumentFileLimit) is refused
// from its size. Errors: "cannot read {path}" (cause: the operating
// system's error, or "the file is {size} bytes, larger than a document may
// be ({limit} bytes, {GiB} GiB)"), or "cannot open {path}" above the chain
// of read_package.
Result<Package> open_package(const std::filesystem::path& path);

// A document's file read whole, unless it is larger than a file read whole
// may be (kWholeFileLimit): a large file is refused from its size, not read
// first. Errors: "cannot read {path}" above the system's error or "the file
// is {size} bytes, larger than a document read whole may be ({limit}
// bytes, {MiB} MiB)".
Result<std::string> read_document_file(const std::filesystem::path& path);

// The parts of a ZIP archive in central-directory order, every one read,
// folder entries skipped; the content types part is held as "[Content_Types].xml"
// whatever the case of its entry's name. Errors: "not a zip archive" (cause: the ZIP reader's error), an
// entry's read error as it stands, "the package has two parts named {name}"
// (with " and {other name}, which differ only in case" when they differ in
// ASCII case alone), or "not a Word document or PowerPoint presentation:
// missing word/document.xml and ppt/presentation.xml".
Result<Package> read_package(std::string_view bytes);

// Whether the part's bytes are in `data`: those of a part read, made or
// compressed before it is written, not of one that stays in its file.
bool part_held(const Part& part);

// The part's bytes: a view of `data`, or of `scratch` filled with those of
// its stored entry, inflated and checked by their CRC-32 within the limit
// of one entry read (kZipEntryLimit). Errors: those of inflating the entry,
// below "cannot open {source}" for a package read from a file.
Result<std::string_view> part_bytes(const Package& package, const Part& part, std::string& scratch);

// A part's stored entry made ahead of its writing, by the part's place.
struct StoredPart {
    std::size_t index = 0;
    std::shared_ptr<const StoredEntry> stored;
};

// Each held part without a stored entry compressed as package_bytes would
// compress it, the package only read (so another thread may read it at the
// same time). Errors: those of compressing.
Result<std::vector<StoredPart>> compressed_parts(const Package& package);

// Gives each part its stored entry made by compressed_parts, so that writing
// the package copies it; the package must be as it was then (a part whose
// size no longer matches keeps none).
void keep_compressed_parts(Package& package, std::vector<StoredPart> parts);

// package_bytes written as they are made through a temporary file in the
// path's folder renamed over the path, so that an interrupted save leaves
// the old file whole; parts that stay in their files are copied from them
// piece by piece, so that no part costs more memory than a piece. Errors:
// package_bytes's, or "cannot write {path}" (cause: the operating system's
// error, or the read error of a part's file).
Status save_package(const Package& package, const std::filesystem::path& path);

// The archive package_bytes makes (with `times` when given, as the second
// form does), handed to the sink as it is written.
Status write_package(const Package& package, const PartTimes* times, const ZipSink& sink);

// The ZIP archive: "[Content_Types].xml" first, then the other parts in
// package order, each Deflate level 6 with one shared time stamp (now, UTC).
// A part whose name differs from "[Content_Types].xml" only in case is
// that part, written under that name, and never beside one of the exact
// name (which wins), so that the archive holds exactly one. A package
// without either, which no Office program opens, is written with the one
// read_content_types gives it.
Result<std::string> package_bytes(const Package& package);

// The package's "[Content_Types].xml" (in any case) parsed; for a package without it, the
// content types of the parts it holds: a Default for each extension (known
// media types, else application/octet-stream) and an Override for each part
// that a relationship of a known type reaches. Errors: those of
// read_xml_part.
Result<XmlElement> read_content_types(const Package& package);

// The times of an archive's entries (PartTimes). Errors: "not a zip
// archive" (cause: the ZIP reader's error).
Result<PartTimes> read_part_times(std::string_view bytes);

// package_bytes with each part stamped with its time in `times`, and a part
// that has none there with 1980-01-01 00:00, the earliest time ZIP holds, so
// that rewriting a package adds no time of its own.
Result<std::string> package_bytes(const Package& package, const PartTimes& times);

// True when a part has exactly this name.
bool has_part(const Package& package, std::string_view name);

// The first part with exactly this name, or null.
const Part* find_part(const Package& package, std::string_view name);
Part* find_part(Package& package, std::string_view name);

// Replaces the data of the first part of this name where it stands (its
// stored entry dropped), else appends a new part at the end.
void put_part(Package& package, std::string_view name, std::string data);
// The same with a part whole, its stored entry kept (a part copied from
// another package).
void put_part(Package& package, Part part);

// The two parts' bytes are the same as far as told without reading them:
// held bytes are compared, stored ones are the same entry.
bool same_part_bytes(const Part& a, const Part& b);

// The part's root element, its namespaces under their usual prefixes
// (use_usual_prefixes), a part in UTF-16 read as such. Errors: "package has
// no part {name}", "{name} is not UTF-8" (cause: the decoding error),
// "cannot parse {name}" (cause: the parse error), below "cannot open
// {source}" for a package read from a file.
Result<XmlElement> read_xml_part(const Package& package, std::string_view name);

// The same with the prefixes as written, for a tree written back where
// nothing else changes (a cleaned part keeps its prefixes).
Result<XmlElement> read_xml_part_as_written(const Package& package, std::string_view name);

// The same, with the children of the root's first child element named
// `element` handed to `take` as parse_xml_streaming hands them, and not
// kept in the root.
Result<XmlElement> read_xml_part_streaming(const Package& package, std::string_view name, std::string_view element,
                                           const std::function<void(XmlNode&)>& take);

// Stores the element as an XML part: the 55-byte declaration and CR LF,
// then the element with no white space added. `expected_size` is room
// taken for the text up front (its size where known, as that of the part
// it replaces); more is taken as needed.
void write_xml_part(Package& package, std::string_view name, const XmlElement& element,
                    std::size_t expected_size = 64 * 1024);

// Succeeds for a Word document (main_part of kind Word). Errors: "{subject} works on Word documents,
// and this is a PowerPoint presentation", "not a Word document: missing
// word/document.xml".
Status require_word_document(const Package& package, std::string_view subject);

// The kind of a file, read from its ZIP central directory and the two small
// parts that name the main part, without reading the rest. Errors:
// "cannot read {path}" (cause: the operating system's error),
// "cannot open {path}: not a zip archive" (cause: the ZIP reader's error),
// "cannot open {path}" above the refusal of two parts of one name (as
// read_package refuses them),
// "cannot open {path}: not a Word document or PowerPoint presentation".
Result<DocumentKind> document_kind_of_file(const std::filesystem::path& path);

// Whether the file is a ZIP archive holding a workbook part
// (xl/workbook.xml), read from its central directory alone.
bool is_spreadsheet_file(const std::filesystem::path& path);

// Whether the file is a Word document, as document_kind_of_file tells it.
bool is_word_document_file(const std::filesystem::path& path);

// The kind a file's name claims: ".docx" Word, ".pptx" PowerPoint, ignoring
// ASCII case; none for any other extension or none at all.
std::optional<DocumentKind> document_kind_by_name(const std::filesystem::path& path);

// document_kind_of_file for a file no larger than a document may be (as
// read_document_file, which every command reads documents with, refuses
// it), and a file named .docx or .pptx must be of that kind, or every
// comparison of it fails. Errors: read_document_file's "cannot read {path}"
// above "the file is {size} bytes, larger than a document may be ({limit}
// bytes, {MiB} MiB)", those of document_kind_of_file, "cannot open {path}:
// a PowerPoint presentation named as a Word document" and the reverse.
Result<DocumentKind> document_file_kind(const std::filesystem::path& path);

// SipHash-1-3 (zero key) over the byte count as 8 little-endian bytes
// followed by the bytes: a stable content key, equal across runs and machines.
std::uint64_t hash_bytes(std::string_view bytes);
std::uint64_t hash_bytes(std::span<const std::uint8_t> bytes);

// The content key of a stored part whose bytes cannot be read (damaged,
// or past the limit of one entry read): the hash of a text naming its
// entry's method, CRC-32 and sizes, equal to the key of a part stored alike.
std::uint64_t unreadable_part_hash(const StoredEntry& stored);

}  // namespace vantorel
