#pragma once
// How the document panel lays out a comparison: the layout setting, and the
// layout the panel actually draws.

#include <cstdint>

namespace vantorel {

enum class Layout : std::uint8_t { Redline, SideBySide, Page };

}  // namespace vantorel
