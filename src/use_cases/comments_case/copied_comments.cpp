/*
 * Removes from a list of placed Word comments those that repeat stored text comments. The work
 * runs in three passes: signatures decide which comments to keep, the kept ones get new positions,
 * and the list is then compacted in place. The passes share indexes into the original list, so
 * flags, positions and reply_to must all refer to the same order until compaction.
 */
#include "use_cases/comments_case/copied_comments.h"

#include <algorithm>

#include "outputs/comment_export/export.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

bool matches_signature(const PlacedComment& comment, const std::vector<CommentSignature>& signatures) {
    // Trimmed once here, outside the search; the view stays good because the comment outlives the
    // call.
    const std::string_view text = trim_whitespace_view(comment.text);
    return std::any_of(signatures.begin(), signatures.end(), [&](const CommentSignature& signature) {
        return signature.first == comment.author && trim_whitespace_view(signature.second) == text;
    });
}

}  // namespace

std::vector<PlacedComment> drop_copied_word_comments(std::vector<PlacedComment> placed,
                                                     const std::vector<TextComment>& comments) {
    const std::vector<CommentSignature> signatures = text_comment_signatures(comments);
    if (signatures.empty()) return placed;
    const std::vector<bool> kept = flag_unmatched_comments(placed, signatures);
    // A comment goes only when it or its parent matches: all kept means no match.
    if (std::all_of(kept.begin(), kept.end(), [](bool keep) { return keep; })) return placed;
    drop_matched_comments(placed, kept);
    return placed;
}

std::vector<CommentSignature> text_comment_signatures(const std::vector<TextComment>& comments) {
    std::vector<CommentSignature> signatures;
    signatures.reserve(comments.size());
    for (const TextComment& comment : comments) signatures.emplace_back(comment.author, word_comment_text(comment));
    return signatures;
}

std::vector<bool> flag_unmatched_comments(const std::vector<PlacedComment>& placed,
                                          const std::vector<CommentSignature>& signatures) {
    // Matches are worked out for the whole list first, because a reply may stand before its
    // parent. Only direct parents count: if 0 matches, 1 replies to 0 and 2 replies to 1, the
    // flags are false, false, true, and 2 stays without a parent.
    std::vector<bool> matched(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) matched[i] = matches_signature(placed[i], signatures);
    std::vector<bool> kept(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const std::optional<std::size_t> parent = placed[i].reply_to;
        // A parent index outside the list counts as unmatched, so it neither drops the reply nor
        // reads past the end.
        kept[i] = !matched[i] && !(parent && *parent < placed.size() && matched[*parent]);
    }
    return kept;
}

void drop_matched_comments(std::vector<PlacedComment>& placed, const std::vector<bool>& kept) {
    // Indexed by old position: flags true, false, true give 0, none, 1. A comment beyond the end
    // of the flags gets no position and is dropped.
    std::vector<std::optional<std::size_t>> positions(placed.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (i < kept.size() && kept[i]) positions[i] = next++;
    keep_flagged_comments(placed, positions);
}

void keep_flagged_comments(std::vector<PlacedComment>& placed,
                           const std::vector<std::optional<std::size_t>>& positions) {
    // Never passes i, so a move overwrites only a slot already handled.
    std::size_t out = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (i >= positions.size() || !positions[i]) continue;
        PlacedComment& comment = placed[i];
        // reply_to still holds an old index here, so it is looked up in positions whether or not
        // the parent has already moved.
        if (comment.reply_to)
            comment.reply_to = *comment.reply_to < positions.size() ? positions[*comment.reply_to] : std::nullopt;
        if (out != i) placed[out] = std::move(comment);
        ++out;
    }
    placed.resize(out);
}

}  // namespace vantorel
