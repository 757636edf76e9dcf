#pragma once
// The metadata of SVG pictures.

#include "outputs/sanitize/run.h"

namespace vantorel {

// Removes the metadata of SVG pictures: editors' elements and attributes of
// other namespaces, RDF metadata and comments.
void clean_svg_pictures(SanitizeRun& run);

}  // namespace vantorel
