/*
 * Turns stored comments into JSON and into a Markdown brief. Both listings take their comments
 * from listed_comments, so they agree on the order and on which ones are left out. comments_json
 * hands its paragraphs to comment_json, so an anchor is looked up afresh in the document's text,
 * while the Markdown works from the stored anchor alone. JSON keys come out in the order they are
 * set, because Json is ordered_json; moving an assignment changes the output.
 */
#include "records/comment_store/listings.h"

#include <algorithm>

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

using Json = nlohmann::ordered_json;

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

}  // namespace

std::string_view carried_state_words(CarriedState state) {
    switch (state) {
    case CarriedState::NotChanged: return "Not changed";
    case CarriedState::Changed: return "Text changed";
    case CarriedState::Deleted: return "Text deleted";
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // about a new state that has no words.
    return "";
}

// The pointers lead into file.comments and hold only while that vector lives and is not changed.
std::vector<const TextComment*> listed_comments(const CommentFile& file, bool all) {
    std::vector<const TextComment*> listed;
    for (const TextComment& comment : file.comments)
        if (all || !comment.resolved) listed.push_back(&comment);
    std::stable_sort(listed.begin(), listed.end(), [](const TextComment* a, const TextComment* b) {
        if (a->anchor.paragraph != b->anchor.paragraph) return a->anchor.paragraph < b->anchor.paragraph;
        return a->id < b->id;
    });
    return listed;
}

Json comments_json(const DocumentComments& store, bool all) {
    Json out = Json::object();
    out["document"] = display_path(store.path);
    out["comments_file"] = display_path(comment_file_path(store.folder, store.key));
    // Counted over the whole file, not the listing: with 5 comments, 2 of them resolved, and `all`
    // false, open is 3, total is 5 and the array holds 3.
    const auto open = std::count_if(store.file.comments.begin(), store.file.comments.end(),
                                    [](const TextComment& comment) { return !comment.resolved; });
    out["open"] = static_cast<std::uint64_t>(open);
    out["total"] = static_cast<std::uint64_t>(store.file.comments.size());
    Json comments = Json::array();
    for (const TextComment* comment : listed_comments(store.file, all))
        comments.push_back(comment_json(*comment, &store.paragraphs));
    out["comments"] = std::move(comments);
    return out;
}

Json comment_json(const TextComment& comment, const CommentParagraphs* paragraphs) {
    std::optional<AnchorMatch> match;
    if (paragraphs) match = locate_anchor(*paragraphs, comment.anchor);
    Json out = Json::object();
    out["id"] = comment.id;
    out["status"] = comment.resolved ? "resolved" : "open";
    out["clause"] = comment.anchor.clause;
    out["quote"] = comment.anchor.quote;
    out["before"] = comment.anchor.prefix;
    out["after"] = comment.anchor.suffix;
    out["text"] = comment.text;
    out["tags"] = comment.tags;
    out["author"] = comment.author;
    out["created"] = comment.created;
    Json replies = Json::array();
    for (const Reply& reply : comment.replies) {
        Json item = Json::object();
        item["author"] = reply.author;
        item["date"] = reply.date;
        item["text"] = reply.text;
        replies.push_back(std::move(item));
    }
    out["replies"] = std::move(replies);
    if (comment.resolved) out["resolved_by"] = comment.resolved->by;
    if (comment.carried) out["since_previous_version"] = carried_state_name(comment.carried->state);
    // Without paragraphs no lookup was made, so both keys are left out rather than "found" being
    // set to false.
    if (match) {
        out["found"] = match->found;
        // An index outside the list leaves out the paragraph text, while "found" is still given.
        if (match->paragraph < paragraphs->paragraphs.size())
            out["paragraph"] = paragraphs->paragraphs[match->paragraph].text;
    }
    return out;
}

std::string format_comment_list(const CommentFile& file, std::string_view document_name, bool all) {
    std::string out = fmt::format("# Comments on {}\n\n", document_name);
    const std::vector<const TextComment*> listed = listed_comments(file, all);
    if (listed.empty()) return out + "No comments.\n";
    const auto open = static_cast<std::size_t>(
        std::count_if(listed.begin(), listed.end(), [](const TextComment* comment) { return !comment->resolved; }));
    // True whenever `all` is false, and also when nothing in a full listing is resolved. With 3
    // listed and 1 resolved, the other branch prints "3 comments, 2 open."
    if (open == listed.size())
        out += fmt::format("{} open comment{}. Make the changes each one asks for in the document.\n", listed.size(),
                           listed.size() == 1 ? "" : "s");
    else
        out += fmt::format("{} comments, {} open.\n", listed.size(), open);

    for (const TextComment* comment : listed) {
        out += fmt::format("\n## {}. ", comment->id);
        // The stored number counts from zero, so 0 is shown as "Paragraph 1".
        if (comment->anchor.clause.empty())
            out += fmt::format("Paragraph {}", comment->anchor.paragraph + 1);
        else
            out += comment->anchor.clause;
        out += '\n';
        // Collapsing puts a quote with line breaks on one line, so the single ">" covers all of
        // it.
        if (const std::string quote = collapse_whitespace(comment->anchor.quote); !quote.empty())
            out += fmt::format("\n> {}\n", quote);
        out += '\n';
        if (!comment->tags.empty()) out += fmt::format("[{}] ", joined(comment->tags, ", "));
        const std::string text = trim_whitespace(comment->text);
        out += text.empty() ? "(highlighted)" : text;
        out += '\n';
        if (comment->carried)
            out += fmt::format("\n_{} since the previous version._\n", carried_state_words(comment->carried->state));
        // A reply starts with its line break instead of ending with one. The first break leaves a
        // blank line after the text, later ones only separate the items, and the newline after the
        // loop ends the last item.
        for (const Reply& reply : comment->replies)
            out += fmt::format("\n- {}: {}", reply.author, trim_whitespace(reply.text));
        if (!comment->replies.empty()) out += '\n';
        if (comment->resolved) out += fmt::format("\n_Resolved by {}._\n", comment->resolved->by);
    }
    return out;
}

Json carry_report_json(const CarryReport& report) {
    Json out = Json::object();
    out["carried"] = report.carried;
    out["not_changed"] = report.not_changed;
    out["changed"] = report.changed;
    out["deleted"] = report.deleted;
    return out;
}

}  // namespace vantorel
