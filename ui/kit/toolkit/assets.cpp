/*
 * Keeps the library's icons as SVG text compiled into the program and looks them up by path.
 * Macros build the markup at compile time, a constant table pairs each path with its text, and the
 * two functions scan that table from the start. They return copies, so callers hold nothing that
 * points into the table.
 */
#include "ui/kit/toolkit/assets.h"

#include <array>
#include <utility>

namespace vantorel::kit {
namespace {

// Wraps the shapes of an icon in a common svg element. The body must be a string literal, or
// several in a row, since the compiler joins the pieces. Shapes are drawn on a 24 by 24 grid and
// stroked, not filled; currentColor leaves the stroke's colour to whatever renders the icon.
// Shapes inherit these attributes, so they need only their geometry.
#define VANTOREL_ICON(body)                                                                                     \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" " \
    "stroke=\"currentColor\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

// Shared by two paths in the table, so both give the same drawing.
constexpr std::string_view kCross = VANTOREL_ICON("<path d=\"M6 6l12 12\"/><path d=\"M18 6L6 18\"/>");
// The page with its folded corner, without the svg element, so that an icon can add further
// strokes after it inside the same wrapper.
#define VANTOREL_FILE_OUTLINE \
    "<path d=\"M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z\"/><path d=\"M14 3v5h5\"/>"

// The size must follow the number of entries: more than 26 would not compile, and fewer would
// leave pairs with empty names at the end, which library_icon_paths would list for an empty
// prefix. A tiny stroke such as "h.01" shows as a dot, because the wrapper asks for round line
// caps.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kIcons{{
    {"icons/info.svg",
     VANTOREL_ICON("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M12 11v6\"/><path d=\"M12 7.5h.01\"/>")},
    {"icons/circle-check.svg",
     VANTOREL_ICON("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M8 12.5l2.8 2.8L16.5 9.5\"/>")},
    {"icons/triangle-alert.svg",
     VANTOREL_ICON("<path d=\"M10.3 3.9L2.4 17.6A2 2 0 0 0 4.1 20.6h15.8a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z\"/>"
                   "<path d=\"M12 9.5v4\"/><path d=\"M12 17h.01\"/>")},
    {"icons/circle-x.svg",
     VANTOREL_ICON("<circle cx=\"12\" cy=\"12\" r=\"9.5\"/><path d=\"M9 9l6 6\"/><path d=\"M15 9l-6 6\"/>")},
    {"icons/x.svg", kCross},
    {"icons/close.svg", kCross},
    {"icons/check.svg", VANTOREL_ICON("<path d=\"M5 12.5l4.5 4.5L19 7.5\"/>")},
    {"icons/settings.svg",
     VANTOREL_ICON(
         "<path d=\"M18.8 10.3L21.4 10.5L21.4 13.5L18.8 13.7L18 15.6L19.7 17.6L17.6 19.7L15.6 18L13.7 18.8"
         "L13.5 21.4L10.5 21.4L10.3 18.8L8.4 18L6.4 19.7L4.3 17.6L6 15.6L5.2 13.7L2.6 13.5L2.6 10.5L5.2 10.3"
         "L6 8.4L4.3 6.4L6.4 4.3L8.4 6L10.3 5.2L10.5 2.6L13.5 2.6L13.7 5.2L15.6 6L17.6 4.3L19.7 6.4L18 8.4z\"/>"
         "<circle cx=\"12\" cy=\"12\" r=\"3\"/>")},
    {"icons/file-text.svg",
     VANTOREL_ICON(VANTOREL_FILE_OUTLINE "<path d=\"M9 13h6\"/><path d=\"M9 17h6\"/><path d=\"M9 9h1\"/>")},
    {"icons/file.svg", VANTOREL_ICON(VANTOREL_FILE_OUTLINE)},
    {"icons/folder.svg",
     VANTOREL_ICON("<path d=\"M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z\"/>")},
    {"icons/eye.svg", VANTOREL_ICON("<path d=\"M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z\"/>"
                                    "<circle cx=\"12\" cy=\"12\" r=\"3\"/>")},
    {"icons/eye-off.svg",
     VANTOREL_ICON("<path d=\"M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z\"/>"
                   "<circle cx=\"12\" cy=\"12\" r=\"3\"/><path d=\"M3 3l18 18\"/>")},
    {"icons/ellipsis.svg", VANTOREL_ICON("<circle cx=\"5\" cy=\"12\" r=\"1\"/><circle cx=\"12\" cy=\"12\" r=\"1\"/>"
                                         "<circle cx=\"19\" cy=\"12\" r=\"1\"/>")},
    {"icons/flag.svg", VANTOREL_ICON("<path d=\"M5 21V4\"/><path d=\"M5 4h11l-2 4 2 4H5\"/>")},
    {"icons/chevron-right.svg", VANTOREL_ICON("<path d=\"M9 5l7 7-7 7\"/>")},
    {"icons/chevron-up.svg", VANTOREL_ICON("<path d=\"M5 15l7-7 7 7\"/>")},
    {"icons/chevron-down.svg", VANTOREL_ICON("<path d=\"M5 9l7 7 7-7\"/>")},
    {"icons/arrow-left.svg", VANTOREL_ICON("<path d=\"M19 12H5\"/><path d=\"M12 19l-7-7 7-7\"/>")},
    {"icons/arrow-up.svg", VANTOREL_ICON("<path d=\"M12 19V5\"/><path d=\"M5 12l7-7 7 7\"/>")},
    {"icons/refresh-cw.svg", VANTOREL_ICON("<path d=\"M3 12a9 9 0 0 1 15.5-6.2L21 8\"/><path d=\"M21 3v5h-5\"/>"
                                           "<path d=\"M21 12a9 9 0 0 1-15.5 6.2L3 16\"/><path d=\"M3 21v-5h5\"/>")},
    {"icons/panel-left-open.svg",
     VANTOREL_ICON("<rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" rx=\"2\"/><path d=\"M9 3v18\"/>"
                   "<path d=\"M14 9l3 3-3 3\"/>")},
    {"icons/panel-left-close.svg",
     VANTOREL_ICON("<rect x=\"3\" y=\"3\" width=\"18\" height=\"18\" rx=\"2\"/><path d=\"M9 3v18\"/>"
                   "<path d=\"M16 15l-3-3 3-3\"/>")},
    {"icons/external-link.svg",
     VANTOREL_ICON("<path d=\"M15 3h6v6\"/><path d=\"M10 14L21 3\"/>"
                   "<path d=\"M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6\"/>")},
    {"icons/copy.svg", VANTOREL_ICON("<rect x=\"8\" y=\"8\" width=\"13\" height=\"13\" rx=\"2\"/>"
                                     "<path d=\"M4 16a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2\"/>")},
    {"icons/folder-open.svg",
     VANTOREL_ICON("<path d=\"M6 14l1.5-2.9A2 2 0 0 1 9.2 10H20a2 2 0 0 1 1.9 2.5l-1.5 6A2 2 0 0 1 18.5 20H4a2 2 0 0 "
                   "1-2-2V5a2 2 0 0 1 2-2h3.9a2 2 0 0 1 1.7.9l.8 1.2a2 2 0 0 0 1.7.9H18a2 2 0 0 1 2 2v2\"/>")},
}};

#undef VANTOREL_FILE_OUTLINE
#undef VANTOREL_ICON

}  // namespace

// The whole path must match, letter case included: "icons/x.svg" is found, while "x.svg" gives
// nullopt.
std::optional<std::string> library_icon(std::string_view path) {
    for (const auto& [name, svg] : kIcons)
        if (name == path) return std::string(svg);
    return std::nullopt;
}

// The prefix is plain text, not a folder: "icons/chevron" gives the right, up and down chevrons in
// table order, "icons/file" gives file-text before file, an empty prefix gives all 26, and one
// that matches nothing gives an empty list.
std::vector<std::string> library_icon_paths(std::string_view prefix) {
    std::vector<std::string> paths;
    for (const auto& [name, svg] : kIcons)
        if (name.starts_with(prefix)) paths.emplace_back(name);
    return paths;
}

}  // namespace vantorel::kit
