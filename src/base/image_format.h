#pragma once
// The picture formats we can draw; shared by the preview model and the page writer.

#include <cstdint>

namespace vantorel {

enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Gif = 2 };

}  // namespace vantorel
