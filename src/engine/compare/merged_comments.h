#pragma once
// Word comments of the original document in the redline: the comments the
// revised document no longer has get fresh ids before the body is written,
// and afterwards those whose reference mark reached the redline body are
// appended to the redline's comments part with their extended data.

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/redline/state.h"
#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// (author, text with white space collapsed).
using CommentContentKey = std::pair<std::string, std::string>;

struct CommentMarkerFlags {
    bool start = false;
    bool end = false;
    bool reference = false;
};

using CommentIdSet = std::set<std::string, std::less<>>;
using CommentMarkerMap = std::unordered_map<std::string, CommentMarkerFlags, WriterMapHash, std::equal_to<>>;

// Original comment id -> new id, for the original's comments that the
// revised document lacks; `revised_main` is the revised package's main part.
// Never fails: unreadable parts count as absent.
CommentIdMap match_word_comments(const Package& original, const Package& revised, std::string_view revised_main);

CommentContentKey comment_content_key(const XmlElement& comment);

// Tidies the carried comment marks of the document root and appends the
// original comments whose reference is in it. Errors: re-reading the
// original's comments part, adding a relationship or content-type override.
// `redline_main` is the redline's main part, as stored.
Status merge_original_comments(Package& redline, std::string_view redline_main, XmlElement& document_root,
                               const Package& original, const CommentIdMap& comment_ids);

// Whether a comment marker of this element name and "w:id" stays: markers of
// comments outside the set stay, and so does every reference; a range start
// or end of a comment in the set stays only when the tree holds that
// comment's range start, range end and reference. Ids compare as text.
bool keep_comment_marker(std::string_view name, std::string_view id, const CommentIdSet& ids,
                         const CommentMarkerMap& markers);

void scan_comment_markers(const XmlElement& element, const CommentIdSet& new_ids, CommentMarkerMap& flags);
void prune_comment_markers(XmlElement& element, const CommentIdSet& new_ids, const CommentMarkerMap& flags);
void collect_paragraph_ids(const XmlElement& element, std::set<std::string, std::less<>>& ids);
// Removes pictures, embedded objects, drawings and "r:" attributes at every depth.
void strip_relationship_content(XmlElement& element);

}  // namespace vantorel
