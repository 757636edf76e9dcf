/*
 * Carries out "tools/call" requests and holds the argument readers that the tool handlers share.
 * call_tool finds the handler in a fixed table, runs it with the arguments and an empty list of
 * notes, and wraps its answer or error as MCP content with the notes behind it. A call that cannot
 * be matched to a tool becomes a protocol error, while a tool that fails still gives a result,
 * marked as an error. The readers treat null like a missing argument and report a wrong type by
 * the argument's name.
 */
#include "front_ends/mcp/tools.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "front_ends/mcp/rpc.h"
#include "records/comment_store/listings.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/json/json.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;
using Handler = Result<Json> (*)(const Json&, ToolNotes&);

// One row of the table that call_tool searches. Names are compared byte for byte, so case counts,
// and the handler is called without a null check: each row must set one.
struct Tool {
    std::string_view name;
    Handler handler = nullptr;
};

// Every tool of the catalogue, in its order.
constexpr std::array<Tool, 22> kTools{{
    {"compare_documents", &tool_compare_documents},
    {"sanitize_document", &tool_sanitize_document},
    {"read_document", &tool_read_document},
    {"list_project", &tool_list_project},
    {"create_project", &tool_create_project},
    {"set_our_party", &tool_set_our_party},
    {"add_project_document", &tool_add_project_document},
    {"add_project_version", &tool_add_project_version},
    {"compare_versions", &tool_compare_versions},
    {"export_documents_report", &tool_export_documents_report},
    {"check_untracked_changes", &tool_check_untracked_changes},
    {"list_issues", &tool_list_issues},
    {"add_issue", &tool_add_issue},
    {"update_issue", &tool_update_issue},
    {"check_issues", &tool_check_issues},
    {"export_issues", &tool_export_issues},
    {"export_key_changes", &tool_export_key_changes},
    {"list_comments", &tool_list_comments},
    {"add_comment", &tool_add_comment},
    {"reply_to_comment", &tool_reply_to_comment},
    {"export_comments", &tool_export_comments},
    {"start_turn", &tool_start_turn},
}};

// Gives a list even for a single text, because append_notes adds its items to the same list.
Json text_content(std::string text) {
    Json item = Json::object();
    item["type"] = "text";
    item["text"] = std::move(text);
    Json content = Json::array();
    content.push_back(std::move(item));
    return content;
}

// Moves the texts out of `notes`, so the caller must not read them afterwards.
void append_notes(Json& content, ToolNotes& notes) {
    for (std::string& note : notes) {
        Json item = Json::object();
        item["type"] = "text";
        item["text"] = std::move(note);
        content.push_back(std::move(item));
    }
}

// A client's value echoed in a message is cut short: a mistake need not come
// back whole (a value of 100,000 characters did).
std::string cut_short(std::string_view text, std::size_t limit) {
    // The limit is turned into a number of bytes first, as substr counts bytes and could otherwise
    // split a character.
    std::string shown(text.substr(0, utf8_prefix_bytes(text, limit)));
    if (shown.size() < text.size()) shown += "\u2026";
    return shown;
}

// The most characters shown of a tool's name, and of each message of a
// tool's error (a path fits several times over).
constexpr std::size_t kShownToolName = 100;
constexpr std::size_t kShownMessage = 1000;

// Cuts each message by itself rather than the joined text, so that one very long message cannot
// push out those after it. The work is done on a copy; the caller's error stays whole.
std::string error_text(const Error& error) {
    Error cut = error;
    for (std::string& message : cut.messages) message = cut_short(message, kShownMessage);
    return cut.to_string();
}

// A variable that is unset and one that is not valid UTF-8 both give nothing; one set to an empty
// text gives an empty string. The value is copied because getenv's pointer may not outlast a later
// change to the environment.
std::optional<std::string> environment_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

// Failures leave in two ways. A malformed call or an unknown tool returns a ToolCallError, which
// handle_request turns into a JSON-RPC error. A failure inside the tool returns an ordinary result
// with `isError` true, so the client gets its text as content.
ToolCallOutcome call_tool(const Json& params) {
    if (!params.is_object()) return std::unexpected(ToolCallError{kInvalidParams, "Invalid params: missing tool name"});
    const auto name = params.find("name");
    if (name == params.end() || !name->is_string())
        return std::unexpected(ToolCallError{kInvalidParams, "Invalid params: missing tool name"});
    // Missing or null `arguments` become an empty object, so a handler is always given an object.
    Json arguments = Json::object();
    if (const auto given = params.find("arguments"); given != params.end() && !given->is_null()) {
        if (!given->is_object())
            return std::unexpected(ToolCallError{kInvalidParams, "Invalid params: arguments must be an object"});
        arguments = *given;
    }
    const std::string& tool_name = name->get_ref<const std::string&>();
    const Tool* tool = nullptr;
    for (const Tool& candidate : kTools)
        if (candidate.name == tool_name) tool = &candidate;
    if (tool == nullptr)
        return std::unexpected(ToolCallError{kInvalidParams, "Unknown tool: " + cut_short(tool_name, kShownToolName)});

    // Made afresh for each call. The handler may add notes before it fails, which is why both
    // branches below append them.
    ToolNotes notes;
    Result<Json> outcome = tool->handler(arguments, notes);
    Json result = Json::object();
    if (!outcome) {
        result["content"] = text_content(error_text(outcome.error()));
        append_notes(result["content"], notes);
        result["isError"] = true;
        return result;
    }
    // The answer is written as text before it is moved into `structuredContent`; the other way
    // round, the text would be made from a moved-from value. The notes follow as separate items,
    // leaving the first item pure JSON.
    result["content"] = text_content(json::write_compact(*outcome));
    append_notes(result["content"], notes);
    result["structuredContent"] = std::move(*outcome);
    result["isError"] = false;
    return result;
}

// The pointer leads into `arguments` and holds only while that object lives unchanged. Null is
// treated as not given, which gives all the readers built on this the same rule.
const Json* given_arg(const Json& arguments, std::string_view name) {
    if (!arguments.is_object()) return nullptr;
    const auto found = arguments.find(name);
    if (found == arguments.end() || found->is_null()) return nullptr;
    return &*found;
}

// Has three outcomes: an error for a wrong type, an empty optional for a missing or null value,
// and otherwise the string as written, even if empty. Callers have to test the Result first and
// then the optional.
Result<std::optional<std::string>> string_arg(const Json& arguments, std::string_view name) {
    const Json* value = given_arg(arguments, name);
    if (value == nullptr) return std::optional<std::string>();
    if (!value->is_string()) return fail(fmt::format("{} must be a string", name));
    return std::optional<std::string>(value->get<std::string>());
}

// For arguments where a blank text means nothing was given. Blankness is only tested: a filled
// text keeps its surrounding spaces.
Result<std::optional<std::string>> filled_string_arg(const Json& arguments, std::string_view name) {
    auto text = string_arg(arguments, name);
    if (!text) return text;
    if (*text && is_blank_text(**text)) return std::optional<std::string>();
    return text;
}

// Takes JSON booleans only: the string "true" and the number 1 are refused.
Result<std::optional<bool>> bool_arg(const Json& arguments, std::string_view name) {
    const Json* value = given_arg(arguments, name);
    if (value == nullptr) return std::optional<bool>();
    if (!value->is_boolean()) return fail(fmt::format("{} must be true or false", name));
    return std::optional<bool>(value->get<bool>());
}

Result<std::filesystem::path> path_arg(const Json& arguments, std::string_view name) {
    const Json* value = given_arg(arguments, name);
    if (value != nullptr && !value->is_string()) return fail(fmt::format("{} must be a string", name));
    // get_ref throws on a value that is not a string, so the type check has to come first.
    if (value == nullptr || is_blank_text(value->get_ref<const std::string&>()))
        return fail(fmt::format("{} is required: the path of a .docx or .pptx file", name));
    return expand_home(value->get_ref<const std::string&>());
}

// The caller must have checked that `array` is one, as looping over a JSON object would walk its
// values. The first item that is not a string ends the reading; a bare 3 gets its own hint, since
// change numbers are easily written that way.
Result<std::vector<std::string>> string_list_items(const Json& array, std::string_view name) {
    std::vector<std::string> texts;
    for (const Json& item : array) {
        if (item.is_string()) {
            texts.push_back(item.get<std::string>());
        } else if (item.is_number()) {
            return fail(fmt::format("{} must be a list of strings: write a change number as \"3\"", name));
        } else {
            return fail(fmt::format("{} must be a list of strings", name));
        }
    }
    return texts;
}

// Makes a path absolute and tidy without asking whether it exists. With HOME set to /home/user,
// "~/a/../b.docx" leaves "a/../b.docx" after the home part and ends as /home/user/b.docx.
Result<std::filesystem::path> expand_home(std::string_view text) {
    if (text.empty()) return fail("cannot make an empty path absolute");
    // The system would read the path only up to the NUL: another file than the one named.
    if (text.find('\0') != std::string_view::npos) return fail("a path may not hold a NUL character");
    std::filesystem::path path{std::string(text)};
    // The first component must be "~" itself: "~x" names a file.
    const bool home_first = text == "~" || text.starts_with("~/") || text.starts_with("~\\");
    if (home_first) {
        std::optional<std::string> home = environment_text("HOME");
        if (!home) home = environment_text("USERPROFILE");
        if (home) {
            // All leading separators are dropped, because appending a path that starts with one
            // would replace the home folder instead of extending it.
            std::string_view rest = text.substr(1);
            while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
            path = std::filesystem::path(*home);
            // Appending an empty path would add a trailing separator, so "~" alone skips this.
            if (!rest.empty()) path /= std::string(rest);
        }
    }
    std::error_code error;
    // The overload with an error code reports failure without throwing, so it can be returned as a
    // Result.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return fail(fmt::format("cannot make {} absolute: {}", lossy_utf8(text), error.message()));
    return absolute.lexically_normal();
}

// Adds to some errors what the client can do next, in terms of this server's tools and arguments.
// The kind is what decides, not the wording of the message.
Error tool_error(Error error) {
    switch (error.kind) {
    case ErrorKind::OurPartyUnset:
        return Error(error.message() + ": call set_our_party, or name the version to check against in `against`");
    case ErrorKind::NoSuchComment: return Error(error.message() + "; list_comments gives their numbers");
    case ErrorKind::NothingToCompare: return Error(fmt::format("{} ({})", error.message(), error.subject));
    // These kinds pass through unchanged. They are listed instead of covered by a default, so that
    // a compiler that checks switches over enums can point out a newly added kind.
    case ErrorKind::NoCommentsFolder:
    case ErrorKind::ClosedWithoutStatuses:
    case ErrorKind::ClosedNotAStatus:
    case ErrorKind::EarlierVersionsNeedReport:
    case ErrorKind::PresentationRedline:
    case ErrorKind::PresentationOutputNotPdf:
    case ErrorKind::None: break;
    }
    return error;
}

}  // namespace vantorel
