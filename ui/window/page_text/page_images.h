#pragma once
// The pictures of the pages, decoded once per buffer of bytes: a picture is
// found again by the identity of its bytes (the preview shares one buffer
// among every reference to the same picture) for as long as they live. Only
// the formats the document model recognises are decoded, and only after the
// size its header gives passes the pixel cap. UI thread only.

#include <QImage>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "support/base/image_format.h"

namespace vantorel {

// A picture's encoded bytes, shared with the document.
struct PageImage {
    std::shared_ptr<const std::string> bytes;
    std::optional<ImageFormat> format;
    // Fractions of the picture cut off the left, top, right and bottom.
    float crop_left = 0, crop_top = 0, crop_right = 0, crop_bottom = 0;

    bool operator==(const PageImage&) const = default;
};

// The decoded picture; a null image when it cannot be decoded.
const QImage& page_image(const PageImage& image);

// How many decoded pictures are kept (for the tests).
std::size_t page_image_cache_size();

}  // namespace vantorel
