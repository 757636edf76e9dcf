#include "project/file_context.h"

#include <fmt/format.h>

namespace vantorel {
namespace {

// Length of the well-formed UTF-8 sequence at bytes[i], or 0.
std::size_t utf8_sequence(std::string_view bytes, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() - i < length || at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string display_path(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8_sequence(bytes, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

Result<std::string> path_read_context(Result<std::string> read, const std::filesystem::path& path) {
    return with_context(std::move(read), fmt::format("cannot read {}", display_path(path)));
}

Status write_context(Status written, const std::filesystem::path& path) {
    return with_context(std::move(written), fmt::format("cannot write {}", display_path(path)));
}

std::optional<Error> writing_context(std::optional<Error> error, const std::filesystem::path& path) {
    if (!error) return std::nullopt;
    return std::move(*error).context(fmt::format("writing {}", display_path(path)));
}

}  // namespace vantorel
