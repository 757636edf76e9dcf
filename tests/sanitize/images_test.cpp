// Metadata removal from JPEG and PNG files, and the image pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "helpers.h"
#include "sanitize/images.h"

namespace vantorel {
namespace {

using testing::make_package;
using testing::part_data;
using testing::sanitized;

std::string be16(unsigned v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

std::string segment(unsigned marker, std::string_view payload) {
    return std::string("\xFF") + static_cast<char>(marker) + be16(static_cast<unsigned>(payload.size() + 2)) +
           std::string(payload);
}

struct Entry {
    unsigned tag, type;
    std::uint32_t count, value;  // a SHORT value sits in the field's first two bytes
};

// An Exif APP1 segment with one IFD of these entries.
std::string exif(bool big, const std::vector<Entry>& entries) {
    const auto u16 = big ? be16 : le16;
    const auto u32 = big ? be32 : le32;
    std::string tiff = std::string(big ? "MM" : "II") + u16(42) + u32(8) + u16(static_cast<unsigned>(entries.size()));
    for (const Entry& e : entries)
        tiff += u16(e.tag) + u16(e.type) + u32(e.count) + (e.type == 3 ? u16(e.value) + u16(0) : u32(e.value));
    tiff += u32(0);
    return segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

const Entry kGps{0x8825, 4, 1, 26};
Entry orientation(unsigned value) { return {0x0112, 3, 1, value}; }

const std::string kSoi("\xFF\xD8", 2);
const std::string kEoi("\xFF\xD9", 2);
const std::string kJfif = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string kXmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta>GPS</x:xmpmeta>");
const std::string kIcc = segment(0xE2, std::string("ICC_PROFILE\0\x01\x01profile", 21));
const std::string kComment = segment(0xFE, "made by a camera of Ann's");
const std::string kIptc = segment(0xED, "Photoshop 3.0\0 8BIM");
const std::string kTables = segment(0xDB, std::string(65, '\x01')) + segment(0xC0, std::string(15, '\x02'));
// A scan with a stuffed FF, a restart marker and an FF D9 inside its header
// parameters, so that only a walk that reads the structure finds the end.
const std::string kScan =
    segment(0xDA, std::string("\x01\x01\x00\xFF\xD9\x00", 6)) + std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7) + kEoi;

std::string orientation_only(unsigned value) {
    return std::string(
               "\xFF\xE1\x00\x22"
               "Exif\0\0"
               "MM\x00\x2A\x00\x00\x00\x08"
               "\x00\x01"
               "\x01\x12\x00\x03\x00\x00\x00\x01",
               28) +
           be16(value) + std::string(6, '\0');
}

TEST(StripJpeg, OnlyTablesAndScanLeaveNothingToDo) {
    EXPECT_FALSE(strip_jpeg_metadata(kSoi + kJfif + kIcc + kTables + kScan));
}

TEST(StripJpeg, OrientationIsKeptInItsOwnSegment) {
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "MM" : "II");
        const std::string input = kSoi + kJfif + exif(big, {kGps, orientation(6)}) + kXmp + kTables + kScan;
        const auto output = strip_jpeg_metadata(input);
        ASSERT_TRUE(output);
        EXPECT_EQ(*output, kSoi + kJfif + orientation_only(6) + kTables + kScan);
        EXPECT_EQ(output->substr(kSoi.size() + kJfif.size() + 28, 2), std::string("\x00\x06", 2));
        // Already clean: nothing to do a second time.
        EXPECT_FALSE(strip_jpeg_metadata(*output));
    }
}

TEST(StripJpeg, SegmentsDroppedAndKept) {
    struct Case {
        const char* what;
        std::string segments;
        std::string kept;
    };
    const Case cases[] = {
        {"orientation 1", exif(true, {orientation(1), kGps}), ""},
        {"no entries", exif(false, {}), ""},
        {"no orientation", exif(true, {kGps}), ""},
        {"orientation of another type", exif(true, {{0x0112, 4, 1, 6}}), ""},
        {"xmp only", kXmp, ""},
        {"comment, IPTC and ICC", kComment + kIptc + kIcc, kIcc},
        {"fill bytes", std::string("\xFF\xFF", 2) + kComment + "\xFF" + kIcc, std::string("\xFF\xFF\xFF", 3) + kIcc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto output = strip_jpeg_metadata(kSoi + kJfif + c.segments + kTables + kScan);
        ASSERT_TRUE(output);
        EXPECT_EQ(*output, kSoi + kJfif + c.kept + kTables + kScan);
    }
}

TEST(StripJpeg, FilesThatAreNotWellFormedAreLeftAlone) {
    const std::string whole = kSoi + kJfif + kComment + kTables + kScan;
    const std::string cases[] = {
        whole.substr(0, kSoi.size() + kJfif.size() + 5),    // cut inside a segment
        kSoi + kJfif + kComment + kTables,                  // no scan and no end
        kSoi + std::string(1, '\0') + kComment + kScan,     // no marker where one is due
        kSoi + std::string("\xFF\xFE\x00\x01", 4) + kScan,  // a length below 2
        std::string("\xFF\xD9\xFF\xD8", 4) + kComment,      // no start of image
        "\xFF\xD8\xFF",
    };
    for (const std::string& bytes : cases) EXPECT_FALSE(strip_jpeg_metadata(bytes));
}

// An APP2 multi-picture index over two pictures; offsets count from the
// index's byte-order mark, 8 bytes into the segment.
std::string picture_index(std::uint32_t first_size, std::uint32_t second_size, std::uint32_t second_offset) {
    std::string tiff = "MM" + be16(42) + be32(8) + be16(3);
    tiff += be16(0xB000) + be16(7) + be32(4) + "0100";
    tiff += be16(0xB001) + be16(4) + be32(1) + be32(2);
    tiff += be16(0xB002) + be16(7) + be32(32) + be32(50);
    tiff += be32(0);
    tiff += be32(0x20030000) + be32(first_size) + be32(0) + be32(0);
    tiff += be32(0) + be32(second_size) + be32(second_offset) + be32(0);
    return segment(0xE2, std::string("MPF\0", 4) + tiff);
}

struct MultiPicture {
    std::string bytes;
    std::size_t index_at;  // where the index segment starts
};

MultiPicture multi_picture(const std::string& first_metadata, const std::string& second_metadata,
                           const std::string& trailer = "") {
    const std::string second = kSoi + second_metadata + kTables + kScan;
    const std::string head = kSoi + first_metadata;
    const std::string tail = kTables + kScan;
    const std::size_t index_size = picture_index(0, 0, 0).size();
    const std::size_t first_size = head.size() + index_size + tail.size();
    const std::size_t header = head.size() + 8;
    const std::string index =
        picture_index(static_cast<std::uint32_t>(first_size), static_cast<std::uint32_t>(second.size()),
                      static_cast<std::uint32_t>(first_size - header));
    return {head + index + tail + second + trailer, head.size()};
}

TEST(StripJpeg, FurtherPicturesLoseTheirMetadataAndTheIndexFollows) {
    const MultiPicture input =
        multi_picture(exif(true, {kGps, orientation(1)}) + kXmp, exif(false, {kGps, orientation(3)}) + kXmp + kComment);
    const JpegStripped stripped = strip_jpeg(input.bytes);
    ASSERT_TRUE(stripped.bytes);
    EXPECT_EQ(stripped.unexamined, 0u);
    const MultiPicture expected = multi_picture("", orientation_only(3));
    EXPECT_EQ(*stripped.bytes, expected.bytes);
    EXPECT_FALSE(strip_jpeg_metadata(*stripped.bytes));

    // The index of the output points at the second picture's start.
    const std::string& out = *stripped.bytes;
    const std::size_t header = expected.index_at + 8;
    const std::size_t entries = header + 50;
    const auto read32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<std::uint8_t>(out[at + k]);
        return v;
    };
    const std::size_t second_start = header + read32(entries + 16 + 8);
    EXPECT_EQ(out.substr(second_start, 2), kSoi);
    EXPECT_EQ(second_start + read32(entries + 16 + 4), out.size());
    EXPECT_EQ(read32(entries + 4), second_start);
}

TEST(StripJpeg, BytesAfterThePicturesAreCountedWhenTheyAreNoPicture) {
    const std::string trailer = "MotionPhoto_Data with a location";
    const MultiPicture input = multi_picture(kComment, kXmp, trailer);
    const JpegStripped stripped = strip_jpeg(input.bytes);
    ASSERT_TRUE(stripped.bytes);
    EXPECT_EQ(stripped.unexamined, trailer.size());
    EXPECT_TRUE(stripped.bytes->ends_with(kScan + trailer));
    // A second picture cut off is kept as it stands, with what follows.
    const std::string cut = kSoi + kJfif + kTables + kScan + kSoi + kXmp.substr(0, 10);
    const JpegStripped kept = strip_jpeg(cut);
    EXPECT_FALSE(kept.bytes);
    EXPECT_EQ(kept.unexamined, 12u);
}

std::string chunk(std::string_view type, std::string_view data) {
    // CRCs are neither checked nor recomputed: any four bytes do.
    return be32(static_cast<std::uint32_t>(data.size())) + std::string(type) + std::string(data) + "CRC!";
}

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kHeader = chunk("IHDR", std::string(13, '\x01'));
const std::string kData = chunk("IDAT", "pixels");
const std::string kEnd = chunk("IEND", "");

TEST(StripPng, MetadataChunksAndTrailingBytesGo) {
    struct Case {
        const char* what;
        std::string input;
        std::optional<std::string> output;
    };
    const std::string kept = kPngSignature + kHeader + chunk("pHYs", "123456789") + kData + kEnd;
    const Case cases[] = {
        {"text and time",
         kPngSignature + kHeader + chunk("tEXt", "Author\0Ann") + chunk("pHYs", "123456789") + kData +
             chunk("tIME", "1234567") + kEnd,
         kept},
        {"every kind",
         kPngSignature + kHeader + chunk("eXIf", "x") + chunk("iTXt", "y") + chunk("zTXt", "z") +
             chunk("pHYs", "123456789") + kData + kEnd,
         kept},
        {"bytes after the end", kept + "trailer", kept},
        {"nothing to remove", kept, std::nullopt},
        {"the case of a type counts", kPngSignature + kHeader + chunk("text", "a") + kData + kEnd, std::nullopt},
        {"no end, something removed", kPngSignature + kHeader + chunk("tEXt", "a") + kData,
         kPngSignature + kHeader + kData},
        {"no end, nothing removed", kPngSignature + kHeader + kData, std::nullopt},
        {"a chunk past the end", kPngSignature + kHeader + chunk("tEXt", "abc").substr(0, 10), std::nullopt},
        {"not a PNG", "GIF89a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strip_png_metadata(c.input), c.output);
    }
}

TEST(ImagePass, ByContentWhereverThePictureSits) {
    const std::string jpeg = kSoi + kJfif + kComment + kTables + kScan;
    const std::string png = kPngSignature + kHeader + chunk("tEXt", "a") + kData + kEnd;
    const std::string clean_jpeg = kSoi + kJfif + kTables + kScan;
    const std::string clean_png = kPngSignature + kHeader + kData + kEnd;
    const Package package = make_package({
        {"word/media/image1.JPG", jpeg},
        {"word/media/image2.jfif", jpeg},
        {"word/media/image3.gif", jpeg},
        {"word/media/image4.jpg", png},  // a PNG under a JPEG name is a PNG
        {"word/media/image5.png", png},
        {"word/media/image6.jpeg", jpeg + "trailer"},
        {"media/image7.png", png},
        {"docProps/thumbnail.jpeg", jpeg},
        {"word/media/image8.jpg", kSoi + kJfif.substr(0, 6)},  // cut off in its headers
        {"word/media/image9.heic", std::string("\0\0\0\x18"
                                               "ftypheic",
                                               12) +
                                       "rest"},
        {"word/fonts/font1.odttf", jpeg},  // obfuscated fonts are never read as pictures
    });
    const SanitizedPackage out = sanitized(package);
    EXPECT_EQ(out.report.image_metadata,
              (std::vector<std::string>{"word/media/image1.JPG", "word/media/image2.jfif", "word/media/image3.gif",
                                        "word/media/image4.jpg", "word/media/image5.png", "word/media/image6.jpeg",
                                        "media/image7.png", "docProps/thumbnail.jpeg"}));
    for (const char* name :
         {"word/media/image1.JPG", "word/media/image2.jfif", "word/media/image3.gif", "docProps/thumbnail.jpeg"})
        EXPECT_EQ(part_data(out.package, name), clean_jpeg) << name;
    for (const char* name : {"word/media/image4.jpg", "word/media/image5.png", "media/image7.png"})
        EXPECT_EQ(part_data(out.package, name), clean_png) << name;
    EXPECT_EQ(part_data(out.package, "word/fonts/font1.odttf"), jpeg);
    EXPECT_EQ(out.package.parts[0].name, "word/media/image1.JPG");  // replaced where it stood
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{
                  "word/media/image6.jpeg holds 7 byte(s) after its pictures that could not be examined; they may "
                  "carry metadata.",
                  "The picture word/media/image8.jpg could not be read as JPEG, so any metadata it holds is kept.",
                  "The picture word/media/image9.heic is in a format whose metadata the sanitizer cannot remove "
                  "(HEIF, AVIF or other ISO media); check it before sharing the document."}));
}

}  // namespace
}  // namespace vantorel
