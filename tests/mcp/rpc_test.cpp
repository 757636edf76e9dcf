// Raw lines and the answers the JSON-RPC layer gives them, byte for byte.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "front_ends/mcp/rpc.h"
#include "front_ends/mcp_catalogue/catalogue.h"
#include "support/json/json.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// The written answer, or "" for none.
std::string answer(std::string_view line) {
    // handle_line returns no value when no answer is due. The empty string can stand for that
    // because written JSON is never empty.
    std::optional<Json> answered = handle_line(line);
    return answered ? json::write_compact(*answered) : std::string();
}

// Plain C strings are enough here, since no line in the table holds a NUL. The case with one is
// kept as a std::string in ParseErrorsNameTheFaultAndItsPlace.
struct LineCase {
    const char* line;
    const char* expected;  // "" when no answer is due
};

TEST(HandleLine, AnswersEachRawLineExactly) {
    // What decides whether an answer is due is the presence of "id", not its value: a null id is
    // answered, a missing one is not. The id comes back unchanged whatever its JSON type. A batch
    // drops its notifications from the answer and gives none if nothing is left. Columns count
    // from one: in the ping line followed by " x" the object ends at 24 and the x stands at 26.
    const LineCase cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        // "jsonrpc" is not read; params of ping are ignored.
        {R"({"id":"a","method":"ping","params":[1]})", R"({"jsonrpc":"2.0","id":"a","result":{}})"},
        {R"({"jsonrpc":"1.0","id":2.5,"method":"ping"})", R"({"jsonrpc":"2.0","id":2.5,"result":{}})"},
        {R"({"id":{"k":[1,null]},"method":"ping"})", R"({"jsonrpc":"2.0","id":{"k":[1,null]},"result":{}})"},
        {R"({"id":null,"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"result":{}})"},
        {R"(  {"id":-7,"method":"ping"}  )", R"({"jsonrpc":"2.0","id":-7,"result":{}})"},
        // Notifications: no "id", whatever the method, or no method at all.
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
        {R"({"method":"no/such/method"})", ""},
        {R"({"params":{}})", ""},
        {R"({"method":"tools/call","params":{"name":"nope"}})", ""},
        // Batches.
        {"[]", ""},
        {R"([{"method":"notifications/initialized"}])", ""},
        {"[1]", R"([{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}}])"},
        {R"([{"id":1,"method":"ping"},{"method":"notifications/initialized"},5,{"id":2,"method":"x"}])",
         R"([{"jsonrpc":"2.0","id":1,"result":{}},)"
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}},)"
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: x"}}])"},
        {"[[]]", R"([{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}}])"},
        // Not JSON, or JSON that is no request.
        {"{",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: EOF while parsing an object at line 1 column 1"}})"},
        {"5", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"("ping")", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {"null", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"id":1,"method":"ping"} x)",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: trailing characters at line 1 column 26"}})"},
        {R"({"id":3})", R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request"}})"},
        {R"({"id":3,"method":7})", R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request"}})"},
        // Methods are matched exactly.
        {R"({"id":4,"method":"tools/List"})",
         R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: tools/List"}})"},
        {R"({"id":4,"method":"resources/list"})",
         R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: resources/list"}})"},
        // tools/call faults of the call itself.
        {R"({"id":5,"method":"tools/call"})",
         R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Invalid params: missing tool name"}})"},
        {R"({"id":5,"method":"tools/call","params":{"name":3}})",
         R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Invalid params: missing tool name"}})"},
        {R"({"id":6,"method":"tools/call","params":{"name":"Compare_documents"}})",
         R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"Unknown tool: Compare_documents"}})"},
        {R"({"id":7,"method":"tools/call","params":{"name":"read_document","arguments":[]}})",
         R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Invalid params: arguments must be an object"}})"},
        // The arguments are checked before the name is looked up.
        {R"({"id":7,"method":"tools/call","params":{"name":"nope","arguments":"x"}})",
         R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"Invalid params: arguments must be an object"}})"},
        // A tool's own refusal is a result with isError, never a protocol error.
        {R"({"id":8,"method":"tools/call","params":{"name":"read_document","arguments":null}})",
         R"({"jsonrpc":"2.0","id":8,"result":{"content":[{"type":"text","text":"path is required: the path of a .docx or .pptx file"}],"isError":true}})"},
        {R"({"id":9,"method":"tools/call","params":{"name":"start_turn","arguments":{}}})",
         R"({"jsonrpc":"2.0","id":9,"result":{"content":[{"type":"text","text":"project is required: the path of a .vantorel file or its matter folder"}],"isError":true}})"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(answer(c.line), c.expected) << c.line;
}

// A value of a client's that an answer echoes comes back cut short.
TEST(HandleLine, LongValuesComeBackCutShort) {
    // Far longer than both limits checked here, 100 characters for a tool's name and 1000 for a
    // message, so a missing cut would show.
    const std::string long_value(100000, 'x');
    // The raw string ends just after the quote that opens the name's value, and the last piece
    // closes that quote and the two objects, so the name is the long run and nothing else.
    const nlohmann::ordered_json tool = nlohmann::ordered_json::parse(
        answer(R"({"id":1,"method":"tools/call","params":{"name":")" + long_value + R"("}})"));
    // The name is cut to 100 characters, and the ellipsis is added after them rather than counted
    // among them.
    EXPECT_EQ(tool["error"]["message"], "Unknown tool: " + std::string(100, 'x') + "\u2026");
    // Joined together, the pieces give the path "/", the long run and ".docx": a well-formed
    // absolute path to a file that cannot be opened.
    const nlohmann::ordered_json refused = nlohmann::ordered_json::parse(
        answer(R"({"id":2,"method":"tools/call","params":{"name":"read_document","arguments":{"path":"/)" + long_value +
               R"(.docx"}}})"));
    // The test stops here if the call did not end in a tool's refusal, because the next line reads
    // the text inside the result.
    ASSERT_EQ(refused["result"]["isError"], true) << refused.dump().substr(0, 300);
    const std::string text = refused["result"]["content"][0]["text"];
    // Each message of the error keeps a thousand characters at most.
    EXPECT_EQ(text.find(std::string(1001, 'x')), std::string::npos) << text.substr(0, 200);
    // The error may hold several messages that each repeat the path, so the whole text gets a
    // bound as well.
    EXPECT_LT(text.size(), 5000u) << text.substr(0, 200);
    // The start of the path has to survive the cut, so the reader can still tell which argument
    // was refused.
    EXPECT_NE(text.find("/xxxxxxxx"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\u2026"), std::string::npos) << text.substr(0, 200);
}

TEST(HandleLine, ParseErrorsNameTheFaultAndItsPlace) {
    // The lines are std::string because one holds a NUL, where a C string would end. An unexpected
    // end is reported at the last character read: {"a": has five, so column 5. A syntax error is
    // placed at the end of the faulty token: "b" in the sixth-last position of its line spans
    // columns 8 to 10 and is reported at 10.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"a":)", "EOF while parsing an object at line 1 column 5"},
        {R"({"a":"x)", "EOF while parsing a string at line 1 column 7"},
        {R"(["a")", "EOF while parsing a list at line 1 column 4"},
        {R"({"a":1} 2)", "trailing characters at line 1 column 9"},
        // A NUL after a request is no end of the line.
        {std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + '\0' + "x",
         "unexpected NUL character at line 1 column 41"},
        // The reader's own words for the other faults.
        {R"({"a":1 "b":2})",
         "syntax error while parsing object - unexpected string literal; expected '}' at line 1 column 10"},
        {R"({"a":1,})",
         "syntax error while parsing object key - unexpected '}'; expected string literal at line 1 column 8"},
        {"[01]", "syntax error while parsing array - unexpected number literal; expected ']' at line 1 column 3"},
    };
    for (const auto& [line, fault] : cases) {
        const std::optional<Json> answered = handle_line(line);
        ASSERT_TRUE(answered) << line;
        // The id is null even where the line began with a complete request whose id is 1: once the
        // line as a whole fails to parse, nothing in it is used.
        EXPECT_EQ(json::write_compact(*answered),
                  json::write_compact(error_response(nullptr, -32700, std::string("Parse error: ") + fault)))
            << line;
    }
}

TEST(HandleLine, RefusesNestingAtTheDepthLimit) {
    // The brackets balance, so the line is well-formed JSON and the depth of 128 is the one reason
    // to refuse it.
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    const std::optional<Json> answered = handle_line(deep);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(
        (*answered)["error"]["message"].get<std::string>().starts_with("Parse error: recursion limit exceeded"));
    // One level less is a batch of batches: every element is refused on its own.
    const std::string shallow = std::string(127, '[') + std::string(127, ']');
    // The outermost array is the batch and has a single element, which is itself an array and so
    // no request. Batches are not unpacked further, so one error comes back and not one for each
    // level.
    EXPECT_EQ(answer(shallow), R"([{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}}])");
}

TEST(Initialize, EchoesAListedVersionAndOtherwiseOffersTheNewest) {
    // The first four are echoed. An older and a newer unknown version both get 2025-11-25, and so
    // do a number in place of the string, empty params, and params that are no object. None of
    // these is an error, so the handshake goes on.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"2024-10-07"})", "2025-11-25"},
        {R"({"protocolVersion":"2099-01-01"})", "2025-11-25"},
        {R"({"protocolVersion":20250618})", "2025-11-25"},
        {R"({})", "2025-11-25"},
        {R"([])", "2025-11-25"},
        {"null", "2025-11-25"},
    };
    for (const auto& [params, version] : cases) {
        // The params are spliced in as raw JSON text, which lets the table give an array or null
        // in their place.
        const std::string line =
            std::string(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)") + params + "}";
        // The whole answer is compared, so the order of its keys and the server's version number
        // are pinned too. The instructions go through the same writer as the answer, which gives
        // them the same escaping.
        const std::string expected = std::string(R"({"jsonrpc":"2.0","id":0,"result":{"protocolVersion":")") + version +
                                     R"(","capabilities":{"tools":{"listChanged":false}},)"
                                     R"("serverInfo":{"name":"vantorel","title":"Vantorel","version":"0.21.0"},)"
                                     R"("instructions":)" +
                                     json::write_compact(Json(server_instructions())) + "}}";
        EXPECT_EQ(answer(line), expected) << params;
    }
    // Without params at all.
    EXPECT_EQ(handle_line(R"({"id":0,"method":"initialize"})")->at("result").at("protocolVersion"), "2025-11-25");
}

TEST(Initialize, InstructionsAreTheFixedText) {
    const std::string_view text = server_instructions();
    // The size is in bytes, so a change to the wording that alters the length has to change this
    // number as well.
    EXPECT_EQ(text.size(), 1509u);
    EXPECT_TRUE(text.starts_with("Tools for DOCX (and PPTX) files. Use compare_documents to produce"));
    EXPECT_TRUE(text.ends_with("or a Markdown brief. Pass absolute paths."));
    // The text is one unbroken line.
    EXPECT_EQ(text.find('\n'), std::string_view::npos);
}

TEST(ToolsList, AnswersTheWholeCatalogueWhateverTheParams) {
    // The cursor stands for a client that asks for a later page. It has no effect: the full list
    // comes back.
    const std::optional<Json> answered = handle_line(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})");
    ASSERT_TRUE(answered);
    Json expected = Json::object();
    expected["tools"] = tool_list();
    // Both sides are written out before they are compared, so the order of the tools and of the
    // keys within them counts.
    EXPECT_EQ(json::write_compact(answered->at("result")), json::write_compact(expected));
    // "tools" is the sole key, so the answer carries no cursor for a next page.
    EXPECT_EQ(answered->at("result").size(), 1u);
}

}  // namespace
}  // namespace vantorel
