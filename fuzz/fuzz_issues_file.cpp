// Arbitrary bytes as a project's issues file, loaded with its defaults and
// repairs; a list that loads must save, load back unchanged and save to the
// same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "records/issues/issues_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantorel::fuzz::check;
    static const vantorel::fuzz::ScratchDir scratch;
    const std::filesystem::path path = scratch.path() / "issues.json";
    vantorel::fuzz::put_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
    auto list = vantorel::load_issues(path);
    if (!list) {
        check(!list.error().messages.empty());
        return 0;
    }
    const std::string written = vantorel::issues_to_json(*list);
    vantorel::fuzz::put_file(path, written);
    auto again = vantorel::load_issues(path);
    check(again.has_value());
    // Statuses whose names are all blank leave a list with none, which saves
    // as an empty array, and an empty array reads as the default statuses.
    if (list->statuses.empty()) {
        check(again->statuses == vantorel::default_statuses());
        again->statuses.clear();
    }
    check(*again == *list);
    check(vantorel::issues_to_json(*again) == written);
    return 0;
}
