#pragma once
// Changes of the shown comparison that the other side made without
// tracking: the warning that counts them, and the check that marks them
// when the comparison is a draft from the other side against the last
// version we sent (run in the background once the comparison is applied,
// and again whenever the open project changes).

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_view.h"
#include "redline/options.h"

namespace vantorel {

// The warning "{caption}: {n} change(s) was/were made without tracking,
// marked Untracked in the panel" when the review marks at least one change.
void notify_untracked_changes(const AppView& view, const Services& services, const std::filesystem::path& revised);

// Brings the marks in line with the open project: starts the check for the
// pair when it is the last sent base and has no marks yet (unless the same
// pair's check is under way), and drops the marks of a pair that no longer
// is. Word comparisons with a view only.
void start_untracked_check(AppView& view, const Services& services);

// What the background check does: both documents opened again and the
// untracked check matched with the comparison's changes; none on any failure.
std::optional<std::vector<bool>> untracked_marking_job(const std::filesystem::path& sent,
                                                       const std::filesystem::path& draft,
                                                       const CompareOptions& options,
                                                       std::shared_ptr<const PreviewDocument> preview,
                                                       std::shared_ptr<const std::vector<RedlineChange>> changes);

// The check's completion: the running pair cleared, and the marks stored
// only when the comparison shown is still the one checked, has no marks and
// is still the last sent base.
void untracked_check_done(AppView& view, const Services& services, std::optional<std::vector<bool>> marks,
                          const std::filesystem::path& original, const std::filesystem::path& revised);

}  // namespace vantorel
