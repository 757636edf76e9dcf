#pragma once
// tools/call: the tool's name and arguments checked, its handler run and its
// outcome wrapped as a tool result; and the argument readers every handler
// shares. Only faults of the call itself are protocol errors: everything a
// handler refuses, a bad argument included, comes back as a tool result
// with "isError" true.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/comment_store/store.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "support/base/result.h"

namespace vantorel {

struct ToolCallError {
    std::int64_t code = 0;
    std::string message;
};

// A tool result ({"content", "structuredContent", "isError"} or, failed,
// {"content", "isError"}), or a protocol error.
using ToolCallOutcome = std::expected<nlohmann::ordered_json, ToolCallError>;

ToolCallOutcome call_tool(const nlohmann::ordered_json& params);

// The lines a tool tells beside its result (such as "Found {path} as
// {version}" for a file the project's pick-up step took up), handed to each
// handler by the call: each becomes one more text item of the result's
// "content", after the result itself, so that the structured result keeps
// its schema. Told also when the tool fails.
using ToolNotes = std::vector<std::string>;

// The use case's error in the server's words: a refusal with the hint
// naming the argument that answers it.
Error tool_error(Error error);

// The member when it is there and not null; none for arguments that are not an object.
const nlohmann::ordered_json* given_arg(const nlohmann::ordered_json& arguments, std::string_view name);

// Absent or null: none. Error: "{name} must be a string".
Result<std::optional<std::string>> string_arg(const nlohmann::ordered_json& arguments, std::string_view name);
// string_arg, a blank text also giving none.
Result<std::optional<std::string>> filled_string_arg(const nlohmann::ordered_json& arguments, std::string_view name);
// Absent or null: none. Error: "{name} must be true or false".
Result<std::optional<bool>> bool_arg(const nlohmann::ordered_json& arguments, std::string_view name);
// A text holding more than white space, expanded. Errors: "{name} is
// required: the path of a .docx or .pptx file", "{name} must be a string".
Result<std::filesystem::path> path_arg(const nlohmann::ordered_json& arguments, std::string_view name);

// The texts of an array. Errors: "{name} must be a list of strings", with
// ": write a change number as \"3\"" for a number.
Result<std::vector<std::string>> string_list_items(const nlohmann::ordered_json& array, std::string_view name);

// A leading "~" component becomes the home folder (HOME, else USERPROFILE);
// the path is then made absolute with "." and ".." collapsed. Errors:
// "cannot make an empty path absolute", "a path may not hold a NUL character".
Result<std::filesystem::path> expand_home(std::string_view text);

// The `project` argument, a project file or its matter folder, loaded; files
// saved into the documents' folders since its last write are recorded and
// the issues carried over to them. Error: "project is required: the path of
// a .vantorel file or its matter folder", and those of loading.
Result<Project> resolve_project_arg(const nlohmann::ordered_json& arguments, ToolNotes& notes);

// The `document` argument of a tool that works on one document of the
// project. Errors: "document is required: its number, name or folder",
// "document must be a string", and those of resolve_document.
Result<std::size_t> document_arg(const Project& project, const nlohmann::ordered_json& arguments);

// The `to` (default "latest") and then the `from` (default "base") versions
// of a comparison of one document; the same version twice is "choose two
// different versions to compare".
Result<ComparedVersions> compared_versions_arg(const Project& project, std::size_t document,
                                               const nlohmann::ordered_json& arguments, ToolNotes& notes);

// The document a comment tool works on: `path` when it is given and not
// blank (the store choosing its comments folder), else `project` with
// `document` and `version` (default "latest"), its comments kept in the
// project's reviews folder.
Result<DocumentComments> resolve_document_arg(const nlohmann::ordered_json& arguments, ToolNotes& notes);

// "{name}-comparison.pdf" beside the project file, the name made safe for a
// file name as the project file's own name is.
std::filesystem::path default_documents_report_path(const Project& project);

// The handlers: each takes the call's arguments and gives its result object
// or its failure.
Result<nlohmann::ordered_json> tool_compare_documents(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_sanitize_document(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_read_document(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_list_project(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_create_project(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_set_our_party(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_add_project_document(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_add_project_version(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_compare_versions(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_export_documents_report(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_check_untracked_changes(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_list_issues(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_add_issue(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_update_issue(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_check_issues(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_export_issues(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_export_key_changes(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_list_comments(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_add_comment(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_reply_to_comment(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_export_comments(const nlohmann::ordered_json& arguments, ToolNotes& notes);
Result<nlohmann::ordered_json> tool_start_turn(const nlohmann::ordered_json& arguments, ToolNotes& notes);

}  // namespace vantorel
