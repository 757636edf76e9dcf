#include "office/package/package.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <limits>
#include <ranges>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <variant>

#include <fmt/format.h>

#include "office/package/code_page.h"
#include "office/package/zip.h"
#include "support/base/file.h"
#include "support/base/siphash.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/xml/namespaces.h"

namespace vantorel {
namespace {

constexpr std::string_view kWordPart = word_main_part;
constexpr std::string_view kPowerPointPart = powerpoint_main_part;
constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
// The most a part that names the main part may expand to when a file is
// only looked at: both are a few hundred bytes in real packages.
constexpr std::uint64_t kSmallPartLimit = std::uint64_t{1} << 20;
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

bool is_folder_entry(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

std::string part_name_of(const std::string& raw) {
    if (is_valid_utf8(raw)) return raw;
    return cp437_to_utf8(raw);
}

// "[Content_Types].xml" in any case: part names ignore ASCII case, and a
// package may come with "[content_types].xml". A package read holds it
// under the one name, so that every reader and writer of the part finds it
// and no package is written with two of them.
bool is_content_types_name(std::string_view name) { return equal_ignoring_ascii_case(name, kContentTypesPart); }

// The part of that exact name, else the first whose name differs from it
// only in case; none when the package has neither.
const Part* content_types_part(const Package& package) {
    if (const Part* exact = find_part(package, kContentTypesPart)) return exact;
    for (const Part& part : package.parts)
        if (is_content_types_name(part.name)) return &part;
    return nullptr;
}

constexpr std::string_view kRootRelationshipsPart = "_rels/.rels";
// The office-document relationship type, transitional and strict.
constexpr std::string_view kOfficeDocumentTypes[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
};

std::optional<XmlElement> parse_if_present(std::optional<std::string_view> bytes) {
    if (!bytes) return std::nullopt;
    Result<std::optional<std::string>> utf16 = utf16_part_as_utf8(*bytes);
    if (!utf16) return std::nullopt;
    const std::string_view text = *utf16 ? std::string_view(**utf16) : *bytes;
    if (!is_valid_utf8(text)) return std::nullopt;
    Result<XmlElement> root = parse_xml(text);
    if (!root) return std::nullopt;
    use_usual_prefixes(*root);
    return std::move(*root);
}

// The content type "[Content_Types].xml" gives a part: its Override, else the
// Default of its extension (both compared without regard to ASCII case, as
// part names are).
std::optional<std::string_view> content_type_of(const XmlElement& types, std::string_view part) {
    for (const XmlNode& node : types.children) {
        const XmlElement* entry = node.as_element();
        if (!entry || entry->name != "Override") continue;
        std::string_view name = attr(*entry, "PartName").value_or("");
        if (name.starts_with('/')) name.remove_prefix(1);
        if (equal_ignoring_ascii_case(name, part)) return attr(*entry, "ContentType");
    }
    const std::size_t dot = part.rfind('.');
    if (dot == std::string_view::npos || part.find('/', dot) != std::string_view::npos) return std::nullopt;
    for (const XmlNode& node : types.children) {
        const XmlElement* entry = node.as_element();
        if (entry && entry->name == "Default" &&
            equal_ignoring_ascii_case(attr(*entry, "Extension").value_or(""), part.substr(dot + 1)))
            return attr(*entry, "ContentType");
    }
    return std::nullopt;
}

std::optional<DocumentKind> kind_of_content_type(std::string_view type) {
    if (!type.ends_with(".main+xml")) return std::nullopt;
    if (type.starts_with("application/vnd.openxmlformats-officedocument.wordprocessingml.") ||
        type.starts_with("application/vnd.ms-word."))
        return DocumentKind::Word;
    if (type.starts_with("application/vnd.openxmlformats-officedocument.presentationml.") ||
        type.starts_with("application/vnd.ms-powerpoint."))
        return DocumentKind::PowerPoint;
    return std::nullopt;
}

// The main part from what a package holds: a test for a part's presence and
// the two small parts that name it, when present.
template <class HasPart>
std::optional<MainPart> locate_main_part(const HasPart& has, std::optional<std::string_view> root_relationships,
                                         std::optional<std::string_view> content_types) {
    if (const std::optional<XmlElement> rels = parse_if_present(root_relationships)) {
        const std::optional<XmlElement> types = parse_if_present(content_types);
        for (const XmlNode& node : rels->children) {
            const XmlElement* relationship = node.as_element();
            if (!relationship || relationship->name != "Relationship") continue;
            const std::string_view type = attr(*relationship, "Type").value_or("");
            if (std::ranges::find(kOfficeDocumentTypes, type) == std::end(kOfficeDocumentTypes)) continue;
            if (attr(*relationship, "TargetMode") == "External") continue;
            std::string name = resolve_part_target("", attr(*relationship, "Target").value_or(""));
            if (!has(name)) continue;
            std::optional<DocumentKind> kind;
            if (types)
                if (const std::optional<std::string_view> content_type = content_type_of(*types, name))
                    kind = kind_of_content_type(*content_type);
            if (!kind && name == kWordPart) kind = DocumentKind::Word;
            if (!kind && name == kPowerPointPart) kind = DocumentKind::PowerPoint;
            if (kind) return MainPart{std::move(name), *kind};
            break;
        }
    }
    if (has(kWordPart)) return MainPart{std::string(kWordPart), DocumentKind::Word};
    if (has(kPowerPointPart)) return MainPart{std::string(kPowerPointPart), DocumentKind::PowerPoint};
    return std::nullopt;
}

// Parts that are read as XML by their name; others (pictures, embedded
// files) are only copied.
bool is_xml_part_name(std::string_view name) {
    const auto ends_with = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               equal_ignoring_ascii_case(name.substr(name.size() - suffix.size()), suffix);
    };
    return ends_with(".xml") || ends_with(".rels");
}

// A part name as readers take it: "\\" read as "/", empty and "." segments
// dropped, ASCII case folded (part names ignore it). None for a name no
// part may have: one that climbs out of the package (".."), starts at a
// root ("/", "\\" or a drive "C:"), or holds NUL or another control
// character; unpacked by a reader such a name writes outside its folder or
// shows another name than the one read.
struct NameProblem {
    std::string text;
};

std::variant<std::string, NameProblem> part_name_key(std::string_view name) {
    const std::string shown = lossy_utf8(name);
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return NameProblem{"the package has a part whose name holds a control character"};
    if (name.starts_with('/') || name.starts_with('\\') ||
        (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))))
        return NameProblem{fmt::format("the package has a part named {} that starts at a root", shown)};
    std::string key;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment == "..")
            return NameProblem{fmt::format("the package has a part named {} that climbs out of the package", shown)};
        if (!segment.empty() && segment != ".") {
            if (!key.empty()) key += '/';
            for (char c : segment) key += ascii_lower(c);
        }
        start = end + 1;
    }
    return key;
}

// Two entries of one name, or of names that readers take for one part
// (equal but for ASCII case, "\\" for "/", repeated or "." segments), are
// refused: readers differ on which of them is the part (we took the first,
// LibreOffice and Python's zipfile the last), so a document could show one
// text to a comparison and another to its reader. A name no part may have
// (part_name_key) is refused too, so that it is never copied into a
// package we write. `names` are the part names of the entries, folder
// entries left out.
template <class Names>
Status check_distinct_part_names(const Names& names) {
    std::unordered_map<std::string, std::string_view> seen;
    for (std::string_view name : names) {
        std::variant<std::string, NameProblem> key = part_name_key(name);
        if (const NameProblem* problem = std::get_if<NameProblem>(&key)) return fail(problem->text);
        const auto [at, added] = seen.emplace(std::get<std::string>(std::move(key)), name);
        if (added) continue;
        if (at->second == name) return fail(fmt::format("the package has two parts named {}", lossy_utf8(name)));
        if (equal_ignoring_ascii_case(at->second, name))
            return fail(fmt::format("the package has two parts named {} and {}, which differ only in case",
                                    lossy_utf8(at->second), lossy_utf8(name)));
        return fail(fmt::format("the package has two parts named {} and {}, which name the same part",
                                lossy_utf8(at->second), lossy_utf8(name)));
    }
    return {};
}

Status check_xml_part_size(std::string_view name, std::uint64_t size) {
    if (size <= kXmlPartLimit) return {};
    return fail(
        fmt::format("{} holds {} bytes of XML, past the limit of {} bytes", lossy_utf8(name), size, kXmlPartLimit));
}

}  // namespace

std::string_view document_kind_name(DocumentKind kind) {
    return kind == DocumentKind::Word ? "Word document" : "PowerPoint presentation";
}

std::optional<MainPart> main_part(const Package& package) {
    const auto data_of = [&](std::string_view name) -> std::optional<std::string_view> {
        const Part* part = find_part(package, name);
        if (!part) return std::nullopt;
        return std::string_view(part->data);
    };
    const Part* types = content_types_part(package);
    return locate_main_part([&](std::string_view name) { return has_part(package, name); },
                            data_of(kRootRelationshipsPart),
                            types ? std::optional<std::string_view>(types->data) : std::nullopt);
}

std::string resolve_part_target(std::string_view source_part_name, std::string_view target) {
    if (target.starts_with('/')) return std::string(target.substr(1));

    std::vector<std::string_view> segments;
    std::size_t slash = source_part_name.rfind('/');
    if (slash != std::string_view::npos) {
        std::string_view folder = source_part_name.substr(0, slash);
        // Every segment of the folder is kept, empty ones included.
        while (true) {
            std::size_t next = folder.find('/');
            segments.push_back(folder.substr(0, next));
            if (next == std::string_view::npos) break;
            folder.remove_prefix(next + 1);
        }
    }

    while (true) {
        std::size_t next = target.find('/');
        std::string_view segment = target.substr(0, next);
        if (segment.empty() || segment == ".") {
            // skipped
        } else if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else {
            segments.push_back(segment);
        }
        if (next == std::string_view::npos) break;
        target.remove_prefix(next + 1);
    }

    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i) out += '/';
        out += segments[i];
    }
    return out;
}

namespace {

// An entry that becomes a part: only the first entry of a repeated name.
struct WantedEntry {
    const ZipEntry* entry;
    std::string name;
    bool read = true;  // inflated now; else it stays in its file
};

// The entries of the directory that become parts, their names checked.
Result<std::vector<WantedEntry>> wanted_entries(const std::vector<ZipEntry>& entries) {
    std::vector<WantedEntry> wanted;
    for (const ZipEntry& entry : entries) {
        VANTOREL_TRY(check_zip_entry(entry));
        if (is_folder_entry(entry.name)) continue;
        wanted.push_back({&entry, part_name_of(entry.name)});
    }
    VANTOREL_TRY(check_distinct_part_names(wanted | std::views::transform(&WantedEntry::name)));
    for (WantedEntry& named : wanted)
        if (is_content_types_name(named.name)) named.name = std::string(kContentTypesPart);
    return wanted;
}

// The entries read are held to the budgets on their declared sizes before
// any is inflated, so that a refused archive costs nothing.
Status check_read_budgets(const std::vector<WantedEntry>& wanted) {
    std::uint64_t declared = 0;
    for (const WantedEntry& named : wanted) {
        if (!named.read) continue;
        const ZipEntry& entry = *named.entry;
        if (auto s = check_zip_entry_limits(entry, ZipLimits{}, declared); !s) return fail(std::move(s.error()));
        if (is_xml_part_name(named.name)) VANTOREL_TRY(check_xml_part_size(named.name, entry.uncompressed_size));
        declared += entry.uncompressed_size;
    }
    return {};
}

Status check_main_part(const Package& package) {
    if (main_part(package)) return {};
    return fail(
        fmt::format("not a Word document or PowerPoint presentation: missing {} and {}", kWordPart, kPowerPointPart));
}

// A name that says its part is XML, which some step reads.
bool xml_by_name(std::string_view name) {
    const auto ends_with = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               equal_ignoring_ascii_case(name.substr(name.size() - suffix.size()), suffix);
    };
    return is_xml_part_name(name) || ends_with(".vml") || ends_with(".svg");
}

bool xml_content_type(std::string_view type) {
    return type.ends_with("+xml") || equal_ignoring_ascii_case(type, "application/xml") ||
           equal_ignoring_ascii_case(type, "text/xml");
}

// The package of an archive in a file: the parts some step reads inflated,
// the others kept as stored entries of `archive`.
Result<Package> read_package_in_place(const std::shared_ptr<const ArchiveBytes>& archive) {
    ArchiveZipSource source(archive);
    auto entries = read_zip_directory(source);
    if (!entries) return fail(std::move(entries.error()).context("not a zip archive"));
    VANTOREL_ASSIGN_OR_RETURN(auto wanted, wanted_entries(*entries));
    const auto read_entry = [&](const ZipEntry& entry) -> Result<std::string> {
        Result<StoredEntry> stored = stored_entry(archive, entry);
        if (!stored) return fail(std::move(stored.error()));
        return inflate_stored(*stored, entry.name);
    };
    // The two small parts that name the main part and the parts' content
    // types are read first: they tell which parts are XML.
    std::vector<std::optional<std::string>> data(wanted.size());
    const auto small_part = [&](std::string_view name) -> Result<std::optional<std::string_view>> {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if ((wanted)[i].name != name) continue;
            const ZipEntry& entry = *(wanted)[i].entry;
            if (auto s = check_zip_entry_limits(entry, ZipLimits{}, 0); !s) return fail(std::move(s.error()));
            VANTOREL_TRY(check_xml_part_size(name, entry.uncompressed_size));
            Result<std::string> read = read_entry(entry);
            if (!read) return fail(std::move(read.error()));
            data[i] = std::move(*read);
            return std::optional<std::string_view>(*data[i]);
        }
        return std::optional<std::string_view>();
    };
    Result<std::optional<std::string_view>> types_data = small_part(kContentTypesPart);
    if (!types_data) return fail(std::move(types_data.error()));
    Result<std::optional<std::string_view>> rels_data = small_part(kRootRelationshipsPart);
    if (!rels_data) return fail(std::move(rels_data.error()));
    const std::optional<XmlElement> types = parse_if_present(*types_data);
    const std::optional<MainPart> main = locate_main_part(
        [&](std::string_view name) {
            return std::ranges::any_of(wanted, [&](const WantedEntry& named) { return named.name == name; });
        },
        *rels_data, *types_data);
    for (WantedEntry& named : wanted) {
        const std::optional<std::string_view> type =
            types ? content_type_of(*types, named.name) : std::optional<std::string_view>();
        named.read = xml_by_name(named.name) || (type && xml_content_type(*type)) ||
                     (main && main->name == named.name) || named.entry->method == kZipZstd;
    }
    VANTOREL_TRY(check_read_budgets(wanted));
    Package package;
    package.parts.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        WantedEntry& named = (wanted)[i];
        Part part{std::move(named.name), {}};
        if (data[i]) {
            part.data = std::move(*data[i]);
        } else if (named.read) {
            Result<std::string> read = read_entry(*named.entry);
            if (!read) return fail(std::move(read.error()));
            part.data = std::move(*read);
        } else {
            Result<StoredEntry> stored = stored_entry(archive, *named.entry);
            if (!stored) return fail(std::move(stored.error()));
            part.stored = std::make_shared<const StoredEntry>(std::move(*stored));
        }
        package.parts.push_back(std::move(part));
    }
    VANTOREL_TRY(check_main_part(package));
    return package;
}

}  // namespace

Result<Package> read_package(std::string_view bytes) {
    auto reader = ZipReader::open(bytes);
    if (!reader) return fail(std::move(reader.error()).context("not a zip archive"));
    VANTOREL_ASSIGN_OR_RETURN(auto wanted, wanted_entries(reader->entries()));
    VANTOREL_TRY(check_read_budgets(wanted));
    Package package;
    package.parts.reserve(wanted.size());
    for (WantedEntry& named : wanted) {
        VANTOREL_ASSIGN_OR_RETURN(auto data, reader->read(*named.entry));
        package.parts.push_back(Part{std::move(named.name), std::move(data)});
    }
    VANTOREL_TRY(check_main_part(package));
    return package;
}

namespace {

// A file larger than `limit` is refused from its size, before anything of
// it is read; `larger_than` says what it is larger than.
Status check_file_size(const std::filesystem::path& path, std::uint64_t limit, std::string_view larger_than,
                       std::string_view unit, int shift) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::is_regular_file(status))
        if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > limit)
            return fail(Error(fmt::format("the file is {} bytes, larger than {} ({} bytes, {} {})", size, larger_than,
                                          limit, limit >> shift, unit))
                            .context(fmt::format("cannot read {}", display_path(path))));
    return {};
}

Status check_document_file_size(const std::filesystem::path& path) {
    return check_file_size(path, kDocumentFileLimit, "a document may be", "GiB", 30);
}

}  // namespace

Result<std::string> read_document_file(const std::filesystem::path& path) {
    VANTOREL_TRY(check_file_size(path, kWholeFileLimit, "a document read whole may be", "MiB", 20));
    return path_read_context(read_file(path, kWholeFileLimit), path);
}

Result<Package> open_package(const std::filesystem::path& path) {
    VANTOREL_TRY(check_document_file_size(path));
    auto archive = open_archive_file(path);
    if (!archive) return fail(std::move(archive.error()).context(fmt::format("cannot read {}", display_path(path))));
    auto package = with_context(read_package_in_place(*archive), fmt::format("cannot open {}", display_path(path)));
    if (package) package->source = display_path(path);
    return package;
}

namespace {

constexpr std::string_view kWordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// The content type of a Word document's part by the last segment of the
// type of the relationship that reaches it (transitional, strict and
// Microsoft's own relationship types alike).
std::optional<std::string> word_part_content_type(std::string_view relationship) {
    const std::string_view kind = relationship.substr(relationship.rfind('/') + 1);
    static constexpr std::pair<std::string_view, std::string_view> wordprocessing[] = {
        {"styles", "styles+xml"},
        {"numbering", "numbering+xml"},
        {"settings", "settings+xml"},
        {"webSettings", "webSettings+xml"},
        {"fontTable", "fontTable+xml"},
        {"footnotes", "footnotes+xml"},
        {"endnotes", "endnotes+xml"},
        {"comments", "comments+xml"},
        {"commentsExtended", "commentsExtended+xml"},
        {"commentsIds", "commentsIds+xml"},
        {"commentsExtensible", "commentsExtensible+xml"},
        {"people", "people+xml"},
        {"header", "header+xml"},
        {"footer", "footer+xml"},
        {"glossaryDocument", "document.glossary+xml"},
    };
    for (const auto& [name, type] : wordprocessing)
        if (kind == name) return std::string(kWordTypes) + std::string(type);
    static constexpr std::pair<std::string_view, std::string_view> others[] = {
        {"stylesWithEffects", "application/vnd.ms-word.stylesWithEffects+xml"},
        {"theme", "application/vnd.openxmlformats-officedocument.theme+xml"},
        {"customXmlProps", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"},
        {"core-properties", "application/vnd.openxmlformats-package.core-properties+xml"},
        {"extended-properties", "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
        {"custom-properties", "application/vnd.openxmlformats-officedocument.custom-properties+xml"},
    };
    for (const auto& [name, type] : others)
        if (kind == name) return std::string(type);
    return std::nullopt;
}

// The content type of a part that no relationship types, by its extension.
std::string_view extension_content_type(std::string_view extension) {
    static constexpr std::pair<std::string_view, std::string_view> known[] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"},
        {"svg", "image/svg+xml"},
        {"wdp", "image/vnd.ms-photo"},
        {"bin", "application/vnd.openxmlformats-officedocument.oleObject"},
        {"odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"mp4", "video/mp4"},
    };
    for (const auto& [name, type] : known)
        if (equal_ignoring_ascii_case(extension, name)) return type;
    return "application/octet-stream";
}

// The source part of a relationships part ("word/_rels/document.xml.rels"
// is of "word/document.xml", "_rels/.rels" of the package); none for a name
// of another form.
std::optional<std::string> relationships_source(std::string_view rels) {
    if (!rels.ends_with(".rels")) return std::nullopt;
    rels.remove_suffix(5);
    const std::size_t slash = rels.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : rels.substr(0, slash);
    const std::string_view file = slash == std::string_view::npos ? rels : rels.substr(slash + 1);
    if (folder != "_rels" && !folder.ends_with("/_rels")) return std::nullopt;
    std::string source(folder.substr(0, folder.size() - 5));
    source += file;
    return source;
}

// The content types of a package that lacks them: a Default for the
// extension of every part, and an Override for every part a relationship
// of a known type reaches (the main part's by the document's kind).
XmlElement default_content_types(const Package& package) {
    XmlElement types("Types");
    types.attributes.push_back({"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"});
    std::vector<std::string> extensions;
    for (std::string_view extension : {std::string_view("rels"), std::string_view("xml")})
        extensions.emplace_back(extension);
    for (const Part& part : package.parts) {
        const std::size_t dot = part.name.rfind('.');
        if (dot == std::string::npos || part.name.find('/', dot) != std::string::npos) continue;
        std::string extension = part.name.substr(dot + 1);
        for (char& c : extension) c = ascii_lower(c);
        if (!extension.empty() && std::ranges::find(extensions, extension) == extensions.end())
            extensions.push_back(std::move(extension));
    }
    for (const std::string& extension : extensions)
        push_child(types, with_attr(with_attr(XmlElement("Default"), "Extension", extension), "ContentType",
                                    extension_content_type(extension)));

    const std::optional<MainPart> main = main_part(package);
    std::vector<std::string> typed;
    for (const Part& rels : package.parts) {
        const std::optional<std::string> source = relationships_source(rels.name);
        if (!source) continue;
        const std::optional<XmlElement> root = parse_if_present(rels.data);
        if (!root) continue;
        for (const XmlNode& node : root->children) {
            const XmlElement* relationship = node.as_element();
            if (!relationship || relationship->name != "Relationship") continue;
            if (attr(*relationship, "TargetMode") == "External") continue;
            const std::string target = resolve_part_target(*source, attr(*relationship, "Target").value_or(""));
            if (!has_part(package, target) || std::ranges::find(typed, target) != typed.end()) continue;
            std::optional<std::string> type;
            if (main && target == main->name)
                type = main->kind == DocumentKind::Word
                           ? std::string(kWordTypes) + "document.main+xml"
                           : std::string(
                                 "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml");
            else if (main && main->kind == DocumentKind::Word)
                type = word_part_content_type(attr(*relationship, "Type").value_or(""));
            if (!type) continue;
            push_child(types,
                       with_attr(with_attr(XmlElement("Override"), "PartName", "/" + target), "ContentType", *type));
            typed.push_back(target);
        }
    }
    return types;
}

// "[Content_Types].xml" first (the defaults for its parts when the package
// has none: without it no Office program opens the file), then the other
// parts in package order, each with the time `time_of` gives it; a part
// with a stored entry is copied as it is stored.
Status write_parts(ZipWriter& writer, const Package& package, const std::function<DosTime(const Part&)>& time_of) {
    const auto add = [&](std::string_view name, const Part& part) -> Status {
        if (part.stored) return writer.add_stored(name, *part.stored, time_of(part));
        return writer.add(name, part.data, time_of(part));
    };
    // One content types part, under its name whatever the case it came
    // with; of two (an exact one put over one that differs in case), the
    // exact one.
    if (const Part* types = content_types_part(package)) {
        VANTOREL_TRY(add(kContentTypesPart, *types));
    } else {
        Package made;
        write_xml_part(made, kContentTypesPart, default_content_types(package));
        VANTOREL_TRY(writer.add(kContentTypesPart, made.parts.front().data));
    }
    for (const Part& part : package.parts) {
        if (is_content_types_name(part.name)) continue;
        VANTOREL_TRY(add(part.name, part));
    }
    return {};
}

// The time of each part: that in `times`, else the earliest ZIP holds; or,
// without times, `now` for every part.
std::function<DosTime(const Part&)> part_time(const PartTimes* times, DosTime now) {
    if (!times) return [now](const Part&) { return now; };
    return [times](const Part& part) {
        const auto found = times->find(part.name);
        return found == times->end() ? dos_time_of(std::chrono::system_clock::time_point{}) : found->second;
    };
}

DosTime writer_time(const PartTimes* times) {
    return times ? dos_time_of(std::chrono::system_clock::time_point{}) : dos_time_of(std::chrono::system_clock::now());
}

}  // namespace

Result<XmlElement> read_content_types(const Package& package) {
    const Part* types = content_types_part(package);
    if (!types) return default_content_types(package);
    return read_xml_part(package, types->name);
}

Result<std::string> package_bytes(const Package& package) {
    const DosTime now = writer_time(nullptr);
    ZipWriter writer(now);
    VANTOREL_TRY(write_parts(writer, package, part_time(nullptr, now)));
    return writer.finish();
}

Result<PartTimes> read_part_times(std::string_view bytes) {
    auto reader = ZipReader::open(bytes);
    if (!reader) return fail(std::move(reader.error()).context("not a zip archive"));
    PartTimes times;
    for (const ZipEntry& entry : reader->entries())
        if (!is_folder_entry(entry.name)) {
            std::string name = part_name_of(entry.name);
            if (is_content_types_name(name)) name = std::string(kContentTypesPart);
            times.emplace(std::move(name), DosTime{entry.dos_time, entry.dos_date});
        }
    return times;
}

Result<std::string> package_bytes(const Package& package, const PartTimes& times) {
    ZipWriter writer(writer_time(&times));
    VANTOREL_TRY(write_parts(writer, package, part_time(&times, writer_time(&times))));
    return writer.finish();
}

Status write_package(const Package& package, const PartTimes* times, const ZipSink& sink) {
    const DosTime time = writer_time(times);
    ZipWriter writer(time, sink);
    if (Status s = write_parts(writer, package, part_time(times, time)); !s) return s;
    Result<std::string> rest = writer.finish();
    if (!rest) return fail(std::move(rest.error()));
    return {};
}

Status save_package(const Package& package, const std::filesystem::path& path) {
    return write_context(
        replace_file_streamed(path,
                              [&](const StreamedFile& file) { return write_package(package, nullptr, file.sink()); }),
        path);
}

bool Part::operator==(const Part& other) const {
    if (name != other.name) return false;
    if (same_part_bytes(*this, other)) return true;
    if (part_held(*this) && part_held(other)) return false;
    std::string mine, theirs;
    const Package none;
    const Result<std::string_view> a = part_bytes(none, *this, mine);
    const Result<std::string_view> b = part_bytes(none, other, theirs);
    return a && b && *a == *b;
}

bool same_part_bytes(const Part& a, const Part& b) {
    const bool held = part_held(a);
    if (held != part_held(b)) return false;
    if (held) return a.data == b.data;
    return *a.stored == *b.stored;
}

bool part_held(const Part& part) { return !part.stored || part.data.size() == part.stored->uncompressed_size; }

Result<std::string_view> part_bytes(const Package& package, const Part& part, std::string& scratch) {
    if (part_held(part)) return std::string_view(part.data);
    Result<std::string> read = inflate_stored(*part.stored, part.name);
    if (!read) {
        if (package.source.empty()) return fail(std::move(read.error()));
        return fail(std::move(read.error()).context(fmt::format("cannot open {}", package.source)));
    }
    scratch = std::move(*read);
    return std::string_view(scratch);
}

Result<std::vector<StoredPart>> compressed_parts(const Package& package) {
    std::vector<StoredPart> out;
    for (std::size_t i = 0; i < package.parts.size(); ++i) {
        const Part& part = package.parts[i];
        if (part.stored) continue;
        Result<StoredEntry> stored = deflate_to_stored(part.data);
        if (!stored) return fail(std::move(stored.error()).context(fmt::format("cannot compress {}", part.name)));
        out.push_back({i, std::make_shared<const StoredEntry>(std::move(*stored))});
    }
    return out;
}

void keep_compressed_parts(Package& package, std::vector<StoredPart> parts) {
    for (StoredPart& made : parts) {
        if (made.index >= package.parts.size()) continue;
        Part& part = package.parts[made.index];
        if (part.stored || part.data.size() != made.stored->uncompressed_size) continue;
        part.stored = std::move(made.stored);
    }
}

const Part* find_part(const Package& package, std::string_view name) {
    for (const Part& part : package.parts)
        if (part.name == name) return &part;
    return nullptr;
}

Part* find_part(Package& package, std::string_view name) {
    for (Part& part : package.parts)
        if (part.name == name) return &part;
    return nullptr;
}

bool has_part(const Package& package, std::string_view name) { return find_part(package, name) != nullptr; }

void put_part(Package& package, std::string_view name, std::string data) {
    if (Part* part = find_part(package, name)) {
        part->data = std::move(data);
        part->stored.reset();
        return;
    }
    package.parts.push_back(Part{std::string(name), std::move(data)});
}

void put_part(Package& package, Part part) {
    if (Part* found = find_part(package, part.name)) {
        *found = std::move(part);
        return;
    }
    package.parts.push_back(std::move(part));
}

void add_missing_root_relationships(Package& package) {
    if (find_part(package, kRootRelationshipsPart)) return;
    const std::optional<MainPart> main = main_part(package);
    if (!main) return;
    std::string target = "/";
    escape_attr_value(main->name, target);
    package.parts.push_back(
        Part{std::string(kRootRelationshipsPart),
             fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         "\n"
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="rId1" Type="{}" Target="{}"/></Relationships>)",
                         kOfficeDocumentTypes[0], target)});
}

void mark_built_here(Package& package) {
    package.source.clear();
    package.budgeted = false;
}

namespace {

// The part parsed by `parse`(text, element limit), with the part's checks
// and the contexts of its errors.
template <class Parse>
Result<XmlElement> parse_part(const Package& package, std::string_view name, const Parse& parse) {
    const Part* part = find_part(package, name);
    if (!part) return fail(fmt::format("package has no part {}", name));
    // A part that stays in its file is read for this parse alone.
    std::string read;
    Result<XmlElement> root = [&]() -> Result<XmlElement> {
        if (package.budgeted)
            if (auto s =
                    check_xml_part_size(name, part_held(*part) ? part->data.size() : part->stored->uncompressed_size);
                !s)
                return fail(std::move(s.error()));
        std::string_view bytes = part->data;
        if (!part_held(*part)) {
            Result<std::string> inflated = inflate_stored(*part->stored, part->name);
            if (!inflated) return fail(std::move(inflated.error()));
            read = std::move(*inflated);
            bytes = read;
        }
        // Word reads a part written in UTF-16 (a byte-order mark, or a
        // declaration in UTF-16): so does the package.
        Result<std::optional<std::string>> utf16 = utf16_part_as_utf8(bytes);
        if (!utf16) return fail(std::move(utf16.error()).context(fmt::format("{} is not UTF-8", name)));
        const std::string_view text = *utf16 ? std::string_view(**utf16) : bytes;
        const std::size_t valid = valid_utf8_prefix(text);
        if (valid != text.size())
            return fail(
                Error(fmt::format("invalid UTF-8 at byte {}", valid)).context(fmt::format("{} is not UTF-8", name)));
        const std::size_t limit = package.budgeted ? xml_element_limit : std::numeric_limits<std::size_t>::max();
        return with_context(parse(text, limit), fmt::format("cannot parse {}", name));
    }();
    // Of two documents compared, the one whose part fails is named.
    if (!root && !package.source.empty())
        return fail(std::move(root.error()).context(fmt::format("cannot open {}", package.source)));
    return root;
}

}  // namespace

Result<XmlElement> read_xml_part(const Package& package, std::string_view name) {
    Result<XmlElement> root = read_xml_part_as_written(package, name);
    // Every reader looks for the usual prefixes ("w:body"); a part that
    // binds its namespaces to others reads as though it used those.
    if (root) use_usual_prefixes(*root);
    return root;
}

Result<XmlElement> read_xml_part_as_written(const Package& package, std::string_view name) {
    return parse_part(package, name, [](std::string_view text, std::size_t limit) { return parse_xml(text, limit); });
}

Result<XmlElement> read_xml_part_streaming(const Package& package, std::string_view name, std::string_view element,
                                           const std::function<void(XmlNode&)>& take) {
    return parse_part(package, name, [&](std::string_view text, std::size_t limit) {
        return parse_xml_streaming(text, limit, element, take);
    });
}

void write_xml_part(Package& package, std::string_view name, const XmlElement& element, std::size_t expected_size) {
    std::string text;
    text.reserve(expected_size);
    text.append(kXmlDeclaration);
    write_xml(element, text);
    put_part(package, name, std::move(text));
}

Status require_word_document(const Package& package, std::string_view subject) {
    const std::optional<MainPart> main = main_part(package);
    if (main && main->kind == DocumentKind::Word) return {};
    if (main)
        return fail(fmt::format("{} works on Word documents, and this is a {}", subject,
                                document_kind_name(DocumentKind::PowerPoint)));
    return fail(fmt::format("not a Word document: missing {}", kWordPart));
}

Result<DocumentKind> document_kind_of_file(const std::filesystem::path& path) {
    const std::string shown = display_path(path);
    auto source = FileZipSource::open(path);
    if (!source) return fail(std::move(source.error()).context(fmt::format("cannot read {}", shown)));
    auto entries = read_zip_directory(**source);
    if (!entries)
        return fail(std::move(entries.error()).context(fmt::format("cannot open {}: not a zip archive", shown)));
    std::vector<std::string> names;
    for (const ZipEntry& entry : *entries)
        if (!is_folder_entry(entry.name)) names.push_back(part_name_of(entry.name));
    if (auto s = check_distinct_part_names(names); !s)
        return fail(std::move(s.error()).context(fmt::format("cannot open {}", shown)));
    const auto entry_named = [&](std::string_view wanted) -> const ZipEntry* {
        for (const ZipEntry& entry : *entries)
            if (entry.name == wanted) return &entry;
        // The content types in whatever case they came, as a package read holds them.
        if (is_content_types_name(wanted))
            for (const ZipEntry& entry : *entries)
                if (is_content_types_name(entry.name)) return &entry;
        return nullptr;
    };
    // The two small parts that name the main part; one that cannot be read
    // counts as absent, as it does for a package read whole.
    const auto small_part = [&](std::string_view name) -> std::optional<std::string> {
        const ZipEntry* entry = entry_named(name);
        if (!entry) return std::nullopt;
        Result<std::string> data = read_zip_entry(**source, *entry, ZipLimits{kSmallPartLimit, kSmallPartLimit});
        if (!data) return std::nullopt;
        return std::move(*data);
    };
    const std::optional<std::string> root_relationships = small_part(kRootRelationshipsPart);
    const std::optional<std::string> content_types = small_part(kContentTypesPart);
    const std::optional<MainPart> main = locate_main_part(
        [&](std::string_view name) { return entry_named(name) != nullptr; }, root_relationships, content_types);
    if (main) return main->kind;
    return fail(fmt::format("cannot open {}: not a Word document or PowerPoint presentation", shown));
}

bool is_spreadsheet_file(const std::filesystem::path& path) {
    auto source = FileZipSource::open(path);
    if (!source) return false;
    auto entries = read_zip_directory(**source);
    if (!entries) return false;
    return std::any_of(entries->begin(), entries->end(),
                       [](const ZipEntry& entry) { return entry.name == "xl/workbook.xml"; });
}

bool is_word_document_file(const std::filesystem::path& path) {
    const Result<DocumentKind> kind = document_kind_of_file(path);
    return kind && *kind == DocumentKind::Word;
}

std::optional<DocumentKind> document_kind_by_name(const std::filesystem::path& path) {
    const std::string extension = display_path(path.extension());
    if (equal_ignoring_ascii_case(extension, ".docx")) return DocumentKind::Word;
    if (equal_ignoring_ascii_case(extension, ".pptx")) return DocumentKind::PowerPoint;
    return std::nullopt;
}

Result<DocumentKind> document_file_kind(const std::filesystem::path& path) {
    // Every command refuses to read a file this large, so none may become a
    // version or be taken up by a scan.
    VANTOREL_TRY(check_document_file_size(path));
    auto kind = document_kind_of_file(path);
    if (!kind) return kind;
    const std::optional<DocumentKind> named = document_kind_by_name(path);
    const bool word_name = named == DocumentKind::Word;
    if (named && *named != *kind)
        return fail(fmt::format("cannot open {}: {}", display_path(path),
                                word_name ? "a PowerPoint presentation named as a Word document"
                                          : "a Word document named as a PowerPoint presentation"));
    return kind;
}

std::uint64_t hash_bytes(std::string_view bytes) {
    SipHash13 hasher;
    hasher.update_word(bytes.size());
    hasher.update(bytes);
    return hasher.finish();
}

std::uint64_t unreadable_part_hash(const StoredEntry& stored) {
    return hash_bytes(fmt::format("unreadable part {} {} {} {}", stored.method, stored.crc32, stored.compressed_size,
                                  stored.uncompressed_size));
}

std::uint64_t hash_bytes(std::span<const std::uint8_t> bytes) {
    return hash_bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vantorel
