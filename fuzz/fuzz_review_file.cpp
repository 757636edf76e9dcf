// Arbitrary bytes as a review file, placed on a fixed list of current
// changes; whatever loads must write, load back to the same review and
// write to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "records/review/review.h"
#include "records/review/review_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantorel::fuzz::check;
    // Two changes share a fingerprint, as repeated wording does.
    static const std::vector<std::string> fingerprints{"f-0", "f-1", "f-1", "f-3"};
    auto loaded = vantorel::load_review(std::string_view(reinterpret_cast<const char*>(data), size), fingerprints);
    if (!loaded) {
        check(!loaded.error().messages.empty());
        return 0;
    }
    const std::string written =
        vantorel::write_review_file(loaded->review, "a.docx", "b.docx", "2024-03-01T12:00:00Z", fingerprints);
    auto again = vantorel::load_review(written, fingerprints);
    check(again.has_value());
    check(again->review == loaded->review);
    check(vantorel::write_review_file(again->review, "a.docx", "b.docx", "2024-03-01T12:00:00Z", fingerprints) ==
          written);
    return 0;
}
