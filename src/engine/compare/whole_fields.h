#pragma once
// Fields tracked whole. The word diff may track a change inside a field:
// inside a w:fldSimple, whose empty shell an editor recomputes once the
// change is rejected, or inside a complex field's instruction, which then
// reads as a mix of two codes. A field whose instruction or simple-field
// result changed is written instead as the old field deleted whole and the
// new one inserted whole (a simple field becoming a complex one, which a
// tracked change may hold), so that accepting gives the revised field and
// rejecting the original one.

#include <cstdint>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// Rewrites the changed fields of every paragraph in the nodes (tables and
// other containers included), taking revision ids from next_revision_id.
void track_fields_whole(std::vector<XmlNode>& nodes, std::uint64_t& next_revision_id);

}  // namespace vantorel
