#pragma once
// Assets by path ("icons/copy.svg"): the program installs its own source,
// which answers for its icons and hands every other path to the library's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel::kit {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The asset's bytes; none when no asset has that path; an error when the
    // source has it but cannot give it.
    virtual Result<std::optional<std::string>> load(std::string_view path) const = 0;
    // The paths of the assets that start with the prefix.
    virtual Result<std::vector<std::string>> list(std::string_view prefix) const = 0;
};

// The library's own icons, each a 24 by 24 drawing stroked in the current
// colour: "icons/info.svg", "icons/circle-check.svg",
// "icons/triangle-alert.svg", "icons/circle-x.svg", "icons/x.svg",
// "icons/close.svg", "icons/check.svg", "icons/settings.svg",
// "icons/file-text.svg", "icons/file.svg", "icons/folder.svg",
// "icons/eye.svg", "icons/eye-off.svg", "icons/ellipsis.svg",
// "icons/flag.svg", "icons/chevron-right.svg", "icons/chevron-up.svg" and
// "icons/chevron-down.svg".
std::optional<std::string> library_icon(std::string_view path);

// The paths of the library's icons that start with the prefix, in its own order.
std::vector<std::string> library_icon_paths(std::string_view prefix);

// The library's icons alone, for an application that brings none of its own.
class LibraryAssets final : public AssetSource {
public:
    Result<std::optional<std::string>> load(std::string_view path) const override { return library_icon(path); }
    Result<std::vector<std::string>> list(std::string_view prefix) const override { return library_icon_paths(prefix); }
};

}  // namespace vantorel::kit
