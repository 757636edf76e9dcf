#pragma once
// Two versions of one project document compared, with the review the desktop
// program keeps of that pair: what issues, their links and the key-changes
// memo read to name a change and to read the reviewer's tags and groups.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "records/review/review.h"

namespace vantorel {

// The opened comparison of two versions of one project document.
struct VersionComparison {
    std::string original;  // the versions' file names
    std::string revised;
    DisplayDocument preview;
    std::vector<std::string> fingerprints;  // one per change, in change order
    std::optional<Review> review;
    std::size_t document = 0;
    std::size_t from = 0;
    std::size_t to = 0;
};

}  // namespace vantorel
