#pragma once
// Assets by path ("icons/copy.svg"): the program installs its own source,
// which answers for its icons and hands every other path to the library's.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel::kit {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The asset's bytes, or none when no asset has that path.
    virtual std::optional<std::string> load(std::string_view path) const = 0;
};

// The library's own icons: "icons/info.svg", "icons/circle-check.svg",
// "icons/triangle-alert.svg", "icons/circle-x.svg" and "icons/x.svg", each a
// 24 by 24 drawing stroked in the current colour.
std::optional<std::string> library_icon(std::string_view path);

// The library's icons alone, for an application that brings none of its own.
class LibraryAssets final : public AssetSource {
public:
    std::optional<std::string> load(std::string_view path) const override { return library_icon(path); }
};

}  // namespace vantorel::kit
