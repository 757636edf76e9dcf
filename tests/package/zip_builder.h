/*
 * Assembles an archive in a string, field by field. build_zip appends each entry's local header
 * and data to the output while collecting the matching directory records in a second string, then
 * adds that directory and the end records. Unset optionals in RawEntry and ArchiveOptions take the
 * true value; set ones are written as given, with no check that the result is consistent. All
 * numbers go through the put helpers, lowest byte first, as ZIP requires.
 */
#pragma once
// Hand-made ZIP archives for the reader's tests: every field can be set to a
// wrong value, which no real writer would produce.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <libdeflate.h>
#include <zstd.h>

namespace vantorel::testing {

// Tests fill this with designated initializers, which must follow the order of declaration, so
// moving a field breaks them.
struct RawEntry {
    std::string name = {};
    std::string data = {};  // uncompressed
    // 8 compresses with Deflate and 93 with Zstandard. Any other number leaves the data as it is,
    // so 12 or 99 merely labels plain bytes with that method.
    std::uint16_t method = 8;
    std::uint16_t flags = 0;
    std::optional<std::uint32_t> crc = std::nullopt;            // default: the data's CRC-32
    // Changes only the size that is written; the data is still compressed whole.
    std::optional<std::uint64_t> declared_size = std::nullopt;  // default: data.size()
    std::optional<std::string> compressed = std::nullopt;       // default: data compressed by the method
    bool zip64 = false;                                         // sizes and offset through the ZIP64 extra field
    bool zip64_extra_missing = false;                           // saturated sizes without the extra field
    std::optional<std::uint32_t> local_offset = std::nullopt;   // override of the directory's offset
};

struct ArchiveOptions {
    bool zip64_end = false;                             // ZIP64 end record and locator
    // With zip64_end set, this goes into the ZIP64 record, and the short fields hold 0xFFFF.
    std::optional<std::uint16_t> count = std::nullopt;  // override of the end record's entry count
    std::string comment = {};
    std::string prefix = {};  // bytes before the first entry
};

// Bits above the sixteenth are dropped without notice: 0x12345 is written as 45 23. A caller that
// needs the ZIP64 marker has to pass it itself.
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

// The buffer starts at the library's upper bound, so compression cannot run out of room, and is
// then cut to the length really used.
inline std::string deflate_bytes(const std::string& data, int level = 6) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
    out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

inline std::string zstd_bytes(const std::string& data) {
    std::string out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
    return out;
}

inline std::string build_zip(const std::vector<RawEntry>& entries, const ArchiveOptions& options = {}) {
    std::string out = options.prefix;
    std::string directory;
    for (const RawEntry& e : entries) {
        const std::string compressed = e.compressed     ? *e.compressed
                                       : e.method == 8  ? deflate_bytes(e.data)
                                       : e.method == 93 ? zstd_bytes(e.data)
                                                        : e.data;
        const std::uint32_t crc = e.crc ? *e.crc : libdeflate_crc32(0, e.data.data(), e.data.size());
        const std::uint64_t size = e.declared_size ? *e.declared_size : e.data.size();
        // Counted from the start of the output, prefix included: after a prefix of 10 bytes the
        // first entry has offset 10.
        const std::uint64_t offset = out.size();
        // Both flags write the 0xFFFFFFFF markers, but only zip64 supplies the extra field they
        // point to.
        const bool saturate = e.zip64 || e.zip64_extra_missing;
        std::string local_extra, central_extra;
        // Extra field 1 carries 8-byte numbers: two in the local header, hence 16, and three in
        // the directory, hence 24, since the offset is added there. The uncompressed size comes
        // first, the reverse of the header's own order.
        if (e.zip64) {
            put16(local_extra, 1);
            put16(local_extra, 16);
            put64(local_extra, size);
            put64(local_extra, compressed.size());
            put16(central_extra, 1);
            put16(central_extra, 24);
            put64(central_extra, size);
            put64(central_extra, compressed.size());
            put64(central_extra, offset);
        }
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put16(out, 0);
        // The DOS date 1980-01-01: year 0, month 1 shifted by 5, day 1.
        put16(out, 0x21);
        put32(out, crc);
        put32(out, saturate ? 0xFFFFFFFF : compressed.size());
        put32(out, saturate ? 0xFFFFFFFF : size);
        put16(out, e.name.size());
        put16(out, local_extra.size());
        out += e.name;
        out += local_extra;
        out += compressed;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, e.flags);
        put16(directory, e.method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, saturate ? 0xFFFFFFFF : compressed.size());
        put32(directory, saturate ? 0xFFFFFFFF : size);
        put16(directory, e.name.size());
        put16(directory, central_extra.size());
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        // An explicit offset wins even over the ZIP64 marker; the local header itself stays where
        // it was written.
        put32(directory, e.local_offset ? *e.local_offset : saturate ? 0xFFFFFFFF : offset);
        directory += e.name;
        directory += central_extra;
    }
    const std::uint64_t directory_offset = out.size();
    out += directory;
    const std::uint64_t count = options.count ? *options.count : entries.size();
    if (options.zip64_end) {
        const std::uint64_t record = out.size();
        put32(out, 0x06064b50);
        // The length of what follows this field: two 2-byte, two 4-byte and four 8-byte numbers
        // make 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, directory.size());
        put64(out, directory_offset);
        put32(out, 0x07064b50);
        put32(out, 0);
        // The locator points back to the start of the ZIP64 record, which is why that position was
        // noted before writing it.
        put64(out, record);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The markers send a reader to the ZIP64 record for the real values. Without them a count
    // above 65535 would lose its high bits here.
    put16(out, options.zip64_end ? 0xFFFF : count);
    put16(out, options.zip64_end ? 0xFFFF : count);
    put32(out, options.zip64_end ? 0xFFFFFFFF : directory.size());
    put32(out, options.zip64_end ? 0xFFFFFFFF : directory_offset);
    put16(out, options.comment.size());
    out += options.comment;
    return out;
}

}  // namespace vantorel::testing
