// Hands arbitrary bytes to the MCP server's line handler as one input line.
// Whatever the line, the handler must return (no crash, no unbounded
// recursion) and any answer must write as one line of JSON that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json.h"
#include "mcp/rpc.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The document tools read and write real files at the paths they are given;
// a line that could name one (however its strings are escaped) is left to
// the tools' own tests.
bool names_a_document_tool(const vantorel::json::Value& value) {
    if (value.kind == vantorel::json::Kind::String)
        return value.text == "compare_documents" || value.text == "sanitize_document" || value.text == "read_document";
    for (const vantorel::json::Value& item : value.items)
        if (names_a_document_tool(item)) return true;
    for (const vantorel::json::Member& member : value.members)
        if (names_a_document_tool(member.value)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (auto parsed = vantorel::json::parse(line); parsed && names_a_document_tool(*parsed)) return 0;
    auto answer = vantorel::handle_line(line);
    if (!answer) return 0;
    const std::string written = vantorel::json::write_compact(*answer);
    check(written.find('\n') == std::string::npos);
    check(vantorel::json::parse(written).has_value());
    return 0;
}
