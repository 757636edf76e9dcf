#pragma once
// The link of an issue to a change or a review group, looked up in the
// comparison of the two versions the user names.

#include <cstddef>
#include <optional>
#include <string_view>

#include "records/issues/issue_edits.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

// Opens the comparison of the document from `from` (by default the version
// `to` answers; also for "base") to `to` (by default the latest) and builds
// the link to the change or the group. Errors: those of naming the
// versions and of the comparison; "choose two different versions to
// compare"; "link a change or a group, not both"; "name the change or the
// group to link"; those of resolve_change_ref and find_group.
Result<LinkTarget> resolve_link(const Project& project, std::size_t document, std::optional<std::string_view> from,
                                std::optional<std::string_view> to, std::optional<std::string_view> change,
                                std::optional<std::string_view> group, LinkRole role);

}  // namespace vantorel
