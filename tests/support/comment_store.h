#pragma once
// A comment store over a revised body given as preview blocks, with an
// empty comments file, for the tests that add and export comments.

#include <utility>
#include <vector>

#include "records/comment_store/comment_edits.h"
#include "view/helpers.h"

namespace vantorel::test {

inline DocumentComments store_of(std::vector<DisplayBlock> blocks) {
    DocumentComments store;
    store.preview = document({story("Document", StoryKind::Body, std::move(blocks))});
    store.paragraphs = comment_paragraphs(store.preview, CommentSide::Revised);
    store.file = new_comment_file();
    return store;
}

}  // namespace vantorel::test
