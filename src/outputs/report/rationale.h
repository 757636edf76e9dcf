#pragma once
// The section of grouped changes with the reviewer's rationale, the
// rationale block it ends each group with, and the annotation lines drawn
// above a change in the redline (number, reviewed mark, group, tags, note).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "outputs/report/inputs.h"
#include "outputs/report/page.h"
#include "records/review/review.h"

namespace vantorel {

// Each group holding changes with its changes, each linked to its place, then
// its rationale. Draws nothing when no group holds a change.
void render_change_groups(ReportWriter& writer, const DisplayDocument& preview, const Review& review,
                          const std::vector<ChangePosition>& positions);

// "Rationale" and the text beside a bar in the colour (0067C0 without one);
// nothing for a blank text.
void render_rationale(ReportWriter& writer, const std::string& text, std::optional<TagColour> colour);

// The review's group for the entry, or none.
const GroupEntry* entry_group(const Review& review, const ChangeEntry& entry);

// The annotation lines of one change; `number_label` asks for "Change {n}"
// first, for a paragraph or row holding several changes.
void render_change_header(ReportWriter& writer, const Review& review, const ChangeEntry& entry, const GroupEntry* group,
                          bool number_label, std::size_t change_index);

}  // namespace vantorel
