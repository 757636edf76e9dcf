/*
 * Orders names the way people read them, so that "Draft 9" comes before "Draft 10". A name is cut
 * into runs of digits and of other text, a key holds those runs with the text in lower case, and
 * two keys are compared run by run. Sorting a list can make each key once and reuse it.
 */
#include "ui/window/compare_window/natural_order.h"

#include <algorithm>

#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// Bytes of multi-byte UTF-8 characters fall outside this range, so they always belong to text
// runs.
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::weak_ordering bytes_order(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Compares digit runs by value without converting them, so a run of any length cannot overflow.
// With leading zeros gone, the longer run is the larger: "10" beats "9" by length. A run of zeros
// becomes empty and counts as 0.
std::weak_ordering digits_order(std::string_view a, std::string_view b) {
    std::string_view va = a;
    std::string_view vb = b;
    while (!va.empty() && va.front() == '0') va.remove_prefix(1);
    while (!vb.empty() && vb.front() == '0') vb.remove_prefix(1);
    if (va.size() != vb.size()) return va.size() < vb.size() ? std::weak_ordering::less : std::weak_ordering::greater;
    if (const std::weak_ordering by_value = bytes_order(va, vb); by_value != 0) return by_value;
    // "7" < "07" < "007": the run with more leading zeros is greater.
    if (a.size() != b.size()) return a.size() < b.size() ? std::weak_ordering::less : std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace

// "Draft 10.docx" gives "Draft ", "10" and ".docx"; empty text gives no runs. The runs are views
// into the text, which must outlive them.
std::vector<NameRun> name_runs(std::string_view text) {
    std::vector<NameRun> runs;
    std::size_t start = 0;
    while (start < text.size()) {
        const bool digits = ascii_digit(text[start]);
        std::size_t end = start + 1;
        while (end < text.size() && ascii_digit(text[end]) == digits) ++end;
        runs.push_back({text.substr(start, end - start), digits});
        start = end;
    }
    return runs;
}

// The key owns its strings, so it does not depend on the text it was made from. The unchanged text
// is kept for the final tie.
NaturalKey natural_key(std::string_view text) {
    NaturalKey key{std::string(text), {}};
    for (const NameRun& run : name_runs(text))
        key.runs.emplace_back(run.digits ? std::string(run.text) : unicode_lower(run.text), run.digits);
    return key;
}

std::weak_ordering natural_key_order(const NaturalKey& a, const NaturalKey& b) {
    const std::size_t shared = std::min(a.runs.size(), b.runs.size());
    for (std::size_t i = 0; i < shared; ++i) {
        const auto& [ta, da] = a.runs[i];
        const auto& [tb, db] = b.runs[i];
        // Values are compared only when both runs are digits; a digit run against a text run goes
        // by bytes.
        const std::weak_ordering order = da && db ? digits_order(ta, tb) : bytes_order(ta, tb);
        if (order != 0) return order;
    }
    // With all shared runs equal, the name with fewer runs comes first. With equal counts the
    // original bytes decide, so "Draft" comes before "draft" and only identical names are
    // equivalent.
    if (a.runs.size() == b.runs.size()) return bytes_order(a.text, b.text);
    return a.runs.size() < b.runs.size() ? std::weak_ordering::less : std::weak_ordering::greater;
}

std::weak_ordering natural_name_order(std::string_view a, std::string_view b) {
    return natural_key_order(natural_key(a), natural_key(b));
}

}  // namespace vantorel
