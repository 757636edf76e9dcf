#pragma once
// The issues linked to one change of a comparison already made and shown
// (the window's current change), as the memo reads links: through a link
// that names the change, or through one to the change's review group.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "outputs/key_changes/memo.h"
#include "records/issues/issues_file.h"

namespace vantorel {

struct ChangeIssueLink {
    const Issue* issue = nullptr;  // into the list
    LinkRole role = LinkRole::Raised;
    bool through_group = false;  // linked to the change's group only
};

// The issues linked to the change (by its fingerprint), in the list's
// order, then those linked to `group` that the change's own links do not
// name; each issue once, with the role of its first such link.
std::vector<ChangeIssueLink> issues_linked_to_shown_change(const MemoIssues& issues, std::string_view fingerprint,
                                                           std::optional<std::uint32_t> group);

}  // namespace vantorel
