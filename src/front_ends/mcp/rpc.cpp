#include "front_ends/mcp/rpc.h"

#include <array>
#include <utility>

#include "front_ends/cli/definition.h"
#include "front_ends/mcp/tools.h"
#include "front_ends/mcp_catalogue/catalogue.h"
#include "support/base/utf8.h"
#include "support/json/json.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// A line whose nesting reaches 128 levels is refused.
constexpr std::size_t kNestingLimit = 127;

constexpr std::array<std::string_view, 4> kProtocolVersions{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

// The strict reader's tree as a JSON value. Its depth is bounded by the
// reader's limit, so the recursion is too.
Json to_json(const json::Value& value) {
    switch (value.kind) {
    case json::Kind::Null: return nullptr;
    case json::Kind::Boolean: return value.boolean;
    case json::Kind::Unsigned: return value.unsigned_number;
    case json::Kind::Signed: return value.signed_number;
    case json::Kind::Float: {
        // The number as written, read by the JSON library so that the
        // locale plays no part; a number out of range keeps the reader's.
        Json number = Json::parse(value.text, nullptr, false);
        return number.is_number() ? number : Json(value.float_number);
    }
    case json::Kind::String: return value.text;
    case json::Kind::Array: {
        Json array = Json::array();
        for (const json::Value& item : value.items) array.push_back(to_json(item));
        return array;
    }
    case json::Kind::Object: {
        // A repeated key keeps its first place and its last value.
        Json object = Json::object();
        for (const json::Member& member : value.members) object[member.key] = to_json(member.value);
        return object;
    }
    }
    return nullptr;
}

Json result_response(Json id, Json result) {
    Json response = Json::object();
    response["jsonrpc"] = "2.0";
    response["id"] = std::move(id);
    response["result"] = std::move(result);
    return response;
}

}  // namespace

Json error_response(Json id, std::int64_t code, std::string_view message) {
    Json response = Json::object();
    response["jsonrpc"] = "2.0";
    response["id"] = std::move(id);
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message;
    response["error"] = std::move(error);
    return response;
}

Json initialize_result(const Json& params) {
    std::string_view version = kProtocolVersions.front();
    if (params.is_object()) {
        const auto asked = params.find("protocolVersion");
        if (asked != params.end() && asked->is_string()) {
            const std::string& text = asked->get_ref<const std::string&>();
            for (std::string_view known : kProtocolVersions)
                if (text == known) version = known;
        }
    }
    Json result = Json::object();
    result["protocolVersion"] = version;
    Json tools = Json::object();
    tools["listChanged"] = false;
    result["capabilities"] = Json::object();
    result["capabilities"]["tools"] = std::move(tools);
    Json server = Json::object();
    server["name"] = "vantorel";
    server["title"] = "Vantorel";
    server["version"] = kVantorelVersion;
    result["serverInfo"] = std::move(server);
    result["instructions"] = server_instructions();
    return result;
}

std::optional<Json> handle_request(const Json& message) {
    if (!message.is_object()) return error_response(nullptr, kInvalidRequest, "Invalid Request");
    const auto id = message.find("id");
    const bool notification = id == message.end();
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string()) {
        if (notification) return std::nullopt;
        return error_response(*id, kInvalidRequest, "Invalid Request");
    }
    // A notification is never carried out, whatever its method.
    if (notification) return std::nullopt;
    const auto params_member = message.find("params");
    const Json params = params_member == message.end() ? Json(nullptr) : *params_member;
    const std::string& name = method->get_ref<const std::string&>();
    if (name == "ping") return result_response(*id, Json::object());
    if (name == "initialize") return result_response(*id, initialize_result(params));
    if (name == "tools/list") {
        Json result = Json::object();
        result["tools"] = tool_list();
        return result_response(*id, std::move(result));
    }
    if (name == "tools/call") {
        ToolCallOutcome outcome = call_tool(params);
        if (!outcome) return error_response(*id, outcome.error().code, outcome.error().message);
        return result_response(*id, std::move(*outcome));
    }
    // The name is echoed cut short: a client's mistake need not come back whole.
    constexpr std::size_t kShownName = 100;
    std::string shown = name.substr(0, utf8_prefix_bytes(name, kShownName));
    if (shown.size() < name.size()) shown += "\u2026";
    return error_response(*id, kMethodNotFound, "Method not found: " + shown);
}

std::optional<Json> handle_line(std::string_view line) {
    auto parsed = json::parse(line, kNestingLimit);
    if (!parsed) return error_response(nullptr, kParseError, "Parse error: " + parsed.error().to_string());
    if (parsed->kind != json::Kind::Array) return handle_request(to_json(*parsed));
    Json answers = Json::array();
    for (const json::Value& item : parsed->items) {
        std::optional<Json> answer = handle_request(to_json(item));
        if (answer) answers.push_back(std::move(*answer));
    }
    if (answers.empty()) return std::nullopt;
    return answers;
}

namespace {

// The id of a message as it was written, when it is a number with a
// fraction or an exponent: the JSON library would give "1e2" back as 100.0.
std::optional<std::string> written_id(const json::Value& message) {
    if (message.kind != json::Kind::Object) return std::nullopt;
    const json::Value* id = nullptr;
    for (const json::Member& member : message.members)
        if (member.key == "id") id = &member.value;
    if (id == nullptr || id->kind != json::Kind::Float) return std::nullopt;
    return id->text;
}

// The answer as text, its id put back as the request wrote it.
std::string answer_text(const Json& answer, const std::optional<std::string>& id) {
    std::string text = json::write_compact(answer);
    if (!id || !answer.is_object() || !answer.contains("id")) return text;
    const std::string prefix = "{\"jsonrpc\":\"2.0\",\"id\":";
    const std::string shown = json::write_compact(answer["id"]);
    if (text.starts_with(prefix) && text.compare(prefix.size(), shown.size(), shown) == 0)
        text.replace(prefix.size(), shown.size(), *id);
    return text;
}

}  // namespace

std::optional<std::string> handle_line_text(std::string_view line) {
    auto parsed = json::parse(line, kNestingLimit);
    if (!parsed || parsed->kind != json::Kind::Array) {
        std::optional<Json> answer = handle_line(line);
        if (!answer) return std::nullopt;
        return answer_text(*answer, parsed ? written_id(*parsed) : std::nullopt);
    }
    std::string text;
    for (const json::Value& item : parsed->items) {
        std::optional<Json> answer = handle_request(to_json(item));
        if (!answer) continue;
        text += text.empty() ? "[" : ",";
        text += answer_text(*answer, written_id(item));
    }
    if (text.empty()) return std::nullopt;
    return text + "]";
}

}  // namespace vantorel
