#pragma once
// Slide text as preview blocks: the empty slide paragraph, blocks that carry
// one change mark throughout, slide and notes stories, story names, and the
// change summary counted from finished stories.

#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "engine/pptx/slides.h"
#include "engine/redline/state.h"

namespace vantorel {

// A paragraph with no runs and default formatting; titles get the style
// "Heading2", bulleted paragraphs has_numbering.
DisplayParagraph slide_paragraph_format(bool is_title, bool bulleted);

// Every cell paragraph carries the mark; the row too, the cells do not.
DisplayRow slide_row_preview(const SlideTableRow& row, RevisionMark mark);

// At most `limit` characters (at least 1): a longer text keeps limit - 1
// characters and gets "…".
std::string truncate_chars(std::string_view text, std::size_t limit);

// "{lead}{suffix}{ (hidden)}: {title cut to 80}" or without the title part.
std::string slide_story_name(const Slide& slide, std::string_view lead, std::string_view suffix);

// Appends "Notes of {label, first character lower-cased}" unless `blocks` is empty.
void push_notes_story(std::vector<Story>& stories, std::string_view label, std::vector<DisplayBlock> blocks);

// A slide shown whole with one mark: its story and, with notes, its notes story.
void push_whole_slide_stories(std::vector<Story>& stories, const Slide& slide, std::string name, RevisionMark mark);

// A paragraph only one side has: one run of its whole text with the mark.
DisplayParagraph paragraph_preview_block(const SlideParagraph& paragraph, RevisionMark mark);

std::vector<DisplayBlock> marked_blocks(const std::vector<SlideParagraph>& paragraphs, RevisionMark mark);
std::vector<DisplayBlock> inserted_blocks(const std::vector<SlideParagraph>& paragraphs);
std::vector<DisplayBlock> deleted_blocks(const std::vector<SlideParagraph>& paragraphs);

std::vector<DisplayCell> marked_cells(const std::vector<SlideCell>& cells, RevisionMark mark);
std::vector<DisplayRow> marked_rows(const std::vector<SlideTableRow>& rows, RevisionMark mark);

// A slide table block: the rows with empty grid and default margins.
DisplayTable slide_table_block(std::vector<DisplayRow> rows);

// One listed change per marked (or formatting-changed) run, one move per
// story holding moved-to text.
RedlineSummary presentation_summary(const std::vector<Story>& stories);

// Appends the text to the runs, joining the last run when it has the same
// mark and formatting.
void add_run_text(std::vector<DisplayRun>& runs, std::string_view text, RevisionMark mark, bool formatting_changed);

}  // namespace vantorel
