/*
 * Supplies the SVG icons the program draws itself and combines them with the toolkit library's. A
 * load asks the built-in table first and the library second, so an own icon hides a library icon
 * of the same path. A listing merges both sources into one sorted list without duplicates. The
 * IconAssets class passes its two overrides straight to these functions.
 */
#include "ui/window/window_views/program_icons.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantorel {
namespace {

// Wraps a drawing in the svg element shared by the icons. The body must be a string literal, since
// the parts are joined by the compiler as adjacent literals; currentColor leaves the stroke colour
// to whoever renders the icon.
#define VANTOREL_ICON(body)                                                                                     \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" " \
    "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

// The size must equal the number of entries: a smaller one does not compile, and a larger one
// leaves a pair with an empty name, which would match an empty path in own_icon and be listed for
// an empty prefix. The order is free, since lookups scan the table and listings are sorted.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kIcons{{
    {"icons/tag.svg",
     VANTOREL_ICON("<path d=\"M3 11.5V4a1 1 0 0 1 1-1h7.5l9.2 9.2a1 1 0 0 1 0 1.4l-7.1 7.1a1 1 0 0 1-1.4 0z\"/>"
                   "<circle cx=\"7.5\" cy=\"7.5\" r=\"1.5\"/>")},
    {"icons/arrow-down.svg", VANTOREL_ICON("<path d=\"M12 5v14\"/><path d=\"M19 12l-7 7-7-7\"/>")},
    {"icons/flag.svg", VANTOREL_ICON("<path d=\"M5 21V4\"/><path d=\"M5 4h13l-2.5 4.5L18 13H5\"/>")},
    {"icons/briefcase.svg",
     VANTOREL_ICON("<rect x=\"3\" y=\"7\" width=\"18\" height=\"13\" rx=\"2\"/>"
                   "<path d=\"M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2\"/><path d=\"M3 13h18\"/>")},
    {"icons/file-plus.svg",
     VANTOREL_ICON("<path d=\"M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z\"/><path d=\"M14 3v5h5\"/>"
                   "<path d=\"M12 11v6\"/><path d=\"M9 14h6\"/>")},
    {"icons/folder-plus.svg",
     VANTOREL_ICON("<path d=\"M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z\"/>"
                   "<path d=\"M12 10v6\"/><path d=\"M9 13h6\"/>")},
    {"icons/trash.svg", VANTOREL_ICON("<path d=\"M3 6h18\"/><path d=\"M8 6V4h8v2\"/><path d=\"M19 6l-1 14H6L5 6\"/>")},
    {"icons/message-square.svg",
     VANTOREL_ICON("<path d=\"M4 5a1 1 0 0 1 1-1h14a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H9l-5 4z\"/>")},
    {"icons/arrow-left-right.svg",
     VANTOREL_ICON(
         "<path d=\"M4 8h16\"/><path d=\"M16 4l4 4-4 4\"/><path d=\"M20 16H4\"/><path d=\"M8 12l-4 4 4 4\"/>")},
    {"icons/git-compare-arrows.svg",
     VANTOREL_ICON("<circle cx=\"6\" cy=\"6\" r=\"2.5\"/><circle cx=\"18\" cy=\"18\" r=\"2.5\"/>"
                   "<path d=\"M6 8.5V15a3 3 0 0 0 3 3h4.5\"/><path d=\"M11 15.5l2.5 2.5-2.5 2.5\"/>"
                   "<path d=\"M18 15.5V9a3 3 0 0 0-3-3h-4.5\"/><path d=\"M13 8.5L10.5 6 13 3.5\"/>")},
}};

#undef VANTOREL_ICON

}  // namespace

std::optional<std::string_view> own_icon(std::string_view path) {
    // The returned view points into the constant table, so it stays valid for the program's life.
    for (const auto& [name, svg] : kIcons)
        if (name == path) return svg;
    return std::nullopt;
}

Result<std::optional<std::string>> load_icon_asset(std::string_view path, const kit::AssetSource& library) {
    // An empty path is a success without an icon, not an error, and the library is not asked.
    if (path.empty()) return std::nullopt;
    if (const std::optional<std::string_view> own = own_icon(path)) return std::string(*own);
    return library.load(path);
}

Result<std::vector<std::string>> list_icon_assets(std::string_view prefix, const kit::AssetSource& library) {
    Result<std::vector<std::string>> paths = library.list(prefix);
    if (!paths) return paths;
    // The prefix is compared as plain text: "icons/f" adds flag, file-plus and folder-plus, in the
    // table's order, and the sort below puts them as file-plus, flag, folder-plus.
    for (const auto& [name, svg] : kIcons)
        if (name.starts_with(prefix)) paths->emplace_back(name);
    std::sort(paths->begin(), paths->end());
    // unique drops only equal neighbours, so it relies on the sort before it; a path found in both
    // sources is then listed once.
    paths->erase(std::unique(paths->begin(), paths->end()), paths->end());
    return paths;
}

}  // namespace vantorel
