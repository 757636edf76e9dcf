/*
 * Reads the issues file into an IssueList and writes such a list back as JSON. Reading has two
 * stages: parse_issues_file fills a plain IssuesFile through one reader per record type, then
 * load_issues checks the format and version, merges repeated statuses and renumbers issues whose
 * ids are zero or repeated. Writing runs from issues_to_json down to one function per record,
 * which leaves out optional values that are empty. The readers tell fields apart by their place in
 * the tables at the top, so a table and its reader must change together.
 */
#include "records/issues/issues_file.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "records/project/storage.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/json/arrays.h"
#include "support/json/json.h"

namespace vantorel {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// These three tables follow the order of their enumerations. read_enum casts the index of the
// matching name to the enumerator, and priority_text, response_text and role_text index the table
// by the enumerator, so "medium" at index 1 stands for IssuePriority::Medium both ways. Reordering
// either side alone would change the meaning of stored files.
constexpr std::array<std::string_view, 3> priority_names{"high", "medium", "low"};
constexpr std::array<std::string_view, 3> response_names{"accepted", "rejected", "accepted_as_amended"};
constexpr std::array<std::string_view, 2> role_names{"raised", "resolved"};

// In each field table the place of a name is the index its reader's callback receives. A name
// inserted in the middle shifts the ones after it, and the case numbers or slots in the reader
// have to shift with them.
constexpr std::array<json::Field, 6> file_fields{
    {{"format"}, {"version", true}, {"statuses"}, {"next_id"}, {"decision_status"}, {"issues"}}};
constexpr std::array<json::Field, 2> status_fields{{{"name", true}, {"closed"}}};
constexpr std::array<json::Field, 9> link_fields{{{"role"},
                                                  {"original"},
                                                  {"revised"},
                                                  {"change"},
                                                  {"fingerprint"},
                                                  {"group"},
                                                  {"group_title"},
                                                  {"text"},
                                                  {"added"}}};
constexpr std::array<json::Field, 5> drift_fields{{{"version"}, {"clause"}, {"text"}, {"agreed"}, {"found"}}};
constexpr std::array<json::Field, 17> issue_fields{{{"id"},
                                                    {"document"},
                                                    {"clause"},
                                                    {"context"},
                                                    {"topic"},
                                                    {"our_position"},
                                                    {"their_position"},
                                                    {"priority"},
                                                    {"owner"},
                                                    {"status"},
                                                    {"raised"},
                                                    {"closed"},
                                                    {"note"},
                                                    {"response_type"},
                                                    {"links"},
                                                    {"anchored_in"},
                                                    {"drift"}}};

// The file as stored, before the repairs.
struct IssuesFile {
    std::string format;
    std::uint32_t version = 0;
    std::vector<IssueStatus> statuses;
    // A value of 0 has no effect in load_issues, where the number after the highest id is then the
    // larger of the two.
    std::uint64_t next_id = 0;
    std::optional<std::string> decision_status;
    std::vector<Issue> issues;
};

// The index from read_variant becomes the enumerator directly, which holds only while names lists
// one text per enumerator, in order and starting at 0.
template <typename E, std::size_t N>
Result<E> read_enum(const json::Decoder& d, const json::Value& value, const std::array<std::string_view, N>& names) {
    auto index = json::read_variant(d, value, names, false);
    if (!index) return std::unexpected(std::move(index.error()));
    return static_cast<E>(*index);
}

// Reads a field that may be null into an optional. Callers spell out T, as in
// assign_nullable<Drift>, because it cannot be deduced from a lambda passed where a std::function
// is expected.
template <typename T>
Status assign_nullable(const json::Value& value, std::optional<T>& out,
                       const std::function<Result<T>(const json::Value&)>& read_one) {
    return json::assign(json::read_nullable<T>(value, read_one), out);
}

Result<IssueStatus> read_status(const json::Decoder& d, const json::Value& value) {
    IssueStatus out;
    Status read = json::read_record(d, value, {"Status", status_fields, false},
                                    [&](std::size_t i, const json::Value& field) -> Status {
                                        if (i == 0) return json::assign(json::read_string(d, field), out.name);
                                        return json::assign(json::read_bool(d, field), out.closed);
                                    });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

Result<Link> read_link(const json::Decoder& d, const json::Value& value) {
    Link out;
    Status read = json::read_record(
        d, value, {"Link", link_fields, false}, [&](std::size_t i, const json::Value& field) -> Status {
            switch (i) {
            case 0: return json::assign(read_enum<LinkRole>(d, field, role_names), out.role);
            case 1: return json::assign(json::read_string(d, field), out.original);
            case 2: return json::assign(json::read_string(d, field), out.revised);
            case 3:
                return assign_nullable<std::uint64_t>(field, out.change,
                                                      [&](const json::Value& v) { return json::read_u64(d, v); });
            case 4: return json::assign(json::read_string(d, field), out.fingerprint);
            case 5:
                return assign_nullable<std::uint32_t>(field, out.group,
                                                      [&](const json::Value& v) { return json::read_u32(d, v); });
            case 6: return json::assign(json::read_string(d, field), out.group_title);
            case 7: return json::assign(json::read_string(d, field), out.text);
            // Index 8, "added". A field appended to link_fields would also land here until it gets
            // a case of its own.
            default: return json::assign(json::read_string(d, field), out.added);
            }
        });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

Result<Drift> read_drift(const json::Decoder& d, const json::Value& value) {
    Drift out;
    // In the order of drift_fields; all five are texts, so the index alone picks the target and no
    // switch is needed.
    std::array<std::string*, 5> slots{&out.version, &out.clause, &out.text, &out.agreed, &out.found};
    Status read = json::read_record(
        d, value, {"Drift", drift_fields, false},
        [&](std::size_t i, const json::Value& field) { return json::assign(json::read_string(d, field), *slots[i]); });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

Result<Issue> read_issue(const json::Decoder& d, const json::Value& value) {
    Issue out;
    // The plain text fields by their place in issue_fields.
    std::array<std::string*, 17> texts{};
    texts[1] = &out.document;
    texts[2] = &out.clause;
    texts[3] = &out.context;
    texts[4] = &out.topic;
    texts[5] = &out.our_position;
    texts[6] = &out.their_position;
    texts[8] = &out.owner;
    texts[9] = &out.status;
    texts[10] = &out.raised;
    texts[11] = &out.closed;
    texts[12] = &out.note;
    texts[15] = &out.anchored_in;
    Status read = json::read_record(
        d, value, {"Issue", issue_fields, false}, [&](std::size_t i, const json::Value& field) -> Status {
            // A null slot marks a field that is not plain text: 0, 7, 13, 14 and 16. The first
            // four have cases below and 16, the drift, is the default. A new text field needs only
            // its slot, while any other kind needs a case.
            if (texts[i]) return json::assign(json::read_string(d, field), *texts[i]);
            switch (i) {
            case 0: return json::assign(json::read_u32(d, field), out.id);
            case 7:
                return assign_nullable<IssuePriority>(field, out.priority, [&](const json::Value& v) {
                    return read_enum<IssuePriority>(d, v, priority_names);
                });
            case 13:
                return assign_nullable<ResponseType>(field, out.response_type, [&](const json::Value& v) {
                    return read_enum<ResponseType>(d, v, response_names);
                });
            case 14:
                return json::assign(
                    json::read_list<Link>(d, field, [&](const json::Value& v) { return read_link(d, v); }), out.links);
            default:
                return assign_nullable<Drift>(field, out.drift, [&](const json::Value& v) { return read_drift(d, v); });
            }
        });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

// Checks only that the text has the shape of the records. The format name, the version, repeated
// ids and repeated statuses are left as stored for load_issues to judge.
Result<IssuesFile> parse_issues_file(std::string_view text) {
    auto tree = json::parse(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    json::Decoder d(text);
    IssuesFile out;
    Status read = json::read_record(
        d, *tree, {"IssuesFile", file_fields, false}, [&](std::size_t i, const json::Value& field) -> Status {
            switch (i) {
            case 0: return json::assign(json::read_string(d, field), out.format);
            case 1: return json::assign(json::read_u32(d, field), out.version);
            case 2:
                return json::assign(
                    json::read_list<IssueStatus>(d, field, [&](const json::Value& v) { return read_status(d, v); }),
                    out.statuses);
            // 64 bits: a list whose last issue took number 4294967295
            // stores the number after it.
            case 3: return json::assign(json::read_u64(d, field), out.next_id);
            case 4:
                return assign_nullable<std::string>(field, out.decision_status,
                                                    [&](const json::Value& v) { return json::read_string(d, v); });
            default:
                return json::assign(
                    json::read_list<Issue>(d, field, [&](const json::Value& v) { return read_issue(d, v); }),
                    out.issues);
            }
        });
    if (!read) return std::unexpected(std::move(read.error()));
    return out;
}

// The path is set although nothing is there yet, so that save_issues can create the file from this
// list. The numbering starts at 1, the default of next_id.
IssueList default_list(const fs::path& path) {
    IssueList list;
    list.path = path;
    list.statuses = default_statuses();
    return list;
}

}  // namespace

// Used both when there is no file and when a file stores no statuses, so a project without its own
// list of statuses gets the same set either way.
std::vector<IssueStatus> default_statuses() {
    return {{"open", false},  {"for client", false}, {"parked", false},  {"agreed subject to drafting", false},
            {"agreed", true}, {"closed", true},      {"reserved", false}};
}

// "work/deal.json" gives "work/.vantorel/issues.json". A bare "deal.json" has the empty parent, so
// the result is ".vantorel/issues.json", relative to the current folder; a root such as "/" falls
// back to "." instead of putting the folder at the root.
fs::path issues_path(const fs::path& project_file) {
    // A root or an empty path has no parent; a bare file name has the empty one.
    const fs::path folder = project_file.has_relative_path() ? project_file.parent_path() : fs::path(".");
    return folder / ".vantorel" / "issues.json";
}

// The first entry wins, with its spelling and its closes flag: once "for client" is in the list,
// adding "For  Client" as a closing status changes nothing. The stored name keeps its case and has
// only its white space collapsed; the lower-cased form serves the comparison alone.
void add_status(IssueList& list, std::string_view name, bool closes) {
    std::string collapsed = collapse_whitespace(name);
    if (collapsed.empty()) return;
    const std::string lowered = unicode_lower(collapsed);
    for (const IssueStatus& status : list.statuses)
        if (unicode_lower(status.name) == lowered) return;
    list.statuses.push_back({std::move(collapsed), closes});
}

Error issue_numbers_used_up_error() {
    return Error(
        fmt::format("no issue number is left: the numbers up to {} have all been given out", last_issue_number));
}

// Fails on the first problem and returns no partial list. The repairs are made in memory only; the
// file keeps its old ids and statuses until the list is saved.
Result<IssueList> load_issues(const fs::path& path) {
    Result<std::string> bytes = read_file(path, issues_file_limit);
    if (!bytes) {
        // Only a path with nothing at all there is a list not yet saved; any
        // other failure must stop the edit that would replace the file.
        if (is_absent_path(path)) return default_list(path);
        return fail(path_read_context(std::move(bytes), path).error());
    }
    const std::string not_a_list = fmt::format("{} is not a list of issues", display_path(path));
    auto stored = parse_issues_file(*bytes);
    if (!stored) return fail(std::move(stored.error()).context(not_a_list));
    // A file that names no format is accepted; one that names a different format is refused even
    // though its records could be read.
    if (!stored->format.empty() && stored->format != issues_format) return fail(not_a_list);
    // Saving stamps the current version on the whole file, so a list of a higher version must be
    // refused here before an edit can write it back. Equal and lower versions pass.
    if (stored->version > issues_format_version)
        return fail(fmt::format("{} was saved by a newer version of Vantorel", display_path(path)));

    IssueList list;
    list.path = path;
    if (stored->statuses.empty()) {
        list.statuses = default_statuses();
    } else {
        // Going through add_status, rather than copying, collapses white space and drops blank or
        // repeated names that the file may hold.
        for (const IssueStatus& status : stored->statuses) add_status(list, status.name, status.closed);
    }
    // The repairs work in 64 bits, so that the number after 4294967295 does
    // not wrap to 0 and give out a number twice.
    std::uint64_t next = 1;
    std::set<std::uint32_t> taken;
    // The first issue with an id keeps it, and later ones with the same id move. Ids 3, 3, 0 with
    // a stored next_id of 10 become 3, 10, 11: the second takes the larger of 4 and 10, which
    // lifts next to 11 for the third. With a stored next_id of 0 they become 3, 4, 5.
    for (Issue& issue : stored->issues) {
        if (issue.id == 0 || taken.contains(issue.id)) {
            // next is above every id seen so far, so a fresh number cannot repeat one in taken.
            // The stored next_id counts too, so that the numbers of issues since removed are not
            // handed out again.
            const std::uint64_t fresh = std::max(next, stored->next_id);
            // Checked before the cast, which would cut 4294967296 down to 0.
            if (fresh > last_issue_number) return fail(issue_numbers_used_up_error().context(not_a_list));
            issue.id = static_cast<std::uint32_t>(fresh);
        }
        taken.insert(issue.id);
        next = std::max(next, std::uint64_t{issue.id} + 1);
    }
    list.issues = std::move(stored->issues);
    // The stored number wins when it is higher: with ids up to 4 and a stored next_id of 10 the
    // next issue is 10, not 5. With no issues and nothing stored it is 1.
    list.next_id = std::max<std::uint64_t>(std::max(next, stored->next_id), 1);
    list.decision_status = std::move(stored->decision_status);
    return list;
}

// This function and the two after it index without a bounds check, so the argument must be one of
// the named enumerators.
std::string_view priority_text(IssuePriority priority) { return priority_names[static_cast<std::size_t>(priority)]; }
std::string_view response_text(ResponseType response) { return response_names[static_cast<std::size_t>(response)]; }
std::string_view role_text(LinkRole role) { return role_names[static_cast<std::size_t>(role)]; }

Json status_json(const IssueStatus& status) {
    Json out = Json::object();
    out["name"] = status.name;
    // Written only when true; a status read without the key keeps the default of false, so nothing
    // is lost.
    if (status.closed) out["closed"] = true;
    return out;
}

Json link_json(const Link& link) {
    Json out = Json::object();
    out["role"] = role_text(link.role);
    out["original"] = link.original;
    out["revised"] = link.revised;
    // Tests whether a number is set, not its value, so change 0, the first change, is written.
    if (link.change) out["change"] = *link.change;
    if (!link.fingerprint.empty()) out["fingerprint"] = link.fingerprint;
    if (link.group) out["group"] = *link.group;
    if (!link.group_title.empty()) out["group_title"] = link.group_title;
    if (!link.text.empty()) out["text"] = link.text;
    if (!link.added.empty()) out["added"] = link.added;
    return out;
}

Json drift_json(const Drift& drift) {
    Json out = Json::object();
    out["version"] = drift.version;
    if (!drift.clause.empty()) out["clause"] = drift.clause;
    // Written even when empty, since an empty text is what says that the clause was taken out.
    out["text"] = drift.text;
    if (!drift.agreed.empty()) out["agreed"] = drift.agreed;
    if (!drift.found.empty()) out["found"] = drift.found;
    return out;
}

// The order of these statements is the order of keys in the file, because ordered_json keeps
// insertion order. The id, topic and status are written even when empty; other keys appear only
// with a value. issue_json builds on this record and relies on contains to find the gaps.
Json issue_record_json(const Issue& issue) {
    Json out = Json::object();
    auto text = [&](const char* key, const std::string& value) {
        if (!value.empty()) out[key] = value;
    };
    out["id"] = issue.id;
    text("document", issue.document);
    text("clause", issue.clause);
    text("context", issue.context);
    out["topic"] = issue.topic;
    text("our_position", issue.our_position);
    text("their_position", issue.their_position);
    if (issue.priority) out["priority"] = priority_text(*issue.priority);
    text("owner", issue.owner);
    out["status"] = issue.status;
    text("raised", issue.raised);
    text("closed", issue.closed);
    text("note", issue.note);
    if (issue.response_type) out["response_type"] = response_text(*issue.response_type);
    if (!issue.links.empty()) out["links"] = json::json_value_array(issue.links, link_json);
    text("anchored_in", issue.anchored_in);
    if (issue.drift) out["drift"] = drift_json(*issue.drift);
    return out;
}

std::string issues_to_json(const IssueList& list) {
    Json out = Json::object();
    out["format"] = issues_format;
    out["version"] = issues_format_version;
    out["statuses"] = json::json_value_array(list.statuses, status_json);
    out["next_id"] = list.next_id;
    // Tests for a value, not for text: an empty string is written as "" so that "no decisions"
    // does not turn into "the default applies" on the next load.
    if (list.decision_status) out["decision_status"] = *list.decision_status;
    out["issues"] = json::json_value_array(list.issues, issue_record_json);
    return json::write_pretty(out) + "\n";
}

// The target is list.path, so a list that was not made by load_issues needs its path set first.
// The whole file is replaced by what the list holds.
Status save_issues(const IssueList& list) { return write_file_atomically(list.path, issues_to_json(list)); }

}  // namespace vantorel
