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

#include "base/file.h"
#include "comment_view/export.h"
#include "comment_view/listings.h"
#include "comment_view/operations.h"
#include "comment_view/store.h"
#include "entry/entry.h"
#include "mcp/tools.h"
#include "text_comments/comment_file.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kDefaultAuthor = "AI assistant";

// An absent author becomes the default name, while an argument that cannot be read as a string is
// an error and is not replaced by the default.
Result<std::string> author_arg(const Json& arguments) {
    auto author = string_arg(arguments, "author");
    if (!author) return fail(std::move(author.error()));
    return author->value_or(std::string(kDefaultAuthor));
}

// Resolved comments are left out unless the caller asks for them.
Result<bool> include_resolved_arg(const Json& arguments) {
    auto flag = bool_arg(arguments, "include_resolved");
    if (!flag) return fail(std::move(flag.error()));
    return flag->value_or(false);
}

// A JSON integer that is not negative; 3.0, -1 and "3" are not ids.
std::optional<std::uint64_t> comment_id_arg(const Json& arguments) {
    // The library counts unsigned values as integers too, so this one test lets both kinds through
    // and turns away fractions and strings.
    const Json* id = given_arg(arguments, "id");
    if (id == nullptr || !id->is_number_integer()) return std::nullopt;
    // Unsigned values are taken first, because one above the signed 64-bit maximum would not
    // survive being read as signed below.
    if (id->is_number_unsigned()) return id->get<std::uint64_t>();
    const std::int64_t value = id->get<std::int64_t>();
    if (value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

// Looks the comment up again in the store, so the answer shows it as it stands after the edit. An
// id that is not found gives an empty object.
Json comment_result(const DocumentComments& store, std::uint64_t id) {
    const TextComment* comment = find_comment(store.file, id);
    return comment != nullptr ? comment_json(*comment, &store.paragraphs) : Json::object();
}

}  // namespace

// Both arguments are read before the listing is built, and the store is not changed.
Result<Json> tool_list_comments(const Json& arguments) {
    auto store = resolve_document_arg(arguments);
    if (!store) return fail(std::move(store.error()));
    auto all = include_resolved_arg(arguments);
    if (!all) return fail(std::move(all.error()));
    return comments_json(*store, *all);
}

// The edit is made on the store in memory and reaches the disk in one save near the end. Each
// argument is read before the comment is appended, so an error in a late one, such as `text`,
// leaves no half-made comment behind.
Result<Json> tool_add_comment(const Json& arguments) {
    auto store = resolve_document_arg(arguments);
    if (!store) return fail(std::move(store.error()));
    auto quote = string_arg(arguments, "quote");
    if (!quote) return fail(std::move(quote.error()));
    if (!*quote) return fail("quote is required: the words to comment on");
    auto near = string_arg(arguments, "near");
    if (!near) return fail(std::move(near.error()));
    // A view into `near`, which therefore has to stay alive until the anchor is found. It stays
    // empty when no nearby text was given.
    std::optional<std::string_view> near_text;
    if (*near) near_text = **near;
    // The anchor comes first because a comment cannot be appended without a place in the document;
    // a quote that cannot be placed ends the call here.
    auto anchor = add_text_comment(*store, **quote, near_text);
    if (!anchor) return fail(std::move(anchor.error()));

    std::vector<std::string> tags;
    // Tags left out give an empty list, but a single string is refused and not taken as a list of
    // one.
    if (const Json* given = given_arg(arguments, "tags")) {
        if (!given->is_array()) return fail("tags must be a list of strings");
        auto items = string_list_items(*given, "tags");
        if (!items) return fail(std::move(items.error()));
        tags = std::move(*items);
    }
    auto author = author_arg(arguments);
    if (!author) return fail(std::move(author.error()));
    auto text = string_arg(arguments, "text");
    if (!text) return fail(std::move(text.error()));

    // A missing text is allowed here and stored as an empty comment, whereas a reply must have
    // one.
    const std::uint32_t id = append_comment(store->file, *anchor, text->value_or(""), tags, *author);
    if (Status saved = save_comment_store(*store); !saved) return fail(std::move(saved.error()));
    return comment_result(*store, id);
}

// The reply and the optional resolving are both made in memory and share one save, so neither is
// stored without the other.
Result<Json> tool_reply_to_comment(const Json& arguments) {
    auto store = resolve_document_arg(arguments);
    if (!store) return fail(std::move(store.error()));
    const std::optional<std::uint64_t> id = comment_id_arg(arguments);
    if (!id) return fail("id is required: the comment's number");
    // The lookup uses the full 64-bit id, before it is narrowed. Narrowed first, 4294967297 would
    // become 1 and the reply would land on another comment.
    if (find_comment(store->file, *id) == nullptr)
        return fail(fmt::format("there is no comment {}; list_comments gives their numbers", *id));
    // Found, so the id fits the file's own width.
    const auto number = static_cast<std::uint32_t>(*id);
    auto text = string_arg(arguments, "text");
    if (!text) return fail(std::move(text.error()));
    if (!*text) return fail("text is required: the reply");
    auto author = author_arg(arguments);
    if (!author) return fail(std::move(author.error()));
    // A text was given by now, yet `add_reply` can still turn it down as empty, and then nothing
    // is saved.
    if (!add_reply(store->file, number, *author, **text)) return fail("the reply is empty");
    // Only ever resolves: a reply never reopens a resolved comment.
    auto resolve = bool_arg(arguments, "resolve");
    // The reply is already in the store in memory at this point; returning here on an unreadable
    // flag skips the save, so it is not kept.
    if (!resolve) return fail(std::move(resolve.error()));
    if (resolve->value_or(false)) set_comment_resolved(store->file, number, *author);
    if (Status saved = save_comment_store(*store); !saved) return fail(std::move(saved.error()));
    return comment_result(*store, number);
}

// Offers three results: a Word copy with comments, a Markdown file, or the brief inside the
// answer. The two files are independent and may both be asked for in one call.
Result<Json> tool_export_comments(const Json& arguments) {
    auto store = resolve_document_arg(arguments);
    if (!store) return fail(std::move(store.error()));
    auto all = include_resolved_arg(arguments);
    if (!all) return fail(std::move(all.error()));
    // Built up front because the Markdown file and the answer use the same text, with the same
    // choice about resolved comments.
    std::string brief = format_comment_list(store->file, path_file_name(store->path), *all);
    Json result = Json::object();
    result["document"] = display_path(store->path);

    bool written = false;
    auto output = filled_string_arg(arguments, "output");
    if (!output) return fail(std::move(output.error()));
    if (*output) {
        auto path = expand_home(**output);
        if (!path) return fail(std::move(path.error()));
        // Compared as files after the home folder is expanded, so another spelling of the
        // document's path is caught before the export.
        if (same_file(*path, store->path)) return fail("output is the document itself; choose another file");
        // Read only for the Word export; a call that asks for Markdown alone does not look at
        // `author`.
        auto author = author_arg(arguments);
        if (!author) return fail(std::move(author.error()));
        auto count = export_word_comments(*store, *path, *author, *all);
        if (!count) return fail(std::move(count.error()));
        result["output"] = display_path(*path);
        result["word_comments"] = *count;
        written = true;
    }

    auto markdown = filled_string_arg(arguments, "markdown");
    if (!markdown) return fail(std::move(markdown.error()));
    if (*markdown) {
        auto path = expand_home(**markdown);
        if (!path) return fail(std::move(path.error()));
        // The brief would replace the document's own file.
        if (same_file(*path, store->path)) return fail("markdown is the document itself; choose another file");
        if (Status saved = write_bytes_atomically(*path, brief); !saved) return fail(std::move(saved.error()));
        result["markdown"] = display_path(*path);
        written = true;
    }
    // The text goes into the answer only when no file was written. A call with just `output`
    // therefore returns the path and the count, without the brief.
    if (!written) result["brief"] = std::move(brief);
    return result;
}

}  // namespace vantorel
