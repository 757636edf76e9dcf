// Metadata removal from JPEG and PNG files, and the image pass.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <libdeflate.h>

#include "helpers.h"
#include "office/package/zip.h"
#include "outputs/sanitize/images.h"
#include "package/zip_builder.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

using testing::make_package;
using testing::part_data;
using testing::sanitized;

// The picture's bytes once stripped; none when nothing went.
std::optional<std::string> jpeg_stripped(std::string_view data) { return strip_jpeg(data).bytes; }

// Writes the low 16 bits with the high byte first: 0x1234 gives 12 34. It shares its signature
// with le16, as be32 does with le32, so the builders below can choose a byte order once and call
// through u16 and u32.
std::string be16(unsigned v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The low half comes first, so 8 becomes 08 00 00 00, where be32 gives 00 00 00 08.
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Builds a JPEG marker segment. The length field counts its own two bytes and the payload but not
// the marker, so a payload of 3 bytes has the length 5 and the whole segment takes 7 bytes. The
// payload must stay below 65534 bytes for the field to hold it.
std::string segment(unsigned marker, std::string_view payload) {
    return std::string("\xFF") + static_cast<char>(marker) + be16(static_cast<unsigned>(payload.size() + 2)) +
           std::string(payload);
}

struct Entry {
    // One directory entry in the TIFF layout: type 3 is a 16-bit SHORT and type 4 a 32-bit LONG.
    // With a count of 1 either fits the entry's four value bytes, so nothing is stored elsewhere.
    unsigned tag, type;
    std::uint32_t count, value;  // a SHORT value sits in the field's first two bytes
};

// An Exif APP1 segment with one IFD of these entries.
std::string exif(bool big, const std::vector<Entry>& entries) {
    const auto u16 = big ? be16 : le16;
    const auto u32 = big ? be32 : le32;
    // The directory starts at offset 8, right after the header. Two entries make 8 + 2 + 24 + 4 =
    // 38 bytes of TIFF data, and with the Exif mark and the segment's own 4 bytes 48 in all.
    std::string tiff = std::string(big ? "MM" : "II") + u16(42) + u32(8) + u16(static_cast<unsigned>(entries.size()));
    // A SHORT is written first and padded with two zero bytes after it, in both byte orders.
    // Writing it as a 32-bit number would put a big-endian value in the wrong half of the field.
    for (const Entry& e : entries)
        tiff += u16(e.tag) + u16(e.type) + u32(e.count) + (e.type == 3 ? u16(e.value) + u16(0) : u32(e.value));
    tiff += u32(0);
    return segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// Tag 0x8825 holds the offset of a GPS directory. The value 26 is where a directory of a single
// entry ends, 8 + 2 + 12 + 4, and no GPS directory is written there.
const Entry kGps{0x8825, 4, 1, 26};
// Tag 0x0112 as a SHORT. The value 1 means the picture is upright as stored, and 6 asks for a
// quarter turn when it is shown.
Entry orientation(unsigned value) { return {0x0112, 3, 1, value}; }

const std::string kSoi("\xFF\xD8", 2);
const std::string kEoi("\xFF\xD9", 2);
const std::string kJfif = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const std::string kXmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta>GPS</x:xmpmeta>");
const std::string kIcc = segment(0xE2, std::string("ICC_PROFILE\0\x01\x01profile", 21));
const std::string kComment = segment(0xFE, "made by a camera of Ann's");
const std::string kIptc = segment(0xED, "Photoshop 3.0\0 8BIM");
// A quantization table segment of 69 bytes and a frame header of 19, 88 together. Only their
// markers and lengths are realistic; the contents are filler.
const std::string kTables = segment(0xDB, std::string(65, '\x01')) + segment(0xC0, std::string(15, '\x02'));
// A scan with a stuffed FF, a restart marker and an FF D9 inside its header
// parameters, so that only a walk that reads the structure finds the end.
const std::string kScan =
    segment(0xDA, std::string("\x01\x01\x00\xFF\xD9\x00", 6)) + std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7) + kEoi;

// The segment expected in place of a picture's Exif data, big-endian whatever the input was. It
// has 36 bytes: 28 fixed ones, the value, two bytes of padding and four zeros for no next
// directory. The length field 0x22 is 34, all but the marker.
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
    // A result without bytes means the input can be kept as it is. The colour profile in APP2
    // counts as something drawing needs, so its presence alone is no reason to rewrite.
    EXPECT_FALSE(jpeg_stripped(kSoi + kJfif + kIcc + kTables + kScan));
}

TEST(StripJpeg, OrientationIsKeptInItsOwnSegment) {
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "MM" : "II");
        // GPS comes before the orientation, so the reader has to go on past the first entry. Both
        // byte orders must lead to the same output, with the new segment where the old Exif one
        // stood and the XMP segment gone.
        const std::string input = kSoi + kJfif + exif(big, {kGps, orientation(6)}) + kXmp + kTables + kScan;
        const auto output = jpeg_stripped(input);
        ASSERT_TRUE(output);
        EXPECT_EQ(*output, kSoi + kJfif + orientation_only(6) + kTables + kScan);
        // Checks the value by position too: it starts 28 bytes into the segment, after SOI and the
        // JFIF segment.
        EXPECT_EQ(output->substr(kSoi.size() + kJfif.size() + 28, 2), std::string("\x00\x06", 2));
        // Already clean: nothing to do a second time.
        EXPECT_FALSE(jpeg_stripped(*output));
    }
}

TEST(StripJpeg, SegmentsDroppedAndKept) {
    struct Case {
        const char* what;
        std::string segments;
        std::string kept;
    };
    // Each case puts its segments between JFIF and the tables and expects only `kept` there. An
    // orientation of 1 is dropped because it is the default, and one stored as a LONG is not
    // accepted. With fill bytes, the two FFs before the comment and the one after it stay, so
    // three stand before the profile.
    const Case cases[] = {
        {"orientation 1", exif(true, {orientation(1), kGps}), ""},
        {"no entries", exif(false, {}), ""},
        {"no orientation", exif(true, {kGps}), ""},
        {"orientation of another type", exif(true, {{0x0112, 4, 1, 6}}), ""},
        {"xmp only", kXmp, ""},
        {"comment, IPTC and ICC", kComment + kIptc + kIcc, kIcc},
        {"fill bytes", std::string("\xFF\xFF", 2) + kComment + "\xFF" + kIcc, std::string("\xFF\xFF\xFF", 3) + kIcc},
        // Only what drawing needs stays among the application segments.
        {"a Ducky copyright line (APP12)", segment(0xEC, "Ducky\0\x01\0\x04(c) Ann") + kIcc, kIcc},
        {"FlashPix and content credentials", segment(0xE2, "FPXR\0Ann") + segment(0xEB, "JPjumbf by Ann"), ""},
        {"Adobe's colour transform stays", kComment + segment(0xEE, "Adobe\0\x64\0\0\0\0\x01"),
         segment(0xEE, "Adobe\0\x64\0\0\0\0\x01")},
        // Segments of kinds the sanitizer does not know go; those drawing
        // needs stay.
        {"a thumbnail extension (JFXX)", segment(0xE0, std::string("JFXX\0\x13", 6) + "Ann's thumbnail"), ""},
        {"an application segment of a kind not known", segment(0xEF, "maker's data by Ann"), ""},
        {"an extension marker", segment(0xF1, "Ann"), ""},
        {"a restart interval and arithmetic tables stay",
         kComment + segment(0xDD, std::string("\0\x10", 2)) + segment(0xCC, "\x01\x02"),
         segment(0xDD, std::string("\0\x10", 2)) + segment(0xCC, "\x01\x02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto output = jpeg_stripped(kSoi + kJfif + c.segments + kTables + kScan);
        // All cases here lose something, so a result without bytes is a failure even where the
        // kept part looks right.
        ASSERT_TRUE(output);
        EXPECT_EQ(*output, kSoi + kJfif + c.kept + kTables + kScan);
    }
}

TEST(StripJpeg, JfifLosesItsThumbnail) {
    // The last two of the 14 payload bytes are the thumbnail's width and height, here 1 by 1,
    // followed by its three colour bytes. Stripping has to zero both and cut the pixel, which
    // takes the length field from 19 to 16.
    const std::string with_thumbnail =
        segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\x01\x01", 14) + "\x10\x20\x30");
    EXPECT_EQ(jpeg_stripped(kSoi + with_thumbnail + kTables + kScan), kSoi + kJfif + kTables + kScan);
}

// A progressive picture's scans follow one another with tables between
// them; what stands between them is judged as the rest is.
TEST(StripJpeg, EveryScanOfAProgressivePictureIsWalked) {
    const std::string first = segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) + "\x12\xFF\x00\x34";
    // The data of this scan contains the restart marker FF D1. It belongs to the scan, so the walk
    // must go on past it to the real end marker.
    const std::string second = segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6)) + "\x56\xFF\xD1\x78";
    const std::string huffman = segment(0xC4, std::string(20, '\x03'));
    // Between the scans stand a comment, a Huffman table and an XMP segment. The table is needed
    // to decode the second scan and stays, while its two neighbours go.
    const std::string input = kSoi + kJfif + kTables + first + kComment + huffman + kXmp + second + kEoi;
    EXPECT_EQ(jpeg_stripped(input), kSoi + kJfif + kTables + first + huffman + second + kEoi);
    // A picture cut off after a scan keeps what it has.
    EXPECT_EQ(jpeg_stripped(kSoi + kComment + kTables + first), kSoi + kTables + first);
}

TEST(StripJpeg, FilesThatAreNotWellFormedAreLeftAlone) {
    const std::string whole = kSoi + kJfif + kComment + kTables + kScan;
    // Removal is all or nothing: several of these hold a comment that would go from a well-formed
    // file, yet the result has no bytes. The length of 1 is impossible because the field counts
    // its own two bytes.
    const std::string cases[] = {
        whole.substr(0, kSoi.size() + kJfif.size() + 5),    // cut inside a segment
        kSoi + kJfif + kComment + kTables,                  // no scan and no end
        kSoi + std::string(1, '\0') + kComment + kScan,     // no marker where one is due
        kSoi + std::string("\xFF\xFE\x00\x01", 4) + kScan,  // a length below 2
        std::string("\xFF\xD9\xFF\xD8", 4) + kComment,      // no start of image
        "\xFF\xD8\xFF",
    };
    for (const std::string& bytes : cases) EXPECT_FALSE(jpeg_stripped(bytes));
}

// An APP2 multi-picture index over two pictures; offsets count from the
// index's byte-order mark, 8 bytes into the segment.
std::string picture_index(std::uint32_t first_size, std::uint32_t second_size, std::uint32_t second_offset) {
    // The directory has three entries: the version "0100", the number of pictures and the 32-byte
    // list of pictures. The list starts at 8 + 2 + 36 + 4 = 50, the offset its entry gives, which
    // makes 82 bytes of TIFF data and a segment of 90.
    std::string tiff = "MM" + be16(42) + be32(8) + be16(3);
    tiff += be16(0xB000) + be16(7) + be32(4) + "0100";
    tiff += be16(0xB001) + be16(4) + be32(1) + be32(2);
    tiff += be16(0xB002) + be16(7) + be32(32) + be32(50);
    tiff += be32(0);
    // A picture's record has 16 bytes: attributes, size, offset and two dependent numbers. The
    // first picture's offset is 0 by convention, so only the second one's has to be worked out.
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
    // Puts two complete JPEG files one after the other, with the index in the first. The same
    // builder makes inputs and expected outputs, so the expected index always fits the metadata
    // that is left.
    const std::string second = kSoi + second_metadata + kTables + kScan;
    const std::string head = kSoi + first_metadata;
    const std::string tail = kTables + kScan;
    // The index has to state a size that includes itself. Its fields have fixed widths, so one
    // built from zeros has the final length and can be measured first.
    const std::size_t index_size = picture_index(0, 0, 0).size();
    const std::size_t first_size = head.size() + index_size + tail.size();
    const std::size_t header = head.size() + 8;
    // The offset counts from the index's byte-order mark. Without metadata in the first picture
    // its size is 2 + 90 + 107 = 199, the mark stands at 2 + 8 = 10, and the second picture's
    // offset is 189.
    const std::string index =
        picture_index(static_cast<std::uint32_t>(first_size), static_cast<std::uint32_t>(second.size()),
                      static_cast<std::uint32_t>(first_size - header));
    return {head + index + tail + second + trailer, head.size()};
}

TEST(StripJpeg, FurtherPicturesLoseTheirMetadataAndTheIndexFollows) {
    // The first picture loses all its metadata and the second keeps an orientation of 3, so both
    // sizes and the offset between the pictures change at once. An index copied as it was would
    // point to the wrong place.
    const MultiPicture input =
        multi_picture(exif(true, {kGps, orientation(1)}) + kXmp, exif(false, {kGps, orientation(3)}) + kXmp + kComment);
    const JpegStripped stripped = strip_jpeg(input.bytes);
    ASSERT_TRUE(stripped.bytes);
    EXPECT_EQ(stripped.unexamined, 0u);
    const MultiPicture expected = multi_picture("", orientation_only(3));
    EXPECT_EQ(*stripped.bytes, expected.bytes);
    EXPECT_FALSE(jpeg_stripped(*stripped.bytes));

    // The index of the output points at the second picture's start.
    const std::string& out = *stripped.bytes;
    // Follows the index by hand. The mark is at 10 and the list at 60; the second record gives the
    // offset 189 and the size 145, so that picture runs from 199 to 344, the end of the output.
    // The first record's size must be 199 as well.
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
    // The second picture can be read, so its metadata goes. The text after it is no picture and is
    // kept and counted, here as 32 bytes, so that the caller can tell the user about it.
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

// Frames the data as a PNG chunk. The length covers the data alone, so a chunk is 12 bytes longer
// than what it holds: 7 data bytes give a chunk of 19.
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
    // The picture that most cases must end up as. It has a pHYs chunk between header and data, so
    // the cases also show that a harmless optional chunk keeps its place while its neighbours go.
    const std::string kept = kPngSignature + kHeader + chunk("pHYs", "123456789") + kData + kEnd;
    // A missing IEND does not stop the removal, as long as the chunks that are there are whole. A
    // chunk that claims more data than follows does: the cut tEXt announces 3 bytes and has 2, so
    // the file is returned without new bytes even though it holds text.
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
        // Only the chunks drawing needs stay, compared with their case.
        {"a chunk of a kind the sanitizer does not know", kPngSignature + kHeader + chunk("tEXT", "a") + kData + kEnd,
         kPngSignature + kHeader + kData + kEnd},
        // Both first letters in lower case: an editor's own chunk, which decoders skip.
        {"a private chunk", kPngSignature + kHeader + chunk("prVt", "Ann's notes") + kData + kEnd,
         kPngSignature + kHeader + kData + kEnd},
        {"no end, something removed", kPngSignature + kHeader + chunk("tEXt", "a") + kData,
         kPngSignature + kHeader + kData},
        {"no end, nothing removed", kPngSignature + kHeader + kData, std::nullopt},
        {"a chunk past the end", kPngSignature + kHeader + chunk("tEXt", "abc").substr(0, 10), std::nullopt},
        {"a suggested palette, with its name",
         kPngSignature + kHeader + chunk("sPLT", std::string("Ann\0\x08\1\2\3\4\5\6", 11)) + kData + kEnd,
         kPngSignature + kHeader + kData + kEnd},
        {"a registered chunk drawing does not need",
         kPngSignature + kHeader + chunk("gIFx", "ANNAPP01 data") + kData + kEnd,
         kPngSignature + kHeader + kData + kEnd},
        {"colour, gamma and animation chunks stay",
         kPngSignature + kHeader + chunk("gAMA", "1234") + chunk("acTL", "12345678") + chunk("fcTL", "frame") + kData +
             chunk("fdAT", "data") + kEnd,
         std::nullopt},
        // A decoder must understand a critical chunk; it stays, and is told.
        {"a critical chunk of unknown kind", kPngSignature + kHeader + chunk("ANNS", "x") + kData + kEnd, std::nullopt},
        {"not a PNG", "GIF89a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(strip_png(c.input).bytes, c.output);
    }
}

// Writes an extension block: 21, the label, then the data in sub-blocks with a length byte each
// and a zero byte as the end. "by Ann" becomes one block of 6, and 300 bytes would become blocks
// of 255 and 45.
std::string gif_extension(unsigned label, std::string_view data) {
    std::string out = std::string("\x21") + static_cast<char>(label);
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::string_view block = data.substr(i, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    return out + '\0';
}

// A 1x1 GIF with a global colour table of two entries.
const std::string kGifHead = std::string("GIF89a\x01\0\x01\0\x80\0\0", 13) + std::string(6, '\x7F');
// An image descriptor of 10 bytes, the code size, and one sub-block of two bytes with its end
// mark. The case that keeps 12 of these 15 bytes stops right after the sub-block's length, before
// the data it announces.
const std::string kGifImage = std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
// An application extension: the 11-byte identifier block, then its data.
std::string gif_application(std::string_view identifier, std::string_view data) {
    // The length byte 0B is fixed, so the identifier must have exactly 11 characters. The label
    // given to gif_extension does not matter, as substr(2) drops it together with the introducer
    // and leaves the sub-blocks and their end.
    return std::string("\x21\xFF\x0B", 3) + std::string(identifier) + gif_extension(0, data).substr(2);
}
// The application block that makes an animation repeat. It has the same outer form as the XMP one,
// so only the identifier can tell the stripper which of the two to keep.
const std::string kLoop = gif_application("NETSCAPE2.0", std::string("\x01\0\0", 3));
const std::string kControl = gif_extension(0xF9, std::string("\x04\0\0\0", 4));

TEST(StripGif, CommentsAndApplicationDataGo) {
    struct Case {
        const char* what;
        std::string input;
        std::optional<std::string> output;
        // Tells apart the two reasons for returning no bytes: true when there was nothing to
        // remove, false when the structure could not be followed to its end.
        bool readable = true;
    };
    const std::string clean = kGifHead + kLoop + kControl + kGifImage + ";";
    // Unlike a PNG without its end chunk, a GIF without its trailer counts as unreadable, even
    // though its image is whole. Bytes behind the trailer are simply cut off.
    const Case cases[] = {
        {"comment and XMP",
         kGifHead + kLoop + gif_extension(0xFE, "by Ann") + kControl +
             gif_application("XMP DataXMP", "<x:xmpmeta>Ann</x:xmpmeta>") + kGifImage + ";",
         clean},
        {"bytes after the trailer", clean + "Ann", clean},
        {"nothing to remove", clean, std::nullopt},
        {"cut off inside the image", kGifHead + kGifImage.substr(0, 12), std::nullopt, false},
        {"no trailer", kGifHead + kGifImage, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureStripped stripped = strip_gif_metadata(c.input);
        EXPECT_EQ(stripped.bytes, c.output);
        EXPECT_EQ(stripped.readable, c.readable);
    }
}

// A little-endian TIFF: an image directory with the tags given (each a tag,
// a type, a count and either an inline value or out-of-line bytes), then
// the out-of-line values, then the pixel strip at `pixels_at`.
struct TiffEntry {
    unsigned tag, type;
    // The count is given apart from the bytes because the two need not agree: a GPS pointer has
    // the count 1, but its directory is passed as bytes and stored elsewhere, and the entry then
    // holds its offset.
    std::uint32_t count;
    std::string bytes;  // out of line when longer than four bytes
};

std::string tiff(std::vector<TiffEntry> entries, std::string_view pixels, bool big = false) {
    const auto u16 = big ? be16 : le16;
    const auto u32 = big ? be32 : le32;
    // Values start after the directory, which gets two entries more than the caller gave, for the
    // strip's offset and length. Three entries give 8 + 2 + 60 + 4 = 74.
    const std::size_t directory = 8, values = directory + 2 + 12 * (entries.size() + 2) + 4;
    std::string blob;
    std::vector<std::string> fields;
    for (const TiffEntry& e : entries) {
        if (e.bytes.size() > 4) {
            fields.push_back(u32(static_cast<std::uint32_t>(values + blob.size())));
            blob += e.bytes;
        } else {
            // A short value is written at the front of the four-byte field and padded with zeros
            // behind it, whatever the byte order.
            fields.push_back(e.bytes + std::string(4 - e.bytes.size(), '\0'));
        }
    }
    const std::uint32_t strip = static_cast<std::uint32_t>(values + blob.size());
    entries.push_back({273, 4, 1, u32(strip)});
    fields.push_back(u32(strip));
    entries.push_back({279, 4, 1, u32(static_cast<std::uint32_t>(pixels.size()))});
    fields.push_back(u32(static_cast<std::uint32_t>(pixels.size())));
    // TIFF wants its entries in ascending order of tag. Sorting indices and not the entries keeps
    // each one together with its field, which lives in a separate vector.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].tag < entries[b].tag; });
    std::string out = std::string(big ? "MM\0*" : "II*\0", 4) + u32(8) + u16(static_cast<unsigned>(entries.size()));
    for (std::size_t i : order) out += u16(entries[i].tag) + u16(entries[i].type) + u32(entries[i].count) + fields[i];
    return out + u32(0) + blob + std::string(pixels);
}

TEST(StripTiff, MetadataTagsAndTheirBytesAreClearedInPlace) {
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        const auto u16 = big ? be16 : le16;
        const std::string pixels = "\x10\x20\x30\x40\x50\x60";
        const std::string artist("Ann Other\0", 10);
        // A directory of 2 + 12 + 4 = 18 bytes. Its size puts it out of line, which is how the
        // helper comes to write an offset into the GPS entry.
        const std::string gps_directory = u16(1) + u16(1) + u16(2) + (big ? be32 : le32)(2) +
                                          std::string("N\0\0\0", 4) +
                                          std::string(4, '\0');  // one entry, no next directory
        const std::vector<TiffEntry> drawing = {{256, 3, 1, u16(2)}, {257, 3, 1, u16(1)}, {258, 3, 1, u16(8)}};
        std::vector<TiffEntry> tagged = drawing;
        tagged.push_back({315, 2, static_cast<std::uint32_t>(artist.size()), artist});
        tagged.push_back({271, 2, 4, std::string("Cam\0", 4)});  // inline
        // The GPS pointer's value is the offset where the helper puts the directory.
        tagged.push_back({34853, 4, 1, gps_directory});
        // Eight entries put the values at 110: the artist takes 10 bytes and the GPS directory 18,
        // so the pixels start at 138. Nothing may move when these are cleared, because the strip's
        // entry holds that offset.
        const std::string input = tiff(tagged, pixels, big);
        const PictureStripped stripped = strip_tiff_metadata(input);
        ASSERT_TRUE(stripped.readable);
        ASSERT_TRUE(stripped.bytes);
        const std::string& output = *stripped.bytes;
        EXPECT_EQ(output.size(), input.size());
        EXPECT_EQ(output.find("Ann"), std::string::npos);
        EXPECT_EQ(output.find("Cam"), std::string::npos);
        EXPECT_TRUE(output.ends_with(pixels));
        // What stays is the directory of the drawing tags, entry for entry as it was.
        const std::string clean = tiff(drawing, pixels, big);
        EXPECT_EQ(output.substr(8, 2), u16(5));  // three drawing tags and the strip's two
        // Only the first three entries, 36 bytes, are compared. The strip's offset is 138 here but
        // 74 in the picture built without metadata, so the fourth entry differs by design.
        EXPECT_EQ(output.substr(10, 5 * 12).substr(0, 36), clean.substr(10, 36));
        EXPECT_EQ(output.find(gps_directory), std::string::npos);
        EXPECT_FALSE(strip_tiff_metadata(output).bytes);  // nothing more to do
    }
    // A dropped tag whose bytes the pixels share cannot be cleared.
    const std::string overlap = tiff({{256, 3, 1, le16(1)}, {315, 2, 6, std::string("Ann\0\0\0", 6)}}, "");
    std::string shared = overlap;
    const std::size_t artist_at = shared.find("Ann");
    // Point the strip at the artist's bytes.
    const std::size_t strip_entry = shared.find(std::string("\x11\x01\x04\0", 4));
    ASSERT_NE(strip_entry, std::string::npos);
    // An entry's value stands 8 bytes into it, and the entry for the strip's length, tag 279,
    // follows 12 bytes later. After both edits the strip covers the artist's 6 bytes, so clearing
    // the name would change the pixels.
    shared.replace(strip_entry + 8, 4, le32(static_cast<std::uint32_t>(artist_at)));
    shared.replace(strip_entry + 12 + 8, 4, le32(6));
    const PictureStripped refused = strip_tiff_metadata(shared);
    EXPECT_FALSE(refused.readable);
    EXPECT_FALSE(refused.bytes);
    // The header gives a directory offset far past the end of these 8 bytes, so it must be checked
    // before it is used.
    EXPECT_FALSE(strip_tiff_metadata(std::string("II*\0\xFF\xFF\xFF\x7F", 8)).readable);
}

// Chunks are padded to an even length, but the size field leaves the padding out: "pixels!" has
// the size 7 and takes 8 bytes.
std::string riff_chunk(std::string_view type, std::string_view data) {
    return std::string(type) + le32(static_cast<std::uint32_t>(data.size())) + std::string(data) +
           (data.size() % 2 ? std::string(1, '\0') : std::string());
}

// The outer size counts the WEBP mark and the chunks, not the 8 bytes before them. It has to be
// written anew when a chunk goes, which the expected outputs get by being built here too.
std::string webp(const std::string& chunks) {
    return "RIFF" + le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WEBP" + chunks;
}

TEST(StripWebp, ExifAndXmpChunksAndTheirFlagsGo) {
    const std::string image = riff_chunk("VP8L", "pixels!");
    // The first byte holds flags: 0x20 for a colour profile, 0x08 for Exif and 0x04 for XMP,
    // together 0x2C. Once both metadata chunks are gone only 0x20 may be left, or the header would
    // announce chunks that are not there.
    const std::string header_with = riff_chunk("VP8X", std::string("\x2C\0\0\0\x07\0\0\x07\0\0", 10));
    const std::string header_without = riff_chunk("VP8X", std::string("\x20\0\0\0\x07\0\0\x07\0\0", 10));
    const std::string icc = riff_chunk("ICCP", "profile");
    struct Case {
        const char* what;
        std::string input;
        std::optional<std::string> output;
        bool readable = true;
    };
    const Case cases[] = {
        {"Exif and XMP", webp(header_with + icc + image + riff_chunk("EXIF", "Ann") + riff_chunk("XMP ", "<Ann/>")),
         webp(header_without + icc + image)},
        {"a chunk drawing does not need", webp(riff_chunk("VP8 ", "frame") + riff_chunk("NOTE", "by Ann")),
         webp(riff_chunk("VP8 ", "frame"))},
        {"nothing to remove", webp(header_without + icc + image), std::nullopt},
        {"a chunk past the end", webp(image).substr(0, 20), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureStripped stripped = strip_webp_metadata(c.input);
        EXPECT_EQ(stripped.bytes, c.output);
        EXPECT_EQ(stripped.readable, c.readable);
    }
}

// An EMF header of `size` bytes whose description of `characters` UTF-16
// characters stands at `at`, then the description and an end record.
std::string emf_with(std::size_t characters, std::size_t at, std::string_view description) {
    // Characters and offset are written as given and not worked out from the description, so a
    // case can state a description that does not fit its header.
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    std::string wide;
    // Each character becomes two bytes, low byte first, which is enough for ASCII text.
    for (const char c : description) wide += {c, '\0'};
    const std::size_t header = 88 + wide.size();
    // The fixed part adds up to 88 bytes: the record type and size, 32 of filler, the mark at 40,
    // then the description's length at 60 and its offset at 64. The fillers of 1s and 2s would
    // show a write that hits the wrong field.
    std::string out = u32(1) + u32(static_cast<std::uint32_t>(header)) + std::string(32, '\0') + " EMF" +
                      std::string(16, '\1') + u32(static_cast<std::uint32_t>(characters)) +
                      u32(static_cast<std::uint32_t>(at)) + std::string(20, '\2');
    return out + wide + u32(14) + u32(20) + std::string(12, '\0');
}

TEST(StripEmf, TheDescriptionIsClearedInPlace) {
    const std::string described = emf_with(12, 88, std::string("Paint\0C:\\ann", 12));
    // Twelve zero characters and not an empty text, because the header must stay 88 + 24 = 112
    // bytes long. Only the count, the offset and the text itself change.
    std::string cleared = emf_with(0, 0, std::string(12, '\0'));
    const PictureStripped out = strip_emf_metadata(described);
    ASSERT_TRUE(out.bytes);
    EXPECT_EQ(*out.bytes, cleared);
    EXPECT_EQ(out.bytes->size(), described.size());  // every record where it was
    struct Case {
        const char* what;
        std::string input;
        bool readable;
    };
    // In the third case 40 characters from offset 88 would end at 168, but the header has only 94
    // bytes. Such a file is reported as unreadable, while one without a description is readable
    // and just needs no change.
    const Case unchanged[] = {
        {"no description", emf_with(0, 0, ""), true},
        {"already cleared", cleared, true},
        {"a description past its header", emf_with(40, 88, "abc"), false},
        {"not an EMF", "GIF89a", false},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.what);
        const PictureStripped stripped = strip_emf_metadata(c.input);
        EXPECT_FALSE(stripped.bytes);
        EXPECT_EQ(stripped.readable, c.readable);
    }
}

// A zlib stream of stored blocks: what a PNG's compressed chunks hold.
std::string zlib_stored(std::string_view data) {
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    // A stored block holds at most 65535 bytes, so longer data is split and only the last block
    // gets the final flag. The loop runs once even for empty data, since a stream needs a final
    // block.
    do {
        const std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
        out += static_cast<char>(at + length == data.size() ? 1 : 0);
        // The length is followed by its complement, which a decoder compares with it: 3 bytes give
        // 03 00 FC FF.
        out += le16(static_cast<unsigned>(length)) + le16(static_cast<unsigned>(~length & 0xFFFF));
        out += data.substr(at, length);
        at += length;
    } while (at < data.size());
    // The Adler-32 checksum that ends a zlib stream, stored big-endian. A wrong one would make the
    // stream invalid.
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + be32((b << 16) | a);
}

std::string inflated(std::string_view data) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    // The output has a fixed limit of 64 KiB. Damaged data, or data that unpacks to more, gives an
    // empty string, which the size check in the test then reports.
    std::string out(1 << 16, '\0');
    std::size_t written = 0;
    const libdeflate_result status =
        libdeflate_zlib_decompress(decompressor, data.data(), data.size(), out.data(), out.size(), &written);
    libdeflate_free_decompressor(decompressor);
    out.resize(status == LIBDEFLATE_SUCCESS ? written : 0);
    return out;
}

// A colour profile whose description names its display's owner.
std::string profile_described(std::string_view description) {
    std::string tag = "desc" + be32(0) + be32(static_cast<std::uint32_t>(description.size() + 1)) +
                      std::string(description) + std::string(1, '\0') + std::string(12 + 67, '\0');
    // A header of 128 bytes, a count of one tag and its 12-byte table entry put the tag's data at
    // 128 + 4 + 12 = 144, the offset written into the entry.
    std::string profile = be32(0) + std::string(124, '\0') + be32(1) + "desc" + be32(144) +
                          be32(static_cast<std::uint32_t>(tag.size())) + tag;
    profile.replace(36, 4, "acsp");
    // The total size can only be filled in once the tag is attached. For "Ann's monitor" the tag
    // has 105 bytes, so the profile has 249.
    profile.replace(0, 4, be32(static_cast<std::uint32_t>(profile.size())));
    return profile;
}

std::string little32(std::uint32_t v) { return le32(v); }

// The blocks of the other formats that drawing needs stay; the others are
// cleared where they stand or go.
TEST(StripPictures, WhatDrawingDoesNotNeedIsCleared) {
    // PNG: the colour profile keeps its colours, loses its name and texts.
    const std::string profile = profile_described("Ann's monitor");
    // The chunk begins with the profile's name of 13 characters, its end mark and a zero for the
    // compression method, 15 bytes, and then the compressed profile. The owner is thus named
    // twice, outside the compressed data and inside it.
    const std::string icc = chunk("iCCP", std::string("Ann's display\0\0", 15) + zlib_stored(profile));
    const auto png = strip_png(kPngSignature + kHeader + icc + kData + kEnd).bytes;
    ASSERT_TRUE(png);
    const std::size_t at = kPngSignature.size() + kHeader.size();
    // Only the two low bytes of the length are read, which is enough for a chunk this small.
    const std::uint32_t length =
        (static_cast<std::uint8_t>((*png)[at + 2]) << 8) | static_cast<std::uint8_t>((*png)[at + 3]);
    const std::string data = png->substr(at + 8, length);
    ASSERT_TRUE(data.starts_with(std::string("ICC Profile\0\0", 13)));
    // Skips the new name "ICC Profile" with its end mark and the method byte, 11 + 2 = 13 bytes.
    // The unpacked profile must keep its size, since its table refers to tags by offset.
    const std::string cleaned = inflated(std::string_view(data).substr(13));
    ASSERT_EQ(cleaned.size(), profile.size());
    EXPECT_EQ(cleaned.find("Ann"), std::string::npos);
    EXPECT_EQ(cleaned.substr(128, 16), profile.substr(128, 16));  // the tag table where it was
    EXPECT_EQ(png->substr(at + 12 + length), kData + kEnd);

    // EMF: a program's private comment is zeroed; EMF+ drawing stays.
    const auto comment = [](std::string_view identifier, std::string_view text) {
        // A comment record, type 70: the record's size counts its 12 bytes of fixed fields, the
        // data size only the identifier and the text. "PRIV" with "Ann!" gives 20 and 8.
        return little32(70) + little32(static_cast<std::uint32_t>(12 + 4 + text.size())) +
               little32(static_cast<std::uint32_t>(4 + text.size())) + std::string(identifier) + std::string(text);
    };
    const std::string plain = emf_with(0, 0, "");
    // The end record takes 20 bytes, so this is where it begins. The comment is inserted there
    // because a reader stops at the end record.
    const std::size_t records = plain.size() - 20;  // before the end record
    const auto with_record = [&](const std::string& record) {
        std::string out = plain;
        out.insert(records, record);
        return out;
    };
    const auto emf = strip_emf_comments(with_record(comment("PRIV", "Ann!")));
    ASSERT_TRUE(emf.bytes);
    // The record keeps its type and both sizes, and its 8 data bytes, identifier included, become
    // zero.
    EXPECT_EQ(*emf.bytes, with_record(little32(70) + little32(20) + little32(8) + std::string(8, '\0')));
    EXPECT_FALSE(strip_emf_comments(with_record(comment("EMF+", "draw"))).bytes);

    // WMF: a comment escape is zeroed in place.
    const auto wmf = [](std::string_view text) {
        // WMF counts sizes in 16-bit words: three for size and function, two for the escape's
        // number and byte count, then the text rounded up. "by Ann" gives 3 + 2 + 3 = 8 words. Odd
        // text gets a zero byte that the byte count leaves out.
        std::string escape = little32(static_cast<std::uint32_t>(3 + 2 + (text.size() + 1) / 2)) + le16(0x0626) +
                             le16(0x000F) + le16(static_cast<unsigned>(text.size())) + std::string(text) +
                             std::string(text.size() % 2, '\0');
        const std::string end = little32(3) + le16(0);
        return le16(1) + le16(9) + le16(0x300) + little32(static_cast<std::uint32_t>((18 + escape.size() + 6) / 2)) +
               le16(0) + little32(static_cast<std::uint32_t>(escape.size() / 2)) + le16(0) + escape + end;
    };
    EXPECT_EQ(strip_wmf_metadata(wmf("by Ann")).bytes, wmf(std::string(6, '\0')));

    // BMP: a profile linked by its path gives way to the standard colours.
    std::string bmp_header = little32(124) + std::string(52, '\0') + "KNIL" + std::string(52, '\0') +
                             little32(124 + 4) + little32(12) + little32(0);
    const std::string path = "C:\\Users\\Ann";
    // The file header puts the pixels at 14 + 124 = 138 and the path after them, at 142.
    const std::string bmp = "BM" + little32(static_cast<std::uint32_t>(14 + 124 + 4 + path.size())) + little32(0) +
                            little32(14 + 124) + bmp_header + "PIXL" + path;
    const PictureStripped linked = strip_bmp_metadata(bmp);
    ASSERT_TRUE(linked.bytes);
    EXPECT_EQ(linked.bytes->find("Ann"), std::string::npos);
    EXPECT_EQ(linked.bytes->substr(14 + 56, 4), "BGRs");
    EXPECT_EQ(linked.bytes->substr(14 + 124, 4), "PIXL");

    // JPEG XR: the XMP packet's tag goes and its bytes are zeroed; the
    // image's bytes stay where they are.
    const std::string xmp = "<x:xmpmeta>Ann</x:xmpmeta>";
    const std::string image = "WMPHOTO pixels";
    const auto entry = [](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
        return le16(tag) + le16(type) + little32(count) + little32(value);
    };
    // Four entries end the directory at 8 + 2 + 48 + 4 = 62, where the packet starts; its 26 bytes
    // put the image at 88. That offset is stored in the directory, so the packet's bytes are
    // zeroed and not cut out.
    const std::uint32_t xmp_at = 8 + 2 + 4 * 12 + 4, image_at = xmp_at + static_cast<std::uint32_t>(xmp.size());
    const std::string xr = std::string("II\xBC\x01", 4) + little32(8) + le16(4) +
                           entry(0x02BC, 1, static_cast<std::uint32_t>(xmp.size()), xmp_at) + entry(0xBC80, 4, 1, 1) +
                           entry(0xBCC0, 4, 1, image_at) +
                           entry(0xBCC1, 4, 1, static_cast<std::uint32_t>(image.size())) + little32(0) + xmp + image;
    const PictureStripped photo = strip_jpeg_xr_metadata(xr);
    ASSERT_TRUE(photo.bytes);
    EXPECT_EQ(photo.bytes->size(), xr.size());
    EXPECT_EQ(photo.bytes->find("Ann"), std::string::npos);
    // The directory now counts three entries, since the XMP one was dropped.
    EXPECT_EQ(photo.bytes->substr(8, 2), le16(3));
    EXPECT_EQ(photo.bytes->substr(image_at), image);
}

// A picture whose format the sanitizer does not know is kept and named.
TEST(ImagePass, APictureOfAnUnknownFormatIsNamed) {
    const SanitizedPackage out = sanitized(make_package({{"word/media/image1.pcx", "\x0A\x05 Ann's scan"}}));
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{"The picture or medium word/media/image1.pcx is in a format the sanitizer does "
                                        "not know, so any metadata it holds is kept; check it before sharing the "
                                        "document."}));
}

TEST(ImagePass, ByContentWhereverThePictureSits) {
    const std::string jpeg = kSoi + kJfif + kComment + kTables + kScan;
    const std::string png = kPngSignature + kHeader + chunk("tEXt", "a") + kData + kEnd;
    const std::string clean_jpeg = kSoi + kJfif + kTables + kScan;
    const std::string clean_png = kPngSignature + kHeader + kData + kEnd;
    // The names are chosen to mislead: a JPEG called .gif and a PNG called .jpg must be handled by
    // their first bytes, and pictures outside word/media/ must be found too. The font holds a JPEG
    // with a comment, so any change to it would show that it was taken for a picture.
    const Package package = make_package({
        {"word/media/image1.JPG", jpeg},
        {"word/media/image2.jfif", jpeg},
        {"word/media/image3.gif", jpeg},
        {"word/media/image4.jpg", png},  // a PNG under a JPEG name is a PNG
        {"word/media/image5.png", png},
        {"word/media/image6.jpeg", jpeg + "trailer"},
        {"media/image7.png", png},
        {"pictures/photo.jpeg", jpeg},
        {"word/media/image8.jpg", kSoi + kJfif.substr(0, 6)},  // cut off in its headers
        {"word/media/image9.heic", std::string("\0\0\0\x18"
                                               "ftypheic",
                                               12) +
                                       "rest"},
        {"word/fonts/font1.odttf", jpeg},  // obfuscated fonts are never read as pictures
    });
    // make_package adds the document part itself, so the package is complete with pictures and a
    // font alone. The checks below compare the full list of warnings, so a new or reordered one
    // fails the test.
    const SanitizedPackage out = sanitized(package);
    EXPECT_EQ(out.report.image_metadata,
              (std::vector<std::string>{"word/media/image1.JPG", "word/media/image2.jfif", "word/media/image3.gif",
                                        "word/media/image4.jpg", "word/media/image5.png", "word/media/image6.jpeg",
                                        "media/image7.png", "pictures/photo.jpeg"}));
    for (const char* name :
         {"word/media/image1.JPG", "word/media/image2.jfif", "word/media/image3.gif", "pictures/photo.jpeg"})
        EXPECT_EQ(part_data(out.package, name), clean_jpeg) << name;
    for (const char* name : {"word/media/image4.jpg", "word/media/image5.png", "media/image7.png"})
        EXPECT_EQ(part_data(out.package, name), clean_png) << name;
    EXPECT_EQ(part_data(out.package, "word/fonts/font1.odttf"), jpeg);
    // Replaced where it stood, after the [Content_Types].xml the written copy was given.
    EXPECT_EQ(out.package.parts[1].name, "word/media/image1.JPG");
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{
                  "word/media/image6.jpeg holds 7 byte(s) after its pictures that could not be examined; they may "
                  "carry metadata.",
                  "The picture word/media/image8.jpg could not be read as JPEG, so any metadata it holds is kept.",
                  "The picture word/media/image9.heic is in a format whose metadata the sanitizer cannot remove "
                  "(HEIF, AVIF or other ISO media); check it before sharing the document.",
                  // Pictures are renamed in word/media/ alone.
                  "The part pictures/photo.jpeg keeps its file name, which is not of the kind Word gives; check that "
                  "it names "
                  "no one who should not be named.",
                  "The embedded font word/fonts/font1.odttf is kept with the names inside it (its family, maker and "
                  "copyright), which may name a person or an organisation."}));
}

// A document's file: every picture is read to be examined, and those the
// sanitizer leaves as they are stay in the copy as the input stores them,
// unread by anyone else; a cleaned one is written anew.
TEST(ImagePass, PicturesLeftAsTheyAreKeepTheInputsStoredBytes) {
    const std::string clean_png = kPngSignature + kHeader + kData + kEnd;
    const std::string png = kPngSignature + kHeader + chunk("tEXt", "a") + kData + kEnd;
    const std::string jpeg = kSoi + kJfif + kTables + kScan;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantorel-sanitize-stored-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string document = part_data(make_package({}), "word/document.xml");
    using testing::RawEntry;
    // The two pictures that need no change are stored in different ways, one plain and one
    // deflated with a stream made here. image2.png is stored plain as well but holds a text chunk,
    // so it is the only one that must be written anew.
    const std::string input = testing::build_zip({
        RawEntry{.name = "word/document.xml", .data = document},
        RawEntry{.name = "word/media/image1.png", .data = clean_png, .method = 0},
        RawEntry{.name = "word/media/image2.png", .data = png, .method = 0},
        RawEntry{.name = "word/media/image3.jpg", .data = jpeg, .compressed = testing::deflate_bytes(jpeg, 1)},
        RawEntry{.name = "word/fonts/font1.odttf", .data = "font", .method = 0},
    });
    ASSERT_TRUE(write_file(folder / "in.docx", input));
    auto report = sanitize_file(folder / "in.docx", folder / "out.docx", {});
    ASSERT_TRUE(report) << report.error().to_string();
    EXPECT_EQ(report->image_metadata, std::vector<std::string>{"word/media/image2.png"});

    auto archive = open_archive_file(folder / "out.docx");
    ASSERT_TRUE(archive);
    ArchiveZipSource source(*archive);
    auto entries = read_zip_directory(source);
    ASSERT_TRUE(entries);
    // Reads an entry's method and its bytes as they lie in the archive, without unpacking them. A
    // missing or unreadable entry gives method 0 and no bytes, so the comparisons with stored
    // bytes fail on it.
    const auto stored = [&](std::string_view name) -> std::pair<std::uint16_t, std::string> {
        for (const ZipEntry& entry : *entries) {
            if (entry.name != name) continue;
            auto found = stored_entry(*archive, entry);
            if (!found) return {};
            std::string data(found->compressed_size, '\0');
            if (!(*archive)->read_at(found->offset, data)) return {};
            return {entry.method, data};
        }
        return {};
    };
    EXPECT_EQ(stored("word/media/image1.png"), (std::pair<std::uint16_t, std::string>{kZipStored, clean_png}));
    // The deflated bytes themselves must match, so it is not enough that the picture unpacks to
    // the same content.
    EXPECT_EQ(stored("word/media/image3.jpg"),
              (std::pair<std::uint16_t, std::string>{kZipDeflate, testing::deflate_bytes(jpeg, 1)}));
    EXPECT_EQ(stored("word/fonts/font1.odttf"), (std::pair<std::uint16_t, std::string>{kZipStored, "font"}));
    // This picture was stored plain in the input; finding it deflated shows that the writer packed
    // it afresh. Its content is checked below through open_package.
    EXPECT_EQ(stored("word/media/image2.png").first, kZipDeflate);
    auto written = open_package(folder / "out.docx");
    ASSERT_TRUE(written) << written.error().to_string();
    EXPECT_EQ(part_data(*written, "word/media/image2.png"), clean_png);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantorel
