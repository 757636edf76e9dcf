// The tool catalogue: the golden tools/list value, the shape every
// descriptor follows, and the texts whose lengths are fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/mcp_catalogue/catalogue.h"
#include "support/json/json.h"
#include "tool_calls.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;
using test::keys_of;

// The same path is read for the comparison and written when the golden file is regenerated, so a
// regenerated list lands in the fixtures folder.
const std::filesystem::path kGolden = std::filesystem::path(VANTOREL_FIXTURES) / "tools_list.json";

// Binary, so that the comparison sees the bytes as they are on disk. A file that cannot be opened
// gives an empty string, so a missing golden file shows up as a mismatch and not as an exception.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The result points into the list passed in, so that list must outlive it: pass a local, not a
// temporary. The tests use the pointer directly, so the names they pass must be in the catalogue.
const Json* find_tool(const Json& tools, std::string_view name) {
    for (const Json& tool : tools)
        if (tool["name"] == name) return &tool;
    return nullptr;
}

// Regenerate with VANTOREL_WRITE_GOLDEN=1 after a deliberate change, and
// read the difference before committing it.
TEST(ToolList, MatchesTheGoldenFileByteForByte) {
    Json answer = Json::object();
    answer["tools"] = tool_list();
    // The closing line feed is added here and is part of what is compared with the golden file.
    const std::string written = json::write_pretty(answer) + "\n";
    if (std::getenv("VANTOREL_WRITE_GOLDEN")) {
        // The temporary stream is closed at the end of this statement, so the read below finds the
        // whole text. In this mode the file is compared with what was just written to it.
        std::ofstream(kGolden, std::ios::binary) << written;
    }
    EXPECT_EQ(written, read_text(kGolden));
    // Two separate calls must give the same text, so the list may not depend on anything that
    // changes between calls, such as an unstable order.
    EXPECT_EQ(json::write_compact(tool_list()), json::write_compact(tool_list()));
}

TEST(ToolList, ListsTheToolsInOrderWithTheirShape) {
    const Json tools = tool_list();
    ASSERT_TRUE(tools.is_array());
    // Each pair is a tool's name and the number of its input properties, in catalogue order. A new
    // argument or tool needs a change here: compare_versions has 14, the names listed in
    // SchemasListEveryArgumentTheToolsRead.
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"compare_documents", 11},
        {"sanitize_document", 5},
        {"read_document", 2},
        {"list_project", 1},
        {"create_project", 4},
        {"set_our_party", 2},
        {"add_project_document", 3},
        {"add_project_version", 9},
        {"compare_versions", 14},
        {"export_documents_report", 8},
        {"check_untracked_changes", 8},
        {"list_issues", 5},
        {"add_issue", 17},
        {"update_issue", 21},
        {"check_issues", 1},
        {"export_issues", 7},
        {"export_key_changes", 6},
        {"list_comments", 5},
        {"add_comment", 10},
        {"reply_to_comment", 9},
        {"export_comments", 8},
        {"start_turn", 9},
    };
    // Fatal, because the loop indexes both lists by the same i.
    ASSERT_EQ(tools.size(), expected.size());
    std::set<std::string> with_output;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const Json& tool = tools[i];
        const std::string name = tool["name"];
        EXPECT_EQ(name, expected[i].first);
        // The expected keys are built in order, so the optional outputSchema has to be added after
        // inputSchema and before annotations.
        std::vector<std::string> keys{"name", "title", "description", "inputSchema"};
        if (tool.contains("outputSchema")) {
            keys.push_back("outputSchema");
            with_output.insert(name);
        }
        keys.push_back("annotations");
        EXPECT_EQ(keys_of(tool), keys) << name;

        const Json& input = tool["inputSchema"];
        // These two tools require no argument, and for them the "required" key is left out and not
        // given as an empty array.
        const bool optional_only = name == "list_comments" || name == "export_comments";
        const std::vector<std::string> without_required{"type", "properties", "additionalProperties"};
        const std::vector<std::string> with_required{"type", "properties", "required", "additionalProperties"};
        EXPECT_EQ(keys_of(input), optional_only ? without_required : with_required) << name;
        EXPECT_EQ(input["type"], "object");
        EXPECT_EQ(input["additionalProperties"], false);
        EXPECT_EQ(input["properties"].size(), expected[i].second) << name;
        if (input.contains("required")) {
            // A required name that is not among the properties could not be supplied, as
            // additionalProperties is false.
            for (const Json& required : input["required"]) {
                EXPECT_TRUE(input["properties"].contains(required)) << name;
            }
        }
        for (const auto& [property, schema] : input["properties"].items()) {
            const std::vector<std::string> order = keys_of(schema);
            ASSERT_GE(order.size(), 2u) << name << "." << property;
            EXPECT_EQ(order.front(), "type") << name << "." << property;
            EXPECT_EQ(order.back(), "description") << name << "." << property;
            // "type" comes first and "description" last, so with three keys the extra one is in
            // the middle.
            if (order.size() == 3) {
                EXPECT_TRUE(order[1] == "enum" || order[1] == "minimum" || order[1] == "items");
            }
            // nlohmann keeps signed and unsigned integers apart, so this fails for a negative
            // minimum and also for a positive one stored from a plain int.
            if (schema.contains("minimum")) {
                EXPECT_TRUE(schema["minimum"].is_number_unsigned());
            }
        }
    }
    EXPECT_EQ(with_output, (std::set<std::string>{"compare_documents", "sanitize_document", "read_document"}));
}

TEST(ToolList, HintsSayWhatEachToolDoes) {
    const Json tools = tool_list();
    for (const Json& tool : tools) {
        const Json& hints = tool["annotations"];
        const std::string name = tool["name"];
        if (name == "read_document") {
            // A read-only tool has nothing to destroy or repeat, so it carries just two hints;
            // continue skips the four-key check, which it would fail.
            EXPECT_EQ(json::write_compact(hints), R"({"readOnlyHint":true,"openWorldHint":false})");
            continue;
        }
        EXPECT_EQ(keys_of(hints),
                  (std::vector<std::string>{"readOnlyHint", "destructiveHint", "idempotentHint", "openWorldHint"}))
            << name;
        // The comparison is itself the expected value: true for update_issue and false for the
        // others.
        EXPECT_EQ(hints["destructiveHint"], name == "update_issue") << name;
        EXPECT_EQ(hints["openWorldHint"], false) << name;
        // Naming a project may rewrite its files, so no other tool is read-only.
        EXPECT_EQ(hints["readOnlyHint"], false) << name;
    }
    EXPECT_EQ(json::write_compact(find_tool(tools, "list_issues")->at("annotations")),
              R"({"readOnlyHint":false,"destructiveHint":false,"idempotentHint":true,"openWorldHint":false})");
    EXPECT_EQ(json::write_compact(find_tool(tools, "list_comments")->at("annotations")),
              R"({"readOnlyHint":false,"destructiveHint":false,"idempotentHint":true,"openWorldHint":false})");
}

TEST(ToolList, SchemasListEveryArgumentTheToolsRead) {
    const Json tools = tool_list();
    const Json& versions = find_tool(tools, "compare_versions")->at("inputSchema")["properties"];
    EXPECT_EQ(keys_of(versions),
              (std::vector<std::string>{"project", "document", "from", "to", "output", "pdf", "pdf_changes_only",
                                        "pdf_comments", "author", "date", "ignore_formatting", "max_changes",
                                        "also_from", "also_against"}));
    // An argument that two tools share must have the same schema in both, description included, so
    // rewording it for one tool alone fails here.
    EXPECT_EQ(versions["date"], find_tool(tools, "compare_documents")->at("inputSchema")["properties"]["date"]);
    EXPECT_EQ(versions["also_against"]["items"], Json::parse(R"({"type":"string"})"));
    const Json& export_issues = find_tool(tools, "export_issues")->at("inputSchema")["properties"];
    EXPECT_EQ(keys_of(export_issues),
              (std::vector<std::string>{"project", "output", "layout", "document", "status", "open", "drifted"}));
    EXPECT_EQ(export_issues["drifted"], find_tool(tools, "list_issues")->at("inputSchema")["properties"]["drifted"]);
}

TEST(ToolList, TextsHaveTheirFixedLengths) {
    const Json tools = tool_list();
    const auto description = [&](std::string_view name) {
        return find_tool(tools, name)->at("description").get<std::string>();
    };
    const auto title = [&](std::string_view name) { return find_tool(tools, name)->at("title").get<std::string>(); };
    const auto property = [&](std::string_view name, std::string_view key) {
        return find_tool(tools, name)
            ->at("inputSchema")["properties"][std::string(key)]["description"]
            .get<std::string>();
    };
    // size counts bytes, so a character outside ASCII would count as two or more. An edit that
    // changes the length needs a new number here; one that keeps it is still caught by the golden
    // file.
    EXPECT_EQ(description("sanitize_document").size(), 836u);
    EXPECT_EQ(property("sanitize_document", "output").size(), 152u);
    EXPECT_EQ(description("read_document").size(), 477u);
    EXPECT_EQ(description("check_issues").size(), 850u);
    EXPECT_EQ(description("export_issues").size(), 746u);
    EXPECT_EQ(description("export_key_changes").size(), 978u);
    EXPECT_EQ(property("export_key_changes", "status").size(), 130u);
    EXPECT_EQ(description("list_comments").size(), 601u);
    EXPECT_EQ(description("add_comment").size(), 296u);
    EXPECT_EQ(description("reply_to_comment").size(), 308u);
    EXPECT_EQ(description("export_comments").size(), 303u);
    EXPECT_EQ(title("list_comments").size(), 31u);
    EXPECT_EQ(title("add_comment").size(), 30u);
    EXPECT_EQ(title("reply_to_comment").size(), 32u);
    EXPECT_EQ(title("export_comments").size(), 55u);
    // The two texts outside ASCII.
    EXPECT_NE(property("compare_documents", "ignore_formatting").find("numbering, \u2026)"), std::string::npos);
    EXPECT_NE(description("add_issue").find("`from` \u2192 `to`"), std::string::npos);
    std::size_t non_ascii = 0;
    const std::string all = json::write_compact(tools);
    for (char c : all) non_ascii += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
    EXPECT_EQ(non_ascii, 6u);  // "…" and "→", three bytes each
}

TEST(ToolList, OutputSchemasDescribeTheResults) {
    const Json tools = tool_list();
    const Json& compare = find_tool(tools, "compare_documents")->at("outputSchema");
    EXPECT_EQ(keys_of(compare), (std::vector<std::string>{"type", "properties", "required"}));
    EXPECT_EQ(keys_of(compare["properties"]["comparisons"]),
              (std::vector<std::string>{"type", "description", "items"}));
    EXPECT_EQ(keys_of(compare["properties"]["comparisons"]["items"]), (std::vector<std::string>{"type", "properties"}));
    EXPECT_EQ(compare["properties"]["comparisons"]["items"]["properties"]["changes"],
              Json::parse(R"({"type":"array"})"));
    EXPECT_EQ(compare["required"].size(), 10u);
    const Json& sanitize = find_tool(tools, "sanitize_document")->at("outputSchema");
    // "$defs" holds the shared definition that "#/$defs/property" refers to below.
    EXPECT_EQ(keys_of(sanitize), (std::vector<std::string>{"type", "properties", "required", "$defs"}));
    EXPECT_EQ(json::write_compact(sanitize["properties"]["attached_template"]), R"({"type":["string","null"]})");
    EXPECT_EQ(json::write_compact(sanitize["properties"]["custom_properties"]),
              R"({"type":"array","items":{"$ref":"#/$defs/property"}})");
    // All properties are required, in the same order, so a result without a value has to say so,
    // as attached_template can with null.
    EXPECT_EQ(keys_of(sanitize["properties"]),
              std::vector<std::string>(sanitize["required"].begin(), sanitize["required"].end()));
    const Json& read = find_tool(tools, "read_document")->at("outputSchema");
    // "slides" has a schema below but is not required, so a result may come without it.
    EXPECT_EQ(json::write_compact(read["required"]), R"(["path","view","paragraphs"])");
    EXPECT_EQ(json::write_compact(read["properties"]["slides"]),
              R"({"type":"array","items":{"type":"object","properties":{"slide":{"type":"integer"},)"
              R"("paragraphs":{"type":"array","items":{"type":"string"}}},"required":["slide","paragraphs"]}})");
}

TEST(DocumentRefProperties, PutsTheBaseFirstAndKeepsARepeatedNamesPlace) {
    const Json base = document_ref_properties({});
    EXPECT_EQ(keys_of(base), (std::vector<std::string>{"path", "project", "document", "version", "include_resolved"}));
    Json first = Json::object();
    first["type"] = "string";
    Json second = Json::object();
    second["type"] = "integer";
    // "document" repeats a base name and "quote" appears twice. In both cases the later schema
    // wins while the name keeps its first place: document stays third, and quote ends as an
    // integer in sixth place.
    const std::vector<std::pair<std::string, Json>> extra{{"quote", first}, {"document", second}, {"quote", second}};
    const Json built = document_ref_properties(extra);
    EXPECT_EQ(keys_of(built),
              (std::vector<std::string>{"path", "project", "document", "version", "include_resolved", "quote"}));
    EXPECT_EQ(built["document"], second);
    EXPECT_EQ(built["quote"], second);
}

}  // namespace
}  // namespace vantorel
