#pragma once
// The program's asset source: its own icons, then the library's.

#include "kit/assets.h"

namespace vantorel {

// Answers "icons/tag.svg", "icons/flag.svg", "icons/briefcase.svg",
// "icons/file-plus.svg", "icons/folder-plus.svg", "icons/message-square.svg",
// "icons/arrow-left-right.svg" and "icons/git-compare-arrows.svg" with the
// program's drawings (24 by 24, stroked in the current colour), nothing for an
// empty path, and hands every other path to the library's icon set.
class IconAssets final : public kit::AssetSource {
public:
    std::optional<std::string> load(std::string_view path) const override;
};

}  // namespace vantorel
