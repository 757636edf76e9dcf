#pragma once
// A release as the update feed announces it, and the checks an update
// passes before it is kept and again before it is installed: the feed's
// record signed with the release key (Ed25519, whose public half is a build
// setting), and the package's size and SHA-256 as the signed record names
// them.
//
// The feed's record, release.json beside the packages:
//   {"version": "0.22.0", "file": "vantorel-0.22.0-linux-x64.zip",
//    "size": 1234, "sha256": "<64 hex digits>", "signature": "<128 hex digits>"}
// The signature covers the text
//   "vantorel-release\nversion {}\nfile {}\nsize {}\nsha256 {}\n".

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

// No package may be larger: the program, its window library and the shell
// extension together are a few tens of MB.
inline constexpr std::uint64_t kMaxUpdateBytes = std::uint64_t{512} << 20;
// The feed's record is a few hundred bytes.
inline constexpr std::uint64_t kMaxReleaseRecordBytes = 64 << 10;

struct ReleaseRecord {
    std::string version;
    std::string file;
    std::uint64_t size = 0;
    std::string sha256;     // lower-case hex
    std::string signature;  // lower-case hex

    bool operator==(const ReleaseRecord&) const = default;
};

// The record read from the feed's text: every field present and well formed
// (a version of numbers, a plain file name, a size within kMaxUpdateBytes,
// hex digests of the right length).
Result<ReleaseRecord> parse_release_record(std::string_view text);

// The text the signature covers.
std::string signed_release_text(const ReleaseRecord& record);

// The public key of a build setting: 64 hex digits.
Result<std::array<unsigned char, 32>> parse_release_key(std::string_view hex);

// Succeeds when the record's signature verifies with the key.
Status verify_release_signature(const ReleaseRecord& record, const std::array<unsigned char, 32>& key);

// The file's SHA-256 in lower-case hex.
Result<std::string> sha256_file(const std::filesystem::path& file);

// Succeeds when the file has the record's size and SHA-256.
Status verify_release_package(const ReleaseRecord& record, const std::filesystem::path& file);

// The numbers of a version text "N.N.N" (one to four numbers); none for
// anything else.
std::optional<std::vector<std::uint64_t>> version_numbers(std::string_view version);

}  // namespace vantorel
