/*
 * Calls a tool in process the way a tools/call request would and unpacks the answer for the tests.
 * call() wraps a name and arguments into the params object, while refusal() and structured() build
 * on it for the failing and the succeeding outcome. Json is the ordered kind, so key order can be
 * checked.
 */
#pragma once
// Calling a tool as tools/call does, and reading its result or its refusal.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/mcp/tools.h"
#include "support/json/json.h"

namespace vantorel::test {

using Json = nlohmann::ordered_json;

// Keys come back in the order they were added to the object.
inline std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

inline Json args(std::string_view text) { return Json::parse(text); }

// The call's tool result.
inline Json call(std::string_view name, Json arguments) {
    Json params = Json::object();
    params["name"] = name;
    params["arguments"] = std::move(arguments);
    ToolCallOutcome outcome = call_tool(params);
    // EXPECT lets the function go on, so an outcome without a value returns a null Json.
    EXPECT_TRUE(outcome.has_value());
    return outcome ? *outcome : Json();
}

// The message of a failed call ("" when it succeeded).
inline std::string refusal(std::string_view name, Json arguments) {
    const Json result = call(name, std::move(arguments));
    if (result["isError"] != true) return "";
    EXPECT_FALSE(result.contains("structuredContent"));
    return result["content"][0]["text"];
}

inline Json structured(std::string_view name, Json arguments) {
    const Json result = call(name, std::move(arguments));
    EXPECT_EQ(result["isError"], false) << result.dump();
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"content", "structuredContent", "isError"}));
    // The text content must repeat the structured content as compact JSON.
    EXPECT_EQ(result["content"][0]["text"].get<std::string>(), json::write_compact(result["structuredContent"]));
    return result["structuredContent"];
}

}  // namespace vantorel::test
