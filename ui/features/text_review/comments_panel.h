#pragma once
// What the comments panel and the comments bar show, as models built afresh
// from the text review on every redraw: the new-comment card on selected
// words, or the card of the current comment; and the bar over the rows that
// sums the comments up. The widgets only apply them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/text_comments/comment_file.h"
#include "ui/window/comment_stores/text_review.h"

namespace vantorel {

struct ComparisonView;

// A tag chip: "new-comment-tag" or "comment-tag" with the tag's position in
// the file's tag list.
struct CommentTagChip {
    std::string id;
    std::size_t index = 0;
    std::string tag;
    std::optional<TagColour> colour;  // none: the default chip colours
    bool checked = false;
    std::string tooltip;  // the new comment's chips only

    bool operator==(const CommentTagChip&) const = default;
};

struct CommentsPanelModel {
    enum class Kind { NewComment, CurrentComment };
    Kind kind = Kind::NewComment;
    // New comment: "New comment on" and the quoted words. Current comment:
    // "Comment 7 · 2 of 5" and the meta text (" · Ann").
    std::string title;
    std::string detail;
    std::uint32_t comment = 0;  // the current comment's id
    bool resolved = false;
    bool closable = false;  // "comment-close": not while one document is reviewed alone
    std::vector<CommentTagChip> chips;
    // The current comment's replies, oldest first, as the page shows them:
    // "Ann: Agreed".
    std::vector<std::string> replies;

    bool operator==(const CommentsPanelModel&) const = default;
};

inline constexpr std::string_view kCommentPlaceholder = "What should be done about these words?";
inline constexpr std::string_view kReplyPlaceholder = "Reply\u2026 (Enter sends)";
inline constexpr std::string_view kAddCommentTooltip =
    "Add the comment (Ctrl+Enter). With tags and no text it is a highlight.";

// Nothing without a store; the new-comment card while the selection is
// usable; else the current comment's card while the store holds it.
std::optional<CommentsPanelModel> render_comments_panel(const TextReview& review, const ComparisonView* view,
                                                        bool reviewing_alone);

// The bar over the rows: shown with a store and its paragraphs, for a
// document reviewed alone or once there is a comment.
struct CommentsBarModel {
    std::string text;
    bool show_resolved_visible = false;  // "show-resolved"
    bool show_resolved = false;
    bool buttons = false;  // "comments-prev", "comments-next", "copy-brief"
    bool copy_enabled = false;
    // The text in shorter forms, longest first, each of whole sentences:
    // a bar too narrow for the text shows the first that fits, the whole
    // text as its tooltip, rather than a sentence cut in the middle.
    std::vector<std::string> shorter;

    bool operator==(const CommentsBarModel&) const = default;
};

inline constexpr std::string_view kCopyBriefTooltip =
    "Copy the open comments as a brief (each with its clause and words) to paste into a chat with an AI assistant "
    "or a message to a colleague. An assistant connected to Vantorel (vantorel mcp) reads them itself with "
    "list_comments.";

std::optional<CommentsBarModel> comments_bar_model(const TextReview& review);

}  // namespace vantorel
