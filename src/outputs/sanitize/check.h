#pragma once
// The last step of sanitizing: the cleaned package, read back from its
// serialised bytes, is examined once more for the identifying data that the
// cleaning steps remove.

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "office/package/package.h"
#include "outputs/sanitize/sanitize.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// Tracked-change element names; the final check refuses the same ones.
inline constexpr std::array<std::string_view, 16> kRevisionNames = {
    "w:ins",        "w:del",           "w:moveFrom",        "w:moveTo",        "w:rPrChange",
    "w:pPrChange",  "w:sectPrChange",  "w:tblPrChange",     "w:tblPrExChange", "w:trPrChange",
    "w:tcPrChange", "w:tblGridChange", "w:numberingChange", "w:cellIns",       "w:cellDel",
    "w:cellMerge"};

// What remains: package-level findings first, then each "word/" XML part's
// findings in ascending byte order, each ending in " in {part}". Fails with
// the error of a part that cannot be read.
Result<std::vector<std::string>> remaining_identifying_data(const Package& package, const SanitizeOptions& options);

// Adds the findings of the element and of its descendants to the set.
void find_identifying_markup(const XmlElement& element, const SanitizeOptions& options,
                             std::set<std::string>& findings);

// The refusal of a package read back from what was written that still
// holds identifying data: "the sanitized document still contains
// identifying data, so nothing was written:" and the list. Errors: those of
// remaining_identifying_data.
Status check_read_back(const Package& read_back, const SanitizeOptions& options);

// Serialises the package, reads it back and checks it; the package read
// back and the bytes it was read from, or the refusal listing what remains.
// Every entry is dated 1980-01-01 00:00.
Result<SanitizedPackage> final_check(const Package& package, SanitizeReport report, const SanitizeOptions& options);

}  // namespace vantorel
