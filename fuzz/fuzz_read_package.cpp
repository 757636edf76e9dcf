// Any bytes through the package reader; whatever reads must write back and
// read again with the same parts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "package/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto package = vantorel::read_package(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!package) return 0;
    auto bytes = vantorel::package_bytes(*package);
    if (!bytes) std::abort();
    auto again = vantorel::read_package(*bytes);
    if (!again || again->parts != package->parts) std::abort();
    return 0;
}
