#pragma once
// One header or footer story of each document (either may be missing)
// redlined into one part of the redline package.

#include <optional>
#include <string>
#include <string_view>

#include "engine/compare/context.h"
#include "office/package/package.h"
#include "support/base/result.h"

namespace vantorel {

// Stores the redlined story under target_part with its relationships and
// content types, and advances the context's summary and counters. Errors:
// "original story {}" / "revised story {}" above a read error, relationship
// keys, opening or committing the importer.
Status redline_header_footer(RedlineContext& context, Package& redline_package,
                             const std::optional<std::string>& original_part,
                             const std::optional<std::string>& revised_part, std::string_view target_part);

}  // namespace vantorel
