#pragma once
// The check that marks the changes of the shown comparison the other side
// made without tracking, when the comparison is a draft from the other side
// against the last version we sent: run in the background once the
// comparison is applied, and again whenever the open project changes. The
// window applies its marks (compare_window/untracked_marks.h).

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "redline/options.h"

namespace vantorel {

struct AppView;
struct PreviewDocument;
struct RedlineChange;
struct Services;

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

}  // namespace vantorel
