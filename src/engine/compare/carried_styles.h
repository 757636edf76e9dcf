#pragma once
// The styles the redline's content names, made present in its styles part:
// content carried from the original (deleted paragraphs, runs and tables)
// names the original's styles, which the revised document may lack.

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "support/xml/xml.h"

namespace vantorel {

// Adds to the redline's styles part (the revised document's) a copy of every
// style that the redline's main part `document` names (paragraph, run and
// table styles) and that only the original's styles part defines, with the
// styles those are based on, link to or are followed by. Nothing is written
// when nothing is missing, or when either document has no styles part.
void carry_original_styles(Package& redline, const XmlElement& document, const Package& original,
                           const PackageInfo& original_info, const PackageInfo& revised_info);

}  // namespace vantorel
