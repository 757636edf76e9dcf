#pragma once
// The program's asset source: its own icons, then the library's.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"
#include "ui/kit/toolkit/assets.h"

namespace vantorel {

// The program's own drawing for exactly that path (case matters), or none:
// "icons/arrow-left-right.svg", "icons/message-square.svg",
// "icons/folder-plus.svg", "icons/git-compare-arrows.svg",
// "icons/file-plus.svg", "icons/flag.svg", "icons/briefcase.svg" and
// "icons/tag.svg", each 24 by 24, stroked in the current colour.
std::optional<std::string_view> own_icon(std::string_view path);

// The program's own icon for one of its paths, nothing for an empty path,
// and otherwise whatever the library's source answers, errors included.
Result<std::optional<std::string>> load_icon_asset(std::string_view path, const kit::AssetSource& library);

// The library's paths under the prefix (its error unchanged) together with
// the program's own, sorted by bytes, each once.
Result<std::vector<std::string>> list_icon_assets(std::string_view prefix, const kit::AssetSource& library);

// The asset source installed at start-up.
class IconAssets final : public kit::AssetSource {
public:
    explicit IconAssets(std::shared_ptr<const kit::AssetSource> library = std::make_shared<kit::LibraryAssets>())
        : library_(std::move(library)) {}

    Result<std::optional<std::string>> load(std::string_view path) const override {
        return load_icon_asset(path, *library_);
    }
    Result<std::vector<std::string>> list(std::string_view prefix) const override {
        return list_icon_assets(prefix, *library_);
    }

private:
    std::shared_ptr<const kit::AssetSource> library_;
};

}  // namespace vantorel
