// Hands arbitrary bytes to the MCP server's line handler as one input line.
// Whatever the line, the handler must return (no crash, no unbounded
// recursion) and any answer must write as one line of JSON that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "front_ends/mcp/rpc.h"
#include "front_ends/mcp_catalogue/catalogue.h"
#include "support/json/json.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// A tool that writes files (documents, projects, issues, comments, exports)
// would do so at whatever path the line gives; lines that could name one
// (however its strings are escaped) are left to the tools' own tests, and
// so is read_document, which reads whole documents at any path.
const std::set<std::string>& writing_tools() {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const nlohmann::ordered_json& tool : vantorel::tool_list())
            if (!tool["annotations"].value("readOnlyHint", false) || tool["name"] == "read_document")
                out.insert(tool["name"].get<std::string>());
        return out;
    }();
    return names;
}

bool names_a_writing_tool(const vantorel::json::Value& value) {
    if (value.kind == vantorel::json::Kind::String) return writing_tools().contains(value.text);
    for (const vantorel::json::Value& item : value.items)
        if (names_a_writing_tool(item)) return true;
    for (const vantorel::json::Member& member : value.members)
        if (names_a_writing_tool(member.value)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (auto parsed = vantorel::json::parse(line); parsed && names_a_writing_tool(*parsed)) return 0;
    auto answer = vantorel::handle_line(line);
    if (!answer) return 0;
    const std::string written = vantorel::json::write_compact(*answer);
    check(written.find('\n') == std::string::npos);
    check(vantorel::json::parse(written).has_value());
    return 0;
}
