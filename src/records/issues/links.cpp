/*
 * Builds the links between issues and the changes of a comparison from what a user names.
 * link_versions settles which two versions to compare; with their comparison, link_target resolves
 * a change or a group title, builds the Link and finds the clause and wording it stands at. Both
 * routes end in change_link, which quotes the change, though a group quotes only its first one.
 * describe_link later turns a stored Link into a line of text without needing the comparison.
 */
#include "records/issues/links.h"

#include <fmt/format.h>

#include "document/change_sites/change_sites.h"
#include "document/change_sites/clauses.h"
#include "document/view/change_text.h"
#include "document/view/changes.h"
#include "records/project/versions.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

Result<std::size_t> resolve_change_ref(const VersionComparison& comparison, std::string_view text) {
    return resolve_change_in(comparison.preview, text);
}

std::optional<Link> change_link(const VersionComparison& comparison, std::size_t index, LinkRole role) {
    return change_link(comparison.preview, comparison.fingerprints, index, comparison.original, comparison.revised,
                       role);
}

// The index counts from 0 and must mean the same change in preview and in fingerprints. An index
// with no change gives no link; a change beyond the end of fingerprints still gets one, with an
// empty fingerprint that link_json leaves out.
std::optional<Link> change_link(const DisplayDocument& preview, std::span<const std::string> fingerprints,
                                std::size_t index, std::string_view original, std::string_view revised, LinkRole role) {
    const std::optional<BlockChange> change = change_at(preview.stories, index);
    if (!change) return std::nullopt;
    Link link;
    link.role = role;
    link.original = std::string(original);
    link.revised = std::string(revised);
    link.change = index;
    link.fingerprint = index < fingerprints.size() ? fingerprints[index] : std::string();
    // One of several changes of a paragraph quotes the sentence it stands
    // in (its own words alone may be a brace or a comma); a change that
    // stands for its block quotes the whole paragraph or row.
    link.text = excerpt(change_sentence(*change), site_excerpt_limit);
    link.added = today_utc_text();
    return link;
}

// Lists the titles that do exist so the user can pick one: asking for Fees where the groups are
// Term and Liability ends in "has no group Fees (Term, Liability)".
Error no_such_group_error(const Review& review, std::string_view title) {
    std::string titles;
    for (const GroupEntry& group : review.groups) {
        if (!titles.empty()) titles += ", ";
        titles += group.title;
    }
    return Error(fmt::format("the comparison's review has no group {} ({})", title, titles));
}

// Titles match with outer white space trimmed and ASCII case ignored, so " term " finds "Term".
// When two groups share a title, the first in the review is taken.
Result<FoundGroup> find_group(const VersionComparison& comparison, std::string_view title) {
    if (!comparison.review)
        return fail("the comparison has no review with groups; group its changes in the desktop app first");
    const std::string wanted = trim_whitespace(title);
    for (const GroupEntry& group : comparison.review->groups)
        if (equal_ignoring_ascii_case(trim_whitespace(group.title), wanted))
            return FoundGroup{group, group_changes(*comparison.review, group.id)};
    return fail(no_such_group_error(*comparison.review, title));
}

Result<GroupLink> group_link(const VersionComparison& comparison, std::string_view title, LinkRole role) {
    auto found = find_group(comparison, title);
    if (!found) return std::unexpected(std::move(found.error()));
    GroupLink out;
    out.link.role = role;
    out.link.original = comparison.original;
    out.link.revised = comparison.revised;
    out.link.group = found->group.id;
    // The title as the review spells it, not as the caller typed it.
    out.link.group_title = found->group.title;
    out.link.added = today_utc_text();
    // A group without changes still gives a link, with no excerpt and no first_change. The link's
    // own change stays unset in either case, which keeps it a link to the group.
    if (!found->changes.empty()) {
        out.first_change = found->changes.front();
        if (std::optional<Link> first = change_link(comparison, *out.first_change, role)) out.link.text = first->text;
    }
    return out;
}

Result<ComparedVersions> link_versions(const Project& project, std::size_t document,
                                       std::optional<std::string_view> from, std::optional<std::string_view> to) {
    // Resolved first because the default for the other side depends on it.
    auto to_version = resolve_version_name(project, document, to.value_or("latest"));
    if (!to_version) return std::unexpected(std::move(to_version.error()));
    std::size_t from_version = 0;
    const std::string from_text = from ? trim_whitespace(*from) : std::string();
    // A missing, blank or "base" starting point means the version that answered_version gives for
    // the newer side; any other text is looked up as a version name. If there is no such version,
    // the call fails.
    if (!from_text.empty() && from_text != "base") {
        auto named = resolve_version_name(project, document, from_text);
        if (!named) return std::unexpected(std::move(named.error()));
        from_version = *named;
    } else {
        const std::optional<std::size_t> answered = answered_version(project, document, *to_version);
        if (!answered) return fail(first_version_error(project, document, *to_version));
        from_version = *answered;
    }
    // Two different texts can name one version, for instance "latest" and that version's own name,
    // so the indexes are compared and not the texts.
    if (from_version == *to_version) return fail("choose two different versions to compare");
    return ComparedVersions{document, from_version, *to_version};
}

Result<LinkTarget> link_target(const VersionComparison& comparison, std::optional<std::string_view> change,
                               std::optional<std::string_view> group, LinkRole role) {
    if (change && group) return fail("link a change or a group, not both");
    LinkTarget target;
    std::optional<std::size_t> located;
    if (change) {
        auto index = resolve_change_ref(comparison, *change);
        if (!index) return std::unexpected(std::move(index.error()));
        std::optional<Link> link = change_link(comparison, *index, role);
        // Messages count changes from 1, so index 0 is reported as change 1.
        if (!link) return fail(fmt::format("change {} is not in the comparison", *index + 1));
        target.link = std::move(*link);
        located = *index;
    } else if (group) {
        auto linked = group_link(comparison, *group, role);
        if (!linked) return std::unexpected(std::move(linked.error()));
        target.link = std::move(linked->link);
        located = linked->first_change;
    } else {
        return fail("name the change or the group to link");
    }
    // Nothing is located for a group without changes, and a change may have no site. The link is
    // returned all the same, with clause and context left as they were.
    if (located) {
        if (std::optional<ChangeSite> site = locate_change(comparison.preview, *located)) {
            target.clause = std::move(site->clause);
            target.context = std::move(site->excerpt);
        }
    }
    return target;
}

// The group is tested first, then the change. A link with change 2 reads "Raised by change 3",
// followed by both versions in brackets as version_name words them, and then the excerpt if there
// is one.
std::string describe_link(const Link& link, const std::function<std::string(std::string_view)>& version_name) {
    std::string subject;
    if (link.group) {
        subject = fmt::format("group \u201c{}\u201d", link.group_title);
    } else if (link.change) {
        subject = fmt::format("change {}", *link.change + 1);
    } else {
        subject = "a change";
    }
    std::string text = fmt::format("{} by {} ({} \u2192 {})", link.role == LinkRole::Raised ? "Raised" : "Resolved",
                                   subject, version_name(link.original), version_name(link.revised));
    if (!link.text.empty()) text += ": " + link.text;
    return text;
}

}  // namespace vantorel
