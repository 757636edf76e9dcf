/*
 * Decodes pictures held in memory and keeps each result while its bytes live. page_image looks up
 * the address of the bytes in one shared map and decodes on a miss, after clearing out entries
 * whose bytes are gone.
 */
#include "ui/window/page_text/page_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vantorel {

namespace {

struct Decoded {
    // Weak, so the cache does not keep the bytes alive.
    std::weak_ptr<const std::string> bytes;
    QImage image;
};

std::unordered_map<const std::string*, Decoded>& cache() {
    static std::unordered_map<const std::string*, Decoded> decoded;
    return decoded;
}

// Entries whose bytes are gone: their address may be reused by other bytes.
void drop_stale_entries() {
    std::erase_if(cache(), [](const auto& entry) { return entry.second.bytes.expired(); });
}

const char* format_name(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png: return "png";
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Gif: return "gif";
    }
    return "png";
}

QImage decode(const std::string& bytes, ImageFormat format) {
    // The reader reads the buffer in place; it outlives neither.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format_name(format));
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    // The size is checked before any pixels are read, so a picture beyond the limit is turned away
    // without being decoded.
    if (!size.isValid() || !decodable_image_size(static_cast<std::uint64_t>(std::max(size.width(), 0)),
                                                 static_cast<std::uint64_t>(std::max(size.height(), 0))))
        return {};
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

}  // namespace

// The reference stays valid until the entry is dropped, so the caller should hold on to the bytes
// while using it. A failed decode is stored as a null image and not tried again.
const QImage& page_image(const PageImage& image) {
    static const QImage none;
    if (!image.bytes || !image.format) return none;
    auto found = cache().find(image.bytes.get());
    // Comparing the locked pointer rejects an entry left by earlier bytes at the same address.
    if (found != cache().end() && found->second.bytes.lock() == image.bytes) return found->second.image;
    drop_stale_entries();
    Decoded& entry = cache()[image.bytes.get()];
    entry.bytes = image.bytes;
    entry.image = decode(*image.bytes, *image.format);
    return entry.image;
}

std::size_t page_image_cache_size() {
    drop_stale_entries();
    return cache().size();
}

}  // namespace vantorel
