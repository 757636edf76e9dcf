// The comment tools: list_comments, add_comment, reply_to_comment and
// export_comments, over the reviewer's text comments kept beside a Word
// document. Every call opens the comments afresh; the edits save them
// before they answer, and nothing is saved once a step has failed.

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "front_ends/mcp/tools.h"
#include "front_ends/results/comment_results.h"
#include "records/comment_store/comment_edits.h"
#include "use_cases/comments_case/comments_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Used for new comments, replies and the exported Word copy alike when the call names no author.
constexpr std::string_view kDefaultAuthor = "AI assistant";

// The default replaces only an absent author: a failed read goes back to the caller, and a string
// that was read is kept unchanged.
Result<std::string> author_arg(const Json& arguments) {
    VANTOREL_ASSIGN_OR_RETURN(auto author, string_arg(arguments, "author"));
    return author.value_or(std::string(kDefaultAuthor));
}

// Listing and export both read the flag here, so they share one default: absent means false.
Result<bool> include_resolved_arg(const Json& arguments) {
    VANTOREL_ASSIGN_OR_RETURN(auto flag, bool_arg(arguments, "include_resolved"));
    return flag.value_or(false);
}

// A JSON integer that is not negative; 3.0, -1 and "3" are not ids.
std::optional<std::uint64_t> comment_id_arg(const Json& arguments) {
    const Json* id = given_arg(arguments, "id");
    if (id == nullptr || !id->is_number_integer()) return std::nullopt;
    // Unsigned is asked first because is_number_integer holds for both kinds, and an id above
    // 9223372036854775807 would not fit the signed read below.
    if (id->is_number_unsigned()) return id->get<std::uint64_t>();
    // A parsed 7 is stored unsigned and never gets here, but a Json built in code from an int can
    // hold 7 as signed, so the sign is tested rather than assumed.
    const std::int64_t value = id->get<std::int64_t>();
    if (value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

}  // namespace

Result<Json> tool_list_comments(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, resolve_document_arg(arguments, notes));
    VANTOREL_ASSIGN_OR_RETURN(auto all, include_resolved_arg(arguments));
    return comments_json(store, all);
}

Result<Json> tool_add_comment(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, resolve_document_arg(arguments, notes));
    auto quote = string_arg(arguments, "quote");
    if (!quote) return fail(std::move(quote.error()));
    // The outer Result tells a failed read, the inner optional an absent argument; past both
    // checks **quote is the text itself.
    if (!*quote) return fail("quote is required: the words to comment on");
    VANTOREL_ASSIGN_OR_RETURN(auto near, string_arg(arguments, "near"));
    // Views the string held in `near`, which therefore has to stay alive until add_text_comment
    // returns. Without the argument it stays empty.
    std::optional<std::string_view> near_text;
    if (near) near_text = *near;
    VANTOREL_ASSIGN_OR_RETURN(auto anchor, add_text_comment(store, **quote, near_text));

    // The anchor has been found by now, so a call with both a bad quote and bad tags is told of
    // the quote. Absent tags leave the list empty.
    std::vector<std::string> tags;
    if (const Json* given = given_arg(arguments, "tags")) {
        if (!given->is_array()) return fail("tags must be a list of strings");
        VANTOREL_ASSIGN_OR_RETURN(auto items, string_list_items(*given, "tags"));
        tags = std::move(items);
    }
    VANTOREL_ASSIGN_OR_RETURN(auto author, author_arg(arguments));
    VANTOREL_ASSIGN_OR_RETURN(auto text, string_arg(arguments, "text"));

    // An absent text is passed on as an empty string, whereas a reply without text is refused.
    auto id = add_comment(store, NewComment{std::move(anchor), text.value_or(""), std::move(tags), author});
    if (!id) return fail(std::move(id.error()));
    return comment_result_json(store, *id);
}

Result<Json> tool_reply_to_comment(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, resolve_document_arg(arguments, notes));
    const std::optional<std::uint64_t> id = comment_id_arg(arguments);
    // comment_id_arg gives the same empty answer for an absent, negative or non-integer id, so
    // this one message covers them all.
    if (!id) return fail("id is required: the comment's number");
    // Looked up with all 64 bits before the id is narrowed: cut first, 4294967301 would become 5
    // and the reply would go to another comment.
    if (auto found = require_comment(store.file, *id); !found) return fail(tool_error(std::move(found.error())));
    // Found, so the id fits the file's own width.
    const auto number = static_cast<std::uint32_t>(*id);
    auto text = string_arg(arguments, "text");
    if (!text) return fail(std::move(text.error()));
    if (!*text) return fail("text is required: the reply");
    VANTOREL_ASSIGN_OR_RETURN(auto author, author_arg(arguments));
    VANTOREL_ASSIGN_OR_RETURN(auto resolve, bool_arg(arguments, "resolve"));
    if (Status replied = reply_to_comment(store, CommentReply{number, **text, author, resolve.value_or(false)});
        !replied)
        return fail(std::move(replied.error()));
    return comment_result_json(store, number);
}

Result<Json> tool_export_comments(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto store, resolve_document_arg(arguments, notes));
    auto all = include_resolved_arg(arguments);
    if (!all) return fail(std::move(all.error()));
    CommentsExport request;
    request.all = *all;
    VANTOREL_ASSIGN_OR_RETURN(auto output, filled_string_arg(arguments, "output"));
    // The Word copy and the markdown file are independent, so a call may name either, both or
    // neither. The author is read only for the Word copy and is ignored without it.
    if (output) {
        auto path = expand_home(*output);
        if (!path) return fail(std::move(path.error()));
        request.word_copy = std::move(*path);
        auto author = author_arg(arguments);
        if (!author) return fail(std::move(author.error()));
        request.author = std::move(*author);
    }
    auto markdown = filled_string_arg(arguments, "markdown");
    if (!markdown) return fail(std::move(markdown.error()));
    if (*markdown) {
        VANTOREL_ASSIGN_OR_RETURN(auto path, expand_home(**markdown));
        request.markdown = std::move(path);
    }
    // Both paths are expanded before the export starts, so a bad markdown path cannot leave a Word
    // copy written on its own.
    VANTOREL_ASSIGN_OR_RETURN(auto exported, export_comments(store, request));
    return comments_export_json(store, request, exported);
}

}  // namespace vantorel
