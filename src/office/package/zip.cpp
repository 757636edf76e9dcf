/*
 * Reads and writes ZIP archives, ZIP64 included, with stored, Deflate and Zstandard data. On the
 * way in, find_directory locates the end records, read_zip_directory turns the central directory
 * into ZipEntry values, entry_data_offset finds an entry's data through its local header, and
 * expand_entry inflates them and checks size and CRC-32. On the way out, ZipWriter puts local
 * headers and data into out_, or through it to a sink, notes what it wrote in written_, and finish
 * turns these notes into the directory, so it must come last. A StoredEntry carries an entry's
 * compressed bytes from an archive to a writer without inflating them.
 */
#include "office/package/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <system_error>

#include <fmt/format.h>
#include <libdeflate.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "office/package/code_page.h"

namespace vantorel {
namespace {

// Signatures as little-endian numbers: 0x04034b50 lies in the file as the bytes 50 4b 03 04, which
// begin with "PK".
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

// Sizes of the fixed parts alone; names, extra fields and comments follow them and are counted
// separately.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
// The comment length is a 16-bit field, so the end record starts within the last 22 + 65535 =
// 65557 bytes of the archive.
constexpr std::size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kMethodAes = 99;

// A 32-bit or 16-bit field filled with ones says that the true value stands in a ZIP64 structure.
// The writer therefore compares with >=: a size of exactly 0xFFFFFFFF cannot be written plainly,
// as it would read as that mark.
constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
constexpr std::uint16_t kMax16 = 0xFFFF;

// Deflate cannot expand more than 1032 to 1 (a 258-byte match in two bits);
// Zstandard not more than 32768 to 1 (a 128 KiB block in four bytes). A
// declared size beyond these is a lie, refused before it is allocated.
constexpr std::uint64_t kDeflateMaxRatio = 1040;
constexpr std::uint64_t kZstdMaxRatio = 32768;

// Built from single bytes, so neither the alignment of p nor the byte order of the machine
// matters. The casts to unsigned char are needed where char is signed: a byte of 0x80 would
// otherwise widen to a negative number and set the high bits. The caller guarantees that the bytes
// exist.
std::uint16_t le16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
std::uint32_t le32(const char* p) {
    return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}
std::uint64_t le64(const char* p) {
    return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

// Low byte first, the mirror of le16; put32 and put64 build on it in the same order, so what they
// write is read back by le32 and le64.
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v & kMax32));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

// a + b <= limit, without overflow.
bool fits(std::uint64_t a, std::uint64_t b, std::uint64_t limit) { return a <= limit && b <= limit - a; }

// For messages alone: entry.name itself keeps the bytes as the directory gave them, which need not
// be UTF-8.
std::string entry_label(const ZipEntry& entry) { return lossy_utf8(entry.name); }

// Takes the number instead of reading errno, so a caller can also name an error that no call has
// reported, as open_regular_file does with EISDIR.
std::string os_error_text(int error) { return std::system_category().message(error); }

// Applies the ZIP64 extended-information field: it holds, in this order, only
// those of the three values whose 32-bit field is saturated.
Status apply_zip64_extra(ZipEntry& entry, std::string_view extra, bool size32_full, bool csize32_full,
                         bool offset32_full) {
    std::size_t pos = 0;
    // The extra field is a chain of id, length and payload. pos never passes extra.size(), because
    // length is checked before it is added, so the subtraction cannot wrap. One to three bytes
    // left at the end cannot hold another header and are ignored.
    while (extra.size() - pos >= 4) {
        const std::uint16_t id = le16(extra.data() + pos);
        const std::uint16_t length = le16(extra.data() + pos + 2);
        pos += 4;
        if (length > extra.size() - pos) return fail("extra field runs past its entry");
        if (id == kZip64ExtraId) {
            std::string_view field = extra.substr(pos, length);
            std::size_t at = 0;
            // Reads the next eight bytes of the field and moves on, so the order of the calls
            // below is the order of the format. If the offset alone is saturated, the offset is at
            // byte 0 of the field; if both sizes are saturated too, it is at byte 16.
            const auto take = [&](std::uint64_t& value) -> Status {
                if (field.size() - at < 8) return fail("ZIP64 extra field is too short");
                value = le64(field.data() + at);
                at += 8;
                return {};
            };
            if (size32_full) {
                if (auto s = take(entry.uncompressed_size); !s) return s;
            }
            if (csize32_full) {
                if (auto s = take(entry.compressed_size); !s) return s;
            }
            if (offset32_full) {
                if (auto s = take(entry.local_header_offset); !s) return s;
            }
            // The first ZIP64 field decides; bytes left over in it and any fields after it are not
            // looked at.
            return {};
        }
        pos += length;
    }
    // Without the field a saturated value is just a mark, and taking it for a real size or offset
    // would mislead the later range checks.
    if (size32_full || csize32_full || offset32_full) return fail("entry lacks its ZIP64 extra field");
    return {};
}

// Where the central directory lies, widened to 64 bits whichever record gave the values. Once
// find_directory returns it, offset + size <= end holds and count is no more than size has room
// for.
struct Directory {
    std::uint64_t count = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t end = 0;  // where the directory must end at the latest
};

// Reads the tail of the archive once, searches it backwards for the end record, then lets a ZIP64
// record, if a locator points to one, replace the values found there.
Result<Directory> find_directory(ZipSource& source) {
    const std::uint64_t size = source.size();
    // Also keeps the start index of the search below from wrapping, since the tail is then at
    // least 22 bytes long.
    if (size < kEndSize) return fail("no end of central directory record");
    const std::uint64_t tail_size = std::min<std::uint64_t>(size, kEndSize + kMaxCommentSize);
    std::string tail(static_cast<std::size_t>(tail_size), '\0');
    if (auto s = source.read_at(size - tail_size, tail); !s) return fail(s.error());

    // The last record whose comment fits in the file.
    std::size_t found = std::string::npos;
    // Starts at the last place where 22 bytes still fit. The test comes before the decrement, so
    // index 0 is searched too: for a tail of exactly 22 bytes, i starts at 1 and the body runs
    // once, with 0.
    for (std::size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (le32(tail.data() + i) != kEndSignature) continue;
        const std::uint16_t comment = le16(tail.data() + i + 20);
        // The four signature bytes may also turn up by chance, so the comment length has to be
        // plausible. With a tail of 100 bytes and i = 70, 8 bytes follow the record: a length up
        // to 8 is accepted, 9 is passed over. A shorter comment is allowed, so stray bytes after
        // the archive do no harm.
        if (comment <= tail.size() - i - kEndSize) {
            found = i;
            break;
        }
    }
    if (found == std::string::npos) return fail("no end of central directory record");
    const char* end = tail.data() + found;
    // found counts from the start of the tail, end_pos from the start of the archive: for 100000
    // bytes the tail begins at 34443, which is added here.
    const std::uint64_t end_pos = size - tail_size + found;

    Directory dir;
    dir.count = le16(end + 10);
    dir.size = le32(end + 12);
    dir.offset = le32(end + 16);
    dir.end = end_pos;

    // A ZIP64 locator, if there is one, lies directly before the end record. If its signature is
    // not there, the archive is a plain one and the values read above stand.
    if (end_pos >= kZip64LocatorSize) {
        char locator[kZip64LocatorSize];
        if (auto s = source.read_at(end_pos - kZip64LocatorSize, locator); !s) return fail(s.error());
        if (le32(locator) == kZip64LocatorSignature) {
            const std::uint64_t record_pos = le64(locator + 8);
            const std::uint64_t locator_pos = end_pos - kZip64LocatorSize;
            // The record has to end before its locator starts. The position comes from the file
            // and may be any 64-bit number, which is why fits is used instead of a plain sum.
            if (!fits(record_pos, kZip64EndSize, locator_pos))
                return fail("invalid ZIP64 end of central directory locator");
            char record[kZip64EndSize];
            if (auto s = source.read_at(record_pos, record); !s) return fail(s.error());
            if (le32(record) != kZip64EndSignature) return fail("invalid ZIP64 end of central directory record");
            // All three values are replaced, whether or not their short fields were saturated.
            dir.count = le64(record + 32);
            dir.size = le64(record + 40);
            dir.offset = le64(record + 48);
            // The limit moves forward, since the directory must now end before the ZIP64 record
            // and not just before the end record.
            dir.end = record_pos;
        }
    }
    // From here on offset + size cannot overflow, which read_zip_directory relies on when it adds
    // them.
    if (!fits(dir.offset, dir.size, dir.end)) return fail("central directory lies outside the archive");
    if (dir.size > kZipDirectoryLimit)
        return fail(fmt::format("central directory of {} bytes is larger than {} bytes", dir.size, kZipDirectoryLimit));
    // Every directory record takes at least 46 bytes.
    if (dir.count > dir.size / kCentralHeaderSize) return fail("central directory is shorter than its entry count");
    return dir;
}

}  // namespace

// Encryption is tested first, so that an AES entry, recognised by its method number, is reported
// as encrypted and not as an unknown method. inflate_into depends on this check: it takes whatever
// is neither stored nor Deflate for Zstandard.
Status check_zip_entry(const ZipEntry& entry) {
    if ((entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || entry.method == kMethodAes)
        return fail(fmt::format("zip entry {} is encrypted, which is not supported", entry_label(entry)));
    if (entry.method != kZipStored && entry.method != kZipDeflate && entry.method != kZipZstd)
        return fail(fmt::format("zip entry {} uses compression method {}, which is not supported", entry_label(entry),
                                entry.method));
    return {};
}

namespace {

// One message for data that come out too long, too short or beyond the ratio, whichever method was
// used.
Status size_mismatch(const ZipEntry& entry) {
    return fail(fmt::format("zip entry {} does not match its declared size of {} bytes", entry_label(entry),
                            entry.uncompressed_size));
}

// Frees the handle on each of the early returns in inflate_into. Allocation may fail and leave
// handle null, which the user has to test after construction.
struct DeflateDecompressor {
    libdeflate_decompressor* handle = libdeflate_alloc_decompressor();
    ~DeflateDecompressor() {
        if (handle) libdeflate_free_decompressor(handle);
    }
};

// Same ownership as DeflateDecompressor, and the same need to test handle first.
struct ZstdContext {
    ZSTD_DCtx* handle = ZSTD_createDCtx();
    ~ZstdContext() {
        if (handle) ZSTD_freeDCtx(handle);
    }
};

// Fills out, which must have the declared size, and succeeds only if the data give exactly that
// many bytes. After a failure the contents of out are meaningless and the caller has to drop them.
Status inflate_into(const ZipEntry& entry, std::string_view compressed, std::span<char> out) {
    if (entry.method == kZipStored) {
        if (compressed.size() != out.size()) return size_mismatch(entry);
        std::copy(compressed.begin(), compressed.end(), out.begin());
        return {};
    }
    if (entry.method == kZipDeflate) {
        DeflateDecompressor d;
        if (!d.handle) return fail("cannot allocate a Deflate decompressor");
        std::size_t produced = 0;
        // Asking for the produced count makes libdeflate accept a stream that ends early, so that
        // a short result reaches the comparison below and is reported as a wrong size, not as
        // damage.
        const libdeflate_result r = libdeflate_deflate_decompress_ex(d.handle, compressed.data(), compressed.size(),
                                                                     out.data(), out.size(), nullptr, &produced);
        // The data are larger than declared. They may be valid Deflate, so this is told apart from
        // damaged data.
        if (r == LIBDEFLATE_INSUFFICIENT_SPACE) return size_mismatch(entry);
        if (r != LIBDEFLATE_SUCCESS)
            return fail(fmt::format("zip entry {} holds damaged Deflate data", entry_label(entry)));
        if (produced != out.size()) return size_mismatch(entry);
        return {};
    }
    ZstdContext z;
    if (!z.handle) return fail("cannot allocate a Zstandard decompressor");
    const std::size_t produced =
        ZSTD_decompressDCtx(z.handle, out.data(), out.size(), compressed.data(), compressed.size());
    if (ZSTD_isError(produced)) {
        // As with Deflate, output that does not fit means a wrong declared size and not damaged
        // data.
        if (ZSTD_getErrorCode(produced) == ZSTD_error_dstSize_tooSmall) return size_mismatch(entry);
        return fail(fmt::format("zip entry {} holds damaged Zstandard data: {}", entry_label(entry),
                                ZSTD_getErrorName(produced)));
    }
    if (produced != out.size()) return size_mismatch(entry);
    return {};
}

}  // namespace

// All or nothing: the range is checked before the pointer is formed, and out stays untouched on
// failure. An empty read exactly at the end is allowed.
Status MemoryZipSource::read_at(std::uint64_t offset, std::span<char> out) {
    if (!fits(offset, out.size(), bytes_.size())) return fail("zip archive is truncated");
    std::copy_n(bytes_.data() + offset, out.size(), out.data());
    return {};
}

namespace {

// A plain carrier without a destructor: whoever receives it must close fd. FileZipSource and
// FileArchive take it over and close it in their destructors.
struct OpenedFile {
    int fd = -1;
    struct stat info {};
};

// O_NONBLOCK keeps the open from waiting on a FIFO without a writer;
// anything but a regular file is refused before it is read, as read_file
// does.
Result<OpenedFile> open_regular_file(const std::filesystem::path& path) {
    OpenedFile opened;
    opened.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (opened.fd < 0) return fail(os_error_text(errno));
    // Closes the descriptor on the failure paths after the open. The message is built as the
    // argument, before close runs, so close cannot change the errno it is made from.
    const auto refuse = [&](std::string message) {
        ::close(opened.fd);
        return fail(std::move(message));
    };
    if (::fstat(opened.fd, &opened.info) != 0) return refuse(os_error_text(errno));
    // Opening a directory for reading succeeds, so the error has to be supplied here.
    if (S_ISDIR(opened.info.st_mode)) return refuse(os_error_text(EISDIR));
    if (!S_ISREG(opened.info.st_mode)) return refuse("not a regular file");
    return opened;
}

}  // namespace

// The descriptor passes to the new object, whose destructor closes it. The size is the one seen at
// the opening, and read_at keeps to it.
Result<std::unique_ptr<FileZipSource>> FileZipSource::open(const std::filesystem::path& path) {
    Result<OpenedFile> opened = open_regular_file(path);
    if (!opened) return fail(std::move(opened.error()));
    return std::unique_ptr<FileZipSource>(
        new FileZipSource(opened->fd, static_cast<std::uint64_t>(opened->info.st_size)));
}

FileZipSource::~FileZipSource() { ::close(fd_); }

// Serves small reads from a buffer of 8 KiB. Walking the directory takes two short reads per
// entry, one behind the other, and most of them then need no system call. The buffer changes
// during a read, so one source must not be used by two threads at once.
Status FileZipSource::read_at(std::uint64_t offset, std::span<char> out) {
    constexpr std::size_t kBufferSize = 8192;
    if (!fits(offset, out.size(), size_)) return fail("zip archive is truncated");
    // pread may deliver less than asked for, so it is repeated until count is used up, and also
    // after an interruption by a signal. A result of 0 means that the file now ends earlier than
    // size_ says.
    const auto read_exactly = [this](std::uint64_t at, char* into, std::size_t count) -> Status {
        while (count > 0) {
            const ssize_t n = ::pread(fd_, into, count, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(os_error_text(errno));
            if (n == 0) return fail("zip archive is truncated");
            into += n;
            at += static_cast<std::uint64_t>(n);
            count -= static_cast<std::size_t>(n);
        }
        return {};
    };
    // Large reads go straight to the caller and leave the buffer as it is. What remains fits into
    // one buffer, which the refill below needs.
    if (out.size() > kBufferSize) return read_exactly(offset, out.data(), out.size());
    // The first comparison keeps the subtraction from wrapping. Example: the buffer holds 8192
    // bytes from offset 1000, and 46 bytes are wanted at 9150. 8150 + 46 is 8196, past the buffer,
    // so it is filled again from 9150.
    const bool inside = offset >= buffer_offset_ && fits(offset - buffer_offset_, out.size(), buffer_.size());
    if (!inside) {
        // Less than a full buffer near the end of the file, but never less than the caller wants,
        // since the range was checked above.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, size_ - offset));
        buffer_.resize(count);
        buffer_offset_ = offset;
        if (auto s = read_exactly(offset, buffer_.data(), count); !s) {
            // The buffer may be half filled by now. Left in place, its bytes would be served by
            // the next read that falls inside it.
            buffer_.clear();
            return s;
        }
    }
    std::copy_n(buffer_.data() + (offset - buffer_offset_), out.size(), out.data());
    return {};
}

namespace {

// Owns its bytes and changes nothing after construction, so several threads may read from it at
// once.
class MemoryArchive final : public ArchiveBytes {
public:
    explicit MemoryArchive(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    Status read_at(std::uint64_t offset, std::span<char> out) const override {
        if (!fits(offset, out.size(), bytes_.size())) return fail("zip archive is truncated");
        std::copy_n(bytes_.data() + offset, out.size(), out.data());
        return {};
    }

private:
    std::string bytes_;
};

// Read with pread, which keeps no position: any thread may read at once.
// The size and the time of the last change are those at the opening: a
// file changed in place since (an editor saving over it) no longer holds
// the entries its directory named, and is refused rather than copied from.
class FileArchive final : public ArchiveBytes {
public:
    // Takes over the descriptor, which the destructor closes.
    FileArchive(int fd, const struct stat& info) : fd_(fd), info_(info) {}
    ~FileArchive() override { ::close(fd_); }
    // A copy would close the same descriptor a second time, by then perhaps another file's.
    FileArchive(const FileArchive&) = delete;
    FileArchive& operator=(const FileArchive&) = delete;

    std::uint64_t size() const override { return static_cast<std::uint64_t>(info_.st_size); }
    Status read_at(std::uint64_t offset, std::span<char> out) const override {
        if (!fits(offset, out.size(), size())) return fail("zip archive is truncated");
        // Asked anew at each call, before any byte is read. The nanoseconds are compared as well,
        // because a save within the same second would leave tv_sec and perhaps the size alike.
        struct stat now {};
        if (::fstat(fd_, &now) != 0) return fail(os_error_text(errno));
        if (now.st_size != info_.st_size || now.st_mtim.tv_sec != info_.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != info_.st_mtim.tv_nsec)
            return fail("the file was changed since it was opened");
        char* into = out.data();
        std::size_t count = out.size();
        // Same loop as in FileZipSource: short reads are continued, interrupted ones repeated.
        // offset is the function's own copy, so moving it is harmless.
        while (count > 0) {
            const ssize_t n = ::pread(fd_, into, count, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(os_error_text(errno));
            if (n == 0) return fail("zip archive is truncated");
            into += n;
            offset += static_cast<std::uint64_t>(n);
            count -= static_cast<std::size_t>(n);
        }
        return {};
    }

private:
    int fd_;
    // The state at the opening. size() answers from it, so the bounds stay fixed even if the file
    // grows.
    struct stat info_;
};

}  // namespace

// Shared ownership lets a StoredEntry keep the bytes alive for as long as it needs them.
std::shared_ptr<const ArchiveBytes> archive_in_memory(std::string bytes) {
    return std::make_shared<const MemoryArchive>(std::move(bytes));
}

// The contents stay on disk; the descriptor remains open until the last StoredEntry or other
// holder lets go of the archive.
Result<std::shared_ptr<const ArchiveBytes>> open_archive_file(const std::filesystem::path& path) {
    Result<OpenedFile> opened = open_regular_file(path);
    if (!opened) return fail(std::move(opened.error()));
    return std::shared_ptr<const ArchiveBytes>(std::make_shared<const FileArchive>(opened->fd, opened->info));
}

// The same buffering as FileZipSource::read_at, placed over a shared archive. The archive may
// serve many sources, but buffer_ belongs to this one, which therefore stays with one thread. For
// a FileArchive, a read that hits the buffer saves an fstat and a pread.
Status ArchiveZipSource::read_at(std::uint64_t offset, std::span<char> out) {
    constexpr std::size_t kBufferSize = 8192;
    if (!fits(offset, out.size(), archive_->size())) return fail("zip archive is truncated");
    if (out.size() > kBufferSize) return archive_->read_at(offset, out);
    const bool inside = offset >= buffer_offset_ && fits(offset - buffer_offset_, out.size(), buffer_.size());
    if (!inside) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, archive_->size() - offset));
        buffer_.resize(count);
        buffer_offset_ = offset;
        if (auto s = archive_->read_at(offset, buffer_); !s) {
            // Otherwise a later read could take the bytes of the failed refill for valid ones.
            buffer_.clear();
            return s;
        }
    }
    std::copy_n(buffer_.data() + (offset - buffer_offset_), out.size(), out.data());
    return {};
}

// Walks the directory front to back and returns the entries in its order. Names are not compared,
// so two entries of one name both come back. A single bad entry fails the whole directory.
Result<std::vector<ZipEntry>> read_zip_directory(ZipSource& source) {
    auto dir = find_directory(source);
    if (!dir) return fail(dir.error());
    std::vector<ZipEntry> entries;
    // The count is what the file claims, so just 4096 places are reserved in advance; a directory
    // of 10000 real entries grows the vector as it goes.
    entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(dir->count, 4096)));
    const std::uint64_t end = dir->offset + dir->size;
    std::uint64_t pos = dir->offset;
    std::string variable;
    for (std::uint64_t i = 0; i < dir->count; ++i) {
        char header[kCentralHeaderSize];
        // Measured against the end of the directory, not of the archive, so that an entry cannot
        // reach into the records behind it.
        if (!fits(pos, kCentralHeaderSize, end)) return fail("central directory is truncated");
        if (auto s = source.read_at(pos, header); !s) return fail(s.error());
        if (le32(header) != kCentralHeaderSignature) return fail("invalid central directory entry");
        ZipEntry entry;
        entry.flags = le16(header + 8);
        entry.method = le16(header + 10);
        entry.dos_time = le16(header + 12);
        entry.dos_date = le16(header + 14);
        entry.crc32 = le32(header + 16);
        entry.compressed_size = le32(header + 20);
        entry.uncompressed_size = le32(header + 24);
        const std::uint16_t name_length = le16(header + 28);
        const std::uint16_t extra_length = le16(header + 30);
        const std::uint16_t comment_length = le16(header + 32);
        entry.local_header_offset = le32(header + 42);
        pos += kCentralHeaderSize;
        // Three 16-bit lengths, together up to 196605, hence the wider type. The comment counts
        // here so that it is skipped, but it is not read.
        const std::size_t rest = std::size_t{name_length} + extra_length + comment_length;
        if (!fits(pos, rest, end)) return fail("central directory is truncated");
        variable.resize(std::size_t{name_length} + extra_length);
        if (auto s = source.read_at(pos, variable); !s) return fail(s.error());
        pos += rest;
        // Set before the extra field is applied, so that a failure there can name the entry.
        entry.name = variable.substr(0, name_length);
        // Noted from the 32-bit fields, before apply_zip64_extra overwrites them with the real
        // values.
        const bool size_full = entry.uncompressed_size == kMax32;
        const bool csize_full = entry.compressed_size == kMax32;
        const bool offset_full = entry.local_header_offset == kMax32;
        if (auto s = apply_zip64_extra(entry, std::string_view(variable).substr(name_length), size_full, csize_full,
                                       offset_full);
            !s)
            return fail(fmt::format("zip entry {}: {}", entry_label(entry), s.error().message()));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The directory is parsed once, here, and the local source serves for that alone. No entry data
// are touched: a broken local header or damaged data show up later, in read.
Result<ZipReader> ZipReader::open(std::string_view archive, ZipLimits limits) {
    MemoryZipSource source(archive);
    auto entries = read_zip_directory(source);
    if (!entries) return fail(entries.error());
    return ZipReader(archive, std::move(*entries), limits);
}

namespace {

// Where an entry's data start, from its local header; fails when the header
// is missing or the data would run past the archive.
Result<std::uint64_t> entry_data_offset(ZipSource& source, const ZipEntry& entry) {
    // The data are found through the local header, because its name and extra field may differ in
    // length from those in the directory. Sizes, method and CRC-32 are taken from the directory's
    // entry and not compared with the local ones.
    const std::uint64_t header_pos = entry.local_header_offset;
    if (!fits(header_pos, kLocalHeaderSize, source.size()))
        return fail(fmt::format("zip entry {} lies outside the archive", entry_label(entry)));
    char header[kLocalHeaderSize];
    if (auto s = source.read_at(header_pos, header); !s)
        return fail(fmt::format("zip entry {} lies outside the archive", entry_label(entry)));
    if (le32(header) != kLocalHeaderSignature)
        return fail(fmt::format("zip entry {} has no valid local header", entry_label(entry)));
    // Bytes 26 and 28 hold the lengths of the local name and extra field. A header at 0 with a
    // name of 19 bytes and no extra field puts the data at 49.
    const std::uint64_t data_pos = header_pos + kLocalHeaderSize + le16(header + 26) + le16(header + 28);
    // After this the compressed size is no larger than the archive, which the callers rely on when
    // they cut out or allocate the compressed bytes.
    if (!fits(data_pos, entry.compressed_size, source.size()))
        return fail(fmt::format("zip entry {} lies outside the archive", entry_label(entry)));
    return data_pos;
}

}  // namespace

// Judges the declared size, before anything is allocated; inflate_into later holds the data to it.
// expanded is what the same reader has already produced: with a total limit of 100 and 70 used, an
// entry of 40 bytes is refused and one of 30 accepted.
Status check_zip_entry_limits(const ZipEntry& entry, const ZipLimits& limits, std::uint64_t expanded) {
    if (auto s = check_zip_entry(entry); !s) return s;
    if (entry.uncompressed_size > limits.entry)
        return fail(fmt::format("zip entry {} would expand to {} bytes, past the limit of {} bytes", entry_label(entry),
                                entry.uncompressed_size, limits.entry));
    if (!fits(expanded, entry.uncompressed_size, limits.total))
        return fail(fmt::format("zip archive would expand past the limit of {} bytes", limits.total));
    return {};
}

namespace {

// Expands the data after checking that their sizes keep the ratio the method allows.
Result<std::string> expand_entry(const ZipEntry& entry, std::string_view compressed) {
    const std::uint64_t ratio = entry.method == kZipDeflate ? kDeflateMaxRatio
                                : entry.method == kZipZstd  ? kZstdMaxRatio
                                                            : 1;
    // The + 1 leaves room for very small data. With 10 bytes of Deflate data the quotient may be
    // 11, so 12479 bytes pass (12479 / 1040 = 11) and 12480 do not. For stored data this is a
    // rough test; inflate_into compares the sizes exactly.
    if (entry.uncompressed_size / ratio > entry.compressed_size + 1) return fail(size_mismatch(entry).error());
    // Filled by the inflation alone, not zeroed first (zeroing took about 3% of
    // the time; bench/NOTES.md, "Inflation not zeroed first").
    // (libstdc++ 12 hands the operation the capacity where it grew the
    // string, not the size asked for: the size is taken from here.)
    const auto size = static_cast<std::size_t>(entry.uncompressed_size);
    std::string data;
    Status inflated;
    // The operation can only return a length, so the status leaves through inflated. A length of 0
    // on failure drops the partly written bytes.
    data.resize_and_overwrite(size, [&](char* bytes, std::size_t) {
        inflated = inflate_into(entry, compressed, std::span<char>(bytes, size));
        return inflated ? size : 0;
    });
    if (!inflated) return fail(inflated.error());
    // Finds data that inflate cleanly to the right length but with the wrong contents.
    if (libdeflate_crc32(0, data.data(), data.size()) != entry.crc32)
        return fail(fmt::format("zip entry {} fails its CRC-32 check", entry_label(entry)));
    return data;
}

}  // namespace

// expanded_ carries the total across calls, so limits_.total holds for all reads of this reader
// together. Reading one entry twice counts twice.
Result<std::string> ZipReader::read(const ZipEntry& entry) {
    if (auto s = check_zip_entry_limits(entry, limits_, expanded_); !s) return fail(s.error());
    MemoryZipSource source(archive_);
    const Result<std::uint64_t> data_pos = entry_data_offset(source, entry);
    if (!data_pos) return fail(data_pos.error());
    // A view of the archive's bytes, not a copy. The range is valid because entry_data_offset has
    // checked it.
    const std::string_view compressed =
        archive_.substr(static_cast<std::size_t>(*data_pos), static_cast<std::size_t>(entry.compressed_size));
    Result<std::string> data = expand_entry(entry, compressed);
    // Added after success alone, so a damaged entry uses up nothing of the total.
    if (data) expanded_ += entry.uncompressed_size;
    return data;
}

// For a source that may not be in memory, so the compressed bytes are read into a string first. No
// total is kept between calls: the 0 makes limits.total apply to this entry by itself.
Result<std::string> read_zip_entry(ZipSource& source, const ZipEntry& entry, ZipLimits limits) {
    if (auto s = check_zip_entry_limits(entry, limits, 0); !s) return fail(s.error());
    const Result<std::uint64_t> data_pos = entry_data_offset(source, entry);
    if (!data_pos) return fail(data_pos.error());
    // No larger than the archive: entry_data_offset checked that it fits.
    std::string compressed(static_cast<std::size_t>(entry.compressed_size), '\0');
    if (auto s = source.read_at(*data_pos, compressed); !s)
        return fail(fmt::format("zip entry {} lies outside the archive", entry_label(entry)));
    return expand_entry(entry, compressed);
}

// Checks the entry and notes where its data lie, without reading or expanding them. No size limit
// applies here; inflate_stored sets one when the data are expanded.
Result<StoredEntry> stored_entry(std::shared_ptr<const ArchiveBytes> archive, const ZipEntry& entry) {
    if (auto s = check_zip_entry(entry); !s) return fail(s.error());
    // archive is not moved here, because the result takes it over below.
    ArchiveZipSource source(archive);
    const Result<std::uint64_t> data_pos = entry_data_offset(source, entry);
    if (!data_pos) return fail(data_pos.error());
    return StoredEntry{std::move(archive),     *data_pos, entry.method, entry.crc32, entry.compressed_size,
                       entry.uncompressed_size};
}

// Rebuilds a ZipEntry from the stored values, so that the checks and the expansion are those of
// read_zip_entry. name serves the messages alone. The one limit stands for both the entry and the
// total.
Result<std::string> inflate_stored(const StoredEntry& stored, std::string_view name, std::uint64_t limit) {
    ZipEntry entry;
    entry.name = std::string(name);
    entry.method = stored.method;
    entry.crc32 = stored.crc32;
    entry.compressed_size = stored.compressed_size;
    entry.uncompressed_size = stored.uncompressed_size;
    if (auto s = check_zip_entry_limits(entry, ZipLimits{limit, limit}, 0); !s) return fail(s.error());
    // No larger than the archive: stored_entry checked that the data fit.
    // Filled by the read alone (the size is the one asked for: see
    // expand_entry).
    const auto size = static_cast<std::size_t>(stored.compressed_size);
    std::string compressed;
    compressed.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
    if (auto s = stored.archive->read_at(stored.offset, compressed); !s)
        return fail(Error(s.error()).context(fmt::format("cannot read zip entry {}", entry_label(entry))));
    return expand_entry(entry, compressed);
}

// Wraps freshly compressed data as if they came from an archive: the archive in memory is the bare
// Deflate stream, without any header, and so the offset is 0. add_stored and inflate_stored then
// need no special case.
Result<StoredEntry> deflate_to_stored(std::string_view data) {
    ::libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    if (!compressor) return fail("cannot allocate a Deflate compressor");
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor, data.size());
    std::string out;
    std::size_t produced = 0;
    // Kept in the room of the bound, unshrunk: only the pages written are
    // touched, and shrinking copies the data.
    try {
        out.resize_and_overwrite(bound, [&](char* bytes, std::size_t) {
            produced = libdeflate_deflate_compress(compressor, data.data(), data.size(), bytes, bound);
            return produced;
        });
    } catch (const std::exception&) {
        // The compressor is a bare handle, so it has to be freed here as well as on the normal
        // path.
        libdeflate_free_compressor(compressor);
        return fail("cannot compress: out of memory");
    }
    libdeflate_free_compressor(compressor);
    // libdeflate returns 0 when the output does not fit. Empty input is no exception to this test,
    // since even an empty Deflate stream takes some bytes.
    if (produced == 0) return fail("cannot compress");
    const std::uint32_t crc = libdeflate_crc32(0, data.data(), data.size());
    return StoredEntry{archive_in_memory(std::move(out)), 0, kZipDeflate, crc, produced, data.size()};
}

// Packs a UTC time into the two 16-bit DOS fields, with the seconds halved. 13:45:31 becomes 13 <<
// 11 | 45 << 5 | 15 = 28079; the odd second is lost.
DosTime dos_time_of(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    // DOS years start at 1980. An earlier time, or one gmtime_r cannot convert, becomes midnight
    // on the first day of 1980: month 1, day 1.
    if (!gmtime_r(&seconds, &utc) || utc.tm_year < 80) return DosTime{0, (1 << 5) | 1};
    // The year has seven bits, so 2107 is the last one; later years stay there instead of spilling
    // out of the field.
    const int year = std::min(utc.tm_year - 80, 127);
    DosTime out;
    // tm_sec can be 60 in a leap second. Held at 59 it gives 29, the highest valid value of the
    // field.
    out.time = static_cast<std::uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (std::min(utc.tm_sec, 59) / 2));
    out.date = static_cast<std::uint16_t>((year << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday);
    return out;
}

// A failed allocation cannot be reported from here; add tests compressor_ before use. Without a
// sink the whole archive collects in out_ until finish returns it.
ZipWriter::ZipWriter(DosTime modified) : modified_(modified), compressor_(libdeflate_alloc_compressor(6)) {}

// With a sink, out_ is just a stopover: it is emptied after each entry, and the string finish
// returns is empty.
ZipWriter::ZipWriter(DosTime modified, ZipSink sink)
    : modified_(modified), compressor_(libdeflate_alloc_compressor(6)), sink_(std::move(sink)) {}

ZipWriter::~ZipWriter() {
    if (compressor_) libdeflate_free_compressor(compressor_);
}

// Passes what has gathered in out_ to the sink; without a sink it does nothing. handed_ counts the
// bytes the sink has taken. If the sink fails, out_ and handed_ stay as they were.
Status ZipWriter::hand_on() {
    if (!sink_ || out_.empty()) return {};
    if (Status s = sink_(out_); !s) return s;
    handed_ += out_.size();
    out_.clear();
    return {};
}

// With zip64 both 32-bit sizes are saturated and both real sizes go into the extra field,
// uncompressed first, the order apply_zip64_extra reads. Its 20 bytes are 4 for id and length and
// 16 for the two sizes.
std::string ZipWriter::local_header(std::string_view name, std::uint16_t flags, std::uint16_t method, std::uint32_t crc,
                                    std::uint64_t compressed_size, std::uint64_t uncompressed_size, bool zip64,
                                    DosTime modified) const {
    std::string header;
    header.reserve(kLocalHeaderSize + name.size() + (zip64 ? 20 : 0));
    put32(header, kLocalHeaderSignature);
    // The version needed to extract: 45 means 4.5, which brought ZIP64, and 20 means 2.0.
    put16(header, zip64 ? 45 : 20);
    put16(header, flags);
    put16(header, method);
    put16(header, modified.time);
    put16(header, modified.date);
    put32(header, crc);
    put32(header, zip64 ? kMax32 : static_cast<std::uint32_t>(compressed_size));
    put32(header, zip64 ? kMax32 : static_cast<std::uint32_t>(uncompressed_size));
    // Cannot be cut off: both add and add_stored have the name checked by check_entry_name first.
    put16(header, static_cast<std::uint16_t>(name.size()));
    put16(header, zip64 ? 20 : 0);
    header.append(name);
    if (zip64) {
        put16(header, kZip64ExtraId);
        put16(header, 16);
        put64(header, uncompressed_size);
        put64(header, compressed_size);
    }
    return header;
}

namespace {

// Sets the UTF-8 flag when a byte of 0x80 or more occurs. ASCII names read the same in either
// encoding and need no flag. Names passed to the writer have to be UTF-8, since the flag declares
// them so.
std::uint16_t name_flags(std::string_view name) {
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? 0 : kFlagUtf8;
}

// The length field has 16 bits. The message shows the first 64 bytes, not the whole overlong name.
Status check_entry_name(std::string_view name) {
    if (name.size() > kMax16)
        return fail(fmt::format("zip entry name {} is longer than 65535 bytes", lossy_utf8(name.substr(0, 64))));
    return {};
}

}  // namespace

Status ZipWriter::add(std::string_view name, std::string_view data) { return add(name, data, modified_); }

// Compresses straight into out_, behind room left for the header, and fills the header in
// afterwards, when the compressed size is known. The data are written as Deflate even if they do
// not shrink.
Status ZipWriter::add(std::string_view name, std::string_view data, DosTime modified) {
    if (!compressor_) return fail("cannot allocate a Deflate compressor");
    if (auto s = check_entry_name(name); !s) return s;
    const std::size_t bound = libdeflate_deflate_compress_bound(compressor_, data.size());
    // Decided before compressing, from the bound: the header precedes the data.
    const bool zip64 = data.size() >= kMax32 || bound >= kMax32;
    const std::uint16_t flags = name_flags(name);
    const std::uint32_t crc = libdeflate_crc32(0, data.data(), data.size());

    // offset counts from the start of the archive and goes into the directory; at is the index in
    // out_. The two differ once a sink has taken earlier bytes.
    const std::uint64_t offset = position();
    const std::size_t at = out_.size();
    // Must equal the length of what local_header builds, or the header would overwrite data or
    // leave a gap. A name of 19 bytes takes 49 bytes, or 69 with ZIP64.
    const std::size_t header_size = kLocalHeaderSize + name.size() + (zip64 ? 20 : 0);
    // Room for the bound without writing it: zeroed first (about a part's size,
    // where the compressed data takes a fifth of it), it touched more memory
    // (about 4% more page faults; bench/NOTES.md, "Deflation room not zeroed
    // first"). The header's room is filled below.
    std::size_t produced = 0;
    try {
        out_.resize_and_overwrite(at + header_size + bound, [&](char* bytes, std::size_t) {
            produced =
                libdeflate_deflate_compress(compressor_, data.data(), data.size(), bytes + at + header_size, bound);
            // On failure out_ goes back to its old length, so nothing of this entry remains.
            return produced == 0 ? at : at + header_size + produced;
        });
    } catch (const std::exception&) {
        return fail(fmt::format("cannot compress {}: out of memory", lossy_utf8(name)));
    }
    if (produced == 0) return fail(fmt::format("cannot compress {}", lossy_utf8(name)));

    // Uses the zip64 decided from the bound, even if the compressed data turned out small, because
    // the room was measured with it.
    const std::string header = local_header(name, flags, kZipDeflate, crc, produced, data.size(), zip64, modified);
    std::copy(header.begin(), header.end(), out_.begin() + static_cast<std::ptrdiff_t>(at));
    written_.push_back(Written{std::string(name), flags, kZipDeflate, crc, produced, data.size(), offset, modified});
    return hand_on();
}

// Copies the compressed bytes as they are, with the CRC-32 and sizes known beforehand, so the
// header can be final before the data.
Status ZipWriter::add_stored(std::string_view name, const StoredEntry& stored, DosTime modified) {
    if (auto s = check_entry_name(name); !s) return s;
    const bool zip64 = stored.uncompressed_size >= kMax32 || stored.compressed_size >= kMax32;
    const std::uint16_t flags = name_flags(name);
    const std::uint64_t offset = position();
    out_ += local_header(name, flags, stored.method, stored.crc32, stored.compressed_size, stored.uncompressed_size,
                         zip64, modified);
    // The header must leave before the data: the pieces below go to the sink directly, past out_,
    // and would otherwise overtake it.
    if (Status s = hand_on(); !s) return s;
    // In pieces, so that an entry of any size costs one piece of memory on
    // the way to a sink.
    constexpr std::uint64_t kPiece = std::uint64_t{1} << 20;
    std::string piece;
    std::uint32_t crc = 0;
    // An entry of 2.5 MiB goes in pieces of 1, 1 and 0.5 MiB; one without data skips the loop.
    for (std::uint64_t done = 0; done < stored.compressed_size;) {
        const std::size_t count = static_cast<std::size_t>(std::min(kPiece, stored.compressed_size - done));
        piece.resize_and_overwrite(count, [count](char*, std::size_t) { return count; });
        if (Status s = stored.archive->read_at(stored.offset + done, piece); !s)
            return fail(Error(s.error()).context(fmt::format("cannot copy {}", lossy_utf8(name))));
        // Just for stored data, where the bytes copied are the contents themselves. For other
        // methods the CRC-32 belongs to the expanded bytes, which do not exist here.
        if (stored.method == kZipStored) crc = libdeflate_crc32(crc, piece.data(), piece.size());
        if (sink_) {
            if (Status s = sink_(piece); !s) return s;
            // Counted here because these bytes go around hand_on; offsets of later entries depend
            // on it.
            handed_ += piece.size();
        } else {
            out_ += piece;
        }
        done += count;
    }
    // Known only after the last piece, when the bytes are already out. The entry then gets no
    // record in written_, and so none in the directory.
    if (stored.method == kZipStored && (crc != stored.crc32 || stored.compressed_size != stored.uncompressed_size))
        return fail(fmt::format("zip entry {} fails its CRC-32 check", lossy_utf8(name)));
    written_.push_back(Written{std::string(name), flags, stored.method, stored.crc32, stored.compressed_size,
                               stored.uncompressed_size, offset, modified});
    return {};
}

// Writes one directory record per entry, in the order they were added, then the end records. The
// directory gathers in out_ and reaches the sink in one piece.
Result<std::string> ZipWriter::finish() {
    const std::uint64_t directory_offset = position();
    for (const Written& w : written_) {
        // Here each value is saturated by itself, unlike in the local header, where the sizes go
        // together. If the offset alone is too large, the extra field has 8 bytes of payload, 12
        // with its id and length.
        const bool size_full = w.uncompressed_size >= kMax32;
        const bool csize_full = w.compressed_size >= kMax32;
        const bool offset_full = w.offset >= kMax32;
        const std::uint16_t extra = static_cast<std::uint16_t>(8 * (size_full + csize_full + offset_full));
        const bool zip64 = extra != 0;
        put32(out_, kCentralHeaderSignature);
        put16(out_, zip64 ? 45 : 20);  // made by: MS-DOS attributes
        put16(out_, zip64 ? 45 : 20);
        put16(out_, w.flags);
        put16(out_, w.method);
        put16(out_, w.modified.time);
        put16(out_, w.modified.date);
        put32(out_, w.crc32);
        put32(out_, csize_full ? kMax32 : static_cast<std::uint32_t>(w.compressed_size));
        put32(out_, size_full ? kMax32 : static_cast<std::uint32_t>(w.uncompressed_size));
        put16(out_, static_cast<std::uint16_t>(w.name.size()));
        put16(out_, zip64 ? static_cast<std::uint16_t>(extra + 4) : 0);
        put16(out_, 0);  // comment
        put16(out_, 0);  // disk
        put16(out_, 0);  // internal attributes
        put32(out_, 0);  // external attributes
        put32(out_, offset_full ? kMax32 : static_cast<std::uint32_t>(w.offset));
        out_.append(w.name);
        if (zip64) {
            put16(out_, kZip64ExtraId);
            put16(out_, extra);
            // Same order as apply_zip64_extra reads: uncompressed size, compressed size, offset,
            // with the unsaturated ones left out.
            if (size_full) put64(out_, w.uncompressed_size);
            if (csize_full) put64(out_, w.compressed_size);
            if (offset_full) put64(out_, w.offset);
        }
    }
    const std::uint64_t directory_size = position() - directory_offset;
    const std::uint64_t count = written_.size();
    // The count has just 16 bits in the end record, so 65535 entries already call for ZIP64.
    const bool zip64 = count >= kMax16 || directory_offset >= kMax32 || directory_size >= kMax32;
    if (zip64) {
        const std::uint64_t record_offset = position();
        put32(out_, kZip64EndSignature);
        // The size field leaves out the signature and itself, 4 + 8 bytes, so it holds 56 - 12 =
        // 44.
        put64(out_, kZip64EndSize - 12);
        put16(out_, 45);
        put16(out_, 45);
        put32(out_, 0);
        put32(out_, 0);
        // Entries on this disk, then entries in all: the same for an archive in one piece.
        put64(out_, count);
        put64(out_, count);
        put64(out_, directory_size);
        put64(out_, directory_offset);
        // The locator has to stand directly between the ZIP64 record and the end record, where
        // find_directory looks for it.
        put32(out_, kZip64LocatorSignature);
        put32(out_, 0);
        put64(out_, record_offset);
        put32(out_, 1);
    }
    put32(out_, kEndSignature);
    put16(out_, 0);
    put16(out_, 0);
    // If one value needs ZIP64, all of these are saturated, and the reader takes them from the
    // ZIP64 record.
    put16(out_, zip64 ? kMax16 : static_cast<std::uint16_t>(count));
    put16(out_, zip64 ? kMax16 : static_cast<std::uint16_t>(count));
    put32(out_, zip64 ? kMax32 : static_cast<std::uint32_t>(directory_size));
    put32(out_, zip64 ? kMax32 : static_cast<std::uint32_t>(directory_offset));
    put16(out_, 0);  // no comment
    // The entries are now in the directory; a second call would otherwise list them again.
    written_.clear();
    if (Status s = hand_on(); !s) return fail(s.error());
    // The whole archive without a sink. With one, hand_on has just emptied out_.
    return std::move(out_);
}

}  // namespace vantorel
