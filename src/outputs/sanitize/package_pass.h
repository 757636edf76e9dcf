#pragma once
// The pass over every part of the document (sanitize_package): authors,
// people, ids, fields and comment references.

#include "office/package/package.h"
#include "outputs/sanitize/sanitize.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// A package cleaned and what was done to it, before it is serialised and
// checked (final_check).
struct CleanedPackage {
    Package package;
    SanitizeReport report;
};

// Every step of sanitize_package but the final check, on a copy of the
// package. Errors: those of sanitize_package's steps.
Result<CleanedPackage> clean_package(const Package& package, const SanitizeOptions& options);

// Removes the comment ranges and references below the element; a run that
// holds only a reference (and its properties) goes whole.
void remove_comment_references(XmlElement& element);

}  // namespace vantorel
