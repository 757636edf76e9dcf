#pragma once
// The picture formats we can draw; shared by the preview model and the page writer.

#include <cstdint>

namespace vantorel {

enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Gif = 2 };

// Pictures of a document larger than this, or wider or taller than
// kMaxImageSide, are not decoded: the bytes come from outside.
inline constexpr std::uint64_t kMaxImagePixels = 40'000'000;
inline constexpr std::uint64_t kMaxImageSide = 32767;

// Whether a picture of this size may be decoded.
constexpr bool decodable_image_size(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

}  // namespace vantorel
