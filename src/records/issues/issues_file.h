#pragma once
// The issues of a project: the records of the issues file
// (".vantorel/issues.json" beside the project file), reading it into an
// `IssueList` with its defaults and repairs, and writing a list back. The
// file is the only state: every operation loads it anew, and every change
// ends by writing the whole file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "support/base/result.h"

namespace vantorel {

inline constexpr std::string_view issues_format = "vantorel-issues";
inline constexpr std::uint32_t issues_format_version = 1;

enum class IssuePriority : std::uint8_t { High, Medium, Low };
enum class ResponseType : std::uint8_t { Accepted, Rejected, AcceptedAsAmended };
enum class LinkRole : std::uint8_t { Raised, Resolved };

// One status of a project's list. (Named apart from the `Status` of results.)
struct IssueStatus {
    std::string name;
    bool closed = false;  // the status closes an issue

    bool operator==(const IssueStatus&) const = default;
};

// An issue's link to one change, or one review group, of the comparison of
// two versions of its document.
struct Link {
    LinkRole role = LinkRole::Raised;
    std::string original;  // the versions' file names
    std::string revised;
    std::optional<std::uint64_t> change;  // counted from 0; texts add one
    std::string fingerprint;
    std::optional<std::uint32_t> group;
    std::string group_title;
    std::string text;   // an excerpt of the linked change
    std::string added;  // "%Y-%m-%d"

    bool operator==(const Link&) const = default;
};

// An agreed clause that changed, or was taken out, in a newer version.
struct Drift {
    std::string version;  // the file name of that version
    std::string clause;   // the clause's label there
    std::string text;     // the wording now; empty when taken out
    std::string agreed;   // the wording as agreed
    std::string found;    // "%Y-%m-%d"

    bool operator==(const Drift&) const = default;
};

struct Issue {
    std::uint32_t id = 0;
    std::string document;  // the stored folder of the project document; empty for the whole matter
    std::string clause;
    std::string context;  // the wording of the paragraph the issue is anchored to
    std::string topic;
    std::string our_position;
    std::string their_position;
    std::optional<IssuePriority> priority;
    std::string owner;
    std::string status;  // a status name in the list's spelling
    std::string raised;  // "%Y-%m-%d"
    std::string closed;
    std::string note;
    std::optional<ResponseType> response_type;
    std::vector<Link> links;
    std::string anchored_in;  // the file name of the version whose wording `context` holds
    std::optional<Drift> drift;

    bool operator==(const Issue&) const = default;
};

// The issues of one project in memory.
struct IssueList {
    std::filesystem::path path;  // the issues file; saving writes there
    std::vector<IssueStatus> statuses;
    std::vector<Issue> issues;  // in file order
    // Unset: the default applies; empty: no decisions.
    std::optional<std::string> decision_status;
    // The number the next new issue gets: at least 1 and above every issue's
    // id. Held in 64 bits so that it can stand past the last 32-bit number
    // instead of wrapping to 0; numbers are never given out twice.
    std::uint64_t next_id = 1;

    bool operator==(const IssueList&) const = default;
};

// "open", "for client", "parked", "agreed subject to drafting", "agreed"
// (closes), "closed" (closes), "reserved".
std::vector<IssueStatus> default_statuses();

// The largest issues file read: far past any matter's list, and a file of
// gigabytes planted or grown by a fault is refused unread.
inline constexpr std::uint64_t issues_file_limit = std::uint64_t{16} << 20;

// ".vantorel/issues.json" in the folder of the project file ("." when it has none).
std::filesystem::path issues_path(const std::filesystem::path& project_file);

// Appends a status unless its name, white space collapsed, is empty or
// already a status of the list (compared lower-cased).
void add_status(IssueList& list, std::string_view name, bool closes);

// The list of the file, with defaults and repairs: a missing file (nothing
// at all at the path) is the default list; a duplicate or zero id is
// renumbered. Errors: "cannot read {path}" above the system's error or
// "larger than {issues_file_limit} bytes" (a file
// that is there but cannot be read is never taken for a missing one, so an
// edit cannot overwrite it); "{path} is not a list of issues" above the
// reader's message; "{path} was saved by a newer version of Vantorel".
Result<IssueList> load_issues(const std::filesystem::path& path);

// The bytes of the whole file: indented by two blanks, final line feed.
std::string issues_to_json(const IssueList& list);

// Writes the list to its path atomically.
Status save_issues(const IssueList& list);

// The largest number an issue can have.
inline constexpr std::uint64_t last_issue_number = UINT32_MAX;

// "no issue number is left: the numbers up to 4294967295 have all been given out".
Error issue_numbers_used_up_error();

// The JSON texts of the enumerations.
std::string_view priority_text(IssuePriority priority);
std::string_view response_text(ResponseType response);
std::string_view role_text(LinkRole role);

// The records as the file stores them: the same keys, order and omissions.
nlohmann::ordered_json status_json(const IssueStatus& status);
nlohmann::ordered_json link_json(const Link& link);
nlohmann::ordered_json drift_json(const Drift& drift);
nlohmann::ordered_json issue_record_json(const Issue& issue);

}  // namespace vantorel
