#pragma once
// version_comparison: two versions of one project document compared through
// the pipeline, with the review the desktop program keeps of that pair, for
// the issues, their links and the key-changes memo.

#include <cstddef>

#include "records/project/project.h"
#include "records/review/compared_versions.h"
#include "support/base/result.h"

namespace vantorel {

// Compares version `from` with version `to` of the document (author
// the default author, now, formatting tracked) and finds its stored review. Errors:
// "could not open {path}" above the package error, those of telling the
// kinds apart, of the comparison and of reading the redline back.
Result<VersionComparison> open_comparison(const Project& project, std::size_t document, std::size_t from,
                                          std::size_t to);

}  // namespace vantorel
