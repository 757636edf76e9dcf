#pragma once
// Makes hostile packages at test time, so that no large file is kept: a raw
// ZIP writer whose every field can lie, and a Deflate writer that expands a
// repeated text from a small stream without ever holding the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libdeflate.h>

namespace vantorel::test_support {

// ---- Deflate of a repeated text (fixed Huffman codes) ----

class BitWriter {
public:
    // `count` bits of `value`, least significant first.
    void put(std::uint32_t value, int count) {
        acc_ |= static_cast<std::uint64_t>(value) << bits_;
        bits_ += count;
        while (bits_ >= 8) {
            out_ += static_cast<char>(acc_ & 0xFF);
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    // A Huffman code, most significant bit first.
    void put_code(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        put(reversed, length);
    }
    std::string finish() {
        if (bits_ > 0) out_ += static_cast<char>(acc_ & 0xFF);
        acc_ = 0;
        bits_ = 0;
        return std::move(out_);
    }

private:
    std::string out_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

inline void deflate_literal(BitWriter& w, unsigned char c) {
    if (c < 144)
        w.put_code(0x30u + c, 8);
    else
        w.put_code(0x190u + (c - 144u), 9);
}

inline void deflate_symbol(BitWriter& w, unsigned symbol) {  // 256 to 287
    if (symbol < 280)
        w.put_code(symbol - 256u, 7);
    else
        w.put_code(0xC0u + (symbol - 280u), 8);
}

inline void deflate_match(BitWriter& w, unsigned length, unsigned distance) {
    static constexpr unsigned kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static constexpr unsigned kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int l = 28;
    while (kLengthBase[l] > length) --l;
    deflate_symbol(w, 257u + static_cast<unsigned>(l));
    w.put(length - kLengthBase[l], kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    w.put_code(static_cast<std::uint32_t>(d), 5);
    w.put(distance - kDistanceBase[d], kDistanceExtra[d]);
}

// The Deflate stream, size and CRC-32 of prefix + unit x count + suffix.
struct Deflated {
    std::string stream;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

inline Deflated deflate_repeated(std::string_view prefix, std::string_view unit, std::uint64_t count,
                                 std::string_view suffix) {
    BitWriter w;
    w.put(1, 1);  // the last block
    w.put(1, 2);  // fixed codes
    for (char c : prefix) deflate_literal(w, static_cast<unsigned char>(c));
    if (count > 0) {
        for (char c : unit) deflate_literal(w, static_cast<unsigned char>(c));
        // Every later copy of the unit is a match at its own length back.
        std::uint64_t left = (count - 1) * unit.size();
        std::uint64_t at = 0;
        while (left >= 3) {
            const unsigned length = static_cast<unsigned>(std::min<std::uint64_t>(left, 258));
            // A remainder of one or two bytes cannot be a match: stop short.
            const unsigned taken = left - length > 0 && left - length < 3 ? length - 3 : length;
            deflate_match(w, taken, static_cast<unsigned>(unit.size()));
            left -= taken;
            at += taken;
        }
        for (; left > 0; --left, ++at) deflate_literal(w, static_cast<unsigned char>(unit[at % unit.size()]));
    }
    for (char c : suffix) deflate_literal(w, static_cast<unsigned char>(c));
    deflate_symbol(w, 256);

    Deflated out;
    out.stream = w.finish();
    out.size = prefix.size() + unit.size() * count + suffix.size();
    std::uint32_t crc = libdeflate_crc32(0, prefix.data(), prefix.size());
    std::string block;
    const std::uint64_t per_block = std::max<std::uint64_t>(1, (1u << 20) / std::max<std::size_t>(unit.size(), 1));
    for (std::uint64_t i = 0; i < std::min(per_block, count); ++i) block += unit;
    for (std::uint64_t done = 0; done < count;) {
        const std::uint64_t n = std::min(per_block, count - done);
        crc = libdeflate_crc32(crc, block.data(), n * unit.size());
        done += n;
    }
    out.crc32 = libdeflate_crc32(crc, suffix.data(), suffix.size());
    return out;
}

// ---- ZIP archives with fields that may lie ----

struct RawEntry {
    std::string name;
    std::string data;  // as stored in the archive (already compressed for Deflate)
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;  // declared uncompressed size
    // Written as ZIP64 extra fields (sizes and offset saturated) when set.
    bool zip64 = false;
    // When set, the entry's directory record points at this local header
    // (given as an entry index) instead of its own: overlapping entries.
    std::optional<std::size_t> shares_data_of;
    // When set, the directory's ZIP64 field declares this offset.
    std::optional<std::uint64_t> offset_lie;
};

inline RawEntry stored_entry(std::string name, std::string data) {
    RawEntry e;
    e.name = std::move(name);
    e.size = data.size();
    e.crc32 = libdeflate_crc32(0, data.data(), data.size());
    e.data = std::move(data);
    return e;
}

inline RawEntry deflated_entry(std::string name, Deflated deflated) {
    RawEntry e;
    e.name = std::move(name);
    e.method = 8;
    e.size = deflated.size;
    e.crc32 = deflated.crc32;
    e.data = std::move(deflated.stream);
    return e;
}

struct ZipLies {
    // A ZIP64 end record and locator, declaring this many entries when set.
    std::optional<std::uint64_t> zip64_count = std::nullopt;
    // The ZIP64 locator points here when set.
    std::optional<std::uint64_t> zip64_record_offset = std::nullopt;
};

inline void put16(std::string& out, std::uint64_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint64_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}
inline void put64(std::string& out, std::uint64_t v) {
    put32(out, v & 0xFFFFFFFF);
    put32(out, v >> 32);
}

inline std::string raw_zip(const std::vector<RawEntry>& entries, const ZipLies& lies = {}) {
    std::string out;
    std::vector<std::uint64_t> offsets;
    for (const RawEntry& e : entries) {
        offsets.push_back(out.size());
        if (e.shares_data_of) continue;
        put32(out, 0x04034b50);
        put16(out, e.zip64 ? 45 : 20);
        put16(out, 0);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, e.crc32);
        put32(out, e.zip64 ? 0xFFFFFFFF : e.data.size());
        put32(out, e.zip64 ? 0xFFFFFFFF : e.size);
        put16(out, e.name.size());
        put16(out, e.zip64 ? 20 : 0);
        out += e.name;
        if (e.zip64) {
            put16(out, 1);
            put16(out, 16);
            put64(out, e.size);
            put64(out, e.data.size());
        }
        out += e.data;
    }
    const std::uint64_t directory = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const RawEntry& data = e.shares_data_of ? entries[*e.shares_data_of] : e;
        const std::uint64_t offset = e.shares_data_of ? offsets[*e.shares_data_of] : offsets[i];
        put32(out, 0x02014b50);
        put16(out, 45);
        put16(out, e.zip64 ? 45 : 20);
        put16(out, 0);
        put16(out, data.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, data.crc32);
        put32(out, e.zip64 ? 0xFFFFFFFF : data.data.size());
        put32(out, e.zip64 ? 0xFFFFFFFF : data.size);
        put16(out, e.name.size());
        put16(out, e.zip64 ? 28 : 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, e.zip64 ? 0xFFFFFFFF : offset);
        out += e.name;
        if (e.zip64) {
            put16(out, 1);
            put16(out, 24);
            put64(out, e.size);
            put64(out, data.data.size());
            put64(out, e.offset_lie.value_or(offset));
        }
    }
    const std::uint64_t directory_size = out.size() - directory;
    if (lies.zip64_count) {
        const std::uint64_t record = out.size();
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, *lies.zip64_count);
        put64(out, *lies.zip64_count);
        put64(out, directory_size);
        put64(out, directory);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, lies.zip64_record_offset.value_or(record));
        put32(out, 1);
    }
    const bool saturated = lies.zip64_count.has_value();
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, saturated ? 0xFFFF : entries.size());
    put16(out, saturated ? 0xFFFF : entries.size());
    put32(out, saturated ? 0xFFFFFFFF : directory_size);
    put32(out, saturated ? 0xFFFFFFFF : directory);
    put16(out, 0);
    return out;
}

}  // namespace vantorel::test_support
