/*
 * Changes one document's comments in memory: a quote becomes an anchor, the anchor and a text
 * become a numbered comment, and later edits look that comment up by id. add_text_comment only
 * reads; append_comment is what stores the anchor it gives. The other edits reach a comment
 * through find_comment, whose pointer leads into file.comments, so it must not be held across an
 * append. They share the CommentFile: next_id supplies the numbers, and its tag list fixes the
 * spelling of tags added here.
 */
#include "records/comment_store/comment_edits.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/base/content_hash.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

namespace {

struct Occurrence {
    std::size_t paragraph = 0;
    std::size_t start = 0;
};

// Distinguishes comments across versions and copies; nothing checks it.
std::string comment_uid(const TextAnchor& anchor, std::string_view text, std::string_view author,
                        std::string_view created, std::uint32_t id, std::chrono::system_clock::time_point now) {
    Fnv1a64 hash;
    for (std::string_view piece : {std::string_view(anchor.quote), text, author, created}) {
        hash.add(piece);
        // The zero byte marks where a piece ends. Without it, the quote "ab" with the text "c"
        // would feed the same bytes as "a" with "bc".
        hash.add_byte(0);
    }
    // Shifting fixes the byte order whatever the machine: id 258 adds 2, 1, 0, 0.
    for (int k = 0; k < 4; ++k) hash.add_byte(static_cast<std::uint8_t>(id >> (8 * k)));
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // As 16 bytes, least significant first; the clock's 64-bit count fills
    // the lower eight.
    const std::uint64_t since_1970 = nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0;
    for (int k = 0; k < 16; ++k) hash.add_byte(k < 8 ? static_cast<std::uint8_t>(since_1970 >> (8 * k)) : 0);
    return hash_hex(hash.hash);
}

}  // namespace

const TextComment* find_comment(const CommentFile& file, std::uint64_t id) {
    for (const TextComment& comment : file.comments)
        if (comment.id == id) return &comment;
    return nullptr;
}

TextComment* find_comment(CommentFile& file, std::uint64_t id) {
    // as_const selects the other overload, without which this would call itself. The cast only
    // gives back the write access the caller already had.
    return const_cast<TextComment*>(find_comment(std::as_const(file), id));
}

Result<TextAnchor> add_text_comment(const DocumentComments& store, std::string_view quote,
                                    std::optional<std::string_view> near) {
    const std::string words = trim_whitespace(quote);
    if (words.empty()) return fail("the quote is empty: name the words to comment on");
    std::optional<std::string> near_text;
    if (near) {
        std::string trimmed = trim_whitespace(*near);
        if (!trimmed.empty()) near_text = std::move(trimmed);
    }
    std::vector<Occurrence> found;
    const std::vector<CommentParagraph>& paragraphs = store.paragraphs.paragraphs;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const std::string& text = paragraphs[i].text;
        // Near text narrows the search by paragraph only; its distance from the quote plays no
        // part.
        if (near_text && text.find(*near_text) == std::string::npos) continue;
        // The search resumes after the whole match, so matches do not overlap: "aa" in "aaaa"
        // counts twice, at 0 and 2.
        for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + words.size()))
            found.push_back({i, at});
    }
    if (found.size() == 1)
        return make_anchor(store.paragraphs, found[0].paragraph, found[0].start, found[0].start + words.size());
    const std::string shown = quoted_text(words);
    if (found.size() > 1)
        return fail(
            fmt::format("{} occurs {} times; quote more of the text, or name other words of its paragraph as near",
                        shown, found.size()));
    if (!near_text) return fail(fmt::format("{} is not in the document", shown));
    return fail(fmt::format("{} is not in a paragraph that holds {}", shown, quoted_text(*near_text)));
}

std::uint32_t append_comment(CommentFile& file, const TextAnchor& anchor, std::string_view text,
                             std::span<const std::string> tags, std::string_view author) {
    TextComment comment;
    comment.id = file.next_id++;
    const auto now = std::chrono::system_clock::now();
    comment.created = utc_text(now);
    // The hash takes in the creation time and the id, so both must be set first. The text goes in
    // as passed, before trimming.
    comment.uid = comment_uid(anchor, text, author, comment.created, comment.id, now);
    comment.anchor = anchor;
    // intern_tag may add to the file's list and gives back the list's spelling; a blank tag gives
    // nothing and is dropped.
    for (const std::string& tag : tags)
        if (std::optional<std::string> interned = intern_tag(file.tags, tag))
            comment.tags.push_back(std::move(*interned));
    comment.text = trim_whitespace(text);
    comment.author = std::string(author);
    file.comments.push_back(std::move(comment));
    return file.comments.back().id;
}

bool add_reply(CommentFile& file, std::uint32_t id, std::string_view author, std::string_view text) {
    std::string trimmed = trim_whitespace(text);
    // Both refusals come before any change, so false means the file is as it was.
    if (trimmed.empty()) return false;
    TextComment* comment = find_comment(file, id);
    if (!comment) return false;
    comment->replies.push_back(Reply{std::string(author), now_utc_text(), std::move(trimmed)});
    return true;
}

void set_comment_resolved(CommentFile& file, std::uint32_t id, const std::optional<std::string>& name) {
    TextComment* comment = find_comment(file, id);
    if (!comment) return;
    if (name)
        comment->resolved = Resolved{*name, now_utc_text()};
    else
        comment->resolved.reset();
}

void toggle_comment_tag(CommentFile& file, std::uint32_t id, std::string_view tag, bool on) {
    const auto listed = std::find(file.tags.begin(), file.tags.end(), tag);
    if (listed == file.tags.end()) return;
    TextComment* comment = find_comment(file, id);
    if (!comment) return;
    std::vector<std::string>& tags = comment->tags;
    if (!on) {
        std::erase(tags, tag);
        return;
    }
    // `listed` points into file.tags, a different vector from `tags`, so it is still valid here.
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(*listed);
}

}  // namespace vantorel
