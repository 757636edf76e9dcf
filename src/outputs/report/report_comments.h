#pragma once
// A Word comment drawn as a grey card under the row it is anchored to: its
// author, version, date, resolved state, the words it comments on and its
// text. Replies are indented under the comment they answer.

#include <string>
#include <string_view>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "outputs/report/page.h"

namespace vantorel {

// Draws the card at the writer's cursor, starting pages as needed, and moves
// the cursor below it.
void render_word_comments(ReportWriter& writer, const PlacedComment& comment, bool reply);

}  // namespace vantorel
