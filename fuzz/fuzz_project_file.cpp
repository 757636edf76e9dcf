// Arbitrary bytes as a project file, opened as the program opens one; a
// project that opens must store, open again unchanged and store to the same
// bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "records/project/project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantorel::fuzz::check;
    static const vantorel::fuzz::ScratchDir scratch;
    const std::filesystem::path path = scratch.path() / "matter.vantorel";
    vantorel::fuzz::put_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
    auto project = vantorel::load_project(path);
    if (!project) {
        check(!project.error().messages.empty());
        return 0;
    }
    const std::string written = vantorel::write_project_json(*project);
    vantorel::fuzz::put_file(path, written);
    auto again = vantorel::load_project(path);
    check(again.has_value());
    check(*again == *project);
    check(vantorel::write_project_json(*again) == written);
    return 0;
}
