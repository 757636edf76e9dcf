/*
 * Keeps the library's icons as SVG text inside the program, so finding one needs no file on disk.
 * library_icon searches the small table by path and returns a copy of the drawing.
 */
#include "kit/assets.h"

#include <array>
#include <utility>

namespace vantorel::kit {
namespace {

// Joins the shared svg element around the body at compile time, so the body must be a string
// literal and not a variable.
#define VANTOREL_ICON(body)                                                                                     \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" " \
    "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

// The size must match the number of entries: too many do not compile, and too few leave pairs with
// an empty name that an empty path would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kIcons{{
    {"icons/info.svg",
     VANTOREL_ICON("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M12 11v6\"/><path d=\"M12 7.5h.01\"/>")},
    {"icons/circle-check.svg",
     VANTOREL_ICON("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M8 12.5l2.8 2.8L16.5 9.5\"/>")},
    {"icons/triangle-alert.svg",
     VANTOREL_ICON("<path d=\"M10.3 3.9L2.4 17.6A2 2 0 0 0 4.1 20.6h15.8a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z\"/>"
                   "<path d=\"M12 9.5v4\"/><path d=\"M12 17h.01\"/>")},
    {"icons/circle-x.svg",
     VANTOREL_ICON("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M9 9l6 6\"/><path d=\"M15 9l-6 6\"/>")},
    {"icons/x.svg", VANTOREL_ICON("<path d=\"M6 6l12 12\"/><path d=\"M18 6L6 18\"/>")},
}};

#undef VANTOREL_ICON

}  // namespace

// The whole path must match, folder included: "info.svg" without "icons/" finds nothing.
std::optional<std::string> library_icon(std::string_view path) {
    for (const auto& [name, svg] : kIcons)
        if (name == path) return std::string(svg);
    return std::nullopt;
}

}  // namespace vantorel::kit
