#pragma once
// The operations that change a project's issues in memory (create, edit,
// link and unlink, remove, statuses and the decision status), the readers
// of issue arguments, and the wrappers that re-read the issues file, apply
// one operation to what they read, write the whole file and only then
// replace the caller's list: an issue another program added in between is
// kept, and a failure leaves both the file and the caller's list as they were.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/issues/issues_file.h"
#include "support/base/file.h"
#include "support/base/result.h"

namespace vantorel {

// The field changes asked of one issue: an absent field is left as it is;
// a present text that collapses or trims to nothing empties the field.
struct IssueUpdate {
    std::optional<std::string> document;  // white space collapsed
    std::optional<std::string> clause;
    std::optional<std::string> context;  // only ever filled from a link target
    std::optional<std::string> topic;
    std::optional<std::string> our_position;  // trimmed only
    std::optional<std::string> their_position;
    std::optional<std::string> owner;
    std::optional<std::string> status;  // a name of the status list
    std::optional<std::string> raised;  // "%Y-%m-%d", or empty to clear
    std::optional<std::string> note;
    // Outer none: leave; inner none: clear.
    std::optional<std::optional<IssuePriority>> priority;
    std::optional<std::optional<ResponseType>> response;
};

// The link to add, with the clause label and context of the linked change
// (either may be empty).
struct LinkTarget {
    Link link;
    std::string clause;
    std::string context;

    bool operator==(const LinkTarget&) const = default;
};

// Adds a new issue with number `next_id`; its number. Errors: those of the
// fields, "an issue needs a topic or a clause", and the numbers used up.
Result<std::uint32_t> create_issue(IssueList& list, const IssueUpdate& update);

// create_issue, anchored to and linked with the target when there is one.
Result<std::uint32_t> create_linked_issue(IssueList& list, const IssueUpdate& update,
                                          const std::optional<LinkTarget>& target);

// Applies the fields, then links or (with `unlink`) unlinks the target;
// whether the issue's links changed.
Result<bool> edit_issue(IssueList& list, std::uint32_t number, const IssueUpdate& update,
                        const std::optional<LinkTarget>& target, bool unlink);

// The update applied to issue `number` all or nothing.
Status update_issue_fields(IssueList& list, std::uint32_t number, const IssueUpdate& update);

// The field rules on one issue; the issue may be half changed on failure.
Status apply_issue_fields(const IssueList& list, Issue& issue, const IssueUpdate& update);

// Adds the link, or gives an existing link to the same target the new
// role; whether the issue changed.
Result<bool> add_link(IssueList& list, std::uint32_t number, Link link);

// Removes every link to the same target as `link`, whatever its role;
// whether any was removed.
bool remove_link(std::vector<Link>& links, const Link& link);

// The same comparison, the same change (or group): the role does not count.
bool same_link_target(const Link& given, const Link& other);

// Takes over the issue's drift: anchored in the drift's version, its
// wording as context unless the clause was taken out. Whether it had one.
bool accept_drift(Issue& issue);

Result<Issue> remove_issue(IssueList& list, std::uint32_t number);

// "there is no issue #{}".
Result<Issue*> find_issue(IssueList& list, std::uint32_t number);
Result<const Issue*> find_issue(const IssueList& list, std::uint32_t number);
Result<Issue*> found_or_error(Issue* found, std::uint32_t number);

// The status of that name, white space collapsed and compared lower-cased.
const IssueStatus* find_status(const IssueList& list, std::string_view name);

// Whether the status name is found and closes an issue.
bool status_closes(const IssueList& list, std::string_view name);

// Replaces the statuses with the given (name, closes) pairs; "name at least
// one status" when none is left.
Status set_statuses(IssueList& list, const std::vector<std::pair<std::string, bool>>& statuses);

// The status whose issues wait for the client's decision; none when off.
std::optional<std::string> decision_status(const IssueList& list);
// None: back to the default; "none" or blank: off; otherwise a status.
Status set_decision_status(IssueList& list, std::optional<std::string_view> value);

Result<IssueList> load_project_issues(const std::filesystem::path& project_file);

Result<std::optional<IssuePriority>> parse_priority(std::string_view text);
Result<LinkRole> parse_role(std::string_view text);
Result<std::optional<ResponseType>> parse_response(std::string_view text);

// Re-reads the caller's issues file under its lock (lock_file), applies `step` (IssueList& ->
// Result<T>) to what was read, writes it, and on success moves it into
// `list`. A failed read, step or write leaves the file and `list` as they were.
template <typename Step>
auto edit_issues(IssueList& list, Step&& step) -> std::invoke_result_t<Step&, IssueList&> {
    // Held from the re-read to the rename: a parallel edit waits, then
    // re-reads this one's result (and numbers its issue after it).
    auto lock = lock_file(list.path);
    if (!lock) return std::unexpected(std::move(lock.error()));
    auto fresh = load_issues(list.path);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    auto result = step(*fresh);
    if (!result) return result;
    if (Status saved = save_issues(*fresh); !saved) return std::unexpected(std::move(saved.error()));
    list = std::move(*fresh);
    return result;
}

Result<std::uint32_t> create_issue_and_save(IssueList& list, const IssueUpdate& update,
                                            const std::optional<LinkTarget>& target);
Result<bool> accept_drift_and_save(IssueList& list, std::uint32_t number);
Result<Issue> remove_issue_and_save(IssueList& list, std::uint32_t number);
// The same as remove_issue_and_save, under the name the command line and the pane use.
Result<Issue> delete_issue(IssueList& list, std::uint32_t number);

}  // namespace vantorel
