/*
 * Turns the text of a project file into a loaded project and back, and answers questions about its
 * documents and file names. Loading goes from bytes to a JSON tree, to a ProjectFile with the
 * values as stored, and through the checks of load_project to a Project. Writing builds the JSON
 * from the Project and replaces the file in one atomic write. The readers share the field tables
 * below, whose order fixes the index by which each value finds its member.
 */
#include "records/project/project.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "records/project/documents.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/json/json.h"

namespace vantorel {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The position of a name here is the index read_version uses for its slots, so the two lists must
// change together. All the slots are strings, so a mismatch would still compile and put values in
// the wrong members.
constexpr std::array<json::Field, 7> version_fields{
    {{"file"}, {"label"}, {"party"}, {"date"}, {"note"}, {"added"}, {"hash"}}};
constexpr std::array<json::Field, 4> document_fields{{{"name"}, {"folder"}, {"versions"}, {"ignored"}}};
constexpr std::array<json::Field, 7> project_fields{
    {{"format"}, {"version", true}, {"name"}, {"created"}, {"saved"}, {"our_party"}, {"documents"}}};

// The stored records are objects only; a list of values in field order is
// no project file.
Result<Version> read_version(const json::Decoder& d, const json::Value& value) {
    Version out;
    // Pointers into `out`, in the order of version_fields: index 2 is "party" and fills out.party.
    std::array<std::string*, 7> slots{&out.file, &out.label, &out.party, &out.date, &out.note, &out.added, &out.hash};
    Status read = json::read_record(
        d, value, {"Version", version_fields, false},
        [&](std::size_t i, const json::Value& field) { return json::assign(json::read_string(d, field), *slots[i]); });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

Result<Document> read_document(const json::Decoder& d, const json::Value& value) {
    Document out;
    Status read = json::read_record(
        d, value, {"Document", document_fields, false}, [&](std::size_t i, const json::Value& field) -> Status {
            // The cases follow document_fields, and default stands for index 3, "ignored". A field
            // added to the table needs a case of its own, or its value would be read into
            // out.ignored.
            switch (i) {
            case 0: return json::assign(json::read_string(d, field), out.name);
            case 1: return json::assign(json::read_string(d, field), out.folder);
            case 2:
                return json::assign(
                    json::read_list<Version>(d, field, [&](const json::Value& v) { return read_version(d, v); }),
                    out.versions);
            default: return json::assign(json::read_string_list(d, field), out.ignored);
            }
        });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

// The file name's stem for a project whose stored name is blank.
std::string name_from_path(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty()) return {};
    return file_stem(display_path(name));
}

bool is_blank(std::string_view text) { return trim_whitespace(text).empty(); }

// A version whose file reaches out of its document's folder would make
// reads, scans and writes of the project touch files elsewhere.
Status check_version_files(const ProjectFile& file) {
    for (std::size_t d = 0; d < file.documents.size(); ++d) {
        const Document& document = file.documents[d];
        for (std::size_t v = 0; v < document.versions.size(); ++v) {
            const std::string& name = document.versions[v].file;
            // An empty name is let through here, before is_plain_file_name, which would refuse it.
            if (name.empty() || is_plain_file_name(name)) continue;
            // Counts are shown from 1: d = 0 and v = 2 read "version 3 of document 1". Dumping the
            // name as JSON quotes it and escapes control characters, and the replace handler keeps
            // invalid UTF-8 from throwing while the error is being built.
            return fail(fmt::format(
                "version {} of document {} ({}) names the file {}, which is not a file name "
                "in the document's folder",
                v + 1, d + 1, document.name, Json(name).dump(-1, ' ', false, Json::error_handler_t::replace)));
        }
    }
    return {};
}

// ordered_json keeps the order of insertion, so the order of these lines is the order of the keys
// in the file. File and label are written even when empty; the other members are left out when
// empty.
Json version_json(const Version& version) {
    Json out = Json::object();
    out["file"] = version.file;
    out["label"] = version.label;
    if (!version.party.empty()) out["party"] = version.party;
    if (!version.date.empty()) out["date"] = version.date;
    if (!version.note.empty()) out["note"] = version.note;
    if (!version.added.empty()) out["added"] = version.added;
    if (!version.hash.empty()) out["hash"] = version.hash;
    return out;
}

Json document_json(const Document& document) {
    Json out = Json::object();
    out["name"] = document.name;
    out["folder"] = document.folder;
    Json versions = Json::array();
    for (const Version& version : document.versions) versions.push_back(version_json(version));
    out["versions"] = std::move(versions);
    // Left out when empty, unlike "versions", which is written as an empty list for a document
    // without versions.
    if (!document.ignored.empty()) out["ignored"] = document.ignored;
    return out;
}

}  // namespace

// Checks only the shape of the record. The format name, the highest version and the version file
// names are checked in load_project, so a direct caller gets those values as they were stored.
Result<ProjectFile> parse_project_file(std::string_view text) {
    auto tree = json::parse(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    json::Decoder d(text);
    ProjectFile out;
    Status read = json::read_record(
        d, *tree, {"ProjectFile", project_fields, false}, [&](std::size_t i, const json::Value& field) -> Status {
            switch (i) {
            case 0: return json::assign(json::read_string(d, field), out.format);
            case 1: return json::assign(json::read_u32(d, field), out.version);
            case 2: return json::assign(json::read_string(d, field), out.name);
            case 3: return json::assign(json::read_string(d, field), out.created);
            case 4: return json::assign(json::read_string(d, field), out.saved);
            case 5: return json::assign(json::read_string(d, field), out.our_party);
            default:
                return json::assign(
                    json::read_list<Document>(d, field, [&](const json::Value& v) { return read_document(d, v); }),
                    out.documents);
            }
        });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

// The checks run from the file's content to its surroundings: shape, format, version, file names,
// the app folder's link, then the trust in its folders. The first that fails ends the load, and no
// Project is built before the last has passed.
Result<Project> load_project(const fs::path& path) {
    fs::path file = path;
    std::error_code ec;
    // An error here counts as "not a folder", so a missing path goes on to read_file as it was
    // given.
    if (fs::is_directory(path, ec)) {
        auto listed = list_project_files(path);
        if (!listed) return std::unexpected(std::move(listed.error()));
        if (listed->empty())
            return fail(fmt::format("{} has no project file (*.{})", display_path(path), project_file_extension));
        if (listed->size() > 1)
            return fail(fmt::format("{} has more than one project file; open one of them", display_path(path)));
        file = listed->front();
    }

    auto bytes = path_read_context(read_file(file, project_file_limit), file);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    const std::string not_a_project = fmt::format("{} is not a Vantorel project", display_path(file));
    auto stored = parse_project_file(*bytes);
    if (!stored) return fail(std::move(stored.error()).context(not_a_project));
    // An empty format is accepted; one that is set must match exactly.
    if (!stored->format.empty() && stored->format != project_format) return fail(not_a_project);
    // With project_format_version at 1, a stored 0 or 1 passes and a 2 is refused.
    if (stored->version > project_format_version)
        return fail(fmt::format("{} was saved by a newer version of Vantorel", display_path(file)));
    if (Status files = check_version_files(*stored); !files)
        return fail(std::move(files.error()).context(not_a_project));
    // No project follows its app folder out of its matter folder.
    if (std::optional<std::string> out = app_folder_link_out(file.parent_path())) return fail(std::move(*out));
    // Named or found, a project whose own files others may replace or
    // plant is not believed, in the words a found one is ignored in.
    if (std::optional<std::string> doubt = project_folder_doubt(file))
        return fail(fmt::format("the project file {} is not believed: {}", display_path(file), *doubt));

    Project project;
    // The file itself, also when the caller named its folder: store_project writes to this path
    // and project_folder takes its parent.
    project.path = file;
    project.name = is_blank(stored->name) ? name_from_path(file) : std::move(stored->name);
    project.created = std::move(stored->created);
    project.saved = std::move(stored->saved);
    // A party of blanks only becomes empty here, which means not set, and write_project_json then
    // leaves the key out.
    project.our_party = trim_whitespace(stored->our_party);
    project.documents = std::move(stored->documents);
    return project;
}

// Writes `saved` as it stands, so the caller stamps it beforehand. Keys that parse_project_file
// skipped have no member in Project and are therefore not written back.
std::string write_project_json(const Project& project) {
    Json out = Json::object();
    out["format"] = project_format;
    out["version"] = project_format_version;
    out["name"] = project.name;
    out["created"] = project.created;
    out["saved"] = project.saved;
    if (!project.our_party.empty()) out["our_party"] = project.our_party;
    Json documents = Json::array();
    for (const Document& document : project.documents) documents.push_back(document_json(document));
    out["documents"] = std::move(documents);
    return json::write_pretty(out) + "\n";
}

// The whole text is built before the write begins. The path must already name the project file.
Status store_project(const Project& project) {
    return write_file_atomically(project.path, write_project_json(project));
}

// A folder that cannot be opened is an error, while a walk that fails later ends there and returns
// the files found so far. A folder without project files gives an empty list, which load_project
// turns into its own message.
Result<std::vector<fs::path>> list_project_files(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(Error(ec.message()).context(fmt::format("cannot read {}", display_path(folder))));
    std::vector<fs::path> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& entry = it->path();
        if (!is_project_file(entry)) continue;
        std::error_code status_ec;
        // status follows links: a link to an existing file is listed, a dangling one is not. A
        // folder whose name ends in the project extension is passed over too.
        const fs::file_status status = fs::status(entry, status_ec);
        if (status_ec || !fs::exists(status) || fs::is_directory(status)) continue;
        out.push_back(folder / entry.filename());
    }
    // path order compares component by component, each by its bytes.
    std::sort(out.begin(), out.end());
    return out;
}

bool is_project_file(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 begins a hidden name and no extension, so the app folder ".vantorel" is
    // not taken for a project file. "deal.VANTOREL" is one, and "deal.vantorel.bak" is not.
    if (dot == std::string::npos || dot == 0) return false;
    return equal_ignoring_ascii_case(std::string_view(name).substr(dot + 1), project_file_extension);
}

// Tries the reference as a number, then against the names of the documents, then against their
// folders. A number in range therefore wins over a document whose name is that number, and a name
// wins over an equal folder of an earlier document.
Result<std::size_t> resolve_document(const Project& project, std::string_view reference) {
    const std::string trimmed = trim_whitespace(reference);
    // A view into `trimmed`, which stays whole: the comparisons below still see a leading plus
    // sign that is dropped here.
    std::string_view digits = trimmed;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::uint64_t number = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // With three documents "2" and "+2" give index 1. "0", "7" or a number too large for 64
        // bits fails this test and falls through, so a document named "2024" can still be found by
        // its name.
        if (ec == std::errc() && end == digits.data() + digits.size() && number >= 1 &&
            number <= project.documents.size())
            return static_cast<std::size_t>(number - 1);
    }
    for (std::size_t i = 0; i < project.documents.size(); ++i)
        if (equal_ignoring_ascii_case(project.documents[i].name, trimmed)) return i;
    // Compares the stored text and resolves no path: "." finds the first document kept in the
    // project's own folder.
    for (std::size_t i = 0; i < project.documents.size(); ++i)
        if (equal_ignoring_ascii_case(project.documents[i].folder, trimmed)) return i;
    return fail(no_such_document_error(project, trimmed));
}

Error no_such_document_error(const Project& project, std::string_view trimmed_reference) {
    // Names are joined in project order, as in "it has: Lease, Annex"; a project without documents
    // leaves the list empty.
    std::string names;
    for (const Document& document : project.documents) {
        if (!names.empty()) names += ", ";
        names += document.name;
    }
    return Error(fmt::format("the project has no document {} (it has: {})", trimmed_reference, names));
}

Project clone_project(const Project& project) { return project; }

fs::path project_folder(const Project& project) {
    // A bare "deal.vantorel" has an empty parent, and joining onto that would give a relative path
    // without a folder to open; "." names the same place.
    fs::path folder = project.path.parent_path();
    if (folder.empty()) folder = ".";
    return folder;
}

// "a.docx" passes; "../a.docx" and "sub\a.docx" fail on their separators. ".." holds none, which
// is why it is refused by name.
bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is given because the literal contains a NUL; without it the view would end
    // before that character and the search would miss it.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // A drive prefix ("C:x") on Windows.
    return !fs::path(std::string(name)).has_root_path();
}

}  // namespace vantorel
