// Any bytes through the package reader; whatever reads must write back and
// read again with the same parts ("[Content_Types].xml" moved to the front).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "office/package/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto package = vantorel::read_package(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!package) return 0;
    auto bytes = vantorel::package_bytes(*package);
    if (!bytes) std::abort();
    auto again = vantorel::read_package(*bytes);
    if (!again) std::abort();
    std::vector<vantorel::Part> expected;
    for (int types_pass = 1; types_pass >= 0; --types_pass)
        for (const vantorel::Part& part : package->parts)
            if ((part.name == "[Content_Types].xml") == (types_pass == 1)) expected.push_back(part);
    if (again->parts != expected) std::abort();
    return 0;
}
