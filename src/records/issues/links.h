#pragma once
// Links of issues to a change, or to a review group, of the comparison of
// two versions of a project document: from the user's words (document,
// versions, change or group, role) to the link to add with the clause and
// context of the linked change, and the one-line description of a link.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "records/review/compared_versions.h"
#include "records/review/review.h"
#include "support/base/result.h"

namespace vantorel {

// A review group as a link finds it, with its changes in ascending order.
struct FoundGroup {
    GroupEntry group;
    std::vector<std::size_t> changes;
};

// The versions a link compares: from `from` (by default the version `to`
// answers; also for "base") to `to` (by default the latest). Errors: those
// of naming the versions; "choose two different versions to compare".
Result<ComparedVersions> link_versions(const Project& project, std::size_t document,
                                       std::optional<std::string_view> from, std::optional<std::string_view> to);

// The link to the change or the group of the comparison, with the clause and
// context of the linked change. Errors: "link a change or a group, not
// both"; "name the change or the group to link"; "change {n} is not in the
// comparison"; those of resolve_change_ref and find_group.
Result<LinkTarget> link_target(const VersionComparison& comparison, std::optional<std::string_view> change,
                               std::optional<std::string_view> group, LinkRole role);

// "3", "#3", "+3" name change 3 (its index 2); other text is searched in the changes.
Result<std::size_t> resolve_change_ref(const VersionComparison& comparison, std::string_view text);

// The link to change `index` (from 0); none when there is no such change.
std::optional<Link> change_link(const VersionComparison& comparison, std::size_t index, LinkRole role);

// The same, from the revised preview of any comparison of the two versions
// named (file names) with the fingerprints of its changes.
std::optional<Link> change_link(const DisplayDocument& preview, std::span<const std::string> fingerprints,
                                std::size_t index, std::string_view original, std::string_view revised, LinkRole role);

// The first group whose title matches, trimmed and ignoring ASCII case.
Result<FoundGroup> find_group(const VersionComparison& comparison, std::string_view title);

// "the comparison's review has no group {title} ({titles})".
Error no_such_group_error(const Review& review, std::string_view title);

struct GroupLink {
    Link link;
    std::optional<std::size_t> first_change;  // none for a group without changes
};

Result<GroupLink> group_link(const VersionComparison& comparison, std::string_view title, LinkRole role);

// "Raised by change 3 (v1 → v2): text", the versions through `version_name`.
std::string describe_link(const Link& link, const std::function<std::string(std::string_view)>& version_name);

}  // namespace vantorel
