#pragma once
// The per-user data folder of the desktop program and the items it keeps
// there ("settings.json", "reviews"), moved over from the data folder of an
// older installation the first time they are asked for.

#include <filesystem>
#include <optional>
#include <string_view>

#include "support/base/result.h"

namespace vantorel {

// The path to use for the item: the primary data folder's, after moving the
// item there from the first legacy folder that holds it; the legacy path
// when the move fails (the item is then used where it is). None when there is
// no data folder. Never fails and reports nothing.
std::optional<std::filesystem::path> data_item_path(std::string_view name);

// Copies a file, or a folder with everything in it, replacing target files.
// Symbolic links are copied as links and never followed, so a link cycle
// ends; what is neither a file, a folder nor a link (a FIFO, a device) is
// refused. Gives the first system error; what was copied before it stays.
Status copy_recursively(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vantorel
