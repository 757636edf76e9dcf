/*
 * Turns the versions and the change or group a user names into a link target, by resolving the
 * versions, opening their comparison and looking the reference up in it.
 */
#include "use_cases/issues_case/link_lookup.h"

#include <utility>

#include "records/issues/links.h"
#include "use_cases/version_comparison_case/version_comparison_case.h"

namespace vantorel {

Result<LinkTarget> resolve_link(const Project& project, std::size_t document, std::optional<std::string_view> from,
                                std::optional<std::string_view> to, std::optional<std::string_view> change,
                                std::optional<std::string_view> group, LinkRole role) {
    auto versions = link_versions(project, document, from, to);
    if (!versions) return std::unexpected(std::move(versions.error()));
    auto comparison = open_comparison(project, document, versions->original, versions->revised);
    if (!comparison) return std::unexpected(std::move(comparison.error()));
    // `change` and `group` are first examined here, so an error in the versions is reported before
    // one in them.
    return link_target(*comparison, change, group, role);
}

}  // namespace vantorel
