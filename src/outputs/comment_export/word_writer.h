#pragma once
// Writes comments into a Word package in memory as real Word comments: each
// becomes a "w:comment" of the comments part, and its range is marked in the
// paragraph that carries it with a range start, a range end and a reference
// run. A range that begins or ends inside a run cuts the run in two so that
// the markers stand exactly at the words, whatever else the run holds. Comments already in the
// document stay; the new ones take ids above theirs.
//
// Paragraphs are numbered from 0 as comment_story_blocks visits them, which
// is the order in which the preview lists them (preview_paragraphs), so a
// paragraph index of the comment store names the same w:p here.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/paragraphs.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

struct NewWordComment {
    std::string text;    // each line feed starts a paragraph of the comment
    std::string author;  // blank: the default author of the write
    std::size_t paragraph = 0;
    std::size_t start = 0;  // bytes of the paragraph's text, all runs counted;
    std::size_t end = 0;    // start not below end: the whole paragraph
};

struct WordCommentsWritten {
    std::size_t count = 0;
    // Input positions of the comments whose paragraph the document does not
    // have, ascending; they are not written.
    std::vector<std::size_t> not_placed;
};

// The state shared by the paragraph editor across one walk of the stories.
struct CommentWriteState {
    std::span<const NewWordComment> comments;
    std::map<std::size_t, std::vector<std::size_t>> by_paragraph;  // input positions, in input order
    std::map<std::size_t, std::uint64_t> ids;                      // input position -> id given
    std::uint64_t next_id = 0;
};

// Writes the comments with the date text in every "w:date". Characters XML
// 1.0 does not allow (controls other than tab, line feed and carriage
// return, U+FFFE, U+FFFF) are left out of the texts and authors written.
// Errors: those of reading the package's relationships and its comments
// part, of the story walk and of adding the content type; the package is
// left as it was except after a failure of the last.
Result<WordCommentsWritten> write_word_comments(Package& package, std::span<const NewWordComment> comments,
                                                std::string_view default_author, std::string_view date);

// The paragraph editor: places the comments of paragraph `index`, cutting
// runs at their edges. True when it changed the paragraph.
bool insert_comments(CommentWriteState& state, std::size_t index, XmlElement& paragraph, const StoryContext& context);

// 1 + the highest numeric "w:id" of the "w:comment" children; 0 when none.
std::uint64_t next_comment_id(std::span<const XmlNode> children);

// The first character of each word, upper-cased.
std::string comment_initials(std::string_view author);

// The text with every character XML 1.0 forbids left out (bytes that are
// not UTF-8 become U+FFFD).
std::string xml_char_text(std::string_view text);

}  // namespace vantorel
