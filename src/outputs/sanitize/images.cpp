#include "outputs/sanitize/images.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "outputs/sanitize/name_parts.h"
#include "outputs/sanitize/parts.h"
#include "outputs/sanitize/picture_formats.h"
#include "outputs/sanitize/run.h"
#include "support/base/text_rules.h"

namespace vantorel {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::uint8_t byte_at(std::string_view d, std::size_t i) { return static_cast<std::uint8_t>(d[i]); }

std::uint32_t u16(std::string_view d, std::size_t i, bool big) {
    const std::uint32_t a = byte_at(d, i), b = byte_at(d, i + 1);
    return big ? (a << 8) | b : (b << 8) | a;
}

std::uint32_t u32(std::string_view d, std::size_t i, bool big) {
    const std::uint32_t hi = u16(d, big ? i : i + 2, big), lo = u16(d, big ? i + 2 : i, big);
    return (hi << 16) | lo;
}

void put_u32(std::string& d, std::size_t i, std::uint32_t value, bool big) {
    for (std::size_t k = 0; k < 4; ++k) {
        const unsigned shift = big ? 8 * (3 - k) : 8 * k;
        d[i + k] = static_cast<char>((value >> shift) & 0xFF);
    }
}

// The output, with a record of which input bytes landed where, so that
// positions of the input (the multi-picture index's) can be mapped.
class Output {
public:
    explicit Output(std::string_view input) : input_(input) { bytes_.reserve(input.size()); }

    void copy(std::size_t from, std::size_t to) {
        if (from == to) return;
        spans_.push_back({from, to, bytes_.size()});
        bytes_.append(input_.substr(from, to - from));
    }
    void add(std::string_view made) { bytes_.append(made); }

    struct Mark {
        std::size_t bytes, spans;
    };
    Mark mark() const { return {bytes_.size(), spans_.size()}; }
    void rewind(Mark m) {
        bytes_.resize(m.bytes);
        spans_.resize(m.spans);
    }

    // Where the input byte at `pos` was written; none when it was dropped.
    std::optional<std::size_t> map_start(std::size_t pos) const {
        for (const Span& s : spans_)
            if (s.from <= pos && pos < s.to) return s.at + (pos - s.from);
        return std::nullopt;
    }
    // Where the input position just past a kept byte ended up.
    std::optional<std::size_t> map_end(std::size_t pos) const {
        for (const Span& s : spans_)
            if (s.from < pos && pos <= s.to) return s.at + (pos - s.from);
        return std::nullopt;
    }

    std::string& bytes() { return bytes_; }

private:
    struct Span {
        std::size_t from, to, at;
    };
    std::string_view input_;
    std::string bytes_;
    std::vector<Span> spans_;
};

// The orientation of an Exif APP1 segment (marker at p, length l) when it
// is present and not 1; none means the segment goes whole.
std::optional<std::uint16_t> kept_orientation(std::string_view d, std::size_t p, std::size_t l) {
    if (l < 8 || d.substr(p + 4, 6) != std::string_view("Exif\0\0", 6)) return std::nullopt;
    const std::string_view t = d.substr(p + 10, l - 8);
    if (t.size() < 2 || l < 16) return std::nullopt;
    bool big;
    if (t.starts_with("MM"))
        big = true;
    else if (t.starts_with("II"))
        big = false;
    else
        return std::nullopt;
    const std::uint64_t ifd = u32(t, 4, big);
    if (ifd + 2 > t.size()) return std::nullopt;
    const std::uint32_t count = u16(t, static_cast<std::size_t>(ifd), big);
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t e = ifd + 2 + 12 * k;
        if (e + 10 > t.size()) continue;
        const std::size_t at = static_cast<std::size_t>(e);
        if (u16(t, at, big) != 0x0112 || u16(t, at + 2, big) != 3) continue;
        const std::uint32_t value = u16(t, at + 8, big);
        if (value == 1) return std::nullopt;
        return static_cast<std::uint16_t>(value);
    }
    return std::nullopt;
}

std::string orientation_segment(std::uint16_t value) {
    std::string s(
        "\xFF\xE1\x00\x22"
        "Exif\x00\x00"
        "MM\x00\x2A\x00\x00\x00\x08"
        "\x00\x01"
        "\x01\x12\x00\x03\x00\x00\x00\x01"
        "\x00\x00\x00\x00"
        "\x00\x00\x00\x00",
        36);
    s[28] = static_cast<char>(value >> 8);
    s[29] = static_cast<char>(value & 0xFF);
    return s;
}

// The segments drawing the picture needs, besides APP1's orientation (its
// own rule): the frame, tables and scans, JFIF (APP0) without a thumbnail,
// the colour profile and the multi-picture index (APP2) and Adobe's colour
// transform (APP14). Everything else is metadata or of a kind the sanitizer
// does not know: IPTC and Photoshop data (APP13), "Ducky" copyright lines
// and camera data (APP12), FlashPix, content credentials, thumbnails
// (JFXX), comments, makers' own records and the reserved markers.
bool is_drawing_segment(std::string_view d, std::size_t p, std::size_t l) {
    const std::uint8_t c = byte_at(d, p + 1);
    const std::string_view payload = d.substr(p + 4, l - 2);
    if (c >= 0xC0 && c <= 0xCF) return c != 0xC8;  // frames, Huffman and arithmetic tables
    if (c == 0xDB || c == 0xDC || c == 0xDD || c == 0xDE || c == 0xDF) return true;
    if (c == 0xE0) return payload.starts_with(std::string_view("JFIF\0", 5));
    if (c == 0xE2)
        return payload.starts_with(std::string_view("ICC_PROFILE\0", 12)) ||
               payload.starts_with(std::string_view("MPF\0", 4));
    if (c == 0xEE) return payload.starts_with("Adobe");
    return false;
}

// Where the entropy-coded data that start at p end: at the marker after
// them (FF and anything but a stuffed 00, a restart marker or a fill
// byte), or at the data's end.
std::size_t entropy_end(std::string_view d, std::size_t p) {
    const std::size_t n = d.size();
    while (true) {
        p = d.find('\xFF', p);
        if (p == std::string_view::npos || p + 1 >= n) return n;
        const std::uint8_t b = byte_at(d, p + 1);
        if (b == 0x00 || (b >= 0xD0 && b <= 0xD7))
            p += 2;
        else if (b == 0xFF)
            ++p;
        else
            return p;
    }
}

struct PictureWalk {
    bool well_formed = false;
    bool changed = false;
    std::size_t end = 0;                // just past the picture, or the data's end
    std::size_t index_segment = kNone;  // input position of its multi-picture index segment
};

// Copies the picture that starts with FF D8 at `start`, its metadata
// segments dropped, up to its end-of-image marker (or the data's end when
// it has none). A progressive picture's scans come one after another, with
// tables and other segments between them; each is walked.
PictureWalk strip_picture(std::string_view d, std::size_t start, Output& out) {
    PictureWalk walk;
    const std::size_t n = d.size();
    out.copy(start, start + 2);
    std::size_t p = start + 2;
    bool scanned = false;
    while (p + 1 < n) {
        if (byte_at(d, p) != 0xFF) return walk;
        const std::uint8_t c = byte_at(d, p + 1);
        if (c == 0xFF) {
            out.copy(p, p + 1);
            ++p;
            continue;
        }
        if (c == 0xD9) {
            out.copy(p, p + 2);
            walk.end = p + 2;
            walk.well_formed = true;
            return walk;
        }
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) {
            out.copy(p, p + 2);
            p += 2;
            continue;
        }
        if (p + 4 > n) return walk;
        const std::size_t l = u16(d, p + 2, true);
        if (l < 2 || p + 2 + l > n) return walk;
        const std::size_t next = p + 2 + l;
        if (c == 0xDA) {
            const std::size_t after = entropy_end(d, next);
            out.copy(p, after);
            scanned = true;
            p = after;
            continue;
        }
        if (c == 0xE1) {
            if (const auto orientation = kept_orientation(d, p, l)) {
                const std::string segment = orientation_segment(*orientation);
                if (d.substr(p, next - p) == segment) {
                    out.copy(p, next);
                } else {
                    out.add(segment);
                    walk.changed = true;
                }
            } else {
                walk.changed = true;
            }
        } else if (!is_drawing_segment(d, p, l)) {
            walk.changed = true;
        } else if (c == 0xE0 && l >= 16 && (byte_at(d, p + 16) != 0 || byte_at(d, p + 17) != 0)) {
            // JFIF's own thumbnail, a small picture of what the photo was.
            std::string jfif(d.substr(p, 18));
            jfif[2] = 0;
            jfif[3] = 16;
            jfif[16] = jfif[17] = 0;
            out.add(jfif);
            walk.changed = true;
        } else {
            if (c == 0xE2 && walk.index_segment == kNone && l >= 6 &&
                d.substr(p + 4, 4) == std::string_view("MPF\0", 4))
                walk.index_segment = p;
            out.copy(p, next);
        }
        p = next;
    }
    // Data that end after a scan without an end-of-image marker are kept as
    // they stand.
    if (scanned) {
        walk.end = n;
        walk.well_formed = true;
    }
    return walk;
}

// Points the multi-picture index (the MP entries of the APP2 "MPF" segment
// at input position `segment`) at where the pictures now stand: offsets
// count from the index's byte-order mark, the first picture's offset is 0.
void update_picture_index(std::string_view d, std::size_t segment, Output& out) {
    const auto at = out.map_start(segment);
    if (!at) return;
    std::string& o = out.bytes();
    const std::size_t length = u16(o, *at + 2, true);
    const std::size_t header_in = segment + 8, header_out = *at + 8;
    const std::string_view t = std::string_view(o).substr(header_out, length - 6);
    if (t.size() < 8) return;
    bool big;
    if (t.starts_with("MM"))
        big = true;
    else if (t.starts_with("II"))
        big = false;
    else
        return;
    const std::uint64_t ifd = u32(t, 4, big);
    if (ifd + 2 > t.size()) return;
    const std::uint32_t count = u16(t, static_cast<std::size_t>(ifd), big);
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t e = ifd + 2 + 12 * k;
        if (e + 12 > t.size()) break;
        const std::size_t entry = static_cast<std::size_t>(e);
        if (u16(t, entry, big) != 0xB002) continue;
        // MP entries: 16 bytes each (attributes, size, offset, two dependents).
        const std::uint64_t entries = u32(t, entry + 4, big) / 16, first = u32(t, entry + 8, big);
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t place = first + 16 * i;
            if (place + 16 > t.size()) break;
            const std::size_t mp = static_cast<std::size_t>(place);
            const std::uint64_t old_size = u32(t, mp + 4, big), old_offset = u32(t, mp + 8, big);
            const std::uint64_t old_start = old_offset == 0 ? 0 : header_in + old_offset;
            if (old_start >= d.size() || old_size == 0 || old_start + old_size > d.size()) continue;
            const auto new_start = out.map_start(static_cast<std::size_t>(old_start));
            const auto new_end = out.map_end(static_cast<std::size_t>(old_start + old_size));
            if (!new_start || !new_end || *new_end < *new_start) continue;
            if (old_offset != 0 && *new_start < header_out) continue;
            put_u32(o, header_out + mp + 4, static_cast<std::uint32_t>(*new_end - *new_start), big);
            if (old_offset != 0)
                put_u32(o, header_out + mp + 8, static_cast<std::uint32_t>(*new_start - header_out), big);
        }
        break;
    }
}

// The chunks drawing needs (PNG's own, APNG's frames, and the colour,
// gamma, size and stereo chunks); the colour profile stays with its name
// and texts cleaned. Every other ancillary chunk is metadata (texts, Exif,
// times, suggested palettes with their names) or of a kind the sanitizer
// does not know, and goes: decoders skip ancillary chunks.
constexpr std::array<std::string_view, 20> kDrawingChunks = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "cHRM", "gAMA",
                                                             "sBIT", "sRGB", "cICP", "mDCv", "cLLi", "bKGD", "hIST",
                                                             "pHYs", "acTL", "fcTL", "fdAT", "oFFs", "sCAL"};

bool is_drawing_chunk(std::string_view type) {
    return std::find(kDrawingChunks.begin(), kDrawingChunks.end(), type) != kDrawingChunks.end() || type == "sTER";
}

// A critical chunk (its first letter upper-case) a decoder must understand.
bool is_critical_chunk(std::string_view type) { return !type.empty() && type[0] >= 'A' && type[0] <= 'Z'; }

}  // namespace

JpegStripped strip_jpeg(std::string_view d) {
    JpegStripped result;
    if (d.size() < 4 || byte_at(d, 0) != 0xFF || byte_at(d, 1) != 0xD8) return result;
    Output out(d);
    const PictureWalk first = strip_picture(d, 0, out);
    if (!first.well_formed) return result;
    result.readable = true;
    bool changed = first.changed;
    // Phones store further pictures (depth and gain maps, other
    // exposures) after the first one, each with metadata of its own.
    std::size_t p = first.end;
    while (p < d.size()) {
        if (d.size() - p >= 4 && byte_at(d, p) == 0xFF && byte_at(d, p + 1) == 0xD8) {
            const Output::Mark mark = out.mark();
            const PictureWalk next = strip_picture(d, p, out);
            if (next.well_formed) {
                changed = changed || next.changed;
                p = next.end;
                continue;
            }
            out.rewind(mark);
        }
        out.copy(p, d.size());
        result.unexamined = d.size() - p;
        break;
    }
    if (!changed) return result;
    if (first.index_segment != kNone) update_picture_index(d, first.index_segment, out);
    result.bytes = std::move(out.bytes());
    return result;
}

PictureStripped strip_png(std::string_view d) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    const std::size_t n = d.size();
    PictureStripped result;
    if (n < 8 || !d.starts_with(signature)) return result;
    std::string out(signature);
    out.reserve(n);
    bool changed = false;
    std::size_t p = 8;
    const auto finish = [&](bool ended_early) {
        result.readable = true;
        if (changed || ended_early) result.bytes = std::move(out);
        return result;
    };
    while (p < n) {
        if (n - p < 12) return result;
        const std::uint64_t length = u32(d, p, true);
        if (length > n - p - 12) return result;
        const std::size_t next = p + 12 + static_cast<std::size_t>(length);
        const std::string_view type = d.substr(p + 4, 4);
        if (type == "iCCP") {
            const std::optional<std::string> clean =
                clean_png_profile(d.substr(p + 8, static_cast<std::size_t>(length)));
            if (!clean) {
                out.append(d.substr(p, next - p));
                result.kept_unread = true;
            } else if (*clean != d.substr(p + 8, static_cast<std::size_t>(length))) {
                out.append(png_chunk("iCCP", *clean));
                changed = true;
            } else {
                out.append(d.substr(p, next - p));
            }
        } else if (is_drawing_chunk(type) || is_critical_chunk(type)) {
            out.append(d.substr(p, next - p));
            if (is_critical_chunk(type) && !is_drawing_chunk(type)) result.kept_unread = true;
        } else {
            changed = true;
        }
        if (type == "IEND") return finish(next < n);
        p = next;
    }
    return finish(false);
}

PictureStripped strip_emf_metadata(std::string_view d) {
    PictureStripped result;
    // The header record: type 1, its size at 4, " EMF" at 40, then the
    // description's length in UTF-16 characters at 60 and its offset at 64.
    if (d.size() < 88 || u32(d, 0, false) != 1 || d.substr(40, 4) != " EMF") return result;
    const std::uint64_t header = u32(d, 4, false), characters = u32(d, 60, false), at = u32(d, 64, false);
    if (header < 88 || header > d.size()) return result;
    result.readable = true;
    if (characters == 0) return result;
    if (at < 88 || at + 2 * characters > header) {
        result.readable = false;
        return result;
    }
    std::string out(d);
    const auto description = std::string_view(out).substr(static_cast<std::size_t>(at), 2 * characters);
    if (description.find_first_not_of('\0') == std::string_view::npos) return result;
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(2 * characters), '\0');
    put_u32(out, 60, 0, false);
    put_u32(out, 64, 0, false);
    result.bytes = std::move(out);
    return result;
}

namespace {

// What a part's first bytes say it is.
enum class PictureKind { None, Jpeg, Png, Gif, Tiff, WebP, Emf, Wmf, Bmp, JpegXr, Other };

struct Sniffed {
    PictureKind kind = PictureKind::None;
    std::string_view format;  // for the warnings
};

Sniffed sniff(std::string_view d) {
    if (d.starts_with("\xFF\xD8")) return {PictureKind::Jpeg, "JPEG"};
    if (d.starts_with("\x89PNG\r\n\x1a\n")) return {PictureKind::Png, "PNG"};
    if (d.starts_with("GIF87a") || d.starts_with("GIF89a")) return {PictureKind::Gif, "GIF"};
    if (d.starts_with(std::string_view("II*\0", 4)) || d.starts_with(std::string_view("MM\0*", 4)))
        return {PictureKind::Tiff, "TIFF"};
    if (d.size() >= 12 && d.starts_with("RIFF") && d.substr(8, 4) == "WEBP") return {PictureKind::WebP, "WebP"};
    if (d.size() >= 44 && d.starts_with(std::string_view("\x01\0\0\0", 4)) && d.substr(40, 4) == " EMF")
        return {PictureKind::Emf, "EMF"};
    if (d.starts_with("\xD7\xCD\xC6\x9A") || (d.size() >= 18 && (d.starts_with(std::string_view("\x01\0\x09\0", 4)) ||
                                                                 d.starts_with(std::string_view("\x02\0\x09\0", 4)))))
        return {PictureKind::Wmf, "WMF"};
    if (d.size() >= 18 && d.starts_with("BM")) return {PictureKind::Bmp, "BMP"};
    if (d.starts_with("II\xBC")) return {PictureKind::JpegXr, "JPEG XR"};
    if (d.starts_with(std::string_view("II+\0", 4)) || d.starts_with(std::string_view("MM\0+", 4)))
        return {PictureKind::Other, "BigTIFF"};
    if (d.size() >= 12 && d.substr(4, 4) == "ftyp") return {PictureKind::Other, "HEIF, AVIF or other ISO media"};
    if (d.starts_with("\xFF\x0A") || d.starts_with(std::string_view("\0\0\0\x0CJXL ", 8)))
        return {PictureKind::Other, "JPEG XL"};
    return {};
}

// The texts of a JPEG's colour profile (its description, the maker's and
// model's descriptions, the copyright), which may name the computer, the
// display or the person who made it, become zero bytes in place: no length
// or offset changes, and the colours stay as they were. The profile's id,
// a digest of it, is zeroed too ("not computed"). True when a text was
// there.
bool blank_profile_texts(std::string& d) {
    struct Chunk {
        unsigned sequence;
        std::size_t at, length;  // the profile's bytes of this segment
    };
    std::vector<Chunk> chunks;
    std::size_t p = 2;
    while (p + 4 <= d.size() && byte_at(d, p) == 0xFF) {
        const std::uint8_t marker = byte_at(d, p + 1);
        if (marker == 0xFF) {
            ++p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            p += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;
        const std::size_t length = u16(d, p + 2, true);
        if (length < 2 || p + 2 + length > d.size()) return false;
        if (marker == 0xE2 && length >= 16 &&
            std::string_view(d).substr(p + 4, 12) == std::string_view("ICC_PROFILE\0", 12))
            chunks.push_back({byte_at(d, p + 16), p + 18, length - 16});
        p += 2 + length;
    }
    if (chunks.empty()) return false;
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](const Chunk& a, const Chunk& b) { return a.sequence < b.sequence; });
    std::string profile;
    for (const Chunk& chunk : chunks) profile.append(d, chunk.at, chunk.length);
    std::string cleaned = profile;
    if (!blank_icc_texts(cleaned)) return false;
    std::size_t base = 0;
    for (const Chunk& chunk : chunks) {
        std::copy_n(cleaned.begin() + static_cast<std::ptrdiff_t>(base), chunk.length,
                    d.begin() + static_cast<std::ptrdiff_t>(chunk.at));
        base += chunk.length;
    }
    return true;
}

// Fonts are stored obfuscated and read as noise; XML parts are no pictures.
bool never_a_picture(std::string_view name) {
    const std::string lower = unicode_lower(name);
    for (std::string_view end : {".xml", ".rels", ".odttf", ".fntdata"})
        if (lower.ends_with(end)) return true;
    return false;
}

// The metadata removal of a format whose outcome is only its bytes.
PictureStripped strip_picture(PictureKind kind, std::string_view data) {
    switch (kind) {
    case PictureKind::Png: return strip_png(data);
    case PictureKind::Gif: return strip_gif_metadata(data);
    case PictureKind::Tiff: return strip_tiff_metadata(data);
    case PictureKind::WebP: return strip_webp_metadata(data);
    case PictureKind::Emf: {
        // Its description, then its private comments.
        PictureStripped described = strip_emf_metadata(data);
        if (!described.readable) return described;
        PictureStripped commented = strip_emf_comments(described.bytes ? std::string_view(*described.bytes) : data);
        if (!commented.readable) return commented;
        if (!commented.bytes) commented.bytes = std::move(described.bytes);
        return commented;
    }
    case PictureKind::Wmf: return strip_wmf_metadata(data);
    case PictureKind::Bmp: return strip_bmp_metadata(data);
    case PictureKind::JpegXr: return strip_jpeg_xr_metadata(data);
    case PictureKind::None:
    case PictureKind::Other:
    case PictureKind::Jpeg: break;
    }
    return {};
}

}  // namespace

Status strip_image_metadata(SanitizeRun& run) {
    // Parts that pictures, media and picture layers are: what readers
    // show as a picture, whatever its bytes are.
    constexpr std::array<std::string_view, 5> picture_links = {"/image", "/hdphoto", "/media", "/video", "/audio"};
    const std::vector<std::string> linked = targets_of_types(run.package, picture_links);
    const ContentTypes types(run.package);
    // Every picture by its content, wherever it sits: "word/media/", a
    // folder of its own, the thumbnail, a picture stored under another
    // format's name. One that stays in its file is read here, one at a
    // time, and stays there unless it is cleaned.
    std::string read;
    for (Part& part : run.package.parts) {
        if (never_a_picture(part.name)) continue;
        Result<std::string_view> data = part_bytes(run.package, part, read);
        if (!data) return fail(std::move(data.error()));
        const std::string_view bytes_read = *data;
        const Sniffed sniffed = sniff(bytes_read);
        std::optional<std::string> bytes;
        bool readable = true;
        switch (sniffed.kind) {
        case PictureKind::None:
            // A picture or medium the sanitizer cannot read at all; SVG,
            // which is XML, is cleaned as such.
            if ((std::string_view(part.name).starts_with("word/media/") ||
                 std::find(linked.begin(), linked.end(), part.name) != linked.end()) &&
                !is_xml_part(types, part.name) && !bytes_read.empty())
                run.picture_warnings.push_back(
                    fmt::format("The picture or medium {} is in a format the sanitizer does not know, so any metadata "
                                "it holds is kept; check it before sharing the document.",
                                part.name));
            continue;
        case PictureKind::Other:
            run.picture_warnings.push_back(
                fmt::format("The picture {} is in a format whose metadata the sanitizer cannot remove ({}); "
                            "check it before sharing the document.",
                            part.name, sniffed.format));
            continue;
        case PictureKind::Jpeg: {
            JpegStripped stripped = strip_jpeg(bytes_read);
            if (stripped.unexamined != 0) run.unexamined_images.emplace_back(part.name, stripped.unexamined);
            readable = stripped.bytes || stripped.readable;
            bytes = std::move(stripped.bytes);
            if (readable) {
                std::string profiled = bytes ? *bytes : std::string(bytes_read);
                if (blank_profile_texts(profiled)) bytes = std::move(profiled);
            }
            break;
        }
        case PictureKind::Png:
        case PictureKind::Gif:
        case PictureKind::Tiff:
        case PictureKind::WebP:
        case PictureKind::Emf:
        case PictureKind::Wmf:
        case PictureKind::Bmp:
        case PictureKind::JpegXr: {
            PictureStripped stripped = strip_picture(sniffed.kind, bytes_read);
            readable = stripped.readable;
            bytes = std::move(stripped.bytes);
            if (readable && stripped.kept_unread)
                run.picture_warnings.push_back(
                    fmt::format("The picture {} keeps parts of its {} data that the sanitizer cannot read (a "
                                "compressed colour profile or a chunk of a kind it does not know); check it before "
                                "sharing the document.",
                                part.name, sniffed.format));
            break;
        }
        }
        if (!readable) {
            run.picture_warnings.push_back(
                fmt::format("The picture {} could not be read as {}, so any metadata it holds is kept.", part.name,
                            sniffed.format));
            continue;
        }
        if (!bytes) continue;
        part.data = std::move(*bytes);
        part.stored.reset();
        run.report.image_metadata.push_back(part.name);
    }
    return {};
}

}  // namespace vantorel
