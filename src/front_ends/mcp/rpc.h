#pragma once
// JSON-RPC 2.0 over single lines: one line holds one message or a batch of
// them, and gets at most one line back. The server knows "ping",
// "initialize", "tools/list" and "tools/call"; a message without "id" is a
// notification and is never answered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vantorel {

inline constexpr std::int64_t kParseError = -32700;
inline constexpr std::int64_t kInvalidRequest = -32600;
inline constexpr std::int64_t kMethodNotFound = -32601;
inline constexpr std::int64_t kInvalidParams = -32602;

// The answer to one input line (line ending already removed), or nothing.
std::optional<nlohmann::ordered_json> handle_line(std::string_view line);

// The answer to one input line as the line to write back, or nothing: that
// of handle_line, with each id that is a number with a fraction or an
// exponent given back as the request wrote it ("1e2", not 100.0).
std::optional<std::string> handle_line_text(std::string_view line);

// The answer to one parsed message, or nothing for a notification.
std::optional<nlohmann::ordered_json> handle_request(const nlohmann::ordered_json& message);

// {"jsonrpc": "2.0", "id", "error": {"code", "message"}}.
nlohmann::ordered_json error_response(nlohmann::ordered_json id, std::int64_t code, std::string_view message);

// The result of "initialize": the protocol version (the client's when it is
// one the server speaks, else the newest), the capabilities, the server's
// name and version, and the instructions.
nlohmann::ordered_json initialize_result(const nlohmann::ordered_json& params);

}  // namespace vantorel
