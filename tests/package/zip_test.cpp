/*
 * Checks ZIP writing and reading against each other and against hand-built archives. What
 * ZipWriter produces is opened again with ZipReader, while build_zip supplies unusual but valid
 * forms and damaged ones, whose refusals are compared by message. first_entry joins opening and
 * reading into one result, so that tables of cases can treat a failure in either step alike. The
 * last test reads one directory through a memory source and a file source and expects the same
 * entries.
 */
#include "office/package/zip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "package/zip_builder.h"

namespace vantorel {
namespace {

using testing::ArchiveOptions;
using testing::build_zip;
using testing::RawEntry;

// The data of the archive's first entry, or the error of opening or reading it.
Result<std::string> first_entry(const std::string& archive, ZipLimits limits = {}) {
    auto reader = ZipReader::open(archive, limits);
    if (!reader) return fail(reader.error());
    // Without this check, front() on an empty list would be undefined behaviour.
    if (reader->entries().empty()) return fail("no entries");
    return reader->read(reader->entries().front());
}

// Folding the error into the text lets one EXPECT_EQ compare data and, on failure, print the
// reason.
std::string text_of(const Result<std::string>& r) { return r ? *r : "error: " + r.error().to_string(); }

TEST(ZipWriter, ArchiveReadsBackWithOneStampAndDeflate) {
    const DosTime stamp{0x6B5D, 0x5865};
    ZipWriter writer(stamp);
    std::string binary;
    // The values run through 0 to 250 and repeat every 251 bytes, so the part holds zero bytes and
    // bytes above 127 yet still compresses.
    for (int i = 0; i < 5000; ++i) binary += static_cast<char>(i * 7919 % 251);
    // The order matters: the check of the UTF-8 flag below expects the one name outside ASCII at
    // index 3. The empty part shows that even no data is recorded as Deflate.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", "<Types/>"}, {"empty", ""}, {"media/image1.bin", binary}, {"word/n\xC3\xBC.xml", "x"}};
    for (const auto& [name, data] : parts) ASSERT_TRUE(writer.add(name, data));
    auto archive = writer.finish();
    ASSERT_TRUE(archive);

    auto reader = ZipReader::open(*archive);
    ASSERT_TRUE(reader) << reader.error().to_string();
    ASSERT_EQ(reader->entries().size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ZipEntry& e = reader->entries()[i];
        EXPECT_EQ(e.name, parts[i].first);
        EXPECT_EQ(e.method, kZipDeflate);
        EXPECT_EQ(e.dos_time, stamp.time);
        EXPECT_EQ(e.dos_date, stamp.date);
        // Names outside ASCII are marked as UTF-8 for other readers.
        EXPECT_EQ((e.flags & 0x0800) != 0, i == 3);
        // Bit 0 would mark the entry as encrypted.
        EXPECT_EQ(e.flags & 0x0001, 0);
        auto data = reader->read(e);
        ASSERT_TRUE(data) << data.error().to_string();
        EXPECT_EQ(*data, parts[i].second);
    }
    // No archive comment: the end record is the last 22 bytes.
    EXPECT_EQ(archive->substr(archive->size() - 22, 4), std::string("PK\x05\x06", 4));
}

// Entries copied as another archive stores them, and a writer that hands
// its bytes on as it goes: the archive is the one written in memory.
TEST(ZipWriter, CopiesStoredEntriesAndHandsItsBytesToASink) {
    const std::string video(30000, 'v');
    // One entry for each method that can be copied. The video is compressed here at level 1, so
    // that the same stream can be built again at the end and searched for in the output.
    const std::string source =
        build_zip({RawEntry{.name = "a.bin", .data = "stored as is", .method = 0},
                   RawEntry{.name = "b.mp4", .data = video, .compressed = testing::deflate_bytes(video, 1)},
                   RawEntry{.name = "c.bin", .data = "zstd", .method = 93}});
    const auto archive = archive_in_memory(source);
    ArchiveZipSource directory(archive);
    auto entries = read_zip_directory(directory);
    ASSERT_TRUE(entries) << entries.error().to_string();
    const std::vector<std::string> data = {"stored as is", video, "zstd"};
    // Runs parallel to the directory entries: the writing step below takes the name from one list
    // and the bytes from the other by the same index.
    std::vector<StoredEntry> stored;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        auto one = stored_entry(archive, (*entries)[i]);
        ASSERT_TRUE(one) << one.error().to_string();
        // Inflating each entry before it is copied tells a fault in taking it out of the source
        // from a fault in writing it.
        EXPECT_EQ(text_of(inflate_stored(*one, (*entries)[i].name)), data[i]);
        stored.push_back(*one);
    }

    // Both writers go through this one sequence, so their outputs can be compared byte for byte.
    // It uses EXPECT because a fatal ASSERT returns no value and does not compile in a lambda that
    // returns one.
    const auto write = [&](ZipWriter& writer) {
        EXPECT_TRUE(writer.add("first.xml", "<x/>"));
        for (std::size_t i = 0; i < stored.size(); ++i)
            EXPECT_TRUE(writer.add_stored((*entries)[i].name, stored[i], DosTime{1, 0x21}));
        return writer.finish();
    };
    ZipWriter in_memory(DosTime{});
    auto whole = write(in_memory);
    ASSERT_TRUE(whole);
    std::string handed;
    std::size_t pieces = 0;
    // The stamp must equal that of the in-memory writer, or the headers of first.xml would differ.
    ZipWriter streamed(DosTime{}, [&](std::string_view bytes) -> Status {
        handed += bytes;
        ++pieces;
        return {};
    });
    auto rest = write(streamed);
    ASSERT_TRUE(rest);
    // With a sink, finish has nothing left to return: all the bytes have already been handed on.
    EXPECT_TRUE(rest->empty());
    EXPECT_EQ(handed, *whole);
    // A writer that kept everything back until the end could pass the comparison above with a
    // single piece; the number of calls rules that out.
    EXPECT_GT(pieces, 3u);

    auto reader = ZipReader::open(*whole);
    ASSERT_TRUE(reader) << reader.error().to_string();
    ASSERT_EQ(reader->entries().size(), 4u);
    // The newly added entry comes first as Deflate; the copied ones follow, each with the method
    // it had in the source.
    const std::vector<std::pair<std::uint16_t, std::string>> read_back = {
        {kZipDeflate, "<x/>"}, {kZipStored, "stored as is"}, {kZipDeflate, video}, {kZipZstd, "zstd"}};
    for (std::size_t i = 0; i < read_back.size(); ++i) {
        EXPECT_EQ(reader->entries()[i].method, read_back[i].first) << i;
        EXPECT_EQ(text_of(reader->read(reader->entries()[i])), read_back[i].second) << i;
    }
    // The compressed bytes are the source's, not compressed anew.
    EXPECT_NE(whole->find(testing::deflate_bytes(video, 1)), std::string::npos);
    // A failing sink ends the writing with its error.
    ZipWriter failing(DosTime{}, [](std::string_view) -> Status { return fail("disk full"); });
    // The sink's error already comes out of add, not only when the archive is finished.
    EXPECT_EQ(failing.add("a", "b").error().message(), "disk full");
}

TEST(ZipWriter, ManyEntriesUseZip64EndRecord) {
    ZipWriter writer(DosTime{});
    const int count = 70000;  // past the 16-bit entry count
    // Every thousandth entry holds a byte, the others are empty, which keeps the archive small
    // while leaving something to read back at 69000.
    for (int i = 0; i < count; ++i) ASSERT_TRUE(writer.add(std::to_string(i), i % 1000 == 0 ? "k" : ""));
    auto archive = writer.finish();
    ASSERT_TRUE(archive);
    // The signature of the ZIP64 end record.
    EXPECT_NE(archive->find(std::string("PK\x06\x06", 4)), std::string::npos);
    auto reader = ZipReader::open(*archive);
    ASSERT_TRUE(reader) << reader.error().to_string();
    ASSERT_EQ(reader->entries().size(), static_cast<std::size_t>(count));
    // The index lies past 65535 on purpose. A count cut to 16 bits would be 70000 - 65536 = 4464,
    // and this entry would not be reached.
    EXPECT_EQ(reader->entries()[69000].name, "69000");
    EXPECT_EQ(text_of(reader->read(reader->entries()[69000])), "k");
}

TEST(ZipWriter, DosTimeOfUtcInstant) {
    using namespace std::chrono;
    // 2024-03-05 13:45:59 UTC: seconds are stored halved.
    const auto when = sys_days{year{2024} / 3 / 5} + hours{13} + minutes{45} + seconds{59};
    const DosTime t = dos_time_of(when);
    // Hours start at bit 11 and minutes at bit 5; 59 seconds halve to 29, so the odd second is
    // lost.
    EXPECT_EQ(t.time, (13 << 11) | (45 << 5) | 29);
    // Years count from 1980, so 2024 is stored as 44.
    EXPECT_EQ(t.date, (44 << 9) | (3 << 5) | 5);
    // DOS dates cannot express years before 1980, so 1970 is raised to the first moment they can:
    // 1980-01-01, midnight.
    const DosTime early = dos_time_of(sys_days{year{1970} / 1 / 1});
    EXPECT_EQ(early.time, 0);
    EXPECT_EQ(early.date, (1 << 5) | 1);
}

TEST(ZipReader, ReadsEveryMethodAndZip64) {
    const std::string text = "Hello, hello, hello, package world. " + std::string(3000, 'z');
    struct Case {
        const char* label;
        RawEntry entry;
        ArchiveOptions options;
    };
    // The comment case puts an end record's signature inside the archive comment, so a search from
    // the end of the file meets a false match before the real record. In the case with leading
    // bytes the offsets already count the prefix.
    const std::vector<Case> cases = {
        {"stored", RawEntry{.name = "a", .data = text, .method = 0}, {}},
        {"deflate", RawEntry{.name = "a", .data = text, .method = 8}, {}},
        {"zstd", RawEntry{.name = "a", .data = text, .method = 93}, {}},
        {"zstd empty", RawEntry{.name = "a", .data = "", .method = 93}, {}},
        {"zip64 extra", RawEntry{.name = "a", .data = text, .method = 8, .zip64 = true}, {}},
        {"zip64 end record", RawEntry{.name = "a", .data = text}, ArchiveOptions{.zip64_end = true}},
        {"zip64 both", RawEntry{.name = "a", .data = text, .method = 93, .zip64 = true},
         ArchiveOptions{.zip64_end = true}},
        {"archive comment", RawEntry{.name = "a", .data = text}, ArchiveOptions{.comment = "PK\x05\x06 not a record"}},
        {"leading bytes", RawEntry{.name = "a", .data = text}, ArchiveOptions{.prefix = "#!/bin/sh\n"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(first_entry(build_zip({c.entry}, c.options))), c.entry.data) << c.label;
    }
}

TEST(ZipReader, RefusesDamagedArchives) {
    const std::string text = "The quick brown fox jumps over the lazy dog. " + std::string(5000, 'q');
    const std::string good = build_zip({RawEntry{.name = "doc.xml", .data = text}});
    std::string bad_signature = good;
    // The directory stays intact, so the archive still opens and the fault shows only when the
    // entry is read.
    bad_signature[0] = 'X';  // the local header
    std::string data_outside = good;
    const std::size_t central = data_outside.find(std::string("PK\x01\x02", 4));
    // The compressed size lies 20 bytes into a directory record. The bytes read as 0x00FFFFFF,
    // some 16 MiB: far past the end of this archive, but not the ZIP64 marker. The explicit length
    // of 4 keeps the final zero byte in the string.
    data_outside.replace(central + 20, 4, std::string("\xFF\xFF\xFF\x00", 4));  // compressed size
    struct Case {
        const char* label;
        std::string archive;
        const char* message;  // the root cause, whole
        ZipLimits limits = {};
    };
    // The text is 5045 bytes long, so declared sizes of 100 and 10 are too small, and 6000 and
    // 9000 too large. Bytes of 0xFF are damaged Deflate from the start, because the first block
    // names the reserved type 3. Flags 0x41 include bit 0, the encryption bit. In the last case
    // the invalid name byte must appear in the message as U+FFFD.
    const std::vector<Case> cases = {
        {"empty", "", "no end of central directory record"},
        {"plain text", "this is not a zip archive at all, just words", "no end of central directory record"},
        {"cut in half", good.substr(0, good.size() / 2), "no end of central directory record"},
        {"end record only", good.substr(good.size() - 22), "central directory lies outside the archive"},
        {"count beyond directory", build_zip({RawEntry{.name = "a", .data = "x"}}, ArchiveOptions{.count = 9}),
         "central directory is shorter than its entry count"},
        {"local header damaged", bad_signature, "zip entry doc.xml has no valid local header"},
        {"local header outside", build_zip({RawEntry{.name = "a", .data = "x", .local_offset = 0x7FFFFFF0}}),
         "zip entry a lies outside the archive"},
        {"data outside", data_outside, "zip entry doc.xml lies outside the archive"},
        {"bad crc", build_zip({RawEntry{.name = "doc.xml", .data = text, .crc = 0x12345678}}),
         "zip entry doc.xml fails its CRC-32 check"},
        {"stored size larger", build_zip({RawEntry{.name = "a", .data = text, .method = 0, .declared_size = 9000}}),
         "zip entry a does not match its declared size of 9000 bytes"},
        {"deflate size smaller", build_zip({RawEntry{.name = "a", .data = text, .declared_size = 100}}),
         "zip entry a does not match its declared size of 100 bytes"},
        {"deflate size larger", build_zip({RawEntry{.name = "a", .data = text, .declared_size = 6000}}),
         "zip entry a does not match its declared size of 6000 bytes"},
        {"zstd size smaller", build_zip({RawEntry{.name = "a", .data = text, .method = 93, .declared_size = 10}}),
         "zip entry a does not match its declared size of 10 bytes"},
        {"deflate garbage", build_zip({RawEntry{.name = "a", .data = text, .compressed = std::string(64, '\xFF')}}),
         "zip entry a holds damaged Deflate data"},
        {"encrypted", build_zip({RawEntry{.name = "secret.xml", .data = "x", .method = 0, .flags = 1}}),
         "zip entry secret.xml is encrypted, which is not supported"},
        {"strong encryption", build_zip({RawEntry{.name = "s", .data = "x", .method = 0, .flags = 0x41}}),
         "zip entry s is encrypted, which is not supported"},
        {"aes", build_zip({RawEntry{.name = "s", .data = "x", .method = 99}}),
         "zip entry s is encrypted, which is not supported"},
        {"bzip2", build_zip({RawEntry{.name = "b", .data = "x", .method = 12}}),
         "zip entry b uses compression method 12, which is not supported"},
        {"zip64 extra missing", build_zip({RawEntry{.name = "z", .data = "x", .zip64_extra_missing = true}}),
         "zip entry z: entry lacks its ZIP64 extra field"},
        {"entry name not utf-8", build_zip({RawEntry{.name = "n\xFF", .data = "x", .method = 12}}),
         "zip entry n\xEF\xBF\xBD uses compression method 12, which is not supported"},
    };
    for (const Case& c : cases) {
        auto r = first_entry(c.archive, c.limits);
        ASSERT_FALSE(r) << c.label;
        // The last message is compared, so context that may be put before it does not affect the
        // cases.
        EXPECT_EQ(r.error().messages.back(), c.message) << c.label;
    }
    // The zstd reader's own words follow ours.
    auto zstd = first_entry(build_zip({RawEntry{.name = "a", .data = text, .method = 93, .compressed = "junk"}}));
    ASSERT_FALSE(zstd);
    EXPECT_TRUE(zstd.error().message().starts_with("zip entry a holds damaged Zstandard data: "))
        << zstd.error().message();
}

TEST(ZipReader, RefusesExpansionPastTheLimits) {
    // 64 MiB of zeros in some 64 KiB of Deflate data.
    const std::string zeros(64 << 20, '\0');
    const std::string bomb = build_zip({RawEntry{.name = "bomb", .data = zeros}});
    // Makes sure the archive really is small: 67108864 bytes from fewer than 204800 is an
    // expansion of more than 300 times.
    ASSERT_LT(bomb.size(), 200u << 10);

    // The total is set far above the 64 MiB, so only the limit for one entry can refuse it.
    auto over_entry = first_entry(bomb, ZipLimits{.entry = 1 << 20, .total = 1 << 30});
    ASSERT_FALSE(over_entry);
    EXPECT_EQ(over_entry.error().message(),
              "zip entry bomb would expand to 67108864 bytes, past the limit of 1048576 bytes");

    // Declaring a small size does not help: inflation stops at the declared size.
    const std::string liar = build_zip({RawEntry{.name = "bomb", .data = zeros, .declared_size = 1000}});
    // The declared 1000 bytes pass both limits, so the refusal has to come from inflating the
    // data.
    auto lied = first_entry(liar, ZipLimits{.entry = 1 << 20, .total = 1 << 30});
    ASSERT_FALSE(lied);
    EXPECT_EQ(lied.error().message(), "zip entry bomb does not match its declared size of 1000 bytes");

    // Sizes that Deflate or Zstandard could never reach from so few bytes are
    // refused before any allocation, even below the limits.
    for (const std::uint16_t method : {std::uint16_t{8}, std::uint16_t{93}}) {
        auto impossible = first_entry(
            build_zip({RawEntry{.name = "tiny", .data = "abc", .method = method, .declared_size = 1u << 27}}));
        ASSERT_FALSE(impossible);
        EXPECT_EQ(impossible.error().message(), "zip entry tiny does not match its declared size of 134217728 bytes");
    }

    // The default limits: a declared size past 256 MiB never gets allocated.
    const std::string declared_3g =
        build_zip({RawEntry{.name = "h", .data = "abc", .declared_size = 3ull << 30, .zip64 = true}});
    auto refused = first_entry(declared_3g);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "zip entry h would expand to 3221225472 bytes, past the limit of 268435456 bytes");

    // The total counts every entry read.
    const std::string pair = build_zip({RawEntry{.name = "one", .data = std::string(600, 'a')},
                                        RawEntry{.name = "two", .data = std::string(600, 'b')}});
    // Each entry of 600 bytes is below the limit of 1000, but both together make 1200. The two
    // reads must use the same reader, because the sum is kept across its reads.
    auto reader = ZipReader::open(pair, ZipLimits{.entry = 1000, .total = 1000});
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->read(reader->entries()[0]));
    auto second = reader->read(reader->entries()[1]);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), "zip archive would expand past the limit of 1000 bytes");
}

TEST(ZipReader, FileSourceSeesTheSameDirectoryAsMemory) {
    // A directory larger than the 8 KiB buffer, with records crossing its edges.
    std::vector<RawEntry> entries;
    // Names grow from 9 to 60 bytes, so with the 46 fixed bytes the records differ in length and
    // do not line up with the buffer. Together they come to about 24 KB, roughly three buffers.
    for (int i = 0; i < 300; ++i)
        entries.push_back(
            RawEntry{.name = "folder/" + std::string(i % 50 + 1, 'n') + std::to_string(i), .data = std::to_string(i)});
    // The long comment moves the end record 3000 bytes away from the end of the file, so it has to
    // be searched for.
    const std::string archive = build_zip(entries, ArchiveOptions{.comment = std::string(3000, 'c')});
    const auto path = std::filesystem::temp_directory_path() / ("vantorel-zip-" + std::to_string(::getpid()) + ".zip");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(path, std::ios::binary) << archive;

    MemoryZipSource memory(archive);
    auto from_memory = read_zip_directory(memory);
    auto file = FileZipSource::open(path);
    ASSERT_TRUE(file);
    auto from_file = read_zip_directory(**file);
    // Removed before the results are checked, so a failed check there leaves no file behind. The
    // now unused path also serves for the missing file below.
    std::filesystem::remove(path);
    ASSERT_TRUE(from_memory);
    ASSERT_TRUE(from_file) << from_file.error().to_string();
    ASSERT_EQ(from_file->size(), 300u);
    for (std::size_t i = 0; i < 300; ++i) {
        EXPECT_EQ((*from_file)[i].name, (*from_memory)[i].name);
        EXPECT_EQ((*from_file)[i].local_header_offset, (*from_memory)[i].local_header_offset);
    }

    auto missing = FileZipSource::open(path);
    ASSERT_FALSE(missing);
    // The text is the system's own for a path that does not exist.
    EXPECT_EQ(missing.error().message(), "No such file or directory");
}

}  // namespace
}  // namespace vantorel
