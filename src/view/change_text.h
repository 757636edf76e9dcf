#pragma once
// The short text that names a change, the whole text of a paragraph or table
// row, and the excerpt of a paragraph in which only one of its several
// changes stays marked.

#include <string>
#include <vector>

#include "preview/model.h"
#include "view/changes.h"

namespace vantorel {

// Runs start..end of the part, or "¶" / "(paragraph formatting)" when those
// hold nothing but white space; the whole block's text for a change without
// a part. The part must lie within the paragraph's runs.
std::string change_text(const BlockChange& change);

// A paragraph's runs concatenated, or a row's cell texts joined by tabs.
std::string change_text_with_tab(const ChangeTarget& target);

// Appends the text of the blocks: paragraphs separated by one line feed,
// nested tables continuing the same sequence.
void blocks_text(const std::vector<PreviewBlock>& blocks, std::string& text);

// A copy of the paragraph as the one part sees it: runs of the part keep
// their marks; removed text outside it is cut out (positions shift left);
// other runs read as plain revised text.
PreviewParagraph change_excerpt(const PreviewParagraph& paragraph, const ChangePart& part);

}  // namespace vantorel
