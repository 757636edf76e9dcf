#pragma once
// The package's relationships and content types, judged by what the
// sanitizer knows of them.

#include "support/base/result.h"

namespace vantorel {

struct SanitizeRun;

// Removes relationships of unknown kinds that their source does not refer
// to (naming those it does), relationships that only an id brings to a
// reader when nothing refers to them, what a relationship part holds
// besides relationships, and then the parts nothing reaches any more.
Status judge_relationships(SanitizeRun& run);

// Gives relationship ids that are not of Word's kind ("rId7") new ones,
// with every reference to them in their source part.
Status renumber_relationship_ids(SanitizeRun& run);

// Removes the content types of extensions no part has and of parts the
// package does not have, and what the part holds besides content types.
Status clean_content_types(SanitizeRun& run);

}  // namespace vantorel
