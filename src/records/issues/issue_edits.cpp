/*
 * Changes the issues of a project in a list held in memory, and turns typed words into priorities,
 * roles and responses. Field changes meet in apply_issue_fields: create_issue runs it on a new
 * issue before appending it, update_issue_fields on a copy that replaces the issue on success.
 * Link operations build on these, taking the clause, context and version from a link target and
 * comparing links with same_link_target. The functions ending in _and_save hand one such operation
 * to edit_issues, which runs it on a freshly read list and replaces the caller's after the write.
 */
#include "records/issues/issue_edits.h"

#include <algorithm>

#include <fmt/format.h>

#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

namespace {

std::string status_names(const IssueList& list) {
    std::string names;
    for (const IssueStatus& status : list.statuses) {
        if (!names.empty()) names += ", ";
        names += status.name;
    }
    return names;
}

// Names the accepted statuses in the message, as in "done is not a status of this project (open,
// agreed)".
Error not_a_status_error(const IssueList& list, std::string_view name) {
    return Error(fmt::format("{} is not a status of this project ({})", name, status_names(list)));
}

// The first status that does not close an issue, wherever it stands: with agreed (closing) before
// open, a new issue starts as open. When every status closes, the first one serves; an empty list
// gives the literal "open".
std::string default_new_status(const IssueList& list) {
    for (const IssueStatus& status : list.statuses)
        if (!status.closed) return status.name;
    if (!list.statuses.empty()) return list.statuses.front().name;
    return "open";
}

Error no_such_issue_error(std::uint32_t number) { return Error(fmt::format("there is no issue #{}", number)); }

}  // namespace

Result<Issue*> found_or_error(Issue* found, std::uint32_t number) {
    if (!found) return fail(no_such_issue_error(number));
    return found;
}

// The pointer leads into `list.issues`, so look the issue up again after one is added or removed.
// Assigning to the issue in place, as update_issue_fields does, keeps it usable.
Result<Issue*> find_issue(IssueList& list, std::uint32_t number) {
    auto it = std::find_if(list.issues.begin(), list.issues.end(), [&](const Issue& i) { return i.id == number; });
    return found_or_error(it == list.issues.end() ? nullptr : &*it, number);
}

Result<const Issue*> find_issue(const IssueList& list, std::uint32_t number) {
    auto it = std::find_if(list.issues.begin(), list.issues.end(), [&](const Issue& i) { return i.id == number; });
    if (it == list.issues.end()) return fail(no_such_issue_error(number));
    return &*it;
}

// Finds "for client" for the input "  For   Client "; null when no status matches. Callers store
// the name from the list, not the one typed.
const IssueStatus* find_status(const IssueList& list, std::string_view name) {
    const std::string wanted = unicode_lower(collapse_whitespace(name));
    for (const IssueStatus& status : list.statuses)
        if (unicode_lower(status.name) == wanted) return &status;
    return nullptr;
}

// A name that is no longer in the list counts as not closing.
bool status_closes(const IssueList& list, std::string_view name) {
    const IssueStatus* status = find_status(list, name);
    return status && status->closed;
}

bool accept_drift(Issue& issue) {
    if (!issue.drift) return false;
    Drift drift = std::move(*issue.drift);
    // The drift is moved to a local first, because reset destroys the one held by the issue while
    // its version and text are still needed.
    issue.drift.reset();
    issue.anchored_in = std::move(drift.version);
    // A clause that was taken out leaves the wording as it was.
    if (!drift.text.empty()) issue.context = std::move(drift.text);
    return true;
}

// Fields are written one after another, so a bad date or status returns with the earlier ones
// already changed; both callers here therefore pass an issue that is not yet in the list. Status
// comes last, since reopening may replace the context set above.
Status apply_issue_fields(const IssueList& list, Issue& issue, const IssueUpdate& update) {
    auto collapse = [](const std::optional<std::string>& value, std::string& field) {
        if (value) field = collapse_whitespace(*value);
    };
    auto trim = [](const std::optional<std::string>& value, std::string& field) {
        if (value) field = trim_whitespace(*value);
    };
    collapse(update.document, issue.document);
    collapse(update.clause, issue.clause);
    collapse(update.context, issue.context);
    collapse(update.topic, issue.topic);
    collapse(update.owner, issue.owner);
    trim(update.our_position, issue.our_position);
    trim(update.their_position, issue.their_position);
    trim(update.note, issue.note);
    if (update.priority) issue.priority = *update.priority;
    if (update.response) issue.response_type = *update.response;
    if (update.raised) {
        std::string raised = trim_whitespace(*update.raised);
        // A blank date skips the check and clears the field; anything else must pass before it is
        // stored.
        if (!raised.empty()) {
            if (Status date = check_calendar_date(raised); !date)
                return fail(
                    std::move(date.error()).context(fmt::format("date {} is not of the form YYYY-MM-DD", raised)));
        }
        issue.raised = std::move(raised);
    }
    if (update.status) {
        const IssueStatus* status = find_status(list, *update.status);
        if (!status) return fail(not_a_status_error(list, *update.status));
        // Read before the new status is stored below, since the closing date depends on where the
        // issue comes from.
        const bool was_closed = status_closes(list, issue.status);
        // Reopening drops the closing date and takes over a recorded drift, so the issue goes on
        // from the newer wording. A move from one closing status to another keeps the date it has;
        // today's is set on closing an open issue or when the date is missing.
        if (!status->closed) {
            issue.closed.clear();
            accept_drift(issue);
        } else if (!was_closed || issue.closed.empty()) {
            issue.closed = today_utc_text();
        }
        issue.status = status->name;
    }
    return {};
}

Status update_issue_fields(IssueList& list, std::uint32_t number, const IssueUpdate& update) {
    auto issue = find_issue(list, number);
    if (!issue) return std::unexpected(std::move(issue.error()));
    // Works on a copy, so that a failure halfway leaves the issue in the list untouched.
    Issue changed = **issue;
    if (Status applied = apply_issue_fields(list, changed, update); !applied) return applied;
    **issue = std::move(changed);
    return {};
}

Result<std::uint32_t> create_issue(IssueList& list, const IssueUpdate& update) {
    // Tested before the cast below, so a number past the last allowed one is refused, not cut down
    // to a smaller one.
    if (list.next_id > last_issue_number) return fail(issue_numbers_used_up_error());
    Issue issue;
    issue.id = static_cast<std::uint32_t>(list.next_id);
    // Status and date are defaults set ahead of the fields, so the update can override them; a
    // present but blank date leaves the new issue without one.
    issue.status = default_new_status(list);
    issue.raised = today_utc_text();
    if (Status applied = apply_issue_fields(list, issue, update); !applied) return std::unexpected(applied.error());
    // Tested after the fields are applied, when a topic of mere white space has already collapsed
    // to empty. The number is taken below, once nothing can fail, so a refused issue uses none up.
    if (issue.topic.empty() && issue.clause.empty()) return fail("an issue needs a topic or a clause");
    ++list.next_id;
    list.issues.push_back(std::move(issue));
    return list.issues.back().id;
}

Result<std::uint32_t> create_linked_issue(IssueList& list, const IssueUpdate& update,
                                          const std::optional<LinkTarget>& target) {
    if (!target) return create_issue(list, update);
    IssueUpdate anchored = update;
    // A clause given in the update wins, even a blank one, while the context comes from the target
    // in either case. Filling the clause before create_issue lets a target with a label stand in
    // for a missing topic.
    if (!anchored.clause) anchored.clause = target->clause;
    anchored.context = target->context;
    auto number = create_issue(list, anchored);
    if (!number) return number;
    // create_issue appends, so the last issue is the new one.
    list.issues.back().anchored_in = target->link.revised;
    if (auto linked = add_link(list, *number, target->link); !linked) return std::unexpected(linked.error());
    return number;
}

// The fields are in `list` before the link step can fail, so run it on a list that can be dropped
// on error, as edit_issues does. Without a target the result is false even when fields changed,
// since it speaks of links alone.
Result<bool> edit_issue(IssueList& list, std::uint32_t number, const IssueUpdate& update,
                        const std::optional<LinkTarget>& target, bool unlink) {
    if (Status applied = update_issue_fields(list, number, update); !applied) return std::unexpected(applied.error());
    if (!target) {
        if (unlink) return fail("name the change or group to unlink");
        return false;
    }
    auto issue = find_issue(list, number);
    if (!issue) return std::unexpected(std::move(issue.error()));
    if (unlink) return remove_link((*issue)->links, target->link);
    // An issue that has a clause, perhaps from this very update, keeps its anchor; one without
    // takes label, context and version together, so that the three describe the same paragraph.
    if ((*issue)->clause.empty() && !target->clause.empty()) {
        IssueUpdate anchored;
        anchored.clause = target->clause;
        anchored.context = target->context;
        if (Status applied = update_issue_fields(list, number, anchored); !applied)
            return std::unexpected(applied.error());
        (*issue)->anchored_in = target->link.revised;
    }
    return add_link(list, number, target->link);
}

// A given group matches on the group alone within the same pair of versions. Otherwise both
// fingerprint and change must agree, and a link to a group does not match a single change.
bool same_link_target(const Link& given, const Link& other) {
    if (given.original != other.original || given.revised != other.revised) return false;
    if (given.group) return other.group == given.group;
    return !other.group && other.fingerprint == given.fingerprint && other.change == given.change;
}

Result<bool> add_link(IssueList& list, std::uint32_t number, Link link) {
    if (link.added.empty()) link.added = today_utc_text();
    auto issue = find_issue(list, number);
    if (!issue) return std::unexpected(std::move(issue.error()));
    std::vector<Link>& links = (*issue)->links;
    for (Link& existing : links) {
        // A link to the same target takes the new role and keeps its own added date; asking for
        // the role it already has returns false and adds nothing.
        if (!same_link_target(link, existing)) continue;
        const bool changed = existing.role != link.role;
        existing.role = link.role;
        return changed;
    }
    links.push_back(std::move(link));
    return true;
}

bool remove_link(std::vector<Link>& links, const Link& link) {
    const std::size_t before = links.size();
    std::erase_if(links, [&](const Link& existing) { return same_link_target(link, existing); });
    return links.size() != before;
}

// `next_id` stays as it is, so the number of a removed issue is not handed out again.
Result<Issue> remove_issue(IssueList& list, std::uint32_t number) {
    auto it = std::find_if(list.issues.begin(), list.issues.end(), [&](const Issue& i) { return i.id == number; });
    if (it == list.issues.end()) return fail(no_such_issue_error(number));
    Issue removed = std::move(*it);
    list.issues.erase(it);
    return removed;
}

// Builds the new statuses in a separate list, so an empty result leaves the old ones in place.
// Issues keep their status text: one whose name is gone counts as not closed in status_closes.
Status set_statuses(IssueList& list, const std::vector<std::pair<std::string, bool>>& statuses) {
    IssueList fresh;
    for (const auto& [name, closes] : statuses) add_status(fresh, name, closes);
    if (fresh.statuses.empty()) return fail("name at least one status");
    list.statuses = std::move(fresh.statuses);
    return {};
}

// The setting has three states: unset means "for client", an empty string means off, and a name
// means that status. A name no longer in the list falls back to "for client", and if that is
// missing too, the result is none.
std::optional<std::string> decision_status(const IssueList& list) {
    static constexpr std::string_view fallback = "for client";
    std::string_view chosen = fallback;
    if (list.decision_status) {
        if (list.decision_status->empty()) return std::nullopt;
        if (find_status(list, *list.decision_status)) chosen = *list.decision_status;
    }
    if (const IssueStatus* status = find_status(list, chosen)) return status->name;
    return std::nullopt;
}

Status set_decision_status(IssueList& list, std::optional<std::string_view> value) {
    if (!value) {
        list.decision_status.reset();
        return {};
    }
    const std::string trimmed = trim_whitespace(*value);
    // Tested before the lookup, so "none" means off even if a status bears that name.
    if (trimmed.empty() || equal_ignoring_ascii_case(trimmed, "none")) {
        list.decision_status = std::string();
        return {};
    }
    const IssueStatus* status = find_status(list, trimmed);
    if (!status) return fail(not_a_status_error(list, trimmed));
    list.decision_status = status->name;
    return {};
}

Result<IssueList> load_project_issues(const std::filesystem::path& project_file) {
    return load_issues(issues_path(project_file));
}

// Blank, "-" and "none" succeed with an empty inner value, which IssueUpdate reads as clearing the
// priority; an unknown word is an error.
Result<std::optional<IssuePriority>> parse_priority(std::string_view text) {
    const std::string word = unicode_lower(trim_whitespace(text));
    if (word.empty() || word == "-" || word == "none") return std::optional<IssuePriority>();
    if (word == "h" || word == "1" || word == "high") return IssuePriority::High;
    if (word == "m" || word == "2" || word == "med" || word == "medium") return IssuePriority::Medium;
    if (word == "l" || word == "3" || word == "low") return IssuePriority::Low;
    return fail(fmt::format("priority must be high, medium or low, not {}", word));
}

// Blank text means raised, so a role may be left out.
Result<LinkRole> parse_role(std::string_view text) {
    const std::string word = unicode_lower(trim_whitespace(text));
    if (word.empty() || word == "raise" || word == "raised" || word == "raises") return LinkRole::Raised;
    if (word == "closed" || word == "resolve" || word == "resolved" || word == "resolves") return LinkRole::Resolved;
    return fail(fmt::format("role must be raised or resolved, not {}", word));
}

Result<std::optional<ResponseType>> parse_response(std::string_view text) {
    std::string word = unicode_lower(trim_whitespace(text));
    // Hyphens and underscores become spaces before the collapse, which then joins any runs they
    // leave: "Accept_-as-amended" ends as "accept as amended". A lone "-" ends up empty and so
    // clears the response.
    std::replace_if(
        word.begin(), word.end(), [](char c) { return c == '-' || c == '_'; }, ' ');
    word = collapse_whitespace(word);
    if (word.empty() || word == "none") return std::optional<ResponseType>();
    if (word == "a" || word == "accept" || word == "accepted") return ResponseType::Accepted;
    if (word == "r" || word == "reject" || word == "rejected") return ResponseType::Rejected;
    if (word == "aa" || word == "amended" || word == "accept as amended" || word == "accepted as amended")
        return ResponseType::AcceptedAsAmended;
    return fail(fmt::format("response must be accepted, rejected or accepted as amended, not {}", word));
}

// On success `list` is replaced as a whole, so pointers found in it earlier must be looked up
// again.
Result<std::uint32_t> create_issue_and_save(IssueList& list, const IssueUpdate& update,
                                            const std::optional<LinkTarget>& target) {
    return edit_issues(list, [&](IssueList& fresh) { return create_linked_issue(fresh, update, target); });
}

// False, for an issue without a drift, is still a success to edit_issues: the file is written and
// `list` refreshed all the same.
Result<bool> accept_drift_and_save(IssueList& list, std::uint32_t number) {
    return edit_issues(list, [&](IssueList& fresh) -> Result<bool> {
        auto issue = find_issue(fresh, number);
        if (!issue) return std::unexpected(std::move(issue.error()));
        return accept_drift(**issue);
    });
}

Result<Issue> remove_issue_and_save(IssueList& list, std::uint32_t number) {
    return edit_issues(list, [&](IssueList& fresh) { return remove_issue(fresh, number); });
}

Result<Issue> delete_issue(IssueList& list, std::uint32_t number) { return remove_issue_and_save(list, number); }

}  // namespace vantorel
