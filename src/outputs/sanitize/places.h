#pragma once
// Names no reader sees, hidden text, links and places that may name a
// person, and the survey of the document that finds them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "office/rels/rels.h"
#include "outputs/sanitize/run.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// "w:author" and "w15:author", wherever they stand: the scrubber replaces
// them and the final check refuses any other value.
bool is_author_attribute(std::string_view name);

// Counts what the run removed or renamed of a kind no reader sees, told in
// one warning.
void count_cleaned(SanitizeRun& run, std::string_view what, std::uint64_t count = 1);

// Reads every part of the document once before the part pass: the names
// fields and links use, the fonts in use, the styles that hide text, and
// so the new names of bookmarks, building blocks and styles.
Status survey_parts(SanitizeRun& run);
// One part's names that no reader sees, its stale text-box copies, and the
// hidden text and kept content it tells (with the survey's findings).
void clean_places(XmlElement& root, std::string_view part_name, SanitizeRun& run);
// Links that may name a person (mail, a user's page, an intranet server).
void tell_personal_links(SanitizeRun& run, std::string_view source, const std::vector<Relationship>& relationships);
// Pictures whose part names are not Word's "imageN" get one, with every
// relationship and content type that names them.
Status rename_media_parts(SanitizeRun& run);
// Customer data (word/customData/) that add-ins keep about the document.
Status remove_customer_data(SanitizeRun& run);

}  // namespace vantorel
