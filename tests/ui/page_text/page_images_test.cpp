// The pictures of the pages: decoded once per buffer of bytes, found again
// by the buffer's identity, and never decoded past the pixel cap.

#include "ui/window/page_text/page_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantorel {
namespace {

std::shared_ptr<const std::string> png_bytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::make_shared<const std::string>(data.constData(), static_cast<std::size_t>(data.size()));
}

// A PNG whose header claims a size; nothing follows the header.
std::shared_ptr<const std::string> png_header(std::uint32_t width, std::uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(13);
    bytes += "IHDR";
    be32(width);
    be32(height);
    bytes += std::string("\x08\x02\x00\x00\x00", 5);
    be32(0);  // the checksum, not looked at for the size
    return std::make_shared<const std::string>(std::move(bytes));
}

TEST(PageImages, APictureIsDecodedOnceForItsBytes) {
    const PageImage picture{png_bytes(30, 20), ImageFormat::Png};
    const std::size_t before = page_image_cache_size();
    const QImage& decoded = page_image(picture);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(30, 20));
    EXPECT_EQ(page_image_cache_size(), before + 1);
    // The same buffer again: the same decoded picture.
    const PageImage again{picture.bytes, ImageFormat::Png};
    EXPECT_EQ(&page_image(again), &decoded);
    EXPECT_EQ(page_image_cache_size(), before + 1);
    // Equal bytes in another buffer are another picture.
    const PageImage copy{std::make_shared<const std::string>(*picture.bytes), ImageFormat::Png};
    EXPECT_NE(&page_image(copy), &decoded);
    EXPECT_EQ(page_image_cache_size(), before + 2);
}

TEST(PageImages, APictureIsForgottenWithItsBytes) {
    const std::size_t before = page_image_cache_size();
    {
        const PageImage picture{png_bytes(4, 4), ImageFormat::Png};
        EXPECT_FALSE(page_image(picture).isNull());
        EXPECT_EQ(page_image_cache_size(), before + 1);
    }
    EXPECT_EQ(page_image_cache_size(), before);
}

TEST(PageImages, WhatCannotBeDecodedIsANullImage) {
    EXPECT_TRUE(page_image(PageImage{nullptr, ImageFormat::Png}).isNull());
    EXPECT_TRUE(page_image(PageImage{png_bytes(4, 4), std::nullopt}).isNull());
    EXPECT_TRUE(page_image(PageImage{std::make_shared<const std::string>("not a picture"), ImageFormat::Png}).isNull());
    // Read as the format the document names, not the one its bytes show.
    EXPECT_TRUE(page_image(PageImage{png_bytes(4, 4), ImageFormat::Jpeg}).isNull());
}

TEST(PageImages, APictureLargerThanTheCapIsNotDecoded) {
    EXPECT_TRUE(page_image(PageImage{png_header(100000, 10), ImageFormat::Png}).isNull());  // too wide
    EXPECT_TRUE(page_image(PageImage{png_header(8000, 8000), ImageFormat::Png}).isNull());  // too many pixels
    EXPECT_TRUE(page_image(PageImage{png_header(0, 10), ImageFormat::Png}).isNull());
}

}  // namespace
}  // namespace vantorel
