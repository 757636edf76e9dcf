/*
 * Reads Office documents from zip archives into a list of named parts and packs such a list back
 * into an archive. Parts keep the order of the archive and are found by a linear search on the
 * name. XML is parsed from a part on demand, so edits to a parsed tree reach the package only
 * through write_xml_part. document_kind_of_file builds no package and answers from the archive's
 * directory alone.
 */
#include "package/package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "base/file.h"
#include "base/siphash.h"
#include "package/text.h"
#include "package/zip.h"

namespace vantorel {
namespace {

constexpr std::string_view kWordPart = "word/document.xml";
constexpr std::string_view kPowerPointPart = "ppt/presentation.xml";
constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

bool is_folder_entry(std::string_view name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

// A name that is not valid UTF-8 is taken as CP437, the zip format's original encoding: a lone
// byte 0x82 becomes "é".
std::string part_name_of(const std::string& raw) {
    if (valid_utf8_prefix(raw) == raw.size()) return raw;
    return cp437_to_utf8(raw);
}

}  // namespace

// Whatever is not Word gets the PowerPoint name, so a further kind would need its own case here.
std::string_view document_kind_name(DocumentKind kind) {
    return kind == DocumentKind::Word ? "Word document" : "PowerPoint presentation";
}

Result<Package> read_package(std::string_view bytes) {
    auto reader = ZipReader::open(bytes);
    if (!reader) return fail(std::move(reader.error()).context("not a zip archive"));
    Package package;
    // Only the first entry of a repeated name becomes a part.
    std::unordered_set<std::string> names;
    for (const ZipEntry& entry : reader->entries()) {
        // Checked before the skips below, so a refused entry fails the whole package even if it is
        // a folder or a repeat.
        if (auto s = check_zip_entry(entry); !s) return fail(std::move(s.error()));
        if (is_folder_entry(entry.name)) continue;
        std::string name = part_name_of(entry.name);
        // Compared after decoding, so raw names that decode alike count as repeats; the data of
        // the later one is not read.
        if (names.contains(name)) continue;
        auto data = reader->read(entry);
        if (!data) return fail(std::move(data.error()));
        // Copied into the set before the name is moved into the part.
        names.insert(name);
        package.parts.push_back(Part{std::move(name), std::move(*data)});
    }
    if (!has_part(package, kWordPart) && !has_part(package, kPowerPointPart))
        return fail(fmt::format("not a Word document or PowerPoint presentation: missing {} and {}", kWordPart,
                                kPowerPointPart));
    return package;
}

Result<Package> open_package(const std::filesystem::path& path) {
    auto bytes = path_read_context(read_file(path), path);
    if (!bytes) return fail(std::move(bytes.error()));
    return with_context(read_package(*bytes), fmt::format("cannot open {}", display_path(path)));
}

Result<std::string> package_bytes(const Package& package) {
    // The time is that of the call, so packing the same package twice need not give equal bytes.
    ZipWriter writer(dos_time_of(std::chrono::system_clock::now()));
    // Two passes put the content types first, as is usual in Office files, while the other parts
    // keep their order.
    for (const Part& part : package.parts) {
        if (part.name != kContentTypesPart) continue;
        if (auto s = writer.add(part.name, part.data); !s) return fail(std::move(s.error()));
    }
    for (const Part& part : package.parts) {
        if (part.name == kContentTypesPart) continue;
        if (auto s = writer.add(part.name, part.data); !s) return fail(std::move(s.error()));
    }
    return writer.finish();
}

Status save_package(const Package& package, const std::filesystem::path& path) {
    // Packed in full first, so a part that cannot be added fails before the file is touched.
    auto bytes = package_bytes(package);
    if (!bytes) return fail(std::move(bytes.error()));
    return write_context(write_file(path, *bytes), path);
}

// The match is exact, case included. The pointer refers into the package's own list, so do not
// hold it across a put_part, which may append.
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
    // A replaced part keeps its place in the list, and so in the archive; a new one goes to the
    // end.
    if (Part* part = find_part(package, name)) {
        part->data = std::move(data);
        return;
    }
    package.parts.push_back(Part{std::string(name), std::move(data)});
}

Result<XmlElement> read_xml_part(const Package& package, std::string_view name) {
    const Part* part = find_part(package, name);
    if (!part) return fail(fmt::format("package has no part {}", name));
    // The length of the valid prefix is also the offset of the first bad byte, from 0: ten good
    // bytes and then a bad one report byte 10.
    const std::size_t valid = valid_utf8_prefix(part->data);
    if (valid != part->data.size())
        return fail(Error(fmt::format("invalid UTF-8 at byte {}", valid)).context(fmt::format("{} is not UTF-8", name)));
    return with_context(parse_xml(part->data), fmt::format("cannot parse {}", name));
}

void write_xml_part(Package& package, std::string_view name, const XmlElement& element) {
    std::string text;
    text.reserve(64 * 1024);
    // The declaration is fixed, so one the part had before is not carried over.
    text.append(kXmlDeclaration);
    write_xml(element, text);
    put_part(package, name, std::move(text));
}

Status require_word_document(const Package& package, std::string_view subject) {
    // Tested first, so a package with both main parts passes as Word, as it does in
    // document_kind_of_file.
    if (has_part(package, kWordPart)) return {};
    if (has_part(package, kPowerPointPart))
        return fail(fmt::format("{} works on Word documents, and this is a {}", subject,
                                document_kind_name(DocumentKind::PowerPoint)));
    return fail(fmt::format("not a Word document: missing {}", kWordPart));
}

Result<DocumentKind> document_kind_of_file(const std::filesystem::path& path) {
    const std::string shown = display_path(path);
    auto source = FileZipSource::open(path);
    if (!source) return fail(std::move(source.error()).context(fmt::format("cannot read {}", shown)));
    // No entry data is unpacked, so a file given a kind here can still fail in open_package.
    auto entries = read_zip_directory(**source);
    if (!entries)
        return fail(std::move(entries.error()).context(fmt::format("cannot open {}: not a zip archive", shown)));
    // Stored names are compared undecoded, which is enough because both wanted names are plain
    // ASCII.
    const auto named = [&](std::string_view wanted) {
        return std::any_of(entries->begin(), entries->end(),
                           [&](const ZipEntry& entry) { return entry.name == wanted; });
    };
    if (named(kWordPart)) return DocumentKind::Word;
    if (named(kPowerPointPart)) return DocumentKind::PowerPoint;
    return fail(fmt::format("cannot open {}: not a Word document or PowerPoint presentation", shown));
}

std::uint64_t hash_bytes(std::string_view bytes) {
    SipHash13 hasher;
    std::uint64_t length = bytes.size();
    // The length goes in first as eight bytes, lowest first: an input of 258 bytes starts with 2,
    // 1 and six zeros. Changing the width or order changes the resulting hashes.
    for (int i = 0; i < 8; ++i) {
        hasher.update_byte(static_cast<std::uint8_t>(length & 0xFF));
        length >>= 8;
    }
    hasher.update(bytes);
    return hasher.finish();
}

// Equal bytes give the same hash through either overload.
std::uint64_t hash_bytes(std::span<const std::uint8_t> bytes) {
    return hash_bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace vantorel
