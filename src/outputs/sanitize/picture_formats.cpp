// Metadata removal from GIF, TIFF and WebP files, walking each format's
// structure once; the picture data are never decoded.

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "outputs/sanitize/picture_formats.h"

namespace vantorel {
namespace {

std::uint8_t octet(std::string_view d, std::size_t i) { return static_cast<std::uint8_t>(d[i]); }

// ---- GIF ----

// The end of the data sub-blocks that start at p (just past the zero-length
// block that ends them); none when the data end first.
std::optional<std::size_t> sub_blocks_end(std::string_view d, std::size_t p) {
    while (p < d.size()) {
        const std::size_t length = octet(d, p);
        if (length == 0) return p + 1;
        p += 1 + length;
    }
    return std::nullopt;
}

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
    bool fits(std::uint64_t at, std::uint64_t size) const { return at <= d_.size() && size <= d_.size() - at; }
    std::uint32_t u16(std::size_t i) const {
        const std::uint32_t a = octet(d_, i), b = octet(d_, i + 1);
        return big_ ? (a << 8) | b : (b << 8) | a;
    }
    std::uint32_t u32(std::size_t i) const {
        const std::uint32_t hi = u16(big_ ? i : i + 2), lo = u16(big_ ? i + 2 : i);
        return (hi << 16) | lo;
    }
    void put16(std::string& out, std::size_t i, std::uint32_t v) const {
        out[i + (big_ ? 0 : 1)] = static_cast<char>((v >> 8) & 0xFF);
        out[i + (big_ ? 1 : 0)] = static_cast<char>(v & 0xFF);
    }

private:
    std::string_view d_;
    bool big_;
};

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

bool drawing_tag(std::uint32_t tag) {
    return std::find(kDrawingTags.begin(), kDrawingTags.end(), tag) != kDrawingTags.end();
}

struct Region {
    std::uint64_t from, to;
};

struct TiffWalk {
    const Tiff& tiff;
    std::size_t size;
    std::vector<Region> kept{};    // bytes a kept tag points at
    std::vector<Region> zeroed{};  // bytes only dropped tags point at
    struct Directory {
        std::size_t at;
        std::vector<std::size_t> kept_entries;
        std::size_t count;
    };
    std::vector<Directory> directories{};  // the image directories, rewritten in place
    std::set<std::size_t> seen{};
    bool ok = true;

    // The out-of-line value of the entry at e, when it has one.
    std::optional<Region> value_region(std::size_t e) {
        const std::uint64_t size = type_size(tiff.u16(e + 2)) * tiff.u32(e + 4);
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
        const std::uint32_t type = tiff.u16(e + 2), count = tiff.u32(e + 4);
        const std::uint64_t width = type_size(type);
        std::vector<std::uint64_t> out;
        if ((type != 3 && type != 4 && type != 13) || count > (1u << 20)) return out;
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
        if (depth > 4 || !tiff.fits(at, 2) || !seen.insert(static_cast<std::size_t>(at)).second) return;
        const std::size_t o = static_cast<std::size_t>(at), count = tiff.u16(o);
        if (!tiff.fits(at, 2 + 12 * std::uint64_t{count} + 4)) {
            ok = false;
            return;
        }
        zeroed.push_back({at, at + 2 + 12 * count + 4});
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t e = o + 2 + 12 * k;
            if (type_size(tiff.u16(e + 2)) == 0) continue;
            if (auto region = value_region(e)) zeroed.push_back(*region);
            if (std::find(kDirectoryTags.begin(), kDirectoryTags.end(), tiff.u16(e)) != kDirectoryTags.end())
                drop_directory(tiff.u32(e + 8), depth + 1);
        }
    }

    void image_directory(std::uint64_t at, int depth) {
        if (depth > 4 || !tiff.fits(at, 2) || !seen.insert(static_cast<std::size_t>(at)).second) {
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
            if (drawing_tag(tag)) {
                directory.kept_entries.push_back(e);
                if (type_size(tiff.u16(e + 2)) != 0)
                    if (auto region = value_region(e)) kept.push_back(*region);
                if (tag == 273 || tag == 324) offsets[tag == 324] = numbers(e);
                if (tag == 279 || tag == 325) counts[tag == 325] = numbers(e);
                if (tag == 330) sub_images = numbers(e);
                continue;
            }
            if (type_size(tiff.u16(e + 2)) == 0) {
                ok = false;  // a value of unknown size cannot be cleared
                continue;
            }
            if (auto region = value_region(e)) zeroed.push_back(*region);
            if (std::find(kDirectoryTags.begin(), kDirectoryTags.end(), tag) != kDirectoryTags.end())
                drop_directory(tiff.u32(e + 8), 0);
        }
        for (int kind = 0; kind < 2; ++kind)
            for (std::size_t i = 0; i < offsets[kind].size() && i < counts[kind].size(); ++i)
                kept.push_back({offsets[kind][i], offsets[kind][i] + counts[kind][i]});
        const std::uint64_t next = tiff.u32(o + 2 + 12 * count);
        directories.push_back(std::move(directory));
        for (std::uint64_t sub : sub_images) image_directory(sub, depth + 1);
        if (next != 0) image_directory(next, depth);
    }
};

// ---- WebP ----

std::uint32_t le32(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(octet(d, i)) | static_cast<std::uint32_t>(octet(d, i + 1)) << 8 |
           static_cast<std::uint32_t>(octet(d, i + 2)) << 16 | static_cast<std::uint32_t>(octet(d, i + 3)) << 24;
}

void put_le32(std::string& out, std::size_t i, std::uint64_t v) {
    for (std::size_t k = 0; k < 4; ++k) out[i + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool kept_webp_chunk(std::string_view type) {
    for (std::string_view kept : {"VP8 ", "VP8L", "VP8X", "ALPH", "ANIM", "ANMF", "ICCP"})
        if (type == kept) return true;
    return false;
}

}  // namespace

PictureStripped strip_gif_metadata(std::string_view d) {
    PictureStripped result;
    if (d.size() < 13) return result;
    std::string out;
    out.reserve(d.size());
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
        if (introducer == 0x2C) {
            if (p + 10 > d.size()) return result;
            const std::size_t data = p + 10 + colour_table_size(octet(d, p + 9)) + 1;  // past the LZW code size
            if (data > d.size()) return result;
            end = sub_blocks_end(d, data);
        } else if (introducer == 0x21 && p + 2 <= d.size()) {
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

PictureStripped strip_tiff_metadata(std::string_view d) {
    PictureStripped result;
    if (d.size() < 8) return result;
    const bool big = d[0] == 'M';
    const Tiff tiff(d, big);
    TiffWalk walk{tiff, d.size()};
    walk.image_directory(tiff.u32(4), 0);
    if (!walk.ok || walk.directories.empty()) return result;
    // Clearing bytes that something kept still points at would damage the picture.
    for (const Region& z : walk.zeroed)
        for (const Region& k : walk.kept)
            if (z.from < k.to && k.from < z.to) return result;
    result.readable = true;
    bool changed = !walk.zeroed.empty();
    for (const auto& directory : walk.directories)
        changed = changed || directory.kept_entries.size() != directory.count;
    if (!changed) return result;

    std::string out(d);
    for (const Region& z : walk.zeroed)
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(z.from), out.begin() + static_cast<std::ptrdiff_t>(z.to),
                  '\0');
    for (const auto& directory : walk.directories) {
        const std::size_t o = directory.at, old_end = o + 2 + 12 * directory.count + 4;
        const std::string next(d.substr(o + 2 + 12 * directory.count, 4));
        std::string entries;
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

PictureStripped strip_webp_metadata(std::string_view d) {
    PictureStripped result;
    if (d.size() < 12) return result;
    const std::uint64_t riff_end = std::uint64_t{le32(d, 4)} + 8;
    if (riff_end > d.size()) return result;
    std::string out(d.substr(0, 12));
    bool changed = riff_end < d.size();  // bytes after the container
    std::size_t vp8x = 0;
    std::size_t p = 12;
    while (p < riff_end) {
        if (riff_end - p < 8) return result;
        const std::uint64_t size = le32(d, p + 4);
        const std::uint64_t next = p + 8 + size + (size & 1);
        if (next > riff_end) return result;
        const std::string_view type = d.substr(p, 4);
        if (kept_webp_chunk(type)) {
            if (type == "VP8X" && size >= 4) vp8x = out.size() + 8;
            out.append(d.substr(p, static_cast<std::size_t>(next - p)));
        } else {
            changed = true;
        }
        p = static_cast<std::size_t>(next);
    }
    result.readable = true;
    // The extended header's flags say whether Exif (0x08) and XMP (0x04) follow.
    if (vp8x != 0 && (static_cast<std::uint8_t>(out[vp8x]) & 0x0C) != 0) {
        out[vp8x] = static_cast<char>(static_cast<std::uint8_t>(out[vp8x]) & ~0x0C);
        changed = true;
    }
    if (!changed) return result;
    put_le32(out, 4, out.size() - 8);
    result.bytes = std::move(out);
    return result;
}

}  // namespace vantorel
