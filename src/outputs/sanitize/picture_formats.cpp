// Metadata removal from GIF, TIFF and WebP files, walking each format's
// structure once; the picture data are never decoded.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "outputs/sanitize/picture_formats.h"

#include <libdeflate.h>

namespace vantorel {
namespace {

// Goes through an unsigned byte because char may be signed: a plain char holding 0x80 would widen
// to a huge index or length. There is no bounds check here, so the caller must have compared i
// with the size first.
std::uint8_t octet(std::string_view d, std::size_t i) { return static_cast<std::uint8_t>(d[i]); }

// ---- GIF ----

// The end of the data sub-blocks that start at p (just past the zero-length
// block that ends them); none when the data end first.
std::optional<std::size_t> sub_blocks_end(std::string_view d, std::size_t p) {
    // Each block is one length byte and that many data bytes, so 02 41 42 00 at p gives p + 4. A
    // length that runs past the data ends the loop and gives none, as a missing terminator does.
    while (p < d.size()) {
        const std::size_t length = octet(d, p);
        if (length == 0) return p + 1;
        p += 1 + length;
    }
    return std::nullopt;
}

// The top bit says whether a table is present, and the low three bits give its length as a power
// of two. For 0x80 that is 3 * 2 = 6 bytes, for 0xF7 it is 3 * 256 = 768, and without the top bit
// it is 0.
std::size_t colour_table_size(std::uint8_t packed) {
    return (packed & 0x80) ? 3 * (std::size_t{2} << (packed & 0x07)) : 0;
}

// Application extensions that drawing needs: the animation loop and the
// colour profile.
bool kept_application(std::string_view identifier) {
    return identifier == "NETSCAPE2.0" || identifier == "ANIMEXTS1.0" || identifier == "ICCRGBG1012";
}

// ---- TIFF ----

class Tiff {
public:
    Tiff(std::string_view d, bool big) : d_(d), big_(big) {}
    // Compares by subtraction so that a huge offset and size cannot wrap around. With 100 bytes,
    // at 90 and size 20 fail because 20 is more than the 10 left. The readers below do no check of
    // their own, so callers ask here first.
    bool fits(std::uint64_t at, std::uint64_t size) const { return at <= d_.size() && size <= d_.size() - at; }
    std::uint32_t u16(std::size_t i) const {
        const std::uint32_t a = octet(d_, i), b = octet(d_, i + 1);
        return big_ ? (a << 8) | b : (b << 8) | a;
    }
    // Put together from two u16 reads, so the byte order is decided in one place. The
    // little-endian bytes 78 56 34 12 give hi 0x1234 and lo 0x5678, that is 0x12345678.
    std::uint32_t u32(std::size_t i) const {
        const std::uint32_t hi = u16(big_ ? i : i + 2), lo = u16(big_ ? i + 2 : i);
        return (hi << 16) | lo;
    }
    // Writes into the caller's output, not into d_, in the byte order that u16 reads. Positions
    // found in the input fit the output as long as that has kept its length.
    void put16(std::string& out, std::size_t i, std::uint32_t v) const {
        out[i + (big_ ? 0 : 1)] = static_cast<char>((v >> 8) & 0xFF);
        out[i + (big_ ? 1 : 0)] = static_cast<char>(v & 0xFF);
    }

private:
    std::string_view d_;
    bool big_;
};

// Bytes per value of a TIFF field type. Zero stands for a type not listed here, whose value has no
// known extent; callers test for it before they rely on a region.
std::uint64_t type_size(std::uint32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11:
    case 13: return 4;
    case 5:
    case 10:
    case 12: return 8;
    default: return 0;
    }
}

// The tags drawing needs (baseline and extension tags of the image itself:
// sizes, samples, compression, strips and tiles, colour); everything else
// is metadata or a pointer to more of it (Exif, GPS, XMP, IPTC, Photoshop).
constexpr std::array<std::uint16_t, 60> kDrawingTags = {
    254, 255, 256, 257, 258, 259, 262, 263, 264, 265, 266, 273, 274, 277, 278, 279, 280, 281, 282, 283,
    284, 290, 291, 292, 293, 296, 301, 317, 318, 319, 320, 321, 322, 323, 324, 325, 330, 332, 334, 336,
    338, 339, 340, 341, 342, 347, 512, 513, 514, 515, 517, 518, 519, 520, 521, 529, 530, 531, 532, 34675};
// Tags whose values are directories of their own.
constexpr std::array<std::uint16_t, 3> kDirectoryTags = {34665, 34853, 40965};  // Exif, GPS, interoperability

// The same for JPEG XR (HD Photo): its pixel format, transformation,
// sizes, resolution, the image's and alpha plane's bytes and band
// presence, and the colour profile.
constexpr std::array<std::uint16_t, 14> kJpegXrDrawingTags = {0xBC01, 0xBC02, 0xBC04, 0xBC80, 0xBC81, 0xBC82, 0xBC83,
                                                              0xBCC0, 0xBCC1, 0xBCC2, 0xBCC3, 0xBCC4, 0xBCC5, 34675};
constexpr std::uint16_t kIccTag = 34675;

// Which tags a picture of one kind draws with, and which give the offsets
// and sizes of its data: strips, tiles (TIFF), the image and its alpha
// plane (JPEG XR).
struct TagKind {
    // A view of one of the constant arrays above, which live as long as the program.
    std::span<const std::uint16_t> drawing;
    // Each pair is the tag that lists offsets, then the tag that lists the matching byte counts.
    // The order matters, because the walk reads first as offsets and second as sizes.
    std::array<std::pair<std::uint16_t, std::uint16_t>, 2> data;
};
const TagKind kTiffTags{kDrawingTags, {{{273, 279}, {324, 325}}}};
const TagKind kJpegXrTags{kJpegXrDrawingTags, {{{0xBCC0, 0xBCC1}, {0xBCC2, 0xBCC3}}}};

// Half-open: from is the first byte and to is one past the last, so regions that only touch do not
// overlap.
struct Region {
    std::uint64_t from, to;
};

// Only collects what is to be kept, cleared and rewritten, and changes no bytes itself. The caller
// can therefore refuse the file after the whole walk without having half-edited it.
struct TiffWalk {
    const Tiff& tiff;
    std::size_t size;
    const TagKind& tags;
    std::optional<Region> profile{};  // the colour profile's bytes
    std::vector<Region> kept{};       // bytes a kept tag points at
    std::vector<Region> zeroed{};     // bytes only dropped tags point at
    struct Directory {
        std::size_t at;
        // Positions in the file of the 12-byte entries that stay, in their original order.
        std::vector<std::size_t> kept_entries;
        std::size_t count;
    };
    std::vector<Directory> directories{};  // the image directories, rewritten in place
    // Offsets of the directories already visited, shared by the image walk and the dropping walk,
    // so that a circular chain of offsets ends.
    std::set<std::size_t> seen{};
    // Goes false when something cannot be followed or cleared, and is never set back; the caller
    // then leaves the whole file alone.
    bool ok = true;

    // The out-of-line value of the entry at e, when it has one.
    std::optional<Region> value_region(std::size_t e) {
        const std::uint64_t size = type_size(tiff.u16(e + 2)) * tiff.u32(e + 4);
        // Values of up to four bytes sit inside the entry itself and go or stay with it. Two
        // SHORTs take 4 bytes and give none here; three take 6, so the entry holds their offset
        // instead.
        if (size <= 4) return std::nullopt;
        const std::uint64_t at = tiff.u32(e + 8);
        if (!tiff.fits(at, size)) {
            ok = false;
            return std::nullopt;
        }
        return Region{at, at + size};
    }

    // The values of an entry of SHORT or LONG numbers (strip offsets and the like).
    std::vector<std::uint64_t> numbers(std::size_t e) {
        // Three types of whole numbers are accepted, and the count is capped before anything is
        // collected, so that a false count cannot demand a huge list.
        const std::uint32_t type = tiff.u16(e + 2), count = tiff.u32(e + 4);
        const std::uint64_t width = type_size(type);
        std::vector<std::uint64_t> out;
        if ((type != 3 && type != 4 && type != 13) || count > (1u << 20)) return out;
        // The same four-byte rule as in value_region: a single LONG is read from the entry at e +
        // 8, while two LONGs are read from the offset stored there.
        const std::uint64_t at = width * count <= 4 ? e + 8 : tiff.u32(e + 8);
        if (!tiff.fits(at, width * count)) {
            ok = false;
            return out;
        }
        for (std::uint32_t i = 0; i < count; ++i)
            out.push_back(width == 2 ? tiff.u16(static_cast<std::size_t>(at + 2 * i))
                                     : tiff.u32(static_cast<std::size_t>(at + 4 * i)));
        return out;
    }

    // A directory that goes whole (Exif, GPS): itself and what it points at.
    void drop_directory(std::uint64_t at, int depth) {
        // An offset outside the file, or one already visited, is passed over without failing the
        // walk, unlike a directory whose entries are cut short below.
        if (depth > 4 || !tiff.fits(at, 2) || !seen.insert(static_cast<std::size_t>(at)).second) return;
        const std::size_t o = static_cast<std::size_t>(at), count = tiff.u16(o);
        if (!tiff.fits(at, 2 + 12 * std::uint64_t{count} + 4)) {
            ok = false;
            return;
        }
        // The whole table is cleared: the count, the entries and the offset of the next directory.
        // Three entries make 2 + 36 + 4 = 42 bytes.
        zeroed.push_back({at, at + 2 + 12 * count + 4});
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t e = o + 2 + 12 * k;
            if (type_size(tiff.u16(e + 2)) == 0) continue;
            if (auto region = value_region(e)) zeroed.push_back(*region);
            if (std::find(kDirectoryTags.begin(), kDirectoryTags.end(), tiff.u16(e)) != kDirectoryTags.end())
                drop_directory(tiff.u32(e + 8), depth + 1);
        }
    }

    // Sorts the entries of one image directory into kept and dropped ones, then follows its
    // sub-images and the next directory in the chain. Each directory that is read in full is added
    // to directories, for strip_tagged to rewrite.
    void image_directory(std::uint64_t at, int depth) {
        if (depth > 4 || !tiff.fits(at, 2) || !seen.insert(static_cast<std::size_t>(at)).second) {
            // Meeting a directory again is no error, since that is how a circular chain stops. An
            // offset outside the file does fail the walk.
            ok = ok && tiff.fits(at, 2);
            return;
        }
        const std::size_t o = static_cast<std::size_t>(at), count = tiff.u16(o);
        if (!tiff.fits(at, 2 + 12 * std::uint64_t{count} + 4)) {
            ok = false;
            return;
        }
        Directory directory{o, {}, count};
        std::vector<std::uint64_t> offsets[2], counts[2];  // strips, tiles
        std::vector<std::uint64_t> sub_images;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t e = o + 2 + 12 * k;
            const std::uint32_t tag = tiff.u16(e);
            if (std::find(tags.drawing.begin(), tags.drawing.end(), tag) != tags.drawing.end()) {
                directory.kept_entries.push_back(e);
                if (type_size(tiff.u16(e + 2)) != 0)
                    if (auto region = value_region(e)) {
                        // Recorded so that strip_tagged can tell whether clearing a dropped value
                        // would also hit bytes that a kept tag uses.
                        kept.push_back(*region);
                        if (tag == kIccTag && !profile) profile = *region;
                    }
                for (int kind = 0; kind < 2; ++kind) {
                    if (tag == tags.data[kind].first) offsets[kind] = numbers(e);
                    if (tag == tags.data[kind].second) counts[kind] = numbers(e);
                }
                // Tag 330 lists the offsets of further image directories. They are only noted here
                // and walked once this directory is complete.
                if (tag == 330) sub_images = numbers(e);
                continue;
            }
            if (type_size(tiff.u16(e + 2)) == 0) {
                ok = false;  // a value of unknown size cannot be cleared
                continue;
            }
            // The entry itself vanishes when the directory is rewritten, but a value stored
            // elsewhere would stay in the file, so its bytes are marked for clearing.
            if (auto region = value_region(e)) zeroed.push_back(*region);
            if (std::find(kDirectoryTags.begin(), kDirectoryTags.end(), tag) != kDirectoryTags.end())
                drop_directory(tiff.u32(e + 8), 0);
        }
        // Offsets and sizes come from separate entries, so they can be paired only after all
        // entries have been read. An offset without a matching size adds no region.
        for (int kind = 0; kind < 2; ++kind)
            for (std::size_t i = 0; i < offsets[kind].size() && i < counts[kind].size(); ++i)
                kept.push_back({offsets[kind][i], offsets[kind][i] + counts[kind][i]});
        const std::uint64_t next = tiff.u32(o + 2 + 12 * count);
        directories.push_back(std::move(directory));
        for (std::uint64_t sub : sub_images) image_directory(sub, depth + 1);
        // The next directory keeps the same depth because it is a sibling, not a child; only
        // sub-images count towards the depth limit. An offset of zero ends the chain.
        if (next != 0) image_directory(next, depth);
    }
};

// ---- WebP ----

std::uint32_t le32(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(octet(d, i)) | static_cast<std::uint32_t>(octet(d, i + 1)) << 8 |
           static_cast<std::uint32_t>(octet(d, i + 2)) << 16 | static_cast<std::uint32_t>(octet(d, i + 3)) << 24;
}

// Overwrites four bytes that must already exist, unlike put_be32, which appends. Only the low 32
// bits of v are written.
void put_le32(std::string& out, std::size_t i, std::uint64_t v) {
    for (std::size_t k = 0; k < 4; ++k) out[i + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool kept_webp_chunk(std::string_view type) {
    for (std::string_view kept : {"VP8 ", "VP8L", "VP8X", "ALPH", "ANIM", "ANMF", "ICCP"})
        if (type == kept) return true;
    return false;
}

}  // namespace

// Copies the blocks that stay into a new string and leaves out the others whole, so block
// boundaries remain intact. The result is readable only once the trailer is reached, and bytes are
// filled in only when they differ from the input.
PictureStripped strip_gif_metadata(std::string_view d) {
    PictureStripped result;
    if (d.size() < 13) return result;
    std::string out;
    out.reserve(d.size());
    // The fixed start is 6 bytes of signature and 7 of screen description. Byte 10 tells whether a
    // global colour table follows, and how long it is.
    std::size_t p = 13 + colour_table_size(octet(d, 10));
    if (p > d.size()) return result;
    out.append(d.substr(0, p));
    bool changed = false;
    while (p < d.size()) {
        const std::uint8_t introducer = octet(d, p);
        if (introducer == 0x3B) {
            out.push_back('\x3B');
            result.readable = true;
            // Nothing after the trailer belongs to the picture.
            if (changed || p + 1 < d.size()) result.bytes = std::move(out);
            return result;
        }
        std::optional<std::size_t> end;
        bool kept = true;
        // An image: a 10-byte descriptor, whose last byte describes an optional local colour
        // table, then the table, one code-size byte and the data sub-blocks.
        if (introducer == 0x2C) {
            if (p + 10 > d.size()) return result;
            const std::size_t data = p + 10 + colour_table_size(octet(d, p + 9)) + 1;  // past the LZW code size
            if (data > d.size()) return result;
            end = sub_blocks_end(d, data);
        } else if (introducer == 0x21 && p + 2 <= d.size()) {
            // Byte p + 1 names the kind of extension and sub-blocks start at p + 2. For an
            // application extension the first sub-block must be the 11-byte identifier, so a
            // different length means it is dropped.
            const std::uint8_t label = octet(d, p + 1);
            end = sub_blocks_end(d, p + 2);
            if (label == 0xFF)
                kept = p + 14 <= d.size() && octet(d, p + 2) == 11 && kept_application(d.substr(p + 3, 11));
            else
                kept = label == 0xF9 || label == 0x01;  // graphic control, plain text
        } else {
            return result;
        }
        if (!end || *end > d.size()) return result;
        if (kept)
            out.append(d.substr(p, *end - p));
        else
            changed = true;
        p = *end;
    }
    return result;  // no trailer
}

namespace {

// Works for both tag kinds and edits in place: the output has the same length as the input,
// because the offsets in the file are absolute and moving any data would break them.
PictureStripped strip_tagged(std::string_view d, const TagKind& tags) {
    PictureStripped result;
    if (d.size() < 8) return result;
    // TIFF files start with "MM" for big-endian and "II" for little-endian numbers, and the offset
    // of the first directory is at byte 4.
    const bool big = d[0] == 'M';
    const Tiff tiff(d, big);
    TiffWalk walk{tiff, d.size(), tags};
    walk.image_directory(tiff.u32(4), 0);
    if (!walk.ok || walk.directories.empty()) return result;
    // Clearing bytes that something kept still points at would damage the picture.
    for (const Region& z : walk.zeroed)
        for (const Region& k : walk.kept)
            if (z.from < k.to && k.from < z.to) return result;
    result.readable = true;
    bool changed = !walk.zeroed.empty();
    // A dropped entry whose value sits inside it adds nothing to zeroed, so the entry counts are
    // compared too.
    for (const auto& directory : walk.directories)
        changed = changed || directory.kept_entries.size() != directory.count;
    std::string out(d);
    if (walk.profile) {
        // Cleaned in a copy and written back over the same bytes, which works because
        // blank_icc_texts never changes the length.
        std::string profile = out.substr(static_cast<std::size_t>(walk.profile->from),
                                         static_cast<std::size_t>(walk.profile->to - walk.profile->from));
        if (blank_icc_texts(profile)) {
            std::copy(profile.begin(), profile.end(), out.begin() + static_cast<std::ptrdiff_t>(walk.profile->from));
            changed = true;
        }
    }
    if (!changed) return result;

    for (const Region& z : walk.zeroed)
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(z.from), out.begin() + static_cast<std::ptrdiff_t>(z.to),
                  '\0');
    for (const auto& directory : walk.directories) {
        const std::size_t o = directory.at, old_end = o + 2 + 12 * directory.count + 4;
        // The offset of the next directory comes straight after the last entry, so it has to move
        // up when entries go. With 5 entries cut to 3, it moves from o + 62 to o + 38, and the
        // last 24 of the table's 66 bytes are cleared.
        const std::string next(d.substr(o + 2 + 12 * directory.count, 4));
        std::string entries;
        // Taken from the input, so the rewriting never reads entries it has already overwritten.
        // Their order is kept, as TIFF wants them sorted by tag.
        for (std::size_t e : directory.kept_entries) entries.append(d.substr(e, 12));
        tiff.put16(out, o, static_cast<std::uint32_t>(directory.kept_entries.size()));
        std::size_t at = o + 2;
        std::copy(entries.begin(), entries.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += entries.size();
        std::copy(next.begin(), next.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += 4;
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(old_end),
                  '\0');
    }
    result.bytes = std::move(out);
    return result;
}

}  // namespace

PictureStripped strip_tiff_metadata(std::string_view d) { return strip_tagged(d, kTiffTags); }

PictureStripped strip_jpeg_xr_metadata(std::string_view d) { return strip_tagged(d, kJpegXrTags); }

PictureStripped strip_webp_metadata(std::string_view d) {
    PictureStripped result;
    if (d.size() < 12) return result;
    // The stored size leaves out the first 8 bytes, the "RIFF" mark and the size itself.
    const std::uint64_t riff_end = std::uint64_t{le32(d, 4)} + 8;
    if (riff_end > d.size()) return result;
    std::string out(d.substr(0, 12));
    bool changed = riff_end < d.size();  // bytes after the container
    std::size_t vp8x = 0;
    std::size_t p = 12;
    while (p < riff_end) {
        if (riff_end - p < 8) return result;
        const std::uint64_t size = le32(d, p + 4);
        // Payloads are padded to an even length, and the padding byte is not counted in size: a
        // payload of 5 bytes takes 8 + 5 + 1 = 14.
        const std::uint64_t next = p + 8 + size + (size & 1);
        if (next > riff_end) return result;
        const std::string_view type = d.substr(p, 4);
        if (kept_webp_chunk(type)) {
            // Remembers where the flags byte will be in out, not in d, since chunks dropped
            // earlier shift the positions. Zero means that no such chunk was seen; a real position
            // is at least 20.
            if (type == "VP8X" && size >= 4) vp8x = out.size() + 8;
            const std::size_t at = out.size();
            out.append(d.substr(p, static_cast<std::size_t>(next - p)));
            if (type == "ICCP") {
                std::string profile = out.substr(at + 8, static_cast<std::size_t>(size));
                if (blank_icc_texts(profile)) {
                    out.replace(at + 8, profile.size(), profile);
                    changed = true;
                }
            }
        } else {
            changed = true;
        }
        p = static_cast<std::size_t>(next);
    }
    result.readable = true;
    // The extended header's flags say whether Exif (0x08) and XMP (0x04) follow.
    if (vp8x != 0 && (static_cast<std::uint8_t>(out[vp8x]) & 0x0C) != 0) {
        // Clears just these two flags, as the chunks they announce have been left out; the other
        // flags still describe chunks that stay.
        out[vp8x] = static_cast<char>(static_cast<std::uint8_t>(out[vp8x]) & ~0x0C);
        changed = true;
    }
    if (!changed) return result;
    // Dropped chunks make the file shorter, so the container's size is written anew from the
    // output.
    put_le32(out, 4, out.size() - 8);
    result.bytes = std::move(out);
    return result;
}

namespace {

std::uint32_t be32(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(octet(d, i)) << 24 | static_cast<std::uint32_t>(octet(d, i + 1)) << 16 |
           static_cast<std::uint32_t>(octet(d, i + 2)) << 8 | static_cast<std::uint32_t>(octet(d, i + 3));
}

std::uint32_t le16(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(octet(d, i)) | static_cast<std::uint32_t>(octet(d, i + 1)) << 8;
}

void put_be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// libdeflate's compressor and decompressor, released with their owner.
struct Compressor {
    // Can be null when memory runs out, so users check the handle before they compress. Copying is
    // deleted because two owners would release the same handle twice.
    libdeflate_compressor* handle = libdeflate_alloc_compressor(9);
    ~Compressor() { libdeflate_free_compressor(handle); }
    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};
struct Decompressor {
    libdeflate_decompressor* handle = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(handle); }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// A colour profile is a few kilobytes; a larger one is refused.
constexpr std::size_t kLargestProfile = std::size_t{16} << 20;

std::optional<std::string> inflate_zlib(std::string_view data) {
    Decompressor decompressor;
    if (!decompressor.handle) return std::nullopt;
    // The unpacked size is not known beforehand, so the buffer grows fourfold while libdeflate
    // reports too little room. For 1000 bytes the tries are 4096, 16384 and so on up to 16 MiB.
    // Any other error means damaged data and ends the search.
    for (std::size_t room = std::max<std::size_t>(4096, data.size() * 4); room <= kLargestProfile; room *= 4) {
        std::string out(room, '\0');
        std::size_t written = 0;
        const libdeflate_result status =
            libdeflate_zlib_decompress(decompressor.handle, data.data(), data.size(), out.data(), out.size(), &written);
        if (status == LIBDEFLATE_SUCCESS) {
            out.resize(written);
            return out;
        }
        if (status != LIBDEFLATE_INSUFFICIENT_SPACE) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> deflate_zlib(std::string_view data) {
    Compressor compressor;
    if (!compressor.handle) return std::nullopt;
    // The bound is the largest size the compressed data can take, so the output has room; it is
    // cut to the written length afterwards.
    std::string out(libdeflate_zlib_compress_bound(compressor.handle, data.size()), '\0');
    const std::size_t written =
        libdeflate_zlib_compress(compressor.handle, data.data(), data.size(), out.data(), out.size());
    if (written == 0) return std::nullopt;
    out.resize(written);
    return out;
}

constexpr std::uint32_t kEmrComment = 70, kEmrEof = 14;

}  // namespace

// Overwrites the text of the descriptive tags with zero bytes and leaves the tag table, the sizes
// and the colour data as they are. The length never changes, which callers rely on to put the
// profile back in place. Returns whether any byte changed, so a second run gives false.
bool blank_icc_texts(std::string& profile) {
    if (profile.size() < 132) return false;
    bool changed = false;
    const auto blank = [&](std::size_t from, std::size_t to) {
        to = std::min(to, profile.size());
        for (std::size_t i = from; i < to; ++i)
            if (profile[i] != '\0') {
                profile[i] = '\0';
                changed = true;
            }
    };
    // The header takes 128 bytes, then comes a four-byte tag count and 12 bytes per tag:
    // signature, offset and size. The loop also stops at the end of the profile, so a false count
    // does no harm.
    const std::size_t tags = be32(profile, 128);
    for (std::size_t i = 0; i < tags && 132 + 12 * i + 12 <= profile.size(); ++i) {
        const std::size_t entry = 132 + 12 * i;
        const std::string_view signature = std::string_view(profile).substr(entry, 4);
        if (signature != "desc" && signature != "dmnd" && signature != "dmdd" && signature != "cprt" &&
            signature != "vued")
            continue;
        // Offsets count from the start of the profile. A tag that reaches past the end, or is too
        // short for its 8 bytes of type and reserved space, is left as it is.
        const std::size_t offset = be32(profile, entry + 4), size = be32(profile, entry + 8);
        if (offset > profile.size() || size > profile.size() - offset || size < 8) continue;
        const std::string_view type = std::string_view(profile).substr(offset, 4);
        // Here "desc" is the type of the data, not the tag's signature as above. The first 12
        // bytes hold the type, reserved space and the text length, and they stay.
        if (type == "desc" && size > 12) {
            blank(offset + 12, offset + size);
        } else if (type == "text") {
            blank(offset + 8, offset + size);
        } else if (type == "mluc" && size >= 16) {
            // A table of translations: 16 bytes of header, then records with a language, a length
            // and an offset counted from the tag's start. For a tag at 300, a record with length
            // 20 and offset 28 clears bytes 328 to 347, while the record itself stays.
            const std::size_t records = be32(profile, offset + 8), record_size = be32(profile, offset + 12);
            for (std::size_t r = 0; record_size >= 12 && r < records && 16 + r * record_size + 12 <= size; ++r) {
                const std::size_t record = offset + 16 + r * record_size;
                const std::size_t length = be32(profile, record + 4), at = be32(profile, record + 8);
                if (at <= size && length <= size - at) blank(offset + at, offset + at + length);
            }
        }
    }
    // These 16 bytes are the profile's checksum, which no longer matches the edited content; all
    // zeros means that none was calculated.
    if (changed) blank(84, 100);
    return changed;
}

// The length field counts the data alone, while the checksum covers the type and the data. Five
// data bytes therefore give a chunk of 4 + 4 + 5 + 4 = 17 bytes.
std::string png_chunk(std::string_view type, std::string_view data) {
    std::string out;
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t body = out.size();
    out.append(type);
    out.append(data);
    const std::uint32_t crc = libdeflate_crc32(0, out.data() + body, out.size() - body);
    put_be32(out, crc);
    return out;
}

// Takes the content of a PNG profile chunk: a name of up to 79 bytes, a zero byte, a compression
// method that must be 0, and the zlib stream. None means it could not be read or packed again;
// content that needs no change comes back as it was.
std::optional<std::string> clean_png_profile(std::string_view data) {
    const std::size_t end = data.find('\0');
    if (end == std::string_view::npos || end > 79 || end + 2 > data.size() || data[end + 1] != '\0')
        return std::nullopt;
    // The name is free text too, so a fixed one replaces it.
    constexpr std::string_view kName = "ICC Profile";
    auto profile = inflate_zlib(data.substr(end + 2));
    if (!profile) return std::nullopt;
    const bool blanked = blank_icc_texts(*profile);
    if (!blanked && data.substr(0, end) == kName) return std::string(data);
    std::string out(kName);
    // One zero byte ends the name and the other is the compression method.
    out += std::string(2, '\0');
    if (blanked) {
        auto packed = deflate_zlib(*profile);
        if (!packed) return std::nullopt;
        out += *packed;
    } else {
        // Only the name differs, so the packed stream is reused without compressing it again.
        out += data.substr(end + 2);
    }
    return out;
}

// Clears private comments in place instead of cutting them out, so the record sizes and the totals
// in the header stay right.
PictureStripped strip_emf_comments(std::string_view d) {
    PictureStripped result;
    if (d.size() < 88 || le32(d, 0) != 1 || d.substr(40, 4) != " EMF") return result;
    std::string out(d);
    bool changed = false;
    std::size_t p = le32(d, 4);
    while (p + 8 <= d.size()) {
        const std::uint32_t type = le32(d, p), size = le32(d, p + 4);
        // Each size must cover its own 8-byte head, be a multiple of four and end within the file;
        // otherwise the walk could stall or lose its place, and the file is given up.
        if (size < 8 || size % 4 != 0 || size > d.size() - p) return result;
        if (type == kEmrComment && size >= 16) {
            // The data length is at p + 8 and the data start at p + 12 with the identifier. A
            // 32-byte record can hold at most 20 bytes of data; a larger length leaves the record
            // untouched.
            const std::uint32_t length = le32(d, p + 8);
            const std::string_view identifier = d.substr(p + 12, 4);
            // EMF+ records draw; the public comments ("GDIC") group and
            // describe; any other comment is a program's private data.
            if (length >= 4 && length <= size - 12 && identifier != "EMF+" && identifier != "GDIC") {
                for (std::size_t i = p + 12; i < p + 12 + length; ++i)
                    if (out[i] != '\0') {
                        out[i] = '\0';
                        changed = true;
                    }
            }
        }
        p += size;
        if (type == kEmrEof) break;
    }
    result.readable = true;
    if (changed) result.bytes = std::move(out);
    return result;
}

PictureStripped strip_wmf_metadata(std::string_view d) {
    PictureStripped result;
    std::size_t p = 0;
    if (d.size() >= 22 && le32(d, 0) == 0x9AC6CDD7) p = 22;  // the placeable header
    // The standard header is 18 bytes. Its own size is given as 9 because this format counts in
    // 16-bit words.
    if (d.size() < p + 18 || (le16(d, p) != 1 && le16(d, p) != 2) || le16(d, p + 2) != 9) return result;
    std::string out(d);
    bool changed = false;
    p += 18;
    while (p + 6 <= d.size()) {
        // Record sizes are in words too, and are doubled in 64 bits so that a large value cannot
        // wrap. The smallest record is 3 words: four bytes of size and two of function.
        const std::uint64_t size = std::uint64_t{le32(d, p)} * 2;
        const std::uint32_t function = le16(d, p + 4);
        if (size < 6 || size > d.size() - p) return result;
        if (function == 0) break;  // the end of the records
        // META_ESCAPE with MFCOMMENT: a program's note.
        if (function == 0x0626 && size >= 10 && le16(d, p + 6) == 0x000F) {
            // The stated length is limited to what the record holds: in a 20-byte record a length
            // of 200 clears only the 10 bytes after the escape's head. The record keeps its size,
            // so the walk goes on from the right place.
            const std::size_t length = std::min<std::size_t>(le16(d, p + 8), static_cast<std::size_t>(size) - 10);
            for (std::size_t i = p + 10; i < p + 10 + length; ++i)
                if (out[i] != '\0') {
                    out[i] = '\0';
                    changed = true;
                }
        }
        p += static_cast<std::size_t>(size);
    }
    result.readable = true;
    if (changed) result.bytes = std::move(out);
    return result;
}

PictureStripped strip_bmp_metadata(std::string_view d) {
    PictureStripped result;
    if (d.size() < 18 || !d.starts_with("BM")) return result;
    // The information header follows the 14-byte file header and starts with its own size, which
    // also tells its version.
    const std::size_t header = le32(d, 14);
    if (header < 12 || 14 + header > d.size()) return result;
    result.readable = true;
    // Only a version 5 header names a colour profile.
    if (header < 124) return result;
    const std::size_t base = 14;
    const std::string_view space = d.substr(base + 56, 4);
    // The profile's offset counts from the information header, not from the start of the file,
    // hence base in the checks and edits below.
    const std::size_t at = le32(d, base + 112), size = le32(d, base + 116);
    if (at > d.size() - base || size > d.size() - base - at) {
        result.readable = false;
        return result;
    }
    std::string out(d);
    if (space == "KNIL") {  // 'LINK', little-endian: a profile file by its path
        // With the path cleared, the colour space must no longer claim a linked profile, so it is
        // set to sRGB, and the offset and size that pointed at the path become zero.
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(base + at), size, '\0');
        out.replace(base + 56, 4, "BGRs");  // 'sRGB': the standard colour space
        for (std::size_t i = 0; i < 8; ++i) out[base + 112 + i] = '\0';
        result.bytes = std::move(out);
    } else if (space == "DEBM") {  // 'MBED': a profile of its own
        std::string profile = out.substr(base + at, size);
        if (blank_icc_texts(profile)) {
            out.replace(base + at, size, profile);
            result.bytes = std::move(out);
        }
    }
    return result;
}

}  // namespace vantorel
