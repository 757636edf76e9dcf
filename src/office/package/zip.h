#pragma once
// Our own ZIP container: the directory and entry reader (stored, Deflate and
// Zstandard entries, ZIP64) and an in-memory writer (Deflate level 6). Every
// field read from an archive is bounds-checked; nothing here trusts a size.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

struct libdeflate_compressor;

namespace vantorel {

// Budgets of what an archive may expand to, against archives that would
// exhaust memory ("zip bombs"). A package is held in memory whole and is
// copied and parsed several times over by a comparison, so what passes them
// must still fit a desktop machine. They are checked on the declared sizes
// before anything is allocated, and an entry is inflated into a buffer of
// exactly its declared size, so inflation can never write past them either.
//
// Entries that no step reads (pictures, media, embedded objects, fonts)
// pass through a package opened from a file unread: they stay in the file
// and are copied into what is written as they are stored (StoredEntry), so
// the budgets below hold for the entries that are read.
//
// One entry read: the largest parts read are pictures, a few MB; 256 MiB
// stays far above them.
inline constexpr std::uint64_t kZipEntryLimit = std::uint64_t{256} << 20;
// The entries read of a whole archive: a comparison and a sanitized copy
// hold an input's parts read twice (read, and copied into what they
// write): at 1 GiB a package of 1 MB whose four entries inflate to 255 MiB
// each took 2 GiB; at 384 MiB any one input stays under 1 GB.
inline constexpr std::uint64_t kZipTotalLimit = std::uint64_t{384} << 20;
// A document's file: a package is not read whole, so its size costs no
// memory, only what it holds that is read does (the budgets above). Real
// presentations with videos take a few GB at most.
inline constexpr std::uint64_t kDocumentFileLimit = std::uint64_t{4} << 30;
// A file read whole into memory (a document whose bytes name its comment
// file, say): refused from its size past this.
inline constexpr std::uint64_t kWholeFileLimit = std::uint64_t{256} << 20;
// The central directory of an archive, read whole: a million entries of
// long names; real packages hold a few thousand.
inline constexpr std::uint64_t kZipDirectoryLimit = std::uint64_t{64} << 20;
// One part read as XML: the XML of a 1,000-page contract is about 10 MB, and
// every byte of it costs tens of bytes once parsed and compared.
inline constexpr std::uint64_t kXmlPartLimit = std::uint64_t{64} << 20;

struct ZipLimits {
    std::uint64_t entry = kZipEntryLimit;
    std::uint64_t total = kZipTotalLimit;
};

inline constexpr std::uint16_t kZipStored = 0;
inline constexpr std::uint16_t kZipDeflate = 8;
inline constexpr std::uint16_t kZipZstd = 93;

// One central-directory entry, its ZIP64 extra field applied.
struct ZipEntry {
    std::string name;  // the raw name bytes, in no particular encoding
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;
};

// Random access to an archive's bytes.
class ZipSource {
public:
    virtual ~ZipSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `out` from `offset`; fails when the source ends first.
    virtual Status read_at(std::uint64_t offset, std::span<char> out) = 0;
};

class MemoryZipSource final : public ZipSource {
public:
    explicit MemoryZipSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    Status read_at(std::uint64_t offset, std::span<char> out) override;

private:
    std::string_view bytes_;
};

// A file read through a buffer of 8 KiB, so that walking the directory reads
// only the end of the file and the directory itself.
class FileZipSource final : public ZipSource {
public:
    // Errors carry the operating system's message alone.
    static Result<std::unique_ptr<FileZipSource>> open(const std::filesystem::path& path);
    ~FileZipSource() override;
    FileZipSource(const FileZipSource&) = delete;
    FileZipSource& operator=(const FileZipSource&) = delete;

    std::uint64_t size() const override { return size_; }
    Status read_at(std::uint64_t offset, std::span<char> out) override;

private:
    FileZipSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
    std::vector<char> buffer_;
    std::uint64_t buffer_offset_ = 0;
};

// An archive's bytes that any thread may read at once: a file held open, or
// bytes held in memory. What the entries that pass through are copied from.
class ArchiveBytes {
public:
    virtual ~ArchiveBytes() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `out` from `offset`; fails when the bytes end first, or when a
    // file was changed since it was opened (what was read of it no longer
    // matches what it holds).
    virtual Status read_at(std::uint64_t offset, std::span<char> out) const = 0;
};

// Bytes held in memory as an archive's.
std::shared_ptr<const ArchiveBytes> archive_in_memory(std::string bytes);

// A regular file held open for reading, refused as FileZipSource refuses
// anything else. Errors carry the operating system's message alone.
Result<std::shared_ptr<const ArchiveBytes>> open_archive_file(const std::filesystem::path& path);

// A ZipSource over archive bytes, through a buffer of 8 KiB as
// FileZipSource reads.
class ArchiveZipSource final : public ZipSource {
public:
    explicit ArchiveZipSource(std::shared_ptr<const ArchiveBytes> archive) : archive_(std::move(archive)) {}
    std::uint64_t size() const override { return archive_->size(); }
    Status read_at(std::uint64_t offset, std::span<char> out) override;

private:
    std::shared_ptr<const ArchiveBytes> archive_;
    std::vector<char> buffer_;
    std::uint64_t buffer_offset_ = 0;
};

// The entries of the central directory in directory order. Errors: those
// of reading it, "central directory of {size} bytes is larger than {limit}
// bytes" past kZipDirectoryLimit.
Result<std::vector<ZipEntry>> read_zip_directory(ZipSource& source);

// An entry's data as its archive stores them, compressed by its method,
// with the CRC-32 and the sizes a reader checks them by: what a writer
// copies as it is (ZipWriter::add_stored), never inflated on the way.
struct StoredEntry {
    std::shared_ptr<const ArchiveBytes> archive;
    std::uint64_t offset = 0;  // where the data start in the archive
    std::uint16_t method = kZipStored;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;

    bool operator==(const StoredEntry&) const = default;
};

// Where an entry's data lie in the archive, found from its local header.
// Errors: those of check_zip_entry, and of an entry whose local header is
// missing or whose data run past the archive.
Result<StoredEntry> stored_entry(std::shared_ptr<const ArchiveBytes> archive, const ZipEntry& entry);

// The data of a stored entry inflated and checked by their CRC-32 and
// declared size, within the limit of one entry. `name` names the entry in
// errors, which are those of ZipReader::read.
Result<std::string> inflate_stored(const StoredEntry& stored, std::string_view name,
                                   std::uint64_t limit = kZipEntryLimit);

// The bytes compressed as ZipWriter::add compresses them, held in memory as
// a stored entry: a part compressed before it is written.
Result<StoredEntry> deflate_to_stored(std::string_view data);

// Fails for an entry this reader cannot read at all: encrypted, or compressed
// by a method other than stored, Deflate and Zstandard.
Status check_zip_entry(const ZipEntry& entry);

// The checks every entry passes before its data are read: the reader can
// read it, and it fits the limits with the `expanded` bytes of the entries
// read before it.
Status check_zip_entry_limits(const ZipEntry& entry, const ZipLimits& limits, std::uint64_t expanded);

// One entry's data read from any source, checked as ZipReader::read checks
// them (for archives on disk, where only a few small entries are wanted).
Result<std::string> read_zip_entry(ZipSource& source, const ZipEntry& entry, ZipLimits limits = {});

// Reads entries of an archive held in memory; the bytes must outlive it.
class ZipReader {
public:
    static Result<ZipReader> open(std::string_view archive, ZipLimits limits = {});

    const std::vector<ZipEntry>& entries() const { return entries_; }

    // The entry's data, uncompressed, checked against its CRC-32 and declared
    // size. Fails for encrypted entries, unsupported methods, damaged data and
    // for sizes past the expansion limits (counted over every entry read).
    Result<std::string> read(const ZipEntry& entry);

private:
    ZipReader(std::string_view archive, std::vector<ZipEntry> entries, ZipLimits limits)
        : archive_(archive), entries_(std::move(entries)), limits_(limits) {}
    std::string_view archive_;
    std::vector<ZipEntry> entries_;
    ZipLimits limits_;
    std::uint64_t expanded_ = 0;
};

// The MS-DOS date and time fields (two-second resolution) of a UTC instant;
// instants before 1980 give 1980-01-01 00:00:00.
struct DosTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;

    bool operator==(const DosTime&) const = default;
};
DosTime dos_time_of(std::chrono::system_clock::time_point when);

// Where a writer hands the archive's bytes, in order.
using ZipSink = std::function<Status(std::string_view)>;

// Builds an archive entry after entry, each Deflate level 6 compressed (or
// copied as it is stored), stamped with the writer's time unless the entry
// brings its own. ZIP64 records are written only where sizes, offsets or
// the entry count need them. In memory, or handed to a sink entry by entry.
class ZipWriter {
public:
    explicit ZipWriter(DosTime modified);
    // The bytes of each entry go to the sink once it is written: the writer
    // keeps none of them.
    ZipWriter(DosTime modified, ZipSink sink);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    Status add(std::string_view name, std::string_view data);
    // The same with the entry's own time stamp in place of the writer's.
    Status add(std::string_view name, std::string_view data, DosTime modified);
    // An entry whose data are copied as the stored entry holds them, with its
    // method, CRC-32 and sizes: never inflated. The data are read in pieces
    // of 1 MiB; those of the method "stored" are checked by their CRC-32 on
    // the way, the others are carried with theirs for the reader to check.
    // Errors: "cannot copy {name}" above the archive's read error,
    // "zip entry {name} fails its CRC-32 check".
    Status add_stored(std::string_view name, const StoredEntry& stored, DosTime modified);
    // The finished archive; the writer is spent afterwards. With a sink,
    // the rest of the archive has gone to it, and the text is empty.
    Result<std::string> finish();

private:
    struct Written {
        std::string name;
        std::uint16_t flags;
        std::uint16_t method;
        std::uint32_t crc32;
        std::uint64_t compressed_size;
        std::uint64_t uncompressed_size;
        std::uint64_t offset;
        DosTime modified;
    };
    // The local header of an entry whose data follow.
    std::string local_header(std::string_view name, std::uint16_t flags, std::uint16_t method, std::uint32_t crc,
                             std::uint64_t compressed_size, std::uint64_t uncompressed_size, bool zip64,
                             DosTime modified) const;
    // Where the next byte goes in the archive.
    std::uint64_t position() const { return handed_ + out_.size(); }
    // Hands what is held to the sink, if there is one.
    Status hand_on();

    DosTime modified_;
    ::libdeflate_compressor* compressor_ = nullptr;
    ZipSink sink_;
    std::string out_;
    std::uint64_t handed_ = 0;  // bytes handed to the sink so far
    std::vector<Written> written_;
};

}  // namespace vantorel
