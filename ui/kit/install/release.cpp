/*
 * Turns the update feed's JSON into a checked ReleaseRecord and holds that record against the
 * release key and a package on disk. Later steps lean on the form checks made while parsing: the
 * signature is decoded without another look at its digits, and the digest is compared as plain
 * text. The signature check covers the record alone and the package check covers the file alone,
 * so a caller needs both, the signature first, before the record's size and digest mean anything.
 * No state is kept between calls, and failures come back as values.
 */
#include "ui/kit/install/release.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/json/json.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Upper-case digits are refused because the record's digest is later compared as text with the
// lower-case output of sha256_file.
bool is_lower_hex(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Expects text that is_lower_hex has accepted: an odd last digit is dropped and a pair that does
// not parse raises no error. "0aff" gives the bytes 10 and 255.
std::vector<unsigned char> hex_bytes(std::string_view hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned value = 0;
        std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

// A file name the package may have on the feed and on disk: letters,
// digits, ".", "-" and "_", not starting with ".".
bool is_plain_file_name(std::string_view name) {
    // front() is reached only for a name that is not empty. With slashes outside the set and a
    // leading dot refused, the name can be neither a path nor "..".
    return !name.empty() && name.size() <= 200 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
           });
}

}  // namespace

std::optional<std::vector<std::uint64_t>> version_numbers(std::string_view version) {
    std::vector<std::uint64_t> numbers;
    // For the last part find gives npos, and substr then takes all that is left. "1.20.3" gives 1,
    // 20 and 3; "1." and "1..3" fail on their empty part.
    while (true) {
        const std::size_t dot = version.find('.');
        const std::string_view part = version.substr(0, dot);
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        // Nine digits at most keep the number far below the 64-bit limit, and the test of end
        // refuses a part with a tail, such as "3-beta".
        if (part.empty() || part.size() > 9 || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        numbers.push_back(number);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    if (numbers.size() > 4) return std::nullopt;
    return numbers;
}

Result<ReleaseRecord> parse_release_record(std::string_view text) {
    Result<json::Value> parsed = json::parse(text);
    if (!parsed) return fail(std::move(parsed.error()).context("the feed's release record is not JSON"));
    if (parsed->kind != json::Kind::Object) return fail("the feed's release record is not an object");
    ReleaseRecord record;
    std::set<std::string> seen;
    for (const json::Member& member : parsed->members) {
        // Unknown keys go into the set as well, so a repeated one is refused too. Without this the
        // later of two values would silently replace the first.
        if (!seen.insert(member.key).second) return fail(fmt::format("the release record names {} twice", member.key));
        const json::Value& value = member.value;
        std::string* field = member.key == "version"     ? &record.version
                             : member.key == "file"      ? &record.file
                             : member.key == "sha256"    ? &record.sha256
                             : member.key == "signature" ? &record.signature
                                                         : nullptr;
        // A key that is neither one of the four texts nor "size" passes both branches and is
        // ignored.
        if (field) {
            if (value.kind != json::Kind::String)
                return fail(fmt::format("the release's {} is not a text", member.key));
            *field = value.text;
        } else if (member.key == "size") {
            if (value.kind != json::Kind::Unsigned) return fail("the release's size is not a number");
            record.size = value.unsigned_number;
        }
    }
    // Presence is judged by the keys seen, not by the field's content: an empty "file" passes here
    // and is refused by the name check below.
    for (const char* name : {"version", "file", "size", "sha256", "signature"})
        if (!seen.contains(name)) return fail(fmt::format("the release record has no {}", name));
    if (!version_numbers(record.version))
        return fail(fmt::format("the release's version {} is not a version number", record.version));
    if (!is_plain_file_name(record.file))
        return fail(fmt::format("the release's file {} is not a plain file name", record.file));
    if (record.size == 0 || record.size > kMaxUpdateBytes)
        return fail(fmt::format("the release's size {} is not between 1 and {} bytes", record.size, kMaxUpdateBytes));
    // A SHA-256 is 32 bytes and an Ed25519 signature 64, at two digits a byte.
    if (!is_lower_hex(record.sha256, 64)) return fail("the release's sha256 is not 64 hexadecimal digits");
    if (!is_lower_hex(record.signature, 128)) return fail("the release's signature is not 128 hexadecimal digits");
    return record;
}

// Must stay the same byte for byte, the order of the lines and the last line break included, or
// signatures already made no longer verify. The fields of a parsed record cannot hold a line
// break, so no value can pass for a further line.
std::string signed_release_text(const ReleaseRecord& record) {
    return fmt::format("vantorel-release\nversion {}\nfile {}\nsize {}\nsha256 {}\n", record.version, record.file,
                       record.size, record.sha256);
}

Result<std::array<unsigned char, 32>> parse_release_key(std::string_view hex) {
    std::string lower(hex);
    // A key may be written in upper case, unlike the record's hex fields, so it is folded before
    // the check.
    for (char& c : lower)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!is_lower_hex(lower, 64)) return fail("the release key is not 64 hexadecimal digits");
    std::array<unsigned char, 32> key{};
    const std::vector<unsigned char> bytes = hex_bytes(lower);
    // The length check above makes this exactly 32 bytes; the copy itself has no bound.
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

Status verify_release_signature(const ReleaseRecord& record, const std::array<unsigned char, 32>& key) {
    std::unique_ptr<EVP_PKEY, PkeyFree> public_key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    std::unique_ptr<EVP_MD_CTX, MdFree> context(EVP_MD_CTX_new());
    if (!public_key || !context) return fail("cannot check the release's signature");
    const std::string text = signed_release_text(record);
    const std::vector<unsigned char> signature = hex_bytes(record.signature);
    // Ed25519 does its own hashing, so no digest is named and the whole text goes into a single
    // call. Both calls return 1 only on success, and since failures may be 0 or negative, the test
    // is against 1.
    const bool verified = EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, public_key.get()) == 1 &&
                          EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                                           reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    if (!verified) return fail("the release's signature does not match the release key");
    return {};
}

Result<std::string> sha256_file(const fs::path& file) {
    const auto cannot_read = [&](int error) {
        return fail(Error(std::strerror(error)).context(fmt::format("cannot read {}", display_path(file))));
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot_read(errno);
    std::unique_ptr<EVP_MD_CTX, MdFree> context(EVP_MD_CTX_new());
    // Turns false when an OpenSSL step fails; the loop then ends, the file is still closed, and
    // the failure is reported at the end.
    bool hashing = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    std::vector<char> buffer(1 << 16);
    int read_error = 0;
    while (hashing) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // Kept at once, since close may change errno.
        if (got < 0) read_error = errno;
        if (got <= 0) break;
        hashing = EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) == 1;
    }
    ::close(fd);
    // Has to come before the digest is finished: hashing is still true after a read error, and the
    // hash of half a file would pass as that of the whole.
    if (read_error) return cannot_read(read_error);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!hashing || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return fail("cannot compute a SHA-256");
    std::string hex;
    // Two digits for each byte, so 10 becomes "0a" and the text has 64 characters.
    for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

Status verify_release_package(const ReleaseRecord& record, const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return fail(Error(error.message()).context(fmt::format("cannot read {}", display_path(file))));
    // The size turns away a cut-off or overlong file before its whole content is read for the
    // digest.
    if (size != record.size)
        return fail(fmt::format("the update is {} bytes, not the {} its release names", size, record.size));
    Result<std::string> digest = sha256_file(file);
    if (!digest) return std::unexpected(digest.error());
    if (*digest != record.sha256) return fail("the update's SHA-256 does not match its release");
    return {};
}

}  // namespace vantorel
