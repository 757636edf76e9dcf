// Arbitrary bytes as a comment file through the loader the program uses;
// whatever loads must write, load back to the same comments and write to
// the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "records/comment_store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantorel::fuzz::check;
    auto file = vantorel::load_comment_file(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!file) {
        check(!file.error().messages.empty());
        return 0;
    }
    const std::string written = vantorel::comment_file_text(*file, "document.docx", "2024-03-01T12:00:00Z");
    auto again = vantorel::load_comment_file(written);
    check(again.has_value());
    check(*again == *file);
    check(vantorel::comment_file_text(*again, "document.docx", "2024-03-01T12:00:00Z") == written);
    return 0;
}
