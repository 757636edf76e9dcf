#pragma once
// The marks of the changes the other side made without tracking, as the
// window holds them: set or dropped with the shown rows following, the
// warning that counts them, and the automatic check's result applied.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

struct WindowState;
struct Services;

// The marks replaced (none: dropped); the untracked-only limit goes with
// the old ones, and the shown changes and rows follow. Does not redraw.
void replace_untracked_marks(WindowState& view, std::optional<std::vector<bool>> marks);

// The warning "{caption}: {n} change(s) was/were made without tracking,
// marked Untracked in the panel" when the review marks at least one change.
void notify_untracked_changes(const WindowState& view, const Services& services, const std::filesystem::path& revised);

// The check's completion: the running pair cleared when it is this check's,
// and the marks stored only when the comparison shown is still the one
// checked (the same applied generation: a comparison run again on the same
// files may have other changes), has no marks and is still the last sent base.
// A check that failed on that comparison is a warning, so that no comparison
// of their draft reads as if every change had been tracked; it is not tried
// again for that comparison.
void untracked_check_done(WindowState& view, const Services& services, Result<std::vector<bool>> marks,
                          const std::filesystem::path& original, const std::filesystem::path& revised,
                          std::uint64_t generation);

}  // namespace vantorel
